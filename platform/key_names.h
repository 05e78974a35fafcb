// Names of BIOS key codes, for the key test and for key scripts:
// "Enter", "Esc", "Tab", "BS", "Space", "F1".."F12", "S-F1", "C-F6", "A-F3",
// "A-p", "A-1", "A--", "A-=", "Home", "C-Home", "PgDn", "S-Tab", "C-a" ...
// A printable character is its own name; any code can be written "0x2D00".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The canonical name of a key code. Characters 128-255 are named by their
// code page 437 glyph in UTF-8; codes without a name come out as "0x%04X".
std::string key_name(uint16_t code);

// The key code of a name. Modifier prefixes may be written "S-", "C-", "A-"
// (also "Shift-", "Ctrl-", "Alt-", "M-"); names are matched without regard
// to case, except a single character, which stands for itself. Accepts the
// aliases "Return", "Escape", "Backspace", "Insert", "Delete", "PageUp",
// "PageDown", "PgDown", "BackTab", and hexadecimal codes "0x1" .. "0xFFFF".
std::optional<uint16_t> key_from_name(std::string_view name);

// The BIOS code of Alt with a character key: letters (either case), digits,
// "-" and "="; 0 for characters that have no Alt code.
uint16_t alt_code_of(int c);

}  // namespace plat
