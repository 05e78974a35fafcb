/*
 * Converts between code page 437 bytes, Unicode code points, UTF-8 and plain ASCII. One table of
 * 256 entries answers the way from byte to Unicode, and its upper half, sorted by code point on
 * first use, answers the way back. A code point without a byte gives -1; a separate lookup offers
 * plain text of similar looks for some characters. The UTF-8 decoder takes one character at a time
 * and tells a malformed sequence from one cut off by the end of the text.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plat {

namespace {

// The byte is the index, so the order is the data: an entry left out would shift all that follow
// and leave a zero at the end. Each character here fits one 16-bit unit.
constexpr std::array<char16_t, 256> kToUnicode = {
    // 0x00-0x1F: 0 is a blank on screen, the rest are the glyphs the
    // PC's character generator shows for them.
    u' ', u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
    // 0x20-0x7E: ASCII
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'\u2302',
    // 0x80-0xAF: accented letters, currency, punctuation
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    // 0xB0-0xDF: shades, frames, blocks
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    // 0xE0-0xFF: Greek, mathematics, the middle dots, the square
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

// Unicode -> byte for 128-255 plus look-alikes, sorted by code point for a
// binary search. Built once from the table above.
struct Reverse {
  // Room for the 128 upper bytes and the four look-alikes added below; another look-alike needs a
  // larger array.
  std::array<std::pair<char32_t, uint8_t>, 128 + 4> entries{};
  size_t count = 0;
  Reverse() {
    for (int c = 0x80; c <= 0xFF; ++c) entries[count++] = {kToUnicode[c], static_cast<uint8_t>(c)};
    // The look-alikes work one way only: beta becomes byte 0xE1, which converts back to sharp s.
    entries[count++] = {U'\u03B2', 0xE1};  // beta typed for sharp s
    entries[count++] = {U'\u03BC', 0xE6};  // Greek mu for micro sign
    entries[count++] = {U'\u2211', 0xE4};  // n-ary sum for capital sigma
    entries[count++] = {U'\u2126', 0xEA};  // ohm sign for capital omega
    // Pairs compare by code point first, which is the order the search in unicode_to_cp437 relies
    // on.
    std::sort(entries.begin(), entries.begin() + count);
  }
};

const Reverse& reverse_table() {
  static const Reverse r;
  return r;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t c) { return kToUnicode[c]; }

// The size of u picks one to four bytes: U+2502 becomes E2 94 82. The value is not checked, so
// surrogates and values above 0x10FFFF are for the caller to keep out.
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Returns the number of bytes used, 0 for a malformed sequence, or npos when the text ends inside
// one. The index i must lie within s, and u is meaningful only when a length comes back.
size_t decode_utf8(std::string_view s, size_t i, char32_t& u) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    u = b0;
    return 1;
  }
  // C0 and C1 could only begin overlong forms, F5 and up would pass 0x10FFFF, and 80 to BF are
  // continuation bytes; none of them may lead.
  const size_t len = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 0;
  if (len == 0) return 0;
  // Drops the length bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  u = b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    // Tested before the byte is read. The continuation bytes up to here had the right form, so a
    // caller can tell a cut sequence from a bad one.
    if (i + k >= s.size()) return std::string_view::npos;
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    u = (u << 6) | (b & 0x3F);
  }
  // The smallest value each length may carry, indexed by length. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong; surrogates are refused too.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (u < kMin[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return len;
}

void append_cp437_utf8(std::string& out, uint8_t c) { append_utf8(out, kToUnicode[c]); }

// Control bytes come out as their screen glyphs: a line feed, byte 10, turns into U+25D9 and does
// not stay a line break.
std::string cp437_to_utf8(const std::string& cp437_text) {
  std::string out;
  out.reserve(cp437_text.size());
  for (char c : cp437_text) append_cp437_utf8(out, static_cast<uint8_t>(c));
  return out;
}

// Gives the byte, or -1 when there is none. The glyphs of bytes 1 to 31 and 127 are not searched,
// so U+263A gives -1 although byte 1 shows it.
int unicode_to_cp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  if (u < 0xA0) return -1;
  const Reverse& r = reverse_table();
  auto end = r.entries.begin() + r.count;
  // With 0 as its second half the key sorts no later than any entry of the same code point, so the
  // search lands on that entry if it exists.
  auto it = std::lower_bound(r.entries.begin(), end, std::make_pair(u, uint8_t{0}));
  if (it != end && it->first == u) return it->second;
  return -1;
}

// The answer may be longer than one character, as "..." for U+2026, so a text can grow; an empty
// view means no close form is known. The views are of literals and stay valid.
std::string_view cp437_close_form(char32_t u) {
  if ((u >= 0x2010 && u <= 0x2015) || u == 0x2212 || u == 0x2043 || u == 0xFE58 || u == 0xFE63 || u == 0xFF0D)
    return "-";
  if ((u >= 0x2000 && u <= 0x200A) || u == 0x202F || u == 0x205F || u == 0x3000) return " ";
  switch (u) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: case 0x02BC: case 0x00B4:
      return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: return "\"";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x2026: return "...";
    case 0x2022: case 0x2023: case 0x25E6: case 0x25CF: case 0x25AA: case 0x2027:
      return "*";
    case 0x2044: case 0x2215: return "/";
    case 0x00D7: return "x";
    case 0x00A9: return "(C)";
    case 0x00AE: return "(R)";
    case 0x2122: return "TM";
    case 0x20AC: return "EUR";
    default: return "";
  }
}

// Always gives exactly one character, so columns keep their places; what has no likeness becomes
// '?'.
char cp437_to_ascii(uint8_t c) {
  if (c >= 32 && c <= 126) return static_cast<char>(c);
  if (c == 0 || c == 255) return ' ';
  // 0x80-0xA5: the accented letters and a few symbols, in code page order.
  static constexpr char kLatin[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounN";
  // Byte 0x82, e with an acute accent, takes index 2, which is 'e'.
  if (c >= 0x80 && c <= 0xA5) return kLatin[c - 0x80];
  if (c == 0xE1) return 's';  // sharp s
  const char32_t u = cp437_to_unicode(c);
  // The straight lines must be tested before the wider range below, which would turn them into '+'
  // as well.
  if (u == 0x2500 || u == 0x2550) return '-';
  if (u == 0x2502 || u == 0x2551) return '|';
  if (u >= 0x2500 && u <= 0x257F) return '+';  // corners, tees, crossings
  if ((u >= 0x2580 && u <= 0x259F) || u == 0x25A0) return '#';
  switch (u) {
    case 0x25B2: case 0x2191: return '^';
    case 0x25BC: case 0x2193: return 'v';
    case 0x25BA: case 0x2192: return '>';
    case 0x25C4: case 0x2190: return '<';
    case 0x00B0: return 'o';
    case 0x2219: case 0x00B7: return '.';
    default: return '?';
  }
}

}  // namespace plat
