// Output on the 80x25 text screen: texts, frames, dividers, framed windows,
// the window save stack, the cursor, the message line and the help viewer.
// Callers pass colour indices 0-15; the attribute comes from the loader
// block's colours at the moment of drawing.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace scr {

struct Rect {
  uint8_t top = 0, left = 0, bottom = 0, right = 0;
};

struct Divider {
  uint8_t row = 0, col = 0, kind = 0, length = 0;  // kind 1 horizontal, else vertical
};

inline constexpr int kSaveSlots = 4;
inline constexpr int kSlotBytes = 4000;

class Keyboard;

class Screen {
 public:
  // colours: the loader block's 16 attribute bytes (read at each draw).
  Screen(plat::VideoMemory& video, const uint8_t* colours) : v_(video), colours_(colours) {}
  void set_colours(const uint8_t* colours) { colours_ = colours; }
  uint8_t attribute(int colour_index) const { return colours_ ? colours_[colour_index & 0x0F] : 0x07; }
  plat::VideoMemory& video() { return v_; }
  int width() const { return width_; }
  // Once, at start-up. Video memory holds 80 columns: a wider setting would
  // put rows beyond its end, so the width stays within it.
  void read_width() {
    width_ = v_.bios_columns >= 1 && v_.bios_columns <= plat::kScreenCols ? v_.bios_columns : plat::kScreenCols;
  }

  // Texts. CR and LF go to standard output (the DOS console) and their cell is skipped.
  void put_text(int row, int col, std::string_view text, int colour);
  void put_text_centred(int row, std::string_view text, int colour);
  void put_char(int row, int col, char c, int colour);
  void put_text_cut(int row, int col, std::string_view text, int colour, int maximum);

  // Cursor and current position.
  void set_cursor(int row, int col);
  void move_to(int row, int col);
  void get_position(int& row, int& col) const { row = row_; col = col_; }
  int row() const { return row_; }
  int col() const { return col_; }
  void read_cursor(int& row, int& col);
  void cursor_shape(uint8_t start, uint8_t end);
  void hide_cursor() { cursor_shape(15, 0); }
  void block_cursor() { cursor_shape(0, 7); }
  void normal_cursor() { cursor_shape(6, 7); }

  void put_char_here(char c, int colour);
  void put_minus_here() { put_char_here('-', 6); }
  void put_plus_here() { put_char_here('+', 6); }
  void repeat_char_here(int count, char c, int colour);
  void rule_here(int length);

  void clear_rect(int colour, int top, int left, int bottom, int right);
  void clear_screen(int colour);
  void scroll_rect(const Rect& r, int lines, uint8_t raw_attribute);

  void draw_frame(const Rect& r);
  void draw_divider(const Divider& d);
  void open_window(int left, int top, int right, int bottom, std::string_view title, int colour);

  // Window save stack. A fifth nested save is fatal ("Window Buffer Exceeded").
  void save_area(const Rect& r);
  void restore_area(const Rect& r);
  int save_level() const { return level_; }

  // Message line on row 24: shows text, waits for one key, restores the row.
  void message_line(std::string_view text, Keyboard& kb);
  // Help viewer on a help file of 4008-byte pages (DOS path of the file).
  void show_help(std::string_view help_file, int page, Keyboard& kb, uint8_t* work_buf);

  // Raw cell access for callers that keep their own images.
  uint8_t cell_char(int row, int col) const { return v_.ch(row, col); }
  uint8_t cell_attr(int row, int col) const { return v_.attr(row, col); }

  // Where a fatal error of the screen goes ("Window Buffer Exceeded"); the
  // runtime points it at its fatal exit. Must not return.
  std::function<void(int code, const std::string& message)> fatal;

 private:
  // One cell, dropped when it lies outside video memory.
  void put_cell(int row, int col, uint8_t c, uint8_t attr);

  plat::VideoMemory& v_;
  const uint8_t* colours_;
  int width_ = 80;
  int row_ = 0, col_ = 0;
  int level_ = -1;
  struct Slot {
    std::array<uint8_t, kSlotBytes> bytes{};
    int cursor_row = 0, cursor_col = 0;
  };
  std::array<Slot, kSaveSlots> slots_{};
};

// The attribute of a window's shadow for the frame attribute: nibbles
// swapped, blink cleared (0x1E -> 0x61, 0x9F -> 0x79).
uint8_t shadow_attribute(uint8_t frame_attr);

// The three colour sets of the print program ("color 1", "mono", "color 2").
extern const std::array<std::array<uint8_t, 16>, 3> kColourSets;

}  // namespace scr
