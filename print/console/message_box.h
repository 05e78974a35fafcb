// The print program's framed message boxes (warning, error, informational)
// and the stop prompt.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/keyboard.h"

namespace sys { class Runtime; }

namespace prt {

enum class BoxKind { kWarning, kError, kInfo };

inline constexpr int kBoxTop = 10;
inline constexpr int kBoxLeft = 5;
inline constexpr int kBoxRight = 74;
inline constexpr int kBoxInner = 68;        // columns 6-73
inline constexpr int kBoxMaxLines = 99;
inline constexpr int kFormatCut = 200;      // "%.200Fs."
inline constexpr size_t kErrMsgSize = 300;  // err_msgx
using scr::key::kCtrlV;

// The format is cut to 200 characters, given a point and formatted behind
// the kind's prefix. Enter closes every box, Ctrl-V a warning or an error as
// well; warning() and info() return the key, error() ends the program.
int warning(sys::Runtime& rt, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void error(sys::Runtime& rt, const char* format, ...) __attribute__((format(printf, 2, 3)));
int info(sys::Runtime& rt, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same boxes for a text that is already composed: it is cut and given
// its point like a format, but never read as one (names of files and
// messages from files may hold "%").
int warning_text(sys::Runtime& rt, std::string_view text);
[[noreturn]] void error_text(sys::Runtime& rt, std::string_view text);
int info_text(sys::Runtime& rt, std::string_view text);

// The box itself for a composed text with its prefix. Returns the closing key;
// error boxes end the program after it.
int show_box(sys::Runtime& rt, BoxKind kind, const std::string& text);

// --- pieces, exposed for their tests ---------------------------------------
// The format cut to 200 characters with its point appended; a conversion that
// the cut would split is left out whole.
std::string cut_format(const char* format);
// vsnprintf into a string.
std::string vformat(const char* format, va_list args);
// The lines a text takes in the box: cut at the last blank that fits, hard
// at the width without one, one leading blank of a following line skipped.
std::vector<std::string> wrap_lines(std::string_view text, int width = kBoxInner, int max_lines = kBoxMaxLines);
const char* box_prefix(BoxKind kind);
const char* box_title(BoxKind kind);
int box_colour(BoxKind kind);

// "Do you want to stop. Y/N <Y> _" on row 24: 1 stop (Enter, Y, F3), 0 go on (N).
int stop_prompt(sys::Runtime& rt);

}  // namespace prt
