/*
 * Converts between 16-bit key codes and their written names, in both directions, through one table
 * that is built on first use and then only read. A code takes the first entry that carries it, so
 * the order of entries decides which of several names is shown. Single characters and hexadecimal
 * numbers are tried before the table when reading a name, and are the fallback after it when
 * writing one. The Alt codes of characters are also computed directly, from the same letter scan
 * codes, and have to stay in step with the table.
 */
#include "platform/key_names.h"

#include <array>
#include <cstdio>
#include <vector>

#include "platform/cp437.h"
#include "platform/digits.h"
#include "platform/text_case.h"

namespace plat {

namespace {

struct Named {
  uint16_t code;
  std::string name;
};

// Scan codes of the letter keys, by letter.
constexpr std::array<uint8_t, 26> kLetterScan = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Every named key, canonical name first where a code has several.
std::vector<Named> build_table() {
  std::vector<Named> t;
  auto add = [&](uint16_t code, std::string name) { t.push_back({code, std::move(name)}); };
  add(8, "BS");
  add(9, "Tab");
  add(13, "Enter");
  add(27, "Esc");
  add(32, "Space");
  add(127, "C-BS");
  // Control codes follow the alphabet: 1 is C-a, 26 is C-z. 8, 9 and 13 are skipped because BS,
  // Tab and Enter already hold them; their C- spellings come last, as aliases.
  for (int c = 1; c <= 26; ++c)
    if (c != 8 && c != 9 && c != 13) add(static_cast<uint16_t>(c), std::string("C-") + static_cast<char>('a' + c - 1));
  add(28, "C-\\");
  add(29, "C-]");
  add(30, "C-^");
  add(31, "C-_");
  // The scan code fills the high byte and the low byte stays zero. With i = 4 this gives F5
  // 0x3F00, S-F5 0x5800, C-F5 0x6200 and A-F5 0x6C00.
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i + 1);
    add(static_cast<uint16_t>((0x3B + i) << 8), "F" + n);
    add(static_cast<uint16_t>((0x54 + i) << 8), "S-F" + n);
    add(static_cast<uint16_t>((0x5E + i) << 8), "C-F" + n);
    add(static_cast<uint16_t>((0x68 + i) << 8), "A-F" + n);
  }
  add(0x8500, "F11");
  add(0x8600, "F12");
  add(0x8700, "S-F11");
  add(0x8800, "S-F12");
  add(0x8900, "C-F11");
  add(0x8A00, "C-F12");
  add(0x8B00, "A-F11");
  add(0x8C00, "A-F12");
  for (int i = 0; i < 26; ++i) add(static_cast<uint16_t>(kLetterScan[i] << 8), std::string("A-") + static_cast<char>('a' + i));
  // A-1 is 0x7800 and A-9 is 0x8000, with A-0 next in line. alt_code_of repeats these numbers, so
  // change both together.
  for (int d = 1; d <= 9; ++d) add(static_cast<uint16_t>((0x78 + d - 1) << 8), "A-" + std::to_string(d));
  add(0x8100, "A-0");
  add(0x8200, "A--");
  add(0x8300, "A-=");
  add(0x4700, "Home");
  add(0x4800, "Up");
  add(0x4900, "PgUp");
  add(0x4B00, "Left");
  add(0x4D00, "Right");
  add(0x4F00, "End");
  add(0x5000, "Down");
  add(0x5100, "PgDn");
  add(0x5200, "Ins");
  add(0x5300, "Del");
  add(0x0F00, "S-Tab");
  add(0x7300, "C-Left");
  add(0x7400, "C-Right");
  add(0x7500, "C-End");
  add(0x7600, "C-PgDn");
  add(0x7700, "C-Home");
  add(0x8400, "C-PgUp");
  // Aliases: found by key_from_name, never produced by key_name.
  add(13, "Return");
  add(27, "Escape");
  add(8, "Backspace");
  add(8, "C-h");
  add(9, "C-i");
  add(13, "C-m");
  add(27, "C-[");
  add(0x5200, "Insert");
  add(0x5300, "Delete");
  add(0x4900, "PageUp");
  add(0x5100, "PageDown");
  add(0x5100, "PgDown");
  add(0x0F00, "BackTab");
  return t;
}

const std::vector<Named>& table() {
  static const std::vector<Named> t = build_table();
  return t;
}

// Decodes one UTF-8 character that makes up the whole text.
std::optional<char32_t> single_utf8(std::string_view s) {
  if (s.empty()) return std::nullopt;
  char32_t u = 0;
  if (decode_utf8(s, 0, u) != s.size()) return std::nullopt;  // 0 and npos never equal a size here
  return u;
}

std::optional<uint16_t> parse_hex(std::string_view s) {
  // One to four digits after the prefix keep the value within 16 bits.
  if (s.size() < 3 || s.size() > 6 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
  const auto v = read_hex(s.substr(2));
  if (!v || *v == 0) return std::nullopt;
  return static_cast<uint16_t>(*v);
}

}  // namespace

uint16_t alt_code_of(int c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(kLetterScan[c - 'a'] << 8);
  if (c >= 'A' && c <= 'Z') return static_cast<uint16_t>(kLetterScan[c - 'A'] << 8);
  if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  return 0;
}

std::string key_name(uint16_t code) {
  for (const Named& n : table())
    if (n.code == code) return n.name;
  // 32 and 127 never reach this test, since the table names them Space and C-BS.
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  if (code >= 128 && code <= 255) {
    std::string s;
    append_cp437_utf8(s, static_cast<uint8_t>(code));
    return s;
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(code));
  return buf;
}

std::optional<uint16_t> key_from_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // A lone character is settled here, found or not: its case counts, and "^" is code 94, not the
  // start of a prefix. No table name is this short.
  if (auto u = single_utf8(name)) {
    if (*u > 32 && *u < 127) return static_cast<uint16_t>(*u);
    const int c = unicode_to_cp437(*u);
    if (c > 0) return static_cast<uint16_t>(c);
    return std::nullopt;
  }
  if (auto h = parse_hex(name)) return h;
  // Long modifier prefixes become the short ones.
  std::string canon;
  std::string_view rest = name;
  static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {"Shift-", "S-"}, {"Ctrl-", "C-"}, {"Control-", "C-"}, {"Alt-", "A-"}, {"Meta-", "A-"}, {"M-", "A-"}, {"^", "C-"}};
  // Prefixes are rewritten one after another: "Ctrl-a" becomes "C-a", code 1. Something must
  // remain behind a prefix, so "^^" becomes "C-" plus a literal "^", code 30.
  for (;;) {
    bool found = false;
    for (auto [long_form, short_form] : kPrefixes) {
      if (rest.size() > long_form.size() && starts_no_case(rest, long_form)) {
        canon += short_form;
        rest.remove_prefix(long_form.size());
        found = true;
        break;
      }
    }
    if (!found) break;
  }
  canon += rest;
  for (const Named& n : table())
    if (equal_no_case(n.name, canon)) return n.code;
  return std::nullopt;
}

}  // namespace plat
