// The page map of page 1, the value formats, word wrap and the page image.
#include "print/pages/page_map.h"

#include <algorithm>
#include <cstdio>

#include "print/console/console_util.h"
#include "print/pages/work_file.h"
#include "shared/form_def.h"
#include "shared/keyboard.h"
#include "shared/number_text.h"

namespace page {

namespace {

// The literal after the included records is the end record: map_page() stops there and
// page_last_row() leaves it out. Continuation records must stand directly after the field they
// continue, because wrap_into() looks only at the next record.
constexpr MapRecord kPage1[] = {
#include "print/pages/page1_map.inc"
    {0, 0, 0, kEndOfMap, -1, -1},
};

std::string strip_leading(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(s.substr(b));
}

std::string strip_trailing(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

std::string strip_both(std::string_view s) { return strip_leading(strip_trailing(s)); }

// Asks for a digit first, so that blanks or plain words never count as a number. The reader leaves
// its verdict in number_ok, so it is taken straight after the call.
bool reads_number(std::string_view v, const FormatEnv& env) {
  if (!env.num) return false;
  if (std::none_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  env.num->read_number(v, static_cast<int>(v.size()));
  return env.num->number_ok;
}

}  // namespace

std::span<const MapRecord> page1_map() { return {kPage1, std::size(kPage1)}; }

std::span<const MapRecord> page_map(int slot_value) {
  if (slot_value == 1) return page1_map();
  return {};
}

// Must run before map_page(), which does not blank the cells itself. A new image holds NUL bytes,
// and the line feed search there would take them for text.
void PageImage::clear() {
  for (auto& r : cells) {
    std::fill(r.begin(), r.begin() + kCols - 1, ' ');
    r[kCols - 1] = '\0';
  }
}

std::string_view PageImage::row_text(int row) const {
  const auto& r = cells[static_cast<size_t>(row)];
  size_t n = 0;
  while (n < static_cast<size_t>(kPrintCols) && r[1 + n] != '\n') ++n;
  return {r.data() + 1, n};
}

bool PageImage::row_blank(int row) const {
  const auto& r = cells[static_cast<size_t>(row)];
  for (int c = 1; c <= kPrintCols; ++c)
    if (r[static_cast<size_t>(c)] != ' ' && r[static_cast<size_t>(c)] != '\n') return false;
  return true;
}

std::string zero_text(const form::FieldRecord& field, const FormatEnv& env, bool print) {
  const int idx = field.zero_index() & 3;
  const std::string& t = print ? env.zero_print[static_cast<size_t>(idx)] : env.zero_screen[static_cast<size_t>(idx)];
  if (t != "0") return t;
  // 0 with the field's decimals, as "%.*f" writes it.
  const int d = field.decimals();
  return d > 0 ? "0." + std::string(static_cast<size_t>(d), '0') : std::string("0");
}

std::string thousands(std::string_view value, int width, const FormatEnv& env) {
  std::string v(value);
  if (width < 1 || width > 127) return v;
  if (!reads_number(strip_both(v), env)) return v;
  std::string core = strip_both(v);
  size_t p = 0;
  std::string sign;
  if (p < core.size() && (core[p] == '+' || core[p] == '-')) sign = core[p++];
  size_t d = p;
  while (d < core.size() && core[d] >= '0' && core[d] <= '9') ++d;
  std::string digits = core.substr(p, d - p);
  std::string rest = core.substr(d);  // decimal part and a "K"
  std::string grouped;
  // A comma goes in where the digits still to come are a multiple of three: "1234567" gets one
  // with 6 left and one with 3 left, giving "1,234,567".
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  std::string out = sign + grouped + rest;
  // That result has 9 characters; for a width of 8 the value goes back unchanged, its outer blanks
  // included.
  if (static_cast<int>(out.size()) > width) return v;
  return out;
}

std::string format_value(std::string_view value, int code, int width, const form::FieldRecord& field,
                         const FormatEnv& env, std::string_view next_value) {
  std::string v(value.substr(0, kFormatBuffer - 1));
  // An empty value passes through, except under kZeroValue, where a blank screen zero text matches
  // it and the print zero text takes its place.
  if (v.empty() && code != kZeroValue) return v;
  std::string out;
  switch (code) {
    case kCentre:
      out = prt::centre_text(v, width);
      break;
    case kCheckBox:
      out = v == "X" ? std::string(1, env.check_char) : v;
      break;
    case kNumber:
    case kLeftNumber: {
      const std::string zero = zero_text(field, env, true);
      out = v;
      // A value that already is the print zero text is left where it stands; in map_page() the
      // kZeroValue step before this one may have placed it.
      if (!scr::equal_no_case(strip_leading(v), zero)) out = prt::right_align(thousands(v, width, env), width);
      if (code == kLeftNumber) out = strip_leading(out);
      break;
    }
    case kZeroValue: {
      const std::string zero = zero_text(field, env, false);
      out = v;
      if (strip_both(v) == strip_both(zero)) out = prt::right_align(zero_text(field, env, true), width);
      break;
    }
    case kPercent: {
      out = v;
      if (!reads_number(v, env)) break;
      // A digit was found, so a non-blank character exists. The sign takes the place of a blank
      // where it can: "12  " becomes "12% ", and "   12" at width 5 gives up its first blank to
      // become "  12%".
      size_t last = out.find_last_not_of(' ');
      if (last + 1 < out.size()) {
        out[last + 1] = '%';
      } else if (static_cast<int>(out.size()) >= width && !out.empty() && out[0] == ' ') {
        out = out.substr(1) + "%";
      } else {
        out += '%';
      }
      break;
    }
    case kDollar: {
      out = v;
      if (!reads_number(v, env)) break;
      // "  500" becomes " $500" in the same length; without a leading blank "500" grows to "$500".
      size_t first = out.find_first_not_of(' ');
      if (first > 0 && first != std::string::npos)
        out[first - 1] = '$';
      else
        out = "$" + out;
      break;
    }
    case kNoLeadingBlanks:
      out = strip_leading(v);
      break;
    case kRightAlign:
      out = prt::right_align(strip_trailing(v), width);
      break;
    case kArea:
      if (scr::equal_no_case(v, "a"))
        out = prt::centre_text(env.upper_case ? "AREA" : "Area", width);
      else
        out = prt::centre_text(v, width);
      break;
    case kJoinNext:
      out = v + ", " + std::string(next_value);
      break;
    default:
      out = v;
      break;
  }
  if (out.size() > kFormatBuffer - 1) out.resize(kFormatBuffer - 1);
  return out;
}

bool mapstring(PageImage& image, int row, int col, std::string_view text, int width, std::string& fatal) {
  // The whole width must fit, not only the text: column 100 with width 3 ends at 102 and passes,
  // while width 4 is fatal even for an empty text.
  if (row < 0 || row >= kRows || col < 0 || col > kMaxCol || width < 0 || col + width - 1 > kMaxCol) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "mapstring(row=%d col=%d flen=%d)", row, col, width);
    fatal = buf;
    return false;
  }
  auto& r = image.cells[static_cast<size_t>(row)];
  const size_t n = std::min(text.size(), static_cast<size_t>(width));
  for (size_t i = 0; i < n && text[i] != '\0'; ++i) r[static_cast<size_t>(col) + i] = text[i];
  return true;
}

bool wrap_into(PageImage& image, std::span<const MapRecord> map, size_t i, std::string_view text,
               std::string& fatal) {
  std::string_view t = text;
  while (static_cast<int>(t.size()) > map[i].width() && i + 1 < map.size() && map[i + 1].format == kContinuation) {
    const size_t w = static_cast<size_t>(map[i].width());
    size_t cut = w;
    if (t[w] != ' ') {
      // Goes back to the nearest blank or hyphen. At width 10 "single-family home" breaks after
      // the hyphen, then "family home" breaks at the blank, which is dropped, leaving "home". With
      // no break to be found the word is cut at the full width.
      size_t k = w;
      while (k > 0 && t[k] != ' ' && t[k] != '-') --k;
      if (k == 0)
        cut = w;
      else
        cut = t[k] == '-' ? k + 1 : k;
      // A hyphen just past the width would make the cut one too long, so it starts the next row
      // instead.
      if (cut > w) cut = w;
    }
    if (!mapstring(image, map[i].row, map[i].scol, t.substr(0, cut), map[i].width(), fatal)) return false;
    t.remove_prefix(cut);
    if (!t.empty() && t[0] == ' ') t.remove_prefix(1);
    ++i;
  }
  return mapstring(image, map[i].row, map[i].scol, t, map[i].width(), fatal);
}

bool map_page(PageImage& image, std::span<const MapRecord> map, const form::FormDef& def, const FormatEnv& env,
              std::string& fatal) {
  for (size_t i = 0; i < map.size() && map[i].format != kEndOfMap; ++i) {
    const MapRecord& m = map[i];
    // Continuation records are filled by wrap_into() from the record before them. Records of
    // format 1 are not drawn themselves, though kJoinNext can still take their value.
    if (m.format == 1 || m.format == kContinuation) continue;
    if (m.table < 0 || m.table >= form::kTableCount || m.index < 0 || m.index >= form::FormDef::table_size(m.table))
      continue;
    const form::FieldRecord& f = def.table(m.table)[m.index];
    std::string text(wrk::value(def, m.table, m.index));
    const int k = f.field_kind();
    if (k == form::kNumber || k == form::kShown || k == form::kAdjust || k == form::kRightText) {
      // The zero step comes first so that kNumber sees the print zero text and leaves it alone;
      // the record's own format then works on the aligned result.
      text = format_value(text, kZeroValue, m.width(), f, env);
      text = format_value(text, kNumber, m.width(), f, env);
    }
    if (m.format != kAsIs) {
      std::string next;
      if (m.format == kJoinNext && i + 1 < map.size() && map[i + 1].table >= 0)
        next = std::string(wrk::value(def, map[i + 1].table, map[i + 1].index));
      text = format_value(text, m.format, m.width(), f, env, next);
    }
    bool ok = (i + 1 < map.size() && map[i + 1].format == kContinuation)
                  ? wrap_into(image, map, i, text, fatal)
                  : mapstring(image, m.row, m.scol, text, m.width(), fatal);
    if (!ok) return false;
  }
  // Line feed after the last non-blank character of columns 1-103.
  for (int r = 1; r < kRows; ++r) {
    auto& row = image.cells[static_cast<size_t>(r)];
    // A blank row keeps last at 0 and gets its line feed in column 1, so row_text() returns it
    // empty.
    int last = 0;
    for (int c = 1; c <= kPrintCols; ++c)
      if (row[static_cast<size_t>(c)] != ' ') last = c;
    row[static_cast<size_t>(last + 1)] = '\n';
  }
  return true;
}

// The laser case goes by the content, so the result follows the report's values. The other case
// goes by the map alone, so blank fields do not change it.
int page_last_row(const PageImage& image, std::span<const MapRecord> map, bool laser) {
  if (laser) {
    for (int r = kRows - 1; r >= 1; --r)
      if (!image.row_blank(r)) return r;
    return 0;
  }
  int last = 0;
  for (const MapRecord& m : map)
    if (m.format != kEndOfMap) last = std::max(last, static_cast<int>(m.row));
  return last;
}

}  // namespace page
