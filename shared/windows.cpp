// Frames, dividers, framed windows with their shadow, the window save stack
// and the message line.
#include <algorithm>
#include <cstdlib>

#include "platform/machine.h"
#include "platform/program_end.h"
#include "shared/keyboard.h"
#include "shared/screen.h"

namespace scr {

namespace {
// Code page 437 single-line box characters.
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kHoriz = 196, kVert = 179;
constexpr uint8_t kTeeRight = 195, kTeeLeft = 180, kTeeDown = 194, kTeeUp = 193;
constexpr int kFrameColour = 3;
constexpr int kTitleColour = 0;
constexpr int kMessageColour = 9;
}  // namespace

const std::array<std::array<uint8_t, 16>, 3> kColourSets = {{
    {0x0C, 0x0E, 0x60, 0x0C, 0x0B, 0x30, 0x02, 0x0A, 0x70, 0x4E, 0xCE, 0x07, 0x5A, 0x5A, 0x00, 0x5A},
    {0x0F, 0x1C, 0x70, 0x07, 0x03, 0x50, 0x0E, 0x07, 0x1E, 0x1F, 0x9F, 0x07, 0x5A, 0x5A, 0x00, 0x5A},
    {0x1E, 0x17, 0x30, 0x1F, 0x13, 0x3F, 0x1B, 0x1F, 0x0F, 0x71, 0xCF, 0x1F, 0x5A, 0x5A, 0x00, 0x5A},
}};

uint8_t shadow_attribute(uint8_t frame_attr) {
  // Nibbles swapped, and never blinking.
  return static_cast<uint8_t>(((frame_attr << 4) | (frame_attr >> 4)) & 0x7F);
}

void Screen::draw_frame(const Rect& r) {
  if (r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0) return;
  const uint8_t a = attribute(kFrameColour);
  for (int c = r.left + 1; c < r.right; ++c) {
    put_cell(r.top, c, kHoriz, a);
    put_cell(r.bottom, c, kHoriz, a);
  }
  for (int row = r.top + 1; row < r.bottom; ++row) {
    put_cell(row, r.left, kVert, a);
    put_cell(row, r.right, kVert, a);
  }
  put_cell(r.top, r.left, kTopLeft, a);
  put_cell(r.top, r.right, kTopRight, a);
  put_cell(r.bottom, r.left, kBottomLeft, a);
  put_cell(r.bottom, r.right, kBottomRight, a);
}

void Screen::draw_divider(const Divider& d) {
  const uint8_t a = attribute(kFrameColour);
  if (d.kind == 1) {
    put_cell(d.row, d.col, kTeeRight, a);
    for (int c = d.col + 1; c <= d.col + d.length - 1; ++c) put_cell(d.row, c, kHoriz, a);
    put_cell(d.row, d.col + d.length, kTeeLeft, a);
  } else {
    put_cell(d.row, d.col, kTeeDown, a);
    for (int row = d.row + 1; row <= d.row + d.length - 2; ++row) put_cell(row, d.col, kVert, a);
    put_cell(d.row + d.length - 1, d.col, kTeeUp, a);
  }
}

void Screen::open_window(int left, int top, int right, int bottom, std::string_view title, int colour) {
  clear_rect(colour, top, left, bottom, right);
  draw_frame(Rect{static_cast<uint8_t>(top), static_cast<uint8_t>(left), static_cast<uint8_t>(bottom),
                  static_cast<uint8_t>(right)});
  if (bottom < 24 && right < 79) {
    const uint8_t s = shadow_attribute(attribute(kFrameColour));
    for (int c = left + 1; c <= right; ++c) put_cell(bottom + 1, c, ' ', s);
    for (int row = top + 1; row <= bottom + 1; ++row) put_cell(row, right + 1, ' ', s);
  }
  int len = static_cast<int>(std::min(title.size(), title.find('\0')));
  put_text(top + 1, left + (right - len - left + 1) / 2, title, kTitleColour);
}

namespace {
// The rectangle limited to the screen, so a slot never takes more than a screen.
bool clip(const Rect& r, int width, int& top, int& left, int& bottom, int& right) {
  top = r.top;
  left = r.left;
  bottom = std::min<int>(r.bottom, plat::kScreenRows - 1);
  right = std::min<int>(r.right, std::min(width, plat::kScreenCols) - 1);
  return top <= bottom && left <= right;
}

// Copies the rectangle's rows between video memory and a save slot, the
// rows packed one after the other in the slot.
template <typename Slot, typename Video>
void copy_area(const Rect& r, int width, Video& video, Slot& slot, bool to_slot) {
  int top, left, bottom, right;
  if (!clip(r, width, top, left, bottom, right)) return;
  size_t n = 0;
  for (int row = top; row <= bottom; ++row) {
    size_t off = (static_cast<size_t>(row) * width + left) * 2;
    size_t len = static_cast<size_t>(right - left + 1) * 2;
    if (to_slot)
      std::copy_n(video.begin() + off, len, slot.begin() + n);
    else
      std::copy_n(slot.begin() + n, len, video.begin() + off);
    n += len;
  }
}
}  // namespace

void Screen::save_area(const Rect& r) {
  ++level_;
  if (level_ >= kSaveSlots) {
    level_ = kSaveSlots - 1;  // the four open windows stay as they are
    if (fatal) fatal(1, "Window Buffer Exceeded");
    plat::console_write("Window Buffer Exceeded\r\n");
    plat::end_program(1, "Window Buffer Exceeded");
  }
  Slot& slot = slots_[level_];
  read_cursor(slot.cursor_row, slot.cursor_col);
  copy_area(r, width_, v_.bytes, slot.bytes, true);
}

void Screen::restore_area(const Rect& r) {
  if (level_ < 0) return;  // unpaired restore: nothing was saved
  Slot& slot = slots_[level_];
  set_cursor(slot.cursor_row, slot.cursor_col);
  --level_;
  copy_area(r, width_, v_.bytes, slot.bytes, false);
}

void Screen::message_line(std::string_view text, Keyboard& kb) {
  const Rect line{24, 0, 24, 79};
  save_area(line);
  put_text(24, 0, std::string(76, ' '), kMessageColour);
  put_text(24, 0, text, kMessageColour);
  // The cursor waits after the message (and goes back with the row), so
  // that a window showing 24 rows brings the message into view.
  set_cursor(24, static_cast<int>(std::min<size_t>(text.size(), 79)));
  kb.get_key();
  restore_area(line);
}

}  // namespace scr
