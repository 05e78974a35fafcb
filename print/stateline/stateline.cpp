/*
 * Converts a job's settings to one printable line and back. The field table gives each setting its
 * offset in a fixed block of 69 characters; build walks it to write the block, puts the menu keys
 * in front and sends the finished line through check, while read starts with check, tests the
 * separators' places and walks the same table the other way. Neither hands over a half-done
 * result: build leaves its output empty on a fault, and read works on a copy of the settings. The
 * selection functions pack the marked pages into the 26 bitmap characters the block carries, and
 * unpack them.
 */
#include "print/stateline/stateline.h"

#include <algorithm>
#include <cstdio>

#include "platform/digits.h"

namespace sl {

namespace {

using plat::hex_digit;

// The fixed part, counted from the second "~": one table both reads and
// writes it.
constexpr size_t kFixedSize = 69;
// With the "~" after the function letter these seven make the eight that check counts. The bitmap
// fills offsets 41 to 66, the last separator stands at 67 and the version at 68.
constexpr size_t kSeps[] = {0, 21, 23, 27, 35, 38, 67};
constexpr size_t kBitmapAt = 41;

enum class Kind : uint8_t {
  hex,     // two hexadecimal digits, 0-255
  letter,  // one character as it is
  flag,    // "T" true, anything else false
  on,      // "N" true (on), anything else false; written "N" or "F"
  digit,   // one decimal digit, at most max
};

// The kind decides which member pointer is followed, so the two must agree; the helpers below set
// them together. A hex field also takes the character after its offset, and max counts for digit
// fields only.
struct Field {
  size_t at;
  Kind kind;
  int Settings::*number = nullptr;
  char Settings::*letter = nullptr;
  bool Settings::*flag = nullptr;
  int max = 9;
};

constexpr Field hex_at(size_t at, int Settings::*m) { return {at, Kind::hex, m}; }
constexpr Field letter_at(size_t at, char Settings::*m) { return {at, Kind::letter, nullptr, m}; }
constexpr Field flag_at(size_t at, bool Settings::*m) { return {at, Kind::flag, nullptr, nullptr, m}; }
constexpr Field on_at(size_t at, bool Settings::*m) { return {at, Kind::on, nullptr, nullptr, m}; }
constexpr Field digit_at(size_t at, int Settings::*m, int max) { return {at, Kind::digit, m, nullptr, nullptr, max}; }

// In the order of their offsets: a read names the first field it refuses.
constexpr Field kFields[] = {
    hex_at(1, &Settings::spare),
    hex_at(3, &Settings::print_line),
    letter_at(5, &Settings::order),
    on_at(6, &Settings::infinite_copies),
    letter_at(7, &Settings::default_copies),
    letter_at(8, &Settings::stage),
    hex_at(9, &Settings::printer),
    flag_at(11, &Settings::first_page),
    on_at(12, &Settings::config_check),
    hex_at(13, &Settings::block),
    hex_at(15, &Settings::command),
    hex_at(17, &Settings::redirect_block),
    hex_at(19, &Settings::redirect_command),
    letter_at(22, &Settings::main_copy),
    letter_at(24, &Settings::page_copy),
    hex_at(25, &Settings::page_block),
    flag_at(28, &Settings::loop_done),
    hex_at(29, &Settings::loop_count),
    hex_at(31, &Settings::repeats_left),
    hex_at(33, &Settings::entry_block),
    flag_at(36, &Settings::diagnostic),
    flag_at(37, &Settings::trace),
    digit_at(39, &Settings::spage_index, 1),
    digit_at(40, &Settings::spage_screen, 9),
};

Result fail(Fault f, std::string message) { return Result{f, std::move(message)}; }

// The format holds one %s. The text is copied first because a string_view need not end in a NUL,
// which %s needs.
std::string quoted(const char* format, std::string_view text) {
  const std::string t(text);
  std::string out(std::string_view(format).size() + t.size() + 8, '\0');
  const int n = std::snprintf(out.data(), out.size(), format, t.c_str());
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Counts from 1 and gives npos when the text has fewer separators than asked for.
size_t nth_separator(std::string_view line, int n) {
  size_t at = std::string_view::npos;
  for (size_t i = 0; i < line.size() && n > 0; ++i)
    if (line[i] == kSeparator && --n == 0) at = i;
  return at;
}

}  // namespace

// For example 48 gives 48 >> 4 = 3 and 48 & 15 = 0, so "30".
std::optional<std::array<char, 2>> to_hex(int value) {
  if (value < 0 || value > 255) return std::nullopt;
  constexpr char digits[] = "0123456789ABCDEF";
  return std::array<char, 2>{digits[value >> 4], digits[value & 15]};
}

// A second character that is no hexadecimal digit is ignored: "FF" gives 255, "F~" gives 15.
std::optional<int> read_hex(std::string_view text) {
  if (text.empty() || hex_digit(text[0]) < 0) return std::nullopt;
  int v = hex_digit(text[0]);
  if (text.size() > 1 && hex_digit(text[1]) >= 0) v = v * 16 + hex_digit(text[1]);
  return v;
}

Result check(std::string_view line) {
  if (line.size() > kMaxLength) return fail(Fault::oversized, "ck_stateline() oversized");
  size_t bad = 0;
  // A space (32) is refused too, and the message quotes the line from the first bad character on.
  // An empty line fails here as well, which makes line[0] valid below.
  while (bad < line.size() && static_cast<unsigned char>(line[bad]) >= 33 && static_cast<unsigned char>(line[bad]) <= 126)
    ++bad;
  if (line.empty() || bad < line.size())
    return fail(Fault::bad_chars, quoted("ck_stateline() bad char/s <%s>", line.substr(bad)));
  // A "K" line skips the count of eight and the version test, so passing check does not yet mean
  // that read accepts the layout.
  if (line[0] == 'K' || line[0] == 'k') {
    // The keys of a "K" line lie between its first two separators.
    if (nth_separator(line, 2) == std::string_view::npos)
      return fail(Fault::separators, quoted("ck_stateline # of ~ <%s>", line));
    return {};
  }
  const size_t last = nth_separator(line, kSeparators);
  if (last == std::string_view::npos) return fail(Fault::separators, quoted("ck_stateline # of ~ <%s>", line));
  // Whatever follows the eighth separator must be the version alone, so a ninth separator is
  // refused here too.
  if (line.substr(last + 1) != kVersion) return fail(Fault::bad_version, quoted("ck_stateline() bad ver <%s>", line));
  return {};
}

// The settings come by value: the resets below reach the line but not the caller, who has to
// repeat them in its own state.
Result build(const Head& head, Settings s, std::string& out) {
  out.clear();
  if (head.menu == Menu::main) {
    s.page_copy = '1';
    s.page_block = 0x30;
  } else if (head.menu == Menu::single_page) {
    s.main_copy = '1';
  } else {
    return fail(Fault::bad_menu, "build_stateline() st.menu bad");
  }
  std::string fx(kFixedSize, '\0');
  for (size_t sep : kSeps) fx[sep] = kSeparator;
  // A value outside 0-255 leaves its two characters NUL. Returning hex_range before check runs
  // keeps that from being reported as bad characters.
  bool range_ok = true;
  for (const Field& f : kFields) {
    switch (f.kind) {
      case Kind::hex:
        if (const auto h = to_hex(s.*f.number)) {
          fx[f.at] = (*h)[0];
          fx[f.at + 1] = (*h)[1];
        } else {
          range_ok = false;
        }
        break;
      case Kind::letter: fx[f.at] = s.*f.letter; break;
      case Kind::flag: fx[f.at] = s.*f.flag ? 'T' : 'F'; break;
      case Kind::on: fx[f.at] = s.*f.flag ? 'N' : 'F'; break;
      case Kind::digit: fx[f.at] = static_cast<char>('0' + s.*f.number); break;
    }
  }
  std::copy(s.bitmap.begin(), s.bitmap.end(), fx.begin() + kBitmapAt);
  fx.replace(kFixedSize - kVersion.size(), kVersion.size(), kVersion);

  std::string line;
  line += head.function;
  line += kSeparator;
  line += head.item;
  if (head.menu != Menu::main) line += '^';
  line += head.copies_key;
  line += fx;
  if (!range_ok) return fail(Fault::hex_range, "to_hex()");
  // Letter fields are written unexamined, so this is where a space in one of them is caught.
  Result r = check(line);
  if (r) out = std::move(line);
  return r;
}

Result read(std::string_view line, Settings& settings) {
  if (Result r = check(line); !r) return r;
  const size_t second = nth_separator(line, 2);
  if (second == std::string_view::npos) return fail(Fault::bad_layout, quoted("get_stateline_data() bad <%s>", line));
  const std::string_view fx = line.substr(second);
  // The offset is clamped because substr throws when it starts beyond the end, which a short line
  // would cause.
  auto bad_at = [&](size_t off) {
    return fail(Fault::bad_layout, quoted("get_stateline_data() bad <%s>", fx.substr(std::min(off, fx.size()))));
  };
  for (size_t sep : kSeps)
    if (sep >= fx.size() || fx[sep] != kSeparator) return bad_at(sep);
  // Every table offset lies below this size, so the loop can index the block freely once it has
  // passed.
  if (fx.size() != kFixedSize) return bad_at(kFixedSize - 1);

  Settings s = settings;
  for (const Field& f : kFields) {
    const char c = fx[f.at];
    switch (f.kind) {
      case Kind::hex: {
        const char d = fx[f.at + 1];
        // Both digits are required here, whereas read_hex is content with one.
        if (hex_digit(c) < 0 || hex_digit(d) < 0) return bad_at(f.at);
        s.*f.number = hex_digit(c) * 16 + hex_digit(d);
        break;
      }
      case Kind::letter: s.*f.letter = c; break;
      case Kind::flag: s.*f.flag = c == 'T'; break;
      case Kind::on: s.*f.flag = c == 'N'; break;
      case Kind::digit:
        // The limit of 1 on spage_index matters to callers that use it as an array index.
        if (c < '0' || c > '0' + f.max) return bad_at(f.at);
        s.*f.number = c - '0';
        break;
    }
  }
  for (size_t i = 0; i < kBitmapSize; ++i) s.bitmap[i] = fx[kBitmapAt + i];
  settings = s;
  return {};
}

// In "F~A1~..." the separators are at 1 and 4, so the keys are the 2 characters from 2 on, "A1".
std::optional<std::string_view> menu_keys(std::string_view line) {
  const size_t first = nth_separator(line, 1), second = nth_separator(line, 2);
  if (second == std::string_view::npos) return std::nullopt;
  return line.substr(first + 1, second - first - 1);
}

// "@" is 0x40, whose five low bits are free, one per screen. Letter C selected on screens 1 and 3
// gives 0x40 | 1 | 4 = 0x45, "E". With five screens the highest character is 0x5F, "_"; a sixth
// bit could produce "~" and upset the separator count.
std::array<char, kBitmapSize> selection_bitmap(std::span<const PageMark> blocks) {
  auto bitmap = Settings::blank_bitmap();
  for (const PageMark& b : blocks) {
    if (!b.selected || b.shown < 'A' || b.shown > 'Z' || b.screen < 1 || b.screen > 5) continue;
    char& c = bitmap[static_cast<size_t>(b.shown - 'A')];
    c = static_cast<char>(c | (1 << (b.screen - 1)));
  }
  return bitmap;
}

// Bits only ever add selections, so a caller wanting exactly the bitmap's choice must clear the
// marks first.
void restore_selection(const std::array<char, kBitmapSize>& bitmap, std::span<PageMark> blocks) {
  for (PageMark& b : blocks) {
    if (b.shown < 'A' || b.shown > 'Z' || b.screen < 1 || b.screen > 5) continue;
    if (bitmap[static_cast<size_t>(b.shown - 'A')] & (1 << (b.screen - 1))) b.selected = true;
  }
}

}  // namespace sl
