// The screen layout of a wrapping text field (a 14-byte record in the form
// definition): where the text starts, how long its first line is and where
// that line may be split, and the column and width of its continuation rows.
// A one-line text is described by its capacity, row and column with the
// capacity as all three lengths.
#pragma once
#include <cstdint>

namespace form {

struct FieldLayout {
  uint16_t capacity = 0;     // total characters
  uint8_t row = 0;           // first row
  uint8_t col = 0;           // first column
  uint16_t first_len = 0;    // length of the first line
  uint16_t split_len = 0;    // first-line split length (< first_len: the first row is split)
  uint8_t cont_row = 0;      // continuation row (kept, not used for placing)
  uint8_t cont_col = 0;      // continuation column
  uint16_t unused = 0;
  uint16_t cont_width = 0;   // continuation width
};

// The record of a one-line text of `width` characters at (row, col).
inline FieldLayout one_line_layout(uint16_t width, uint8_t row, uint8_t col) {
  FieldLayout l;
  l.capacity = width;
  l.row = row;
  l.col = col;
  l.first_len = width;
  l.split_len = width;
  l.cont_row = row;
  l.cont_col = col;
  l.cont_width = width;
  return l;
}

// The record of a wrapping text: the first line at (row, col) of first_len
// cells (split after split_len when that is smaller), then rows of
// cont_width cells from cont_col until the capacity is placed.
constexpr FieldLayout wrapping_layout(uint16_t capacity, uint8_t row, uint8_t col, uint16_t first_len,
                                      uint16_t split_len, uint8_t cont_col, uint16_t cont_width) {
  FieldLayout l;
  l.capacity = capacity;
  l.row = row;
  l.col = col;
  l.first_len = first_len;
  l.split_len = split_len;
  l.cont_row = static_cast<uint8_t>(row + 1);
  l.cont_col = cont_col;
  l.cont_width = cont_width;
  return l;
}

}  // namespace form
