// Text-mode video memory of the simulated PC: 80x25 cells of a character byte
// and an attribute byte, the hardware cursor and the border colour. The BIOS
// data bytes for the video mode (0040:0049) and the column count (0040:004A)
// live here too.
#pragma once
#include <array>
#include <cstdint>

namespace plat {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kVideoBytes = kScreenRows * kScreenCols * 2;

struct HardwareCursor {
  int row = 0;
  int col = 0;
  uint8_t start_line = 6;  // 15,0 hidden; 0,7 block; 6,7 normal
  uint8_t end_line = 7;
  bool hidden() const { return start_line > end_line || (start_line & 0x20); }
};

struct VideoMemory {
  std::array<uint8_t, kVideoBytes> bytes{};
  uint8_t bios_mode = 3;      // 7 would be monochrome
  uint8_t bios_columns = 80;  // read once by the programs
  HardwareCursor cursor;
  uint8_t border = 0;

  uint8_t& ch(int row, int col) { return bytes[(row * kScreenCols + col) * 2]; }
  uint8_t& attr(int row, int col) { return bytes[(row * kScreenCols + col) * 2 + 1]; }
  uint8_t ch(int row, int col) const { return bytes[(row * kScreenCols + col) * 2]; }
  uint8_t attr(int row, int col) const { return bytes[(row * kScreenCols + col) * 2 + 1]; }
};

// BIOS INT 10h services that the programs use.
void bios_set_cursor(VideoMemory& v, int row, int col);
void bios_cursor_type(VideoMemory& v, uint8_t start, uint8_t end);
void bios_set_border(VideoMemory& v, uint8_t colour);
// Scroll the rectangle up by lines (0 clears it), filling with blanks in attr.
void bios_scroll_up(VideoMemory& v, int lines, uint8_t attr, int top, int left, int bottom, int right);
void bios_scroll_down(VideoMemory& v, int lines, uint8_t attr, int top, int left, int bottom, int right);

}  // namespace plat
