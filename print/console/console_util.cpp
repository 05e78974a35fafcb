// Console line input, formatted output at a position and text utilities.
#include "print/console/console_util.h"

#include <cstdarg>
#include <cstring>

#include "platform/dos.h"
#include "platform/machine.h"
#include "print/console/message_box.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace prt {

namespace {

// Supplies the print program's text helpers and a line reader that works key by key. console_input
// takes keys from the runtime's keyboard, asks input_accepts about each character and echoes on
// the DOS console, while print_at formats through vformat and draws on the runtime's screen. The
// other functions work on their arguments alone or ask DOS about a file or drive.
constexpr const char* kNameChars = "$&#%'()-@^{}~`!_";

// strchr also finds the terminator of the set, so a zero character has to be ruled out first.
bool in_set(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }
bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

void print_at(sys::Runtime& rt, int row, int col, int colour, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  rt.screen.put_text(row, col, text, colour);
}

void console_text(std::string_view text) {
  for (char c : text) {
    if (c == '\n') plat::console_putc('\r');
    plat::console_putc(c);
  }
}

bool input_accepts(int cls, char c, std::string_view allowed) {
  // Compared as unsigned, so that bytes from 128 up fail the test against 126 instead of turning
  // negative.
  const unsigned char u = static_cast<unsigned char>(c);
  const bool name = scr::is_letter(c) || scr::is_digit(c) || in_set(c, kNameChars);
  switch (cls) {
    case kInputAllowedOnly: return c != 0 && allowed.find(c) != std::string_view::npos;
    case kInputName: return name;
    case kInputPath: return name || in_set(c, "\\:.*?");
    case kInputNameWild: return name || in_set(c, "*?");
    case kInputPathNoWild: return name || in_set(c, "\\:.");
    // Hidden input ends up here too and takes the same characters as printable input.
    default: return u >= 32 && u <= 126;
  }
}

int console_input(sys::Runtime& rt, std::string& buf, int max_len, bool upper, int cls, int backspace_style,
                  std::string_view allowed) {
  buf.clear();
  // A max_len of zero or less refuses every character; only Enter or Esc then ends the input.
  const size_t limit = max_len > 0 ? static_cast<size_t>(max_len) : 0;
  for (;;) {
    const uint16_t key = rt.kb.get_key();
    if (key == scr::key::kEnter) break;
    if (key == scr::key::kEsc) {
      // A one-character line also answers 1, so a caller must look at buf itself to recognise Esc.
      buf.assign(1, '\x1b');
      return 1;
    }
    if (key == scr::key::kBackspace) {
      if (cls == kInputHidden || buf.empty()) {
        plat::ring_bell();
      } else {
        buf.pop_back();
        plat::console_write(backspace_style == 1 ? "\b_\b" : "\b \b");
      }
      continue;
    }
    if ((key & 0xFF) == 0) {  // keys without a character
      plat::ring_bell();
      continue;
    }
    char c = static_cast<char>(key & 0xFF);
    // Raised before the class test: with upper set and allowed "yn", a typed y becomes Y and is
    // refused, so the set must hold capitals.
    if (upper) c = scr::upper(c);
    if (buf.size() >= limit || !input_accepts(cls, c, allowed)) {
      plat::ring_bell();
      continue;
    }
    buf += c;
    if (cls != kInputHidden) plat::console_putc(c);
  }
  return static_cast<int>(buf.size());
}

std::string centre_text(std::string_view text, int width) {
  if (width > 100) return std::string(text);
  size_t b = 0, e = text.size();
  while (b < e && white(text[b])) ++b;
  while (e > b && white(text[e - 1])) --e;
  std::string core(text.substr(b, e - b));
  const int len = static_cast<int>(core.size());
  // Text that is too wide comes back trimmed but not cut.
  if (width <= len) return core;
  // "AB" in width 7 has 5 blanks to share: 5 / 2 = 2 go left and the resize adds 3 on the right.
  const int left = (width - len) / 2;
  std::string out(static_cast<size_t>(left), ' ');
  out += core;
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

std::string right_align(std::string_view text, int width) {
  // Text as wide as the field or wider is returned whole, which also keeps the subtraction below
  // from wrapping.
  if (width <= static_cast<int>(text.size())) return std::string(text);
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + std::string(text);
}

// Tries every start position in turn. An empty pattern matches at 0, even in an empty text.
long find_text(std::string_view text, std::string_view pattern, bool exact) {
  if (pattern.size() > text.size()) return -1;
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < pattern.size() &&
           (exact ? text[i + j] == pattern[j] : scr::upper(text[i + j]) == scr::upper(pattern[j])))
      ++j;
    if (j == pattern.size()) return static_cast<long>(i);
  }
  return -1;
}

// n counts down on matches only: for the second comma in "a,b,c" it falls to 1 at index 1 and to 0
// at index 3, the answer.
long nth_occurrence(std::string_view text, char c, int n) {
  if (n < 1) return -1;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == c && --n == 0) return static_cast<long>(i);
  return -1;
}

void ensure_trailing_backslash(std::string& path) {
  // An empty path stays empty, since a lone backslash would mean the root directory.
  if (!path.empty() && path.back() != '\\') path += '\\';
}

long file_size(std::string_view dos_path) {
  dos::FindData fd;
  // The attributes let hidden and system files be found as well as ordinary ones.
  if (dos::find_first(dos_path, dos::kHidden | dos::kSystem, fd) != 0) return -1;
  return static_cast<long>(fd.size);
}

int64_t free_space(char drive) { return dos::free_space(drive); }

}  // namespace prt
