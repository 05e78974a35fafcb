// The PAK/PCD line reader: raw lines, modifiers, tokens and the kept text of
// every line type.
#include <cstring>
#include <string>

#include "print/pak/pak_parser.h"
#include "shared/keyboard.h"

namespace pak {

namespace {

constexpr size_t kChunkMax = kLineBuffer - 1;  // what fgets leaves room for
constexpr char kDel = 0x7F;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'A' && c <= 'F'); }

// A 16-bit atoi: the value wraps as the 16-bit program's did.
int16_t wrap16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFFu)); }

// C code sees the line only up to a NUL byte.
void cut_at_nul(std::string& s) {
  size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
}

}  // namespace

// --- sources ---------------------------------------------------------------

bool TextBytes::next_chunk(std::string& chunk) {
  chunk.clear();
  if (ended_) return false;
  // A chunk with no line feed in its 126 bytes is over the 120 characters read_line() allows
  // (unless a NUL shortens it), so reading fails there instead of taking the rest as a new line.
  while (chunk.size() < kChunkMax) {
    if (pos_ >= bytes_.size()) break;
    char c = bytes_[pos_];
    if (c == 0x1A) {  // Ctrl-Z ends a text stream
      // Text before the Ctrl-Z is still handed out as the last chunk; the flag makes the next call
      // return false.
      ended_ = true;
      break;
    }
    // The CR is dropped before it counts towards the limit, and the LF is taken on the next round.
    // A CR without an LF stays in the chunk, and process() turns it into a blank.
    if (c == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n') {
      ++pos_;
      continue;
    }
    ++pos_;
    chunk += c;
    if (c == '\n') break;
  }
  if (chunk.empty()) return false;
  // The cut comes after the empty test, so a line that starts with a NUL becomes an empty chunk
  // that still returns true and is counted by read_line().
  cut_at_nul(chunk);
  return true;
}

bool TextStream::next_chunk(std::string& chunk) {
  chunk.clear();
  if (!f_) return false;
  while (chunk.size() < kChunkMax) {
    // The result stays an int until the EOF test, because as a char the byte 0xFF could not be
    // told from EOF.
    int c = std::fgetc(f_);
    if (c == EOF) break;
    chunk += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (chunk.empty()) return false;
  cut_at_nul(chunk);
  return true;
}

// --- tokens ----------------------------------------------------------------

int read_token(std::string_view line, size_t& pos, Token& token, int& error) {
  token = Token{};
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  if (pos >= line.size()) return kNoToken;
  char c = line[pos];
  // A number must start with a digit, so FFH is a syntax error and 0FFH is 255.
  if (is_digit(c)) {
    size_t end = pos;
    while (end < line.size() && !is_blank(line[end])) ++end;
    std::string t;
    for (size_t i = pos; i < end; ++i) {
      char u = scr::upper(line[i]);
      if (!is_hex(u) && u != 'X' && u != 'H') {
        error = kSyntaxBad;
        return -1;
      }
      t += u;
    }
    pos = end;
    size_t h = t.find('H');
    bool hex = h != std::string::npos || t.find('X') != std::string::npos;
    uint32_t value = 0;
    if (hex) {
      // Hexadecimal up to an "H"; an "X" counts as a 0 digit (0X1B).
      size_t stop = h == std::string::npos ? t.size() : h;
      // 0X1B goes through as 0, 0, 1, B and gives 27; 1BH stops before the H and gives 27 too.
      for (size_t i = 0; i < stop; ++i) {
        char d = t[i] == 'X' ? '0' : t[i];
        value = value * 16 + static_cast<uint32_t>(is_digit(d) ? d - '0' : d - 'A' + 10);
      }
      token.text = std::to_string(value);
      // The decimal text is read back as a 16-bit number.
      uint32_t back = 0;
      for (char d : token.text) back = back * 10 + static_cast<uint32_t>(d - '0');
      // 0FFFFH has the text 65535 but the number -1.
      token.number = wrap16(back);
    } else {
      // Hex letters without an H or X pass the check above but end the number here: 12AB gives 12.
      size_t i = 0;
      while (i < t.size() && is_digit(t[i])) {
        value = value * 10 + static_cast<uint32_t>(t[i] - '0');
        ++i;
      }
      token.text = t.substr(0, i);
      token.number = wrap16(value);
    }
    token.kind = kNumber;
    return kNumber;
  }
  // Exactly one character stands between the quotes, and it may be a quote itself.
  if (c == '\'') {
    if (pos + 1 >= line.size()) {
      error = kPrematureEol;
      return -1;
    }
    if (pos + 2 >= line.size() || line[pos + 2] != '\'') {
      error = kSyntaxBad;
      return -1;
    }
    token.text.assign(1, line[pos + 1]);
    token.kind = kCharacter;
    pos += 3;
    return kCharacter;
  }
  if (c == '"') {
    size_t i = pos + 1;
    for (;;) {
      if (i >= line.size()) {
        error = kPrematureEol;
        return -1;
      }
      // A doubled quote stands for one quote, so "a""b" is the single string a"b, and two separate
      // strings need a blank between them.
      if (line[i] == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          token.text += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      token.text += line[i++];
    }
    pos = i;
    token.kind = kString;
    return kString;
  }
  error = kSyntaxBad;
  return -1;
}

// --- line types ------------------------------------------------------------

bool is_line_type(char c) {
  // strchr also finds the terminating NUL of its list, so a zero must be ruled out first.
  return c != 0 && std::strchr("VTH{*:GLBEKORSWZDACPXIJN", c) != nullptr;
}

bool allows_modifiers(char type) { return type != 0 && std::strchr("ABCDEKOPRSWZ{", type) != nullptr; }

// The "*" that ends a block is not in this list, so load_into() has to test for it before asking
// here.
bool is_command_type(char type) { return type != 0 && std::strchr(":ABCDEGIJKLOPRSWXZ{", type) != nullptr; }

// --- the reader ------------------------------------------------------------

void Reader::fail(int number) {
  // The first failure is kept, so a later one cannot replace the original cause or its line
  // number.
  if (failure_.failed()) return;
  failure_.number = number;
  failure_.line = line_no_;
  failure_.file = file_;
}

bool Reader::read_line(Line& line, bool keep_type) {
  line = Line{};
  if (failed()) return false;
  std::string s;
  for (;;) {
    if (!src_.next_chunk(s)) {
      // End of file is not a failure here: need_line() turns it into kPrematureEof, while
      // load_into() accepts it after a finished block.
      line.type = kEndOfFile;
      return false;
    }
    ++line_no_;
    // Only the line feed is left out of the length. Trailing blanks and comment lines count too,
    // so 121 characters fail whatever they are.
    size_t length = s.size();
    if (length > 0 && s[length - 1] == '\n') --length;
    if (length > static_cast<size_t>(kMaxLineChars)) {
      fail(kLineTooLong);
      return false;
    }
    if (process(s, line, keep_type)) return true;
    if (failed()) return false;
    line = Line{};
  }
}

// Turns one raw line into a recognised line. False for a comment (or a failure).
bool Reader::process(std::string& s, Line& line, bool keep_type) {
  // Tabs become single blanks before any token is read, so a tab inside a quoted string is kept as
  // a blank as well.
  for (char& c : s)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // The type letter must be in the first column and in upper case; an indented line is a comment.
  if (s.empty() || !is_line_type(s[0])) return false;
  const char type = s[0];

  if (s.size() > 1 && s[1] != ' ') {
    if (!allows_modifiers(type)) {
      fail(kModifierInvalid);
      return false;
    }
    size_t i = 1;
    // Each digit from 0 to 7 sets the bit of that number: P02,1 gives m1 = 1 + 4 = 5 and m2 = 2.
    // Any other character that is not a blank serves as the separator.
    uint32_t m1 = 0, m2 = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '7') m1 |= 1u << (s[i++] - '0');
    if (i < s.size() && s[i] != ' ') {
      ++i;  // the separator
      while (i < s.size() && s[i] >= '0' && s[i] <= '7') m2 |= 1u << (s[i++] - '0');
    }
    // With 3 names the mask must be below 8, so digit 2 passes and digit 3 fails. With 0 names
    // only an empty mask passes. From 8 names on every digit fits, and the early exit also keeps
    // the shift in range.
    auto fits = [](uint32_t mask, int names) { return names >= 8 || mask < (1u << (names < 0 ? 0 : names)); };
    if (!fits(m1, limits_.first_list) || !fits(m2, limits_.third_list)) {
      fail(kModifierRange);
      return false;
    }
    // Blanking the modifier word lets the argument scan below skip it like ordinary blanks.
    for (size_t j = 1; j < s.size() && s[j] != ' '; ++j) s[j] = ' ';
    line.has_modifiers = true;
    line.mask1 = static_cast<uint8_t>(m1);
    line.mask2 = static_cast<uint8_t>(m2);
  }

  size_t a = 1;
  while (a < s.size() && s[a] == ' ') ++a;
  std::string_view arg = std::string_view(s).substr(a);
  line.type = type;

  // This message has no errmsg number, so fail() cannot record it; setting fatal_text makes
  // failed() true. read_line() does not get here after an earlier failure, so none is overwritten.
  if (type == 'R') {
    failure_.fatal_text = "R line not allowed in non-paging/expando PAK files";
    failure_.line = line_no_;
    failure_.file = file_;
    return false;
  }

  std::string kept;
  switch (type) {
    case '*':
      kept = "*";
      break;
    case ':':
    case 'G':
    case 'L': {
      // Without a blank, find gives npos and substr takes the whole argument.
      size_t b = arg.find(' ');
      kept = std::string(arg.substr(0, b));
      break;
    }
    case 'D': {
      kept = std::string(arg);
      size_t colon = kept.find(':');
      if (colon != std::string::npos && colon + 1 == kept.size()) kept.pop_back();  // LPT1: is LPT1
      break;
    }
    case 'A':
    case 'C':
    case 'P':
    case 'X':
      if (!keep_tokens(arg, type, kept)) return false;
      break;
    case 'I':
    case 'J':
      if (!keep_strings(arg, kept)) return false;
      break;
    case 'N':
      if (!keep_numbers(arg, line.numbers_read)) return false;
      break;
    default:  // V T H { B E K O S W Z
      kept = std::string(arg);
      break;
  }
  if (type == '*') {
    line.text = kept;  // the constant "*" text, never with a second letter
  } else {
    line.text = keep_type ? std::string(1, type) + kept : kept;
  }
  return true;
}

bool Reader::keep_tokens(std::string_view arg, char type, std::string& out) {
  size_t pos = 0;
  Token t;
  for (;;) {
    int err = 0;
    int kind = read_token(arg, pos, t, err);
    if (kind < 0) {
      fail(err);
      return false;
    }
    if (kind == kNoToken) return true;
    if (kind == kNumber) {
      // Only the low byte is kept: 300 is 0x12C and becomes 0x2C, while 256 becomes 0 and is
      // handled as a zero.
      uint8_t b = static_cast<uint8_t>(t.number & 0xFF);
      // A NUL would end the kept text; "X" keeps its exit code 0 as 0xFF.
      if (b != 0)
        out += static_cast<char>(b);
      else if (type == 'X')
        out += static_cast<char>(0xFF);
    } else {
      out += t.text;
    }
  }
}

bool Reader::keep_strings(std::string_view arg, std::string& out) {
  size_t pos = 0;
  Token t;
  bool first = true;
  for (;;) {
    int err = 0;
    int kind = read_token(arg, pos, t, err);
    if (kind < 0) {
      fail(err);
      return false;
    }
    if (kind == kNoToken) return true;
    if (kind != kString) {
      fail(kTokenConflict);
      return false;
    }
    // The separator depends on first and not on out being empty, so an empty first string keeps
    // its place: "" "B" gives the DEL byte and then B.
    if (!first) out += kDel;
    out += t.text;
    first = false;
  }
}

bool Reader::keep_numbers(std::string_view arg, int& count) {
  size_t pos = 0;
  Token t;
  count = 0;
  for (;;) {
    int err = 0;
    int kind = read_token(arg, pos, t, err);
    if (kind < 0) {
      fail(err);
      return false;
    }
    // The end of the line and a character or string token end the list without an error, so quoted
    // text may follow the numbers.
    if (kind != kNumber) return true;
    if (count >= kMaxNumbers) {
      fail(kTooManyNumbers);
      return false;
    }
    // Slots from count on keep the values of an earlier "N" line, so callers must check
    // numbers_read before they use numbers().
    numbers_[static_cast<size_t>(count++)] = t.number;
  }
}

// End of file and failure both give 0; read_header() tells them apart with failed().
char Reader::next_line_type() {
  Line l;
  if (!read_line(l, false)) return 0;
  return l.type;
}

bool Reader::check_version() {
  Line l;
  if (!read_line(l, false)) {
    // A file without any recognised line is reported as a wrong line type, not as a premature end
    // of file.
    if (!failed()) fail(kWrongLineType);
    return false;
  }
  if (l.type != 'V') {
    fail(kNeedVersion);
    return false;
  }
  if (!version_accepted(l.text)) {
    fail(kWrongVersion);
    failure_.show_versions = true;
    return false;
  }
  return true;
}

// The reader is left just behind the last "*" counted, so the next read_line() gives the first
// line of the section. A count of 0 or less returns 0 without reading.
int Reader::skip_to_section(int count) {
  int seen = 0;
  Line l;
  while (seen < count) {
    if (!read_line(l, false)) return 1;
    if (l.type == '*') ++seen;
  }
  return 0;
}

}  // namespace pak
