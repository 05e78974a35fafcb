// The forms of the user.DOSATTRIB value (see dos_attrib_record.h).
#include "platform/dos_attrib_record.h"

#include <cstdio>
#include <cstdlib>

namespace dos {

namespace {

constexpr uint32_t kValidAttrib = 0x1;  // a record's valid flag for the attribute word
constexpr uint32_t kDosBits = 0x37;     // read-only, hidden, system, directory, archive
constexpr uint32_t kNormal = 0x80;      // "no other attribute"

// Goes through uint8_t so that a byte of 0x80 or more isn't sign-extended into the higher bits.
// There is no bounds check: the caller must have made sure that at + 4 bytes exist.
uint32_t le32(std::string_view v, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(v[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(v[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(v[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(v[at + 3])) << 24;
}

uint16_t le16(std::string_view v, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(v[at]) | static_cast<uint8_t>(v[at + 1]) << 8);
}

// Overwrites four bytes that must already exist, whereas put_le16 appends.
void put_le32(std::string& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<char>((x >> (8 * i)) & 0xFF);
}

void put_le16(std::string& v, uint16_t x) {
  v.push_back(static_cast<char>(x & 0xFF));
  v.push_back(static_cast<char>(x >> 8));
}

// Rounds up to a multiple of to: align(5, 2) is 6, and align(6, 2) stays 6.
size_t align(size_t at, size_t to) { return (at + to - 1) / to * to; }

// The least size of a version's fields; 0 for a version not known here.
size_t fields_size(uint16_t version) {
  switch (version) {
    case 1: return 40;
    case 2: return 53;
    case 3: return 44;
    case 4: return 24;
    case 5: return 16;
    default: return 0;
  }
}

size_t word_offset(uint16_t version) { return version == 1 ? 0 : 4; }
bool has_valid_flags(uint16_t version) { return version >= 3; }

bool parse_text(std::string_view text, uint32_t& word) {
  const std::string s(text);
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 16);
  // Only a text without any leading hex number fails; characters after the number are ignored.
  if (end == s.c_str()) return false;
  word = static_cast<uint32_t>(v);
  return true;
}

std::string hex_text(uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(word));
  return text;
}

// Replaces just the kDosBits of the old word. kNormal goes once one of them is set: 0x80 with attr
// 0x01 gives 0x01. It isn't added when they are all cleared.
uint32_t merged_word(uint32_t old_word, uint8_t attr) {
  uint32_t word = (old_word & ~kDosBits) | (attr & kDosBits);
  if (word & kDosBits) word &= ~kNormal;
  return word;
}

}  // namespace

AttribValue parse_dos_attrib(std::string_view value) {
  AttribValue out;
  const size_t nul = value.find('\0');
  const std::string_view text = value.substr(0, nul);
  // Bytes after the first NUL mean a record; a NUL at the very end merely closes a text. An empty
  // value comes here too and stays kNone, as it has no digits.
  if (nul == std::string_view::npos || nul + 1 == value.size()) {
    if (parse_text(text, out.word)) {
      out.form = AttribForm::kText;
      out.word_valid = true;
    }
    return out;
  }
  // With an empty text the NUL is at 0, so the versions lie at 2 and 4 and the fields at 8; a
  // version 5 record thus needs at least 24 bytes.
  const size_t at = align(nul + 1, 2);
  if (at + 4 > value.size()) return out;
  const uint16_t version = le16(value, at);
  if (le16(value, at + 2) != version) return out;
  const size_t fields = align(at + 4, 4);
  const size_t need = fields_size(version);
  // This check also keeps the le32 reads below within the value.
  if (need == 0 || fields + need > value.size()) return out;
  out.form = AttribForm::kRecord;
  out.version = version;
  out.fields_at = fields;
  out.word = le32(value, fields + word_offset(version));
  out.word_valid = !has_valid_flags(version) || (le32(value, fields) & kValidAttrib);
  return out;
}

std::string dos_attrib_with(std::string_view old_value, uint8_t attr) {
  const AttribValue old = parse_dos_attrib(old_value);
  const uint32_t word = merged_word(old.word_valid ? old.word : 0, attr);
  if (old.form != AttribForm::kRecord) return hex_text(word);

  // Copies through to the end of the value, so bytes beyond the least size survive.
  std::string fields(old_value.substr(old.fields_at));
  put_le32(fields, word_offset(old.version), word);
  if (has_valid_flags(old.version)) put_le32(fields, 0, le32(fields, 0) | kValidAttrib);
  // A record whose text is not empty carries the word in it too.
  std::string out = old_value.substr(0, old_value.find('\0')).empty() ? std::string() : hex_text(word);
  // The header is rebuilt because the text's length may change, moving the fields: "0x20" and its
  // NUL take 5 bytes, the versions start at 6 and the fields at 12.
  out.push_back('\0');
  out.resize(align(out.size(), 2), '\0');
  put_le16(out, old.version);
  put_le16(out, old.version);
  out.resize(align(out.size(), 4), '\0');
  return out + fields;
}

}  // namespace dos
