// Digits and the numbers they write, for the small parsers of names, keys,
// settings and records.
#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace plat {

// The value of a decimal digit, -1 for any other character.
constexpr int decimal_digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// The value of a hexadecimal digit (either case), -1 for any other character.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number a text of digits in base 10 or 16 writes, the whole text and
// nothing else: no sign, no space, no "0x". None for an empty text, another
// character, or a value above max.
constexpr std::optional<uint64_t> read_digits(std::string_view s, unsigned base,
                                              uint64_t max = std::numeric_limits<uint64_t>::max()) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    const int d = base == 16 ? hex_digit(c) : decimal_digit(c);
    if (d < 0 || static_cast<uint64_t>(d) > max) return std::nullopt;
    if (v > (max - static_cast<uint64_t>(d)) / base) return std::nullopt;
    v = v * base + static_cast<uint64_t>(d);
  }
  return v;
}

constexpr std::optional<uint64_t> read_decimal(std::string_view s,
                                               uint64_t max = std::numeric_limits<uint64_t>::max()) {
  return read_digits(s, 10, max);
}

constexpr std::optional<uint64_t> read_hex(std::string_view s, uint64_t max = std::numeric_limits<uint64_t>::max()) {
  return read_digits(s, 16, max);
}

}  // namespace plat
