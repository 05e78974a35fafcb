// What the print menus make of a key and of a setting letter.
#pragma once
#include <cstdint>

#include "platform/machine.h"
#include "shared/keyboard.h"

namespace menu {

// A setting in lower case is locked: no menu offers to change it.
constexpr bool locked(char c) { return c >= 'a' && c <= 'z'; }

// The key with its character upper-cased; a key without a character as it is.
inline uint16_t upper_key(uint16_t k) {
  if (k & 0xFF) return static_cast<uint8_t>(scr::upper(static_cast<char>(k & 0xFF)));
  return k;
}

// What a menu's key did: the menu goes on, goes back to the menu before, or
// the job ends.
enum class Flow : uint8_t { kStay, kBack, kEndJob };

// A key the menu does not take: the bell, and the menu goes on.
inline Flow refuse() {
  plat::ring_bell();
  return Flow::kStay;
}

}  // namespace menu
