// Code page 437, the character set of the PC text screen, and Unicode.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Unicode code point shown for a code page 437 byte. 0 shows as a blank,
// 1-31 and 127 as their glyphs (smileys, arrows, the house).
char32_t cp437_to_unicode(uint8_t c);

// UTF-8 text of a byte's glyph (1 to 3 bytes), appended to out.
void append_cp437_utf8(std::string& out, uint8_t c);
std::string cp437_to_utf8(const std::string& cp437_text);

// The code page 437 byte for a typed character: 32-126 as themselves, the
// letters, symbols, frames and blocks of 128-255, and a few look-alikes
// (beta for sharp s, Greek mu for micro). -1 when there is none; control
// characters and the glyphs of 1-31 are not typed characters and give -1.
int unicode_to_cp437(char32_t u);

// The close form of a character code page 437 has no byte for, as word
// processors and mail write them: "-" for dashes and the minus sign, straight
// quotes for curly ones, "..." for an ellipsis, "*" for bullets, a blank for
// the typographic spaces. "" when there is none.
std::string_view cp437_close_form(char32_t u);

// The ASCII character that stands in for a byte's glyph where the terminal
// cannot show Unicode: frames as + - |, blocks as #, accented letters as
// their letter, other glyphs as a look-alike or '?'.
char cp437_to_ascii(uint8_t c);

// UTF-8 encoding of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t u);

// Decodes the UTF-8 character at s[i] into u: its length in bytes, 0 when the
// bytes are not UTF-8 (overlong forms and surrogates included), or
// std::string_view::npos when s ends before the character does.
size_t decode_utf8(std::string_view s, size_t i, char32_t& u);

}  // namespace plat
