// The loader segment and the loader block as both programs see them: the two
// command slots, the marker and program code, and the block with the path
// entries, form code, program paths, colours, zero texts and settings.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace ldr {

// Offsets in the loader segment.
inline constexpr int kNextCommand = 0;
inline constexpr int kReturnCommand = 126;
inline constexpr int kSlotSize = 126;
inline constexpr int kSlotMaxText = 124;  // plus two NULs
inline constexpr int kBlockMarkerOffset = 252;
inline constexpr int kProgramCodeOffset = 253;
inline constexpr int kBlockOffset = 254;
inline constexpr uint8_t kBlockMarker = 0xAA;
inline constexpr uint8_t kProgramCode = 171;

// Offsets in the loader block (from the block pointer).
// A path entry: the drive ("C:") and the directory ("\\TAMBO\\DATA\\"), each
// NUL-terminated in its own room.
inline constexpr int kPathEntrySize = 67;
inline constexpr int kPathDrive = 0;
inline constexpr int kPathDriveSize = 3;
inline constexpr int kPathDir = 3;
inline constexpr int kPathDirSize = 64;
enum PathId : int {
  MASPATH = 1, DATPATH = 68, DEFPATH = 135, DOCPATH = 202, PIMPATH = 269, ADDPATH = 336,
  TEXTPATH = 403, PAKPATH = 470, COMPATH = 537, COPYPATH = 604, ARCPATH = 671,
  PROGRAM_PATH = 823, ENTRY_PATH = 924, PRINT_PATH = 1025,
};
// The site's argument for the draw program (the text after " -"), NUL-terminated.
inline constexpr int kDrawArgument = 738;
inline constexpr int kDrawArgumentSize = 34;  // 33 characters and the NUL
inline constexpr int kSelectorAlt = 818;
inline constexpr int kFormCode = 819;       // 4 bytes
inline constexpr int kEntryProgram = 991;   // 34 bytes
inline constexpr int kPrintProgram = 1092;  // 34 bytes
inline constexpr int kProgramNameSize = 34;
inline constexpr int kColours = 1227;       // 16 bytes
inline constexpr int kKeepBackup = 1423;
inline constexpr int kPrintOffset = 1430;
inline constexpr int kZeroTexts = 1431;     // 4 x (8 screen + 8 print)
inline constexpr int kZeroTextSize = 8;
// Where zero text index (0-3) lies: its screen text, then its print text.
constexpr int zero_text_offset(int index, bool print) {
  return kZeroTexts + (index & 3) * 2 * kZeroTextSize + (print ? kZeroTextSize : 0);
}
inline constexpr int kInsertMode = 1495;
inline constexpr int kAutosaveEvery = 1496;
inline constexpr int kUpperCase = 1499;
inline constexpr int kPlusSign = 1500;
inline constexpr int kAccessFlags = 1508;
inline constexpr int kSectionCodesOn = 1510;
inline constexpr int kAddendumImportAuto = 1511;
inline constexpr int kBlockSize = 1512;  // bytes of the block the programs know

// A view of a loader segment (4096 bytes) with typed access to its fields.
// Holds no memory of its own.
class LoaderSegment {
 public:
  LoaderSegment() = default;
  explicit LoaderSegment(uint8_t* seg) : seg_(seg) {}
  bool attached() const { return seg_ != nullptr; }
  uint8_t* segment() { return seg_; }
  uint8_t* block() { return seg_ + kBlockOffset; }
  const uint8_t* block() const { return seg_ + kBlockOffset; }

  uint8_t block_marker() const { return seg_[kBlockMarkerOffset]; }
  uint8_t program_code() const { return seg_[kProgramCodeOffset]; }
  void set_block_marker(uint8_t v) { seg_[kBlockMarkerOffset] = v; }
  void set_program_code_raw(uint8_t v) { seg_[kProgramCodeOffset] = v; }

  // Command slots. Writing cuts a text at 124 characters; returns false when cut.
  bool write_slot(int slot_offset, std::string_view text);
  std::string read_slot(int slot_offset) const;
  std::string next_command() const { return read_slot(kNextCommand); }
  std::string return_command() const { return read_slot(kReturnCommand); }

  // Block fields.
  uint8_t byte(int off) const { return block()[off]; }
  void set_byte(int off, uint8_t v) { block()[off] = v; }
  // A NUL-terminated text of at most width bytes at a block offset.
  std::string text(int off, int width) const;
  void set_text(int off, int width, std::string_view s);
  const char* path_drive(PathId id) const { return reinterpret_cast<const char*>(block() + id); }
  const char* path_dir(PathId id) const { return reinterpret_cast<const char*>(block() + id + 3); }
  void set_path(PathId id, std::string_view drive, std::string_view dir);
  // The entry's drive and directory as one text ("C:\\TAMBO\\DATA\\").
  std::string path_text(PathId id) const {
    return text(id + kPathDrive, kPathDriveSize) + text(id + kPathDir, kPathDirSize);
  }
  std::string form_code() const { return text(kFormCode, 4); }
  uint8_t colour(int index) const { return block()[kColours + (index & 0x0F)]; }
  const uint8_t* colours() const { return block() + kColours; }
  uint8_t* colours() { return block() + kColours; }
  // Zero texts: index 0-3; screen text and print text, 8 bytes each.
  std::string zero_screen_text(int index) const { return text(zero_text_offset(index, false), kZeroTextSize); }
  std::string zero_print_text(int index) const { return text(zero_text_offset(index, true), kZeroTextSize); }
  void set_zero_texts(int index, std::string_view screen, std::string_view print) {
    set_text(zero_text_offset(index, false), kZeroTextSize, screen);
    set_text(zero_text_offset(index, true), kZeroTextSize, print);
  }

 private:
  uint8_t* seg_ = nullptr;
};

// Companion file extension: form_code with its last letter replaced.
std::string companion_extension(const std::string& form_code, char letter);
// True when the first 8 characters of the report name are "DEFAULTS" (any case).
bool is_defaults_report(std::string_view report_name);

}  // namespace ldr
