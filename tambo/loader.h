// The loader loop: owns the loader segment, starts one program after the
// other with the environment that hands each its machine, and follows the
// command slots until nothing is left to run.
#pragma once
#include <termios.h>

#include <string>
#include <vector>

#include "platform/loader_segment.h"
#include "shared/loader_block.h"
#include "tambo/config.h"

namespace tambo {

// A message of the loader for the file selector to show (such as a program
// that could not be found), handed over in the selector's environment.
inline constexpr const char* kLoaderMessageEnv = "TAMBO_LOADER_MESSAGE";

// The segment word the loader puts at PSP 0x5C (any non-zero value will do).
inline constexpr uint16_t kSegmentWord = 0x2000;

// A command line split into the program and its argument words.
struct CommandLine {
  std::string program;
  std::vector<std::string> args;
};
CommandLine split_command(const std::string& line);

// The DOS text (drive and directory) of a path entry, with "0:" taken from
// the master path and empty parts from the current drive and directory.
std::string dos_dir_of(const PathText& p, const Config& cfg);

// What the loader does after a program has ended, given both slots: the
// command to run next ("" to end). Empties the slot it takes; a
// return_command equal to the next command was honoured by the program that
// ran, so it is emptied too.
std::string take_next_command(ldr::LoaderSegment& seg);

class Loader {
 public:
  // keep_dir: when set, the segment as each program left it is copied there
  // as 1.seg, 2.seg, ... (for inspecting what the programs wrote).
  explicit Loader(const Config& cfg, std::string keep_dir = {}) : cfg_(cfg), keep_dir_(std::move(keep_dir)) {}
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // Sets up drives, the starting directory and the segment. On failure error
  // says why and nothing was started.
  bool prepare(std::string& error);
  // Runs first_command (or the configuration's first command, or the file
  // selector) and then the slots. Returns the exit code of the last program.
  int run(const std::string& first_command);

  const std::string& segment_file() const { return segment_file_; }

 private:
  // Runs one command line; started is false when its program cannot be
  // found or started (message says why).
  // dos_dir: the DOS directory it starts in ("" the starting directory).
  int run_one(const std::string& line, bool& started, std::string& message, const std::string& dos_dir);
  std::vector<std::string> environment(const std::string& message, const std::string& dos_dir) const;
  // The directory the program that just ended asked the next command to
  // start in ("" when it asked for none); the request is used up.
  std::string take_next_dir();
  std::string program_search_dir() const;
  void keep_segment_copy(int step) const;
  // The host folder of DATPATH ("" when it cannot be reached).
  std::string report_folder() const;
  // What the file selector says after the program of line was killed or
  // crashed (message: the loader's own line about it).
  std::string crash_text(const std::string& line, const std::string& message) const;
  void cleanup();

  Config cfg_;
  std::string keep_dir_;
  plat::SharedSegment segment_;
  ldr::LoaderSegment seg_;
  std::string runtime_dir_;
  std::string segment_file_;
  std::string keypos_file_;  // made by the loader when the caller gave none
  std::string typeahead_file_;  // unread keys between programs on a terminal
  std::string next_dir_file_;   // where a program names the next command's directory
  std::string start_host_dir_;
  std::string launch_dir_;  // host folder tambo was started in
  struct termios terminal_ {};
  bool terminal_saved_ = false;
  bool ended_by_signal_ = false;  // the last program ended by a signal
};

}  // namespace tambo
