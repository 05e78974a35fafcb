/*
 * Changes the simulated video memory as the BIOS screen services do: cursor, border colour and
 * scrolling inside a rectangle. Both scrolls clip the rectangle to the screen, then either blank
 * it whole or copy rows and blank the freed ones. Nothing is drawn here; a renderer reads the
 * memory later.
 */
#include "platform/video.h"

#include <algorithm>

namespace plat {

// Stored unchecked: the terminal renderer clamps the position when it places its own cursor.
void bios_set_cursor(VideoMemory& v, int row, int col) {
  v.cursor.row = row;
  v.cursor.col = col;
}

void bios_cursor_type(VideoMemory& v, uint8_t start, uint8_t end) {
  v.cursor.start_line = start;
  v.cursor.end_line = end;
}

void bios_set_border(VideoMemory& v, uint8_t colour) { v.border = colour & 0x0F; }

namespace {
struct Rect {
  int top, left, bottom, right;
  // False when nothing is left, as when columns 85 to 90 become 85 to 79. The caller must then
  // stop, since ch() and attr() check no range.
  bool clip() {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, kScreenRows - 1);
    right = std::min(right, kScreenCols - 1);
    return top <= bottom && left <= right;
  }
};

void blank_row(VideoMemory& v, int row, int left, int right, uint8_t attr) {
  for (int c = left; c <= right; ++c) {
    v.ch(row, c) = ' ';
    v.attr(row, c) = attr;
  }
}

void copy_row(VideoMemory& v, int from, int to, int left, int right) {
  for (int c = left; c <= right; ++c) {
    v.ch(to, c) = v.ch(from, c);
    v.attr(to, c) = v.attr(from, c);
  }
}
}  // namespace

void bios_scroll_up(VideoMemory& v, int lines, uint8_t attr, int top, int left, int bottom, int right) {
  Rect r{top, left, bottom, right};
  if (!r.clip()) return;
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines >= height) {
    for (int row = r.top; row <= r.bottom; ++row) blank_row(v, row, r.left, r.right, attr);
    return;
  }
  // Top down, so a row is read before it is overwritten: rows 5 to 9 by 2 copy 7, 8, 9 to 5, 6, 7,
  // then 8 and 9 are blanked.
  for (int row = r.top; row + lines <= r.bottom; ++row) copy_row(v, row + lines, row, r.left, r.right);
  for (int row = r.bottom - lines + 1; row <= r.bottom; ++row) blank_row(v, row, r.left, r.right, attr);
}

void bios_scroll_down(VideoMemory& v, int lines, uint8_t attr, int top, int left, int bottom, int right) {
  Rect r{top, left, bottom, right};
  if (!r.clip()) return;
  int height = r.bottom - r.top + 1;
  if (lines <= 0 || lines >= height) {
    for (int row = r.top; row <= r.bottom; ++row) blank_row(v, row, r.left, r.right, attr);
    return;
  }
  // Bottom up, because the source lies above its target.
  for (int row = r.bottom; row - lines >= r.top; --row) copy_row(v, row - lines, row, r.left, r.right);
  for (int row = r.top; row < r.top + lines; ++row) blank_row(v, row, r.left, r.right, attr);
}

}  // namespace plat
