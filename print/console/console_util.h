// Small console and text utilities of the print program: formatted output at
// a screen position, a console line input with character classes, centring
// and right-aligning, a case-blind search and path helpers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sys { class Runtime; }

namespace prt {

// Formats like printf and writes the result at (row, col) in the colour index.
void print_at(sys::Runtime& rt, int row, int col, int colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Writes to standard output as a text-mode stream does: "\n" goes out as CR LF.
void console_text(std::string_view text);

// Character classes of the console line input.
enum InputClass : int {
  kInputAllowedOnly = 0,  // only the characters given
  kInputName = 1,         // letters, digits and $&#%'()-@^{}~`!_
  kInputPath = 3,         // as kInputName plus \:. and the wildcards *?
  kInputHidden = 4,       // printable, not echoed, no backspace
  kInputNameWild = 5,     // as kInputName plus *?
  kInputPathNoWild = 6,   // as kInputName plus \:.
  kInputPrintable = 2,    // any other class: characters 32-126
};
// Whether a character is accepted by a class (allowed: the class 0 set).
bool input_accepts(int cls, char c, std::string_view allowed);

// Reads a line from the keyboard, echoing on the DOS console, until Enter.
// Esc leaves a single Esc character and answers 1. Backspace echoes "\b_\b"
// with style 1, "\b \b" otherwise. Refused characters and characters beyond
// max_len ring the bell. Returns the length of buf.
int console_input(sys::Runtime& rt, std::string& buf, int max_len, bool upper, int cls, int backspace_style,
                  std::string_view allowed = {});

// Leading and trailing white space removed and the rest centred in width
// (blanks both sides, the odd one on the right); widths above 100 leave the
// text as it is.
std::string centre_text(std::string_view text, int width);
// The text at the end of a field of width, blanks in front.
std::string right_align(std::string_view text, int width);
// Where pattern first occurs, letters compared without case unless exact; -1.
long find_text(std::string_view text, std::string_view pattern, bool exact);
// Where the n-th (from 1) c is; -1.
long nth_occurrence(std::string_view text, char c, int n);
// Appends "\" to a non-empty path that does not end in one.
void ensure_trailing_backslash(std::string& path);
// Size by directory search, -1 when not found.
long file_size(std::string_view dos_path);
// Free bytes on a drive (letter, 0 = current), -1 on error.
int64_t free_space(char drive);

}  // namespace prt
