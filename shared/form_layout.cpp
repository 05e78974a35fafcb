// Screen positions of the fields, one table per entry screen. These are
// provisional positions (fields in columns, one field per row) until the
// screens are laid out; section G's positions are final.
#include "shared/form_layout.h"

#include <array>

#include "shared/form_def.h"

namespace form {

namespace {

constexpr int kMaxFields = 43;
using ScreenPositions = std::array<FieldPosition, kMaxFields>;

// Twenty rows per column, three columns of 26 characters.
constexpr ScreenPositions provisional(int count) {
  ScreenPositions p{};
  for (int i = 0; i < count && i < kMaxFields; ++i) {
    const uint8_t row = static_cast<uint8_t>(3 + i % 20);
    const uint8_t col = static_cast<uint8_t>(1 + (i / 20) * 26);
    p[i] = {row, col, row, static_cast<uint8_t>(col + 12)};
  }
  return p;
}

// Custom field n: label at column 2 and value at column 28 of row 3 + n.
constexpr ScreenPositions custom_section() {
  ScreenPositions p{};
  for (int n = 0; n < kCustomFields; ++n) {
    const uint8_t row = static_cast<uint8_t>(3 + n);
    p[n] = {row, 2, row, 28};
  }
  return p;
}

constexpr std::array<ScreenPositions, kTableCount> kLayouts = {
    provisional(17), provisional(22), provisional(23), provisional(34), provisional(21),
    provisional(11), provisional(1),  provisional(7),  provisional(35), provisional(17),
    provisional(43), provisional(43), provisional(43), custom_section(),
};

}  // namespace

std::span<const FieldPosition> screen_layout(int table) {
  if (table < 0 || table >= kTableCount) return {};
  return std::span<const FieldPosition>(kLayouts[table].data(), kTables[table].count);
}

}  // namespace form
