// PAK variables: a name between two ampersands in a command text is replaced
// by its value before the command runs ("&&" stands for one "&"). replace()
// handles the report's and the installation's values; hard_replace() the
// photo page variables, and rejects any name left over.
//
// The core takes the values as data (ReplaceVars, PhotoPages) and answers the
// result with a warning text when it gave up; the shell at the bottom fills
// the values from the running job and shows the warnings.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace run { struct PrintRun; }

namespace run {

inline constexpr size_t kReplaceMax = 127;    // largest destination size
inline constexpr size_t kReplaceBuffer = 128;  // hstr[]
inline constexpr int kPhotoEntries = 43;

// The values of the replace() variables.
struct ReplaceVars {
  std::string outdev;     // redirection name, else the printer's device text
  std::string file;       // the report name without extension
  int appr = 0, rappr = 0, client = 0;
  std::string maspath, datpath, defpath, docpath, textpath, pakpath, compath, copypath, arcpath, pimpath, addpath;
  bool defaults_report = false;       // the report is the DEFAULTS report
  bool defaults_picture = false;      // DEFAULTS.<code P> exists in DEFPATH
  bool defaults_addendum = false;     // DEFAULTS.<code A> exists in DEFPATH
  char order = 'N';
  std::string temp;
  std::string ltype;      // printer type text without its first character
  std::string ina;        // second character of the input text
  int prtline = 0;
};

// One extra photo page: which of its 43 entries hold text, and whether its
// photo text file was written.
struct PhotoPage {
  std::array<bool, kPhotoEntries> set{};
  bool file_written = false;
};
using PhotoPages = std::array<PhotoPage, 3>;

// "PHOTOFGn&" and "PHOTOBGn&" of a page.
std::string photo_foreground(const PhotoPage& p);
std::string photo_background(const PhotoPage& p);
bool photo_true(const PhotoPage& p);  // "PHOTOn&"

struct ReplaceOutcome {
  bool replaced = false;   // at least one variable replaced (the text is then the result)
  std::string text;        // the result; empty when a pass gave up
  std::string warning;     // the warning box text when a pass gave up
};

// The first pass alone: unknown names stay as written.
ReplaceOutcome replace_pass(std::string_view source, size_t size, const ReplaceVars& vars, int block, int command);
// The second pass alone.
ReplaceOutcome hard_replace(std::string_view source, size_t size, const PhotoPages& photos, int block, int command);
// Both passes, as replace() answers: replaced is true when either pass
// replaced something, or when the source held a "&" and a pass gave up (the
// command then runs with an empty text). size above 127 is the caller's
// fault: the answer carries the fatal "replace() hstr[] to small" in warning
// with replaced false and fatal set.
struct ReplaceAnswer : ReplaceOutcome {
  bool fatal = false;
  std::string second_warning;  // hard_replace()'s warning after replace()'s own
};
ReplaceAnswer replace_text(std::string_view source, size_t size, const ReplaceVars& vars, const PhotoPages& photos,
                           int block, int command);

// --- shell -------------------------------------------------------------------
ReplaceVars replace_vars(PrintRun& run);
// Writes the photo text files the source names ("PHOTOn&") and fills the pages.
PhotoPages photo_pages(PrintRun& run, std::string_view source);
// replace() of the running job: the result when it replaced something, none
// when the caller keeps the source. Warnings are shown; a size over 127 ends
// the program.
std::optional<std::string> replace(PrintRun& run, std::string_view source, size_t size = kReplaceMax);

}  // namespace run
