// Warning, error and informational boxes, and the stop prompt.
#include "print/console/message_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/machine.h"
#include "print/console/console_util.h"
#include "shared/runtime.h"

namespace prt {

namespace {

// Shows the program's message boxes and asks the stop question. The warning, error and info
// functions build a text from a prefix, a shortened body and a full stop, then hand it to
// show_box, which wraps it, saves the area beneath, waits for a key and restores the area. The
// formatted versions shorten the format before the arguments go in, the _text versions the
// finished text. An error box ends the program through the fatal exit, so its callers do not get
// control back. stop_prompt stands apart and uses only the bottom row.
constexpr int kStopRow = 24;
constexpr const char* kPressReturn = " Press RETURN to continue ";
constexpr const char* kStopText = "Do you want to stop. Y/N <Y> _";

const char* kind_function(BoxKind kind) {
  switch (kind) {
    case BoxKind::kWarning: return "warning()";
    case BoxKind::kError: return "error()";
    default: return "info()";
  }
}

// Where a conversion starting at s[i] (a '%') ends, one past its last
// character; npos when the text ends first.
size_t conversion_end(std::string_view s, size_t i) {
  // A "%%" ends after its second sign. Otherwise flags, width, precision and length letters are
  // skipped up to the conversion letter: for "%-5ld" at 0 that is the d at index 4, so the answer
  // is 5.
  size_t j = i + 1;
  if (j < s.size() && s[j] == '%') return j + 1;
  while (j < s.size() && std::strchr("-+ #0123456789.*hlLqjzt", s[j])) ++j;
  if (j < s.size()) return j + 1;
  return std::string_view::npos;
}

std::string compose(BoxKind kind, const char* format, va_list args) {
  std::string text = box_prefix(kind);
  std::string f = cut_format(format);
  text += vformat(f.c_str(), args);
  return text;
}

// The body never passes through printf formatting, so a percent sign in a file name or argument is
// shown as it is.
std::string compose_text(BoxKind kind, std::string_view body) {
  std::string text = box_prefix(kind);
  text += body.substr(0, kFormatCut);
  text += '.';
  return text;
}

void centre_in_frame(sys::Runtime& rt, int row, const char* text, int colour) {
  int width = kBoxRight - kBoxLeft + 1;
  int len = static_cast<int>(std::strlen(text));
  // An odd blank goes to the right of the text.
  int col = kBoxLeft + (width - len) / 2;
  rt.screen.put_text(row, col, text, colour);
}

}  // namespace

const char* box_prefix(BoxKind kind) {
  switch (kind) {
    case BoxKind::kWarning: return "WARNING: ";
    case BoxKind::kError: return "ERROR: ";
    default: return "INFORMATIONAL: ";
  }
}

const char* box_title(BoxKind kind) {
  switch (kind) {
    case BoxKind::kWarning: return " Warning Message ";
    case BoxKind::kError: return " Error Message ";
    default: return " Informational Message ";
  }
}

int box_colour(BoxKind kind) {
  switch (kind) {
    case BoxKind::kWarning: return 9;
    case BoxKind::kError: return 10;
    default: return 7;
  }
}

// keep moves on only past whole characters and whole conversions. For "50%" it stops at 2, as the
// conversion never ends, and the result is "50.". Arguments left without a conversion do no harm,
// since printf ignores extra ones. A null format gives just the full stop.
std::string cut_format(const char* format) {
  std::string_view s = format ? std::string_view(format) : std::string_view();
  size_t keep = 0;
  size_t i = 0;
  const size_t limit = std::min(s.size(), static_cast<size_t>(kFormatCut));
  while (i < limit) {
    if (s[i] == '%') {
      size_t end = conversion_end(s, i);
      if (end == std::string_view::npos || end > limit) break;  // never keep half a conversion
      i = end;
    } else {
      ++i;
    }
    keep = i;
  }
  std::string out(s.substr(0, keep));
  out += '.';
  return out;
}

std::string vformat(const char* format, va_list args) {
  va_list copy;
  // The measuring call uses up its argument list, so it works on a copy and leaves args for the
  // second call.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // Covers both a formatting error, which is negative, and an empty result.
  if (n <= 0) return {};
  // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it
  // again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

// With width 10, "hello big world" has its last usable blank at index 9, giving "hello big"; that
// blank is then skipped and "world" follows. Text that is left after max_lines is dropped.
std::vector<std::string> wrap_lines(std::string_view text, int width, int max_lines) {
  std::vector<std::string> lines;
  const size_t w = static_cast<size_t>(width);
  size_t pos = 0;
  while (pos < text.size() && static_cast<int>(lines.size()) < max_lines) {
    // Only the one blank at the break is skipped. The first line keeps a leading blank.
    if (!lines.empty() && text[pos] == ' ') {
      ++pos;
      if (pos >= text.size()) break;
    }
    std::string_view rest = text.substr(pos);
    if (rest.size() <= w) {
      lines.emplace_back(rest);
      break;
    }
    // The last blank that lets the line fit: a blank at index w still does.
    size_t cut = rest.substr(0, w + 1).find_last_of(' ');
    // A word longer than the line is split at the width. A cut at 0 would add an empty line and
    // use up one of the lines allowed.
    if (cut == std::string_view::npos || cut == 0) cut = w;
    lines.emplace_back(rest.substr(0, cut));
    pos += cut;
  }
  return lines;
}

int show_box(sys::Runtime& rt, BoxKind kind, const std::string& text) {
  // Too long a text skips the box: a plain console message waits for one key of any kind, and the
  // program ends with code 1.
  if (text.size() > kErrMsgSize) {
    std::string msg = std::string("\n\a") + kind_function(kind) + " err_msgx overflow! Hit RETURN.";
    console_text(msg);
    rt.kb.get_key();
    rt.fatal_exit(1, "");
  }
  const int colour = box_colour(kind);
  int cur_row = 0, cur_col = 0;
  // Read before the cursor moves into the box, so that the place can be put back when the box
  // closes.
  rt.screen.read_cursor(cur_row, cur_col);
  rt.screen.set_cursor(kBoxTop, kBoxLeft);

  // The box must stay on the screen: rows 10 to 24 leave room for 13 lines.
  const int fit = plat::kScreenRows - 2 - kBoxTop;
  std::vector<std::string> lines = wrap_lines(text, kBoxInner, std::min(kBoxMaxLines, fit));
  const int n = static_cast<int>(lines.size());
  // The box is as tall as its text: the title row, n lines and the bottom row with the key hint.
  const scr::Rect area{static_cast<uint8_t>(kBoxTop), static_cast<uint8_t>(kBoxLeft),
                       static_cast<uint8_t>(kBoxTop + 1 + n), static_cast<uint8_t>(kBoxRight)};

  // Has to come before clear_rect, and is paired with the restore_area below on the same
  // rectangle.
  rt.screen.save_area(area);
  rt.screen.clear_rect(colour, area.top, area.left, area.bottom, area.right);
  rt.screen.draw_frame(area);
  centre_in_frame(rt, area.top, box_title(kind), colour);
  centre_in_frame(rt, area.bottom, kPressReturn, colour);
  for (int i = 0; i < n; ++i) rt.screen.put_text(kBoxTop + 1 + i, kBoxLeft + 1, lines[static_cast<size_t>(i)], colour);

  uint16_t key = 0;
  for (;;) {
    key = rt.kb.get_key();
    if ((key & 0xFF) == 0) continue;  // extended keys do not close it
    if (key == scr::key::kEnter) break;
    // Ctrl-V closes warnings and errors but not informational boxes. The key is returned, so a
    // caller of warning can tell it from Enter.
    if (key == kCtrlV && kind != BoxKind::kInfo) break;
  }
  rt.screen.restore_area(area);
  rt.screen.set_cursor(cur_row, cur_col);
  // Ends the program only after the screen beneath the box is back.
  if (kind == BoxKind::kError) rt.fatal_exit(0, "");
  return key;
}

int warning(sys::Runtime& rt, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = compose(BoxKind::kWarning, format, args);
  va_end(args);
  return show_box(rt, BoxKind::kWarning, text);
}

void error(sys::Runtime& rt, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = compose(BoxKind::kError, format, args);
  va_end(args);
  show_box(rt, BoxKind::kError, text);
  rt.fatal_exit(0, "");  // show_box has ended the program already
}

int info(sys::Runtime& rt, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = compose(BoxKind::kInfo, format, args);
  va_end(args);
  return show_box(rt, BoxKind::kInfo, text);
}

int warning_text(sys::Runtime& rt, std::string_view text) {
  return show_box(rt, BoxKind::kWarning, compose_text(BoxKind::kWarning, text));
}

void error_text(sys::Runtime& rt, std::string_view text) {
  show_box(rt, BoxKind::kError, compose_text(BoxKind::kError, text));
  rt.fatal_exit(0, "");
}

int info_text(sys::Runtime& rt, std::string_view text) {
  return show_box(rt, BoxKind::kInfo, compose_text(BoxKind::kInfo, text));
}

// Answers 1 for stop and 0 for go on. Enter counts as the <Y> offered in the text and F3 as yes;
// other keys ring the bell and the question stays.
int stop_prompt(sys::Runtime& rt) {
  int cur_row = 0, cur_col = 0;
  rt.screen.read_cursor(cur_row, cur_col);
  rt.screen.put_text(kStopRow, 0, kStopText, 5);
  // Column 29 is the underscore at the end of the 30-character prompt.
  rt.screen.set_cursor(kStopRow, 29);
  // Type-ahead is dropped; keys the program pushed back itself stay.
  while (rt.kb.key_available()) plat::bios_read_key();
  for (;;) {
    uint16_t key = rt.kb.get_key();
    // Stays at -1 until a key counts as an answer.
    int answer = -1;
    if (key == scr::key::kF3) {
      answer = 1;
    } else if ((key & 0xFF) != 0) {
      char c = scr::upper(static_cast<char>(key & 0xFF));
      if (c == '\r' || c == 'Y') answer = 1;
      else if (c == 'N') answer = 0;
    }
    if (answer < 0) {
      plat::ring_bell();
      continue;
    }
    // The row is blanked, not restored, so a caller with text on the bottom row has to draw it
    // again.
    rt.screen.clear_rect(11, kStopRow, 0, kStopRow, plat::kScreenCols - 1);
    rt.screen.set_cursor(cur_row, cur_col);
    return answer;
  }
}

}  // namespace prt
