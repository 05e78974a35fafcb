// The shared library's state of one running program: the loader segment and
// block pointer, the form module record, the screen, the keyboard, the number
// texts, the heap and the shared buffers, with the start-up check, make_path,
// the command slots, the fatal exit and the network file claims.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/loader_segment.h"
#include "shared/keyboard.h"
#include "shared/loader_block.h"
#include "shared/memory.h"
#include "shared/number_text.h"
#include "shared/screen.h"

namespace sys {

// Static description of this form module, compiled into both programs.
struct ModuleRecord {
  char stamp[14] = ":VELM:021892";
  char release_version[16] = "1.63.??";
  const char* help_file = "FORM.HLP";
  const char* first_code = "A-1-1";
  const char* last_code = "C-4-2";
  const char* spare_code = "";
  char printer_file[10] = "velm.pcd";
  char print_command[12] = "VANTEX.EXE ";
  char selector_program[8] = "ZOQ.EXE";
  std::string compile_version() const { return std::string(stamp + 6, 6); }
};

inline constexpr int kMsgBufSize = 1000;
inline constexpr int kPathBufSize = 80;
inline constexpr int kWorkBufSize = 4096;
inline constexpr int kShortTexts = 10;

struct SharedBuffers {
  char* msg_buf = nullptr;      // 1000 bytes: the text field buffer
  char* path_buf = nullptr;     // 80 bytes: filled by make_path
  uint8_t* work_buf = nullptr;  // 4096 bytes
  char* short_texts[kShortTexts] = {};  // first 101 bytes, the others 2
};

// How the running program ends: its exit routine and the emergency save the
// library runs on a fatal error.
struct ExitRoutines {
  // The program's exit routine: shows the message, waits for Enter when code
  // is not 0, puts the command slots in order and ends the program
  // (plat::end_program). One that returns is ended by fatal_exit.
  std::function<void(int code, const std::string& message)> exit_routine;
  // Called before the emergency save (formpad writes the addendum file).
  std::function<void()> pre_save;
  // Emergency save of the report: returns the DOS path it wrote, and true on
  // success. Empty in the print program.
  std::function<bool(std::string& path)> save_report;
  // formpad's loop_active: the emergency save happens only while it is set.
  const bool* loop_active = nullptr;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- start-up ---------------------------------------------------------------
  // Chooses the video segment, finds and checks the loader segment (fatal
  // "MUST RUN WITH TAMBO" / "Improper Logon", code 1), sets the block pointer
  // and reads the map file. Returns only on success.
  void startup_check(uint8_t program_code = ldr::kProgramCode);
  void read_map_file();
  // Removes what saves cut short by a crash or a kill left behind in the
  // folders of the path entries (and their sub-folders): the temporary
  // files of processes that no longer run. The start-up check runs it once.
  void sweep_save_leftovers();
  // Allocates the shared buffers and reads the screen width.
  void allocate_shared_buffers();
  void free_shared_buffers();

  bool segment_valid() const { return segment_valid_; }
  ldr::LoaderSegment& seg() { return seg_; }
  const ldr::LoaderSegment& seg() const { return seg_; }

  // --- paths and command slots ----------------------------------------------
  // drive + directory + file into path_buf; returns path_buf.
  const char* make_path(ldr::PathId entry, std::string_view file_name);
  const char* make_path(const char* drive, const char* dir, std::string_view file_name);
  // DEFPATH for a "DEFAULTS..." report, DATPATH otherwise.
  const char* report_path(std::string_view report_file_name);
  // True when the last make_path result did not fit path_buf and was cut.
  bool path_was_cut() const { return path_cut_; }
  // Return false when the text was cut to fit the slot; do nothing without a valid segment.
  bool set_next_command(std::string_view text);
  bool set_return_command(std::string_view text);
  std::string get_return_command() const;
  void set_program_code(uint8_t code);

  // --- memory and fatal exit ---------------------------------------------------
  // Never returns nullptr: on failure, emergency save and fatal exit code 8.
  void* allocate(size_t size);
  template <typename T>
  void free_and_clear(T*& p) {
    if (p) heap.release(static_cast<void*>(p));
    p = nullptr;
  }
  [[noreturn]] void fatal_exit(int code, const std::string& message);

  // --- network file claims ----------------------------------------------------
  bool network_drive(char letter);
  // network_drive for the drive dos_path names (the current one when none).
  bool network_path(std::string_view dos_path);
  bool claim_file(std::string_view dos_path);
  bool release_file(std::string_view dos_path);
  // A library this program holds a claim on is being replaced by the file at
  // new_host_path (written, not yet renamed over it): takes the claim's lock
  // on the new file, so that no other program can claim it once it is in
  // place. Returns the descriptor for adopt_claim_lock (none when there is no
  // claim to carry over); dropped unused when the replace fails.
  [[nodiscard]] plat::UniqueFd lock_replacement(std::string_view dos_path, const std::string& new_host_path);
  // After the replace: the claim on dos_path is held by fd from now on (the
  // old descriptor is closed).
  void adopt_claim_lock(std::string_view dos_path, plat::UniqueFd fd);
  // Drops every claim this program holds (locks and hidden marks).
  void release_all_claims();
  int dos_major_version = 5;
  // Set by the program's critical-error handling; a claim or release that
  // sees it set after a DOS call fails.
  uint16_t critical_error = 0;

  ModuleRecord module;
  scr::Screen screen;
  scr::Keyboard kb;
  num::NumberText num;
  mem::Heap heap;
  SharedBuffers bufs;
  ExitRoutines on_exit;

 private:
  plat::SharedSegment mapping_;
  ldr::LoaderSegment seg_;
  bool segment_valid_ = false;
  uint8_t fallback_block_[plat::kLoaderSegmentSize] = {};  // colours before the segment is known
  char path_fallback_[kPathBufSize];  // make_path before the shared buffers exist
  bool path_cut_ = false;
  struct ClaimLocks;
  struct DropClaimLocks {
    void operator()(ClaimLocks* c) const;
  };
  std::unique_ptr<ClaimLocks, DropClaimLocks> claims_;
};

// The library's common exit screen: a non-empty message on row 23 in colour
// 9 and, for a non-zero code, "Hit RETURN when ready" on row 24 and a wait
// for Enter. It does not end the program, so that exit routines can use it
// and then put their own things in order.
void common_exit_screen(Runtime& rt, int code, const std::string& message);

// The prompt after a failed save of the report ("Error writing" with the
// path and "A=Abort/R=Retry") on row 23: one key of A, R or Enter, then the
// row is cleared. True to try the save again, false when the user gave up.
bool write_error_prompt(Runtime& rt, const std::string& path);

}  // namespace sys
