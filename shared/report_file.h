// The report data file: a 128-byte header, Ctrl-Z and the text of every
// field of the form in table order. Loading converts files of versions 3 and
// 4; saving checks the free space, writes the new file beside the old one and
// only then puts it in the old one's place, so a failed save never costs the
// report.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "shared/form_def.h"

namespace sys { class Runtime; }
namespace num { struct NumberText; }

namespace rpt {

inline constexpr int kHeaderSize = 128;
inline constexpr uint8_t kVersion = 5;
inline constexpr char kTag[] = "ECA:";          // followed by a NUL in the file
inline constexpr uint8_t kCtrlZ = 0x1A;
inline constexpr int kStatelineOffset = 33;
inline constexpr int kStatelineRoom = 75;       // a line is kept only when shorter
inline constexpr int kChecksumOffset = 127;
inline constexpr int kGatherMax = 1000;         // a field text is gathered in this many bytes

// Header byte offsets.
inline constexpr int kVersionOffset = 6;
inline constexpr int kClientNoOffset = 12;
inline constexpr int kApprNoOffset = 14;
inline constexpr int kRapprNoOffset = 16;
inline constexpr int kResumeOffset = 18;

// formpad's resume state (header bytes 18-20): the section letter and two
// position numbers (page and field; a field of -1 is stored as 255).
struct ResumeState {
  uint8_t section = 0;
  uint8_t page = 0;
  uint8_t field = 0;
};

// One row of the conversion table: fields inserted into files of a version.
struct ConversionRow {
  uint8_t version;
  uint16_t position;
  uint16_t count;
};
// The table, ending with a row of version 0.
extern const std::array<ConversionRow, 4> kConversionTable;
// (position in the numbering of the current version, fields inserted), in
// ascending order of position; empty when the version cannot be converted.
std::vector<std::pair<int, int>> build_conversion_list(uint8_t old_version, uint8_t new_version = kVersion);
// The same for another file's table (also ending with a row of version 0),
// such as the addendum file's sections.
std::vector<std::pair<int, int>> build_conversion_list(std::span<const ConversionRow> table, uint8_t old_version,
                                                       uint8_t new_version);

// Checksum step of one byte: its signed value's remainder on division by 8.
inline uint8_t checksum_add(uint8_t counter, uint8_t byte) {
  return static_cast<uint8_t>(counter + static_cast<int8_t>(byte) % 8);
}
inline uint8_t stored_checksum(uint8_t counter) { return static_cast<uint8_t>(counter % 255); }

// Why the last load did not read a whole report. kNoFile (also an empty
// file: nothing to lose) is a new report; every other fault is a file that
// is there but cannot be read, wholly or in part.
enum class LoadFault : uint8_t {
  kNone,
  kNoFile,
  kUnreadable,     // exists but cannot be opened or read (dos::last_error_reason)
  kShortHeader,    // fewer than 128 bytes
  kNotAReport,     // no "ECA:" tag
  kOldFormat,      // tagged, version that cannot be converted
  kNoTextMark,     // no Ctrl-Z after the header
  kCutShort,       // ends inside the field texts (fields_read() tells where)
  kTrailingBytes,  // every field read, but more bytes follow (load succeeds)
};

// What a save shows and asks. The default shows nothing and gives up on a
// full disk; ScreenSaveUi is the programs' own.
class SaveUi {
 public:
  virtual ~SaveUi() = default;
  // "Saving..." on row 24.
  virtual void saving() {}
  // "Disk Full!: A=Abort/R=Retry ": returns 'A' or 'R' (Enter counts as 'R').
  virtual char disk_full() { return 'A'; }
};

// Row 24 of the program's screen and its keyboard.
class ScreenSaveUi : public SaveUi {
 public:
  explicit ScreenSaveUi(sys::Runtime& rt) : rt_(rt) {}
  void saving() override;
  char disk_full() override;

 private:
  sys::Runtime& rt_;
};

struct SaveOptions {
  // For tests: make the save fail after this many bytes of the new file have
  // been written (-1: never), or just before the new file replaces the old.
  long fail_after_bytes = -1;
  bool fail_before_replace = false;
  // Free bytes of a drive letter (0 the current drive, -1 unknown); empty:
  // dos::free_space.
  std::function<int64_t(char)> free_space;
};

// Results of Report::save.
inline constexpr int kSaved = 0;
inline constexpr int kSaveFailed = 1;
inline constexpr int kSaveGivenUp = 2;

// "drive C: is full (512 bytes free, 1,466 needed)".
std::string disk_full_text(char drive, int64_t free, long needed);

// Keeps the report file at report_dos_path also under backup_dos_path
// (formpad's "K" backup), replacing an older backup. The report file itself
// stays in place, so a save that fails afterwards does not lose it. Returns
// 0 when the backup was made, 1 when there is no report file or it failed.
int keep_backup(std::string_view report_dos_path, std::string_view backup_dos_path);

class Report {
 public:
  explicit Report(form::FormDef& def) : def_(def) {}
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  form::FormDef& def() { return def_; }
  const form::FormDef& def() const { return def_; }

  // --- value buffers -----------------------------------------------------------
  // Gives every field an empty value buffer of width + 1 bytes and points its
  // record's value at it. With a Runtime the buffers come from its guarded
  // allocator (running out ends the program there); without, they are owned
  // here. Call after the custom field definitions have been read.
  void allocate_values(sys::Runtime* rt = nullptr);
  // Frees the buffers allocated here; records pointing at them are cleared,
  // records the program pointed elsewhere are left alone.
  void free_values();
  bool values_allocated() const { return !buffers_.empty(); }

  // Value of field n (0-336); "" without a value.
  std::string_view value(int n) const;
  // Sets field n's value, cut to its width.
  void set_value(int n, std::string_view text);

  // --- load --------------------------------------------------------------------
  // Reads the report file at a DOS path: done when the whole file was read
  // (unknown bytes after the last field included), else the fault in words
  // (load_fault() tells which). Allocates the values first when that was
  // not done.
  plat::Done load(std::string_view dos_path);
  // The same from an open binary stream (not closed here); for readers of
  // report bytes from elsewhere.
  plat::Done load_stream(std::FILE* f);
  // The 128 header bytes of the last load; all zero when none was read.
  const std::array<uint8_t, kHeaderSize>& loaded_header() const { return loaded_header_; }
  bool header_tagged() const;                  // begins with "ECA:" and a NUL
  uint8_t header_version() const { return loaded_header_[kVersionOffset]; }
  // Tagged but not version 5: a report of an older format (formpad ends with
  // code 1 when such a file fails to load).
  bool header_old_format() const { return header_tagged() && header_version() != kVersion; }
  uint8_t running_checksum() const { return running_checksum_; }  // the 8-bit counter
  LoadFault load_fault() const { return load_fault_; }
  // The words for the fault of the last load, such as "is cut short in
  // field 124 of 337" or "cannot be read: Access denied"; "" for none.
  const std::string& load_fault_text() const { return load_fault_text_; }
  // Values taken from the file by the last load (inserted empty fields of a
  // converted file count); the fields from here on were not read.
  int fields_read() const { return fields_read_; }
  // Gives the fields from n on their cleared value (as clear_table does),
  // for a report of which only the first n values could be read.
  void clear_from(int n, num::NumberText& num);
  // The running checksum modulo 255 equals header byte 127.
  bool checksum_matches() const { return stored_checksum(running_checksum_) == loaded_header_[kChecksumOffset]; }
  // Header numbers of the loaded header.
  int16_t header_client_no() const;
  int16_t header_appr_no() const;
  int16_t header_rappr_no() const;
  ResumeState header_resume() const;
  // Takes client_no, appr_no, rappr_no (and with_resume: the resume state)
  // from the loaded header. Callers do this only when checksum_matches().
  void adopt_header_values(bool with_resume);

  // A new report: the loaded header gets the tag and version 5, the print
  // settings line is emptied and every value is cleared (clear_all).
  void start_new(num::NumberText& num);

  // --- save --------------------------------------------------------------------
  // Writes the report to a DOS path. Returns kSaved when written,
  // kSaveFailed when the file could not be created, written, flushed or put
  // in place, kSaveGivenUp when the user gave up at the full-disk prompt
  // (nothing written). The old file is as it was unless kSaved.
  int save(std::string_view dos_path, SaveUi& ui, const SaveOptions& options = {});
  int save(std::string_view dos_path, sys::Runtime& rt, const SaveOptions& options = {});
  // Why the last save wrote nothing, in words for the user ("drive C: is
  // full (512 bytes free, 1,466 needed)", or the system's reason such as
  // "Disk full"); empty after a save that worked.
  const std::string& save_problem() const { return save_problem_; }
  // The bytes of the file a save writes now, checksum included.
  std::vector<uint8_t> image() const;
  // Number of bytes a save would write: 129 + the length + 1 of every value.
  long size() const;

  // Called at the start of every save, before the header is built: formpad
  // puts its current position into resume here.
  std::function<void(Report&)> before_save;

  // --- clearing ----------------------------------------------------------------
  // Fields of kind 6 get the number 0 formatted with their width, format and
  // kind (their zero text); every other field an empty value.
  void clear_table(int table, num::NumberText& num);
  void clear_all(num::NumberText& num);

  // --- header values written by save -------------------------------------------
  int16_t client_no = 0;
  int16_t appr_no = 0;
  int16_t rappr_no = 0;
  ResumeState resume;
  // The print settings line: taken from the header of every load that read
  // a tagged header (empty otherwise); written only when shorter than 75
  // characters.
  std::string stateline;

 private:
  struct Buffer {
    char* data;
    size_t capacity;  // width + 1 at allocation time
  };
  void clear_field(form::FieldRecord& rec, num::NumberText& num);
  char* buffer_for(int n, size_t& capacity);

  form::FormDef& def_;
  std::array<uint8_t, kHeaderSize> loaded_header_{};
  uint8_t running_checksum_ = 0;
  LoadFault load_fault_ = LoadFault::kNone;
  std::string load_fault_text_;
  // Takes fault as the last load's, with its words; the failure to return.
  plat::Unexpected<std::string> fail_load(LoadFault fault);
  int fields_read_ = 0;
  std::string save_problem_;
  std::vector<Buffer> buffers_;            // one per field, field order
  sys::Runtime* owner_rt_ = nullptr;       // buffers from its heap when set
  std::unique_ptr<char[]> arena_;          // buffers owned here otherwise
};

}  // namespace rpt
