// What the keyboard and the mouse hand a program besides keys: a pasted
// text and a mouse press. Programs that read keys only never see them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// A pasted text in code page 437: a '\n' for each line break, tabs as
// blanks, other control characters left out. Characters without a byte of
// their own are stood in for by their close form ("-" for a dash, "..." for
// an ellipsis) or by "?", counted in unmapped.
struct PasteText {
  std::string text;
  int unmapped = 0;
  bool too_long = false;  // more came than a paste may hold: the text is empty
  bool operator==(const PasteText&) const = default;
};

// The longest paste taken, in bytes as the terminal sends them.
inline constexpr size_t kMaxPasteBytes = 256 * 1024;

// Pasted UTF-8 (CR LF, CR and LF are each one line break) as a PasteText.
// Bytes that are not UTF-8 count as characters without a byte.
PasteText paste_from_utf8(std::string_view utf8);

// A mouse button pressed or the wheel turned over a cell: terminal cells
// (0-based) from the key decoder, screen cells once the display placed them.
struct MouseReport {
  enum Button : uint8_t { kLeft, kWheelUp, kWheelDown };
  Button button = kLeft;
  int row = 0, col = 0;
  bool operator==(const MouseReport&) const = default;
};

// One piece of input: a key (BIOS code), a paste or a mouse press.
struct Input {
  enum Kind : uint8_t { kKey, kPaste, kMouse };
  Kind kind = kKey;
  uint16_t key = 0;
  PasteText paste = {};
  MouseReport mouse = {};
};

}  // namespace plat
