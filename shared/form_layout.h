// Where the fields of each entry screen sit: one table per screen, in field
// table order, kept apart from the field definitions so that the screen
// layout can be replaced as a whole.
#pragma once
#include <cstdint>
#include <span>

namespace form {

struct FieldPosition {
  uint8_t label_row;
  uint8_t label_col;
  uint8_t entry_row;
  uint8_t entry_col;
};

// Positions of the fields of table t (0-13); as many entries as the table has
// fields.
std::span<const FieldPosition> screen_layout(int table);

}  // namespace form
