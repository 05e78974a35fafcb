#include "print/stateline/stateline.h"

#include <cstdio>

#include "platform/digits.h"

namespace sl {

namespace {

using plat::hex_digit;

// Offsets inside the fixed part, counted from the second "~".
constexpr size_t kFixedSize = 69;
constexpr size_t kSeps[] = {0, 21, 23, 27, 35, 38, 67};
constexpr size_t kBitmapAt = 41;

Result fail(Fault f, std::string message) { return Result{f, std::move(message)}; }

std::string quoted(const char* format, std::string_view text) {
  const std::string t(text);
  std::string out(std::string_view(format).size() + t.size() + 8, '\0');
  const int n = std::snprintf(out.data(), out.size(), format, t.c_str());
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

size_t nth_separator(std::string_view line, int n) {
  size_t at = std::string_view::npos;
  for (size_t i = 0; i < line.size() && n > 0; ++i)
    if (line[i] == kSeparator && --n == 0) at = i;
  return at;
}

}  // namespace

std::optional<std::array<char, 2>> to_hex(int value) {
  if (value < 0 || value > 255) return std::nullopt;
  constexpr char digits[] = "0123456789ABCDEF";
  return std::array<char, 2>{digits[value >> 4], digits[value & 15]};
}

std::optional<int> read_hex(std::string_view text) {
  if (text.empty() || hex_digit(text[0]) < 0) return std::nullopt;
  int v = hex_digit(text[0]);
  if (text.size() > 1 && hex_digit(text[1]) >= 0) v = v * 16 + hex_digit(text[1]);
  return v;
}

Result check(std::string_view line) {
  if (line.size() > kMaxLength) return fail(Fault::oversized, "ck_stateline() oversized");
  size_t bad = 0;
  while (bad < line.size() && static_cast<unsigned char>(line[bad]) >= 33 && static_cast<unsigned char>(line[bad]) <= 126)
    ++bad;
  if (line.empty() || bad < line.size())
    return fail(Fault::bad_chars, quoted("ck_stateline() bad char/s <%s>", line.substr(bad)));
  if (line[0] == 'K' || line[0] == 'k') {
    // The keys of a "K" line lie between its first two separators.
    if (nth_separator(line, 2) == std::string_view::npos)
      return fail(Fault::separators, quoted("ck_stateline # of ~ <%s>", line));
    return {};
  }
  const size_t last = nth_separator(line, kSeparators);
  if (last == std::string_view::npos) return fail(Fault::separators, quoted("ck_stateline # of ~ <%s>", line));
  if (line.substr(last + 1) != kVersion) return fail(Fault::bad_version, quoted("ck_stateline() bad ver <%s>", line));
  return {};
}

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
  std::string line;
  bool range_ok = true;
  auto hex = [&](int v) {
    if (auto h = to_hex(v)) {
      line.append(h->data(), 2);
    } else {
      range_ok = false;
    }
  };
  auto flag = [&](bool on) { line += on ? 'T' : 'F'; };
  auto on_off = [&](char c) { line += c == 'N' ? 'N' : 'F'; };

  line += head.function;
  line += kSeparator;
  line += head.item;
  if (head.menu != Menu::main) line += '^';
  line += head.copies_key;
  line += kSeparator;
  hex(s.spare);
  hex(s.print_line);
  line += s.order;
  on_off(s.infinite_copies);
  line += s.default_copies;
  line += s.stage;
  hex(s.printer);
  flag(s.first_page);
  on_off(s.config_check);
  hex(s.block);
  hex(s.command);
  hex(s.redirect_block);
  hex(s.redirect_command);
  line += kSeparator;
  line += s.main_copy;
  line += kSeparator;
  line += s.page_copy;
  hex(s.page_block);
  line += kSeparator;
  flag(s.loop_done);
  hex(s.loop_count);
  hex(s.repeats_left);
  hex(s.entry_block);
  line += kSeparator;
  flag(s.diagnostic);
  flag(s.trace);
  line += kSeparator;
  line += static_cast<char>('0' + s.spage_index);
  line += static_cast<char>('0' + s.spage_screen);
  line.append(s.bitmap.data(), s.bitmap.size());
  line += kSeparator;
  line += kVersion;
  if (!range_ok) return fail(Fault::hex_range, "to_hex()");
  Result r = check(line);
  if (r) out = std::move(line);
  return r;
}

Result read(std::string_view line, Settings& settings) {
  if (Result r = check(line); !r) return r;
  const size_t second = nth_separator(line, 2);
  if (second == std::string_view::npos) return fail(Fault::bad_layout, quoted("get_stateline_data() bad <%s>", line));
  const std::string_view fx = line.substr(second);
  auto bad_at = [&](size_t off) {
    return fail(Fault::bad_layout, quoted("get_stateline_data() bad <%s>", fx.substr(std::min(off, fx.size()))));
  };
  for (size_t sep : kSeps)
    if (sep >= fx.size() || fx[sep] != kSeparator) return bad_at(sep);
  if (fx.size() != kFixedSize) return bad_at(kFixedSize - 1);

  Settings s = settings;
  std::optional<size_t> bad_hex;
  auto hex = [&](size_t off) {
    const char a = fx[off], b = fx[off + 1];
    if (hex_digit(a) < 0 || hex_digit(b) < 0) {
      if (!bad_hex) bad_hex = off;
      return 0;
    }
    return hex_digit(a) * 16 + hex_digit(b);
  };
  s.spare = hex(1);
  s.print_line = hex(3);
  s.order = fx[5];
  s.infinite_copies = fx[6] == 'N' ? 'N' : 'F';
  s.default_copies = fx[7];
  s.stage = fx[8];
  s.printer = hex(9);
  s.first_page = fx[11] == 'T';
  s.config_check = fx[12] == 'N' ? 'N' : 'F';
  s.block = hex(13);
  s.command = hex(15);
  s.redirect_block = hex(17);
  s.redirect_command = hex(19);
  s.main_copy = fx[22];
  s.page_copy = fx[24];
  s.page_block = hex(25);
  s.loop_done = fx[28] == 'T';
  s.loop_count = hex(29);
  s.repeats_left = hex(31);
  s.entry_block = hex(33);
  s.diagnostic = fx[36] == 'T';
  s.trace = fx[37] == 'T';
  if (bad_hex) return bad_at(*bad_hex);
  if (fx[39] != '0' && fx[39] != '1') return bad_at(39);
  if (fx[40] < '0' || fx[40] > '9') return bad_at(40);
  s.spage_index = fx[39] - '0';
  s.spage_screen = fx[40] - '0';
  for (size_t i = 0; i < kBitmapSize; ++i) s.bitmap[i] = fx[kBitmapAt + i];
  settings = s;
  return {};
}

std::optional<std::string_view> menu_keys(std::string_view line) {
  const size_t first = nth_separator(line, 1), second = nth_separator(line, 2);
  if (second == std::string_view::npos) return std::nullopt;
  return line.substr(first + 1, second - first - 1);
}

std::array<char, kBitmapSize> selection_bitmap(std::span<const PageMark> blocks) {
  auto bitmap = Settings::blank_bitmap();
  for (const PageMark& b : blocks) {
    if (!b.selected || b.shown < 'A' || b.shown > 'Z' || b.screen < 1 || b.screen > 5) continue;
    char& c = bitmap[static_cast<size_t>(b.shown - 'A')];
    c = static_cast<char>(c | (1 << (b.screen - 1)));
  }
  return bitmap;
}

void restore_selection(const std::array<char, kBitmapSize>& bitmap, std::span<PageMark> blocks) {
  for (PageMark& b : blocks) {
    if (b.shown < 'A' || b.shown > 'Z' || b.screen < 1 || b.screen > 5) continue;
    if (bitmap[static_cast<size_t>(b.shown - 'A')] & (1 << (b.screen - 1))) b.selected = true;
  }
}

}  // namespace sl
