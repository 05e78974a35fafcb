/*
 * Draws by writing character and attribute pairs into video memory, at an offset worked out from
 * row, column and width. The cursor, border, clearing and scrolling go through the platform's BIOS
 * calls. A remembered position serves the "here" methods, which draw at it without asking the
 * hardware. Colour indices become attributes at each draw, while scroll_rect takes a finished
 * attribute.
 */
#include "shared/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

namespace scr {

void Screen::put_cell(int row, int col, uint8_t c, uint8_t attr) {
  long off = (static_cast<long>(row) * width_ + col) * 2;
  if (row < 0 || col < 0 || off < 0 || off + 1 >= plat::kVideoBytes) return;
  v_.bytes[off] = c;
  v_.bytes[off + 1] = attr;
}

void Screen::put_text(int row, int col, std::string_view text, int colour) {
  if (text.empty() || row < 0 || col < 0) return;
  const uint8_t attr = attribute(colour);
  // Two bytes a cell: at width 80, row 1, column 2 starts at byte 164. A text that passes the
  // right edge runs on into the next row.
  long off = (static_cast<long>(row) * width_ + col) * 2;
  for (char ch : text) {
    if (ch == '\0') break;  // a C text ends at its NUL
    if (off + 1 >= plat::kVideoBytes) break;  // never past video memory
    if (ch == '\r' || ch == '\n') {
      // The console shows these; the cell under them keeps what it had.
      plat::console_write(&ch, 1);
    } else {
      v_.bytes[off] = static_cast<uint8_t>(ch);
      v_.bytes[off + 1] = attr;
    }
    off += 2;
  }
}

void Screen::put_text_centred(int row, std::string_view text, int colour) {
  // Ten characters start at column 35. From 82 characters on the column is negative, and put_text
  // draws nothing.
  int len = static_cast<int>(std::min(text.size(), text.find('\0')));
  put_text(row, (80 - len) / 2, text, colour);
}

void Screen::put_char(int row, int col, char c, int colour) { put_text(row, col, std::string_view(&c, 1), colour); }

void Screen::put_text_cut(int row, int col, std::string_view text, int colour, int maximum) {
  if (maximum <= 0) return;
  put_text(row, col, text.substr(0, static_cast<size_t>(maximum)), colour);
}

void Screen::set_cursor(int row, int col) {
  plat::bios_set_cursor(v_, row, col);
  row_ = row;
  col_ = col;
}

// Moves only the remembered position; the visible cursor stays where it was.
void Screen::move_to(int row, int col) {
  row_ = row;
  col_ = col;
}

void Screen::read_cursor(int& row, int& col) {
  row = row_ = v_.cursor.row;
  col = col_ = v_.cursor.col;
}

void Screen::cursor_shape(uint8_t start, uint8_t end) { plat::bios_cursor_type(v_, start, end); }

void Screen::put_char_here(char c, int colour) {
  put_char(row_, col_, c, colour);
  ++col_;
}

void Screen::repeat_char_here(int count, char c, int colour) {
  // Only the low byte counts, so 256 draws nothing and 300 draws 44. Unlike put_char_here, this
  // leaves the position unmoved.
  count &= 0xFF;
  const uint8_t attr = attribute(colour);
  for (int i = 0; i < count; ++i) put_cell(row_, col_ + i, static_cast<uint8_t>(c), attr);
}

void Screen::rule_here(int length) {
  if (length > 0) repeat_char_here(length, '_', 6);
}

void Screen::clear_rect(int colour, int top, int left, int bottom, int right) {
  const uint8_t attr = attribute(colour);
  plat::bios_set_border(v_, attr >> 4);
  // A scroll by 0 lines blanks the whole rectangle.
  plat::bios_scroll_up(v_, 0, attr, top, left, bottom, right);
}

void Screen::clear_screen(int colour) {
  clear_rect(colour, 0, 0, 24, 79);
  set_cursor(0, 0);
}

void Screen::scroll_rect(const Rect& r, int lines, uint8_t raw_attribute) {
  if (lines >= 0)
    plat::bios_scroll_up(v_, lines, raw_attribute, r.top, r.left, r.bottom, r.right);
  else
    plat::bios_scroll_down(v_, -lines, raw_attribute, r.top, r.left, r.bottom, r.right);
}

}  // namespace scr
