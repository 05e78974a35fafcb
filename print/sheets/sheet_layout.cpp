// The layout core of the report's sheets: helpers shared by every sheet,
// the addendum file reader, the photo names, and the addendum, letter,
// invoice, photo and custom sheets. The form page is in sheet_form.cpp.
#include "print/sheets/sheet_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/text_case.h"
#include "print/pages/work_file.h"
#include "print/sheets/sheet_common.h"
#include "shared/form_def.h"

namespace sheet {

// The match ignores case, because the name is put in capitals first: "pdf" and "Pdf" both give
// kPdf. A name outside the list gives no kind at all instead of a default, so the caller has to
// decide what happens then.
std::optional<Kind> kind_from_type(std::string_view ltype) {
  const std::string t = plat::upper(ltype);
  if (t == "TEXT") return Kind::kText;
  if (t == "PCL5") return Kind::kPcl5;
  if (t == "ESCP") return Kind::kEscp;
  if (t == "FILE") return Kind::kFile;
  if (t == "PDF") return Kind::kPdf;
  return std::nullopt;
}

// The sizes are in points. text_width looks for "mono" and "bold" in the face names to choose its
// measure, so a renamed face also changes how its text is cut, wrapped and placed.
PdfFace pdf_face(Style s) {
  switch (s) {
    case Style::kGrid: return {"mono", 7.18};  // one character per grid column
    case Style::kLabel: return {"sans", 5.2};
    case Style::kBody: return {"serif", 10};
    case Style::kBold: return {"serif-bold", 10};
    case Style::kMono: return {"mono", 9};
    case Style::kHeading: return {"sans-bold", 8.5};
    case Style::kTitle: return {"sans-bold", 13};
    case Style::kSmall: return {"sans", 7.5};
  }
  // Reached only by a value that is none of the cases above; each of them returns.
  return {"mono", 10};
}

// --- measuring --------------------------------------------------------------

namespace {

// Advance of a character in em of the DejaVu sans and serif faces, a little
// generous so that a measured text never runs wider than measured.
double em_of(unsigned char c) {
  if (c == ' ' || c == '.' || c == ',' || c == ':' || c == ';' || c == '\'' || c == '!' || c == '|' || c == 'i' ||
      c == 'l' || c == 'j' || c == 'I')
    return 0.34;
  if (c == 'f' || c == 'r' || c == 't' || c == '(' || c == ')' || c == '[' || c == ']' || c == '-' || c == '"' ||
      c == '/')
    return 0.46;
  if (c == 'm' || c == 'w') return 0.98;
  if (c == 'M' || c == 'W') return 1.0;
  if (c >= 'A' && c <= 'Z') return 0.76;
  if (c >= '0' && c <= '9') return 0.66;
  if (c == '@' || c == '%' || c == '&') return 0.95;
  // Takes the other lower-case letters and every byte not named above, bytes over 127 included.
  // The measure goes byte by byte, so a character of several bytes counts once for each of them.
  return 0.64;
}

}  // namespace

// The width is in grid columns for either sort of sheet. In cells each byte takes one column,
// whatever the style. For the PDF the advances are summed in em, turned into points by the size
// and divided by the points of a column: "Fee" as a label is 0.76 + 0.64 + 0.64 = 2.04 em, times
// 5.2 = 10.6 points, over kPdfColumn.
double text_width(std::string_view text, Style style, Kind kind) {
  if (cell_kind(kind)) return static_cast<double>(text.size());
  const PdfFace f = pdf_face(style);
  const bool mono = std::string_view(f.face) == "mono";
  double em = 0;
  for (unsigned char c : text) em += mono ? 0.602 : em_of(c);
  // Bold faces run wider than the plain ones em_of measures, so the sum is raised by 8 percent.
  // Without this a bold text that fit has passed could still overrun its room.
  if (std::string_view(f.face).find("bold") != std::string_view::npos) em *= 1.08;
  return em * f.size / kPdfColumn;
}

// Fills each line with as many words as the width holds. Only blanks part words, and a run of them
// becomes one. With 10 cells "the quick brown" gives "the quick" (9) and "brown", since all three
// would take 15. A text that is empty or all blanks gives no lines.
std::vector<std::string> wrap_words(std::string_view text, double width, Style style, Kind kind) {
  std::vector<std::string> out;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    size_t e = text.find(' ', i);
    if (e == std::string_view::npos) e = text.size();
    std::string word(text.substr(i, e - i));
    i = e;
    const std::string tried = line.empty() ? word : line + " " + word;
    // The first word of a line is taken even when it is too wide; otherwise an empty line would be
    // put out before it. The loop below then cuts it.
    if (text_width(tried, style, kind) <= width || line.empty()) {
      line = tried;
    } else {
      out.push_back(line);
      line = word;
    }
    // A word wider than the line is cut where the line ends.
    while (text_width(line, style, kind) > width && line.size() > 1) {
      // The cut leaves at least one character in each piece, so the loop ends even for a width of
      // zero or less. In 4 cells "abcdefghij" gives "abcd" and "efgh", and "ij" stays open for the
      // next word to join.
      size_t n = line.size();
      while (n > 1 && text_width(line.substr(0, n), style, kind) > width) --n;
      out.push_back(line.substr(0, n));
      line = line.substr(n);
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// --- the addendum file ------------------------------------------------------

const std::array<SectionName, 7> kAddendumSections = {{
    {"1", "Beginning Addenda"},
    {"C-1-14", "C. Marketability: Other fees"},
    {"C-1-18", "C. Marketability: Comparison of monthly charges"},
    {"C-2-11", "C. Marketability: Explain any restrictions"},
    {"C-3-1", "C. Marketability: Explain non-recent comparables"},
    {"C-4-1", "C. Marketability: Explain, no comparables from complex"},
    {"2", "Ending Addenda"},
}};

// The result holds one entry per row of kAddendumSections, in that order, even for an empty or
// broken file; a section without text just has no lines. Byte 0 is the version, and after it come
// the records of one section after another, with no mark between sections but the end of each
// chain.
std::vector<AddendumSection> parse_addendum(std::span<const uint8_t> bytes) {
  std::vector<AddendumSection> out;
  for (const SectionName& n : kAddendumSections) out.push_back({n.key, n.title, {}});
  if (bytes.empty()) return out;
  const uint8_t version = bytes[0];
  // A file of version 1 holds the five middle sections only.
  std::vector<size_t> order;
  if (version == 1) {
    order = {1, 2, 3, 4, 5};
  } else {
    // Every version byte other than 1 is read as a file with all seven sections. The numbers index
    // both kAddendumSections and `out`, so the two must keep the same order.
    order = {0, 1, 2, 3, 4, 5, 6};
  }
  size_t pos = 1;
  // Low byte first, and signed in spite of the name: the bytes FF FF must come out as -1, the mark
  // for no neighbour. It does not check its range; the length test in the loop does that before
  // the calls.
  auto u16 = [&](size_t at) { return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  for (size_t s : order) {
    while (pos < bytes.size()) {
      // A record is a length byte and then `len` bytes: prev (2), next (2), the text (len - 7), a
      // byte passed over, the flags and one more byte passed over. With len = 10 the text is at
      // pos + 5 to pos + 7, the flags are at pos + 9 and the next record starts at pos + 11.
      const size_t len = bytes[pos];
      // Below 7 the unsigned len - 7 would wrap to a huge text length, and a record running past
      // the end would be read outside the buffer. Moving pos to the end stops the later sections
      // as well, since their start can no longer be found; the lines read so far are kept.
      if (len < 7 || pos + 1 + len > bytes.size()) {
        pos = bytes.size();
        break;
      }
      const int16_t prev = u16(pos + 1), next = u16(pos + 3);
      const size_t text_at = pos + 5, text_len = len - 7;
      std::string text;
      for (size_t k = 0; k < text_len; ++k) {
        const char c = static_cast<char>(bytes[text_at + k]);
        // The text may end before its room does. The step to the next record goes by `len`, not by
        // the text, so what follows the zero byte is passed over.
        if (c == '\0') break;
        text += c;
      }
      const uint8_t flags = bytes[text_at + text_len + 1];
      // This must come before the two breaks below: the next section's first record starts right
      // behind the one that ends this section.
      pos += 1 + len;
      if (text.empty() && prev == -1 && next == -1) break;  // the empty record of a section without text
      out[s].lines.push_back({text, flags});
      // Only the value -1 matters here. The links are not followed; records are taken in the order
      // they stand in the file.
      if (next == -1) break;
    }
  }
  return out;
}

// Ruler lines are left out, blanks at line ends go, and so do empty lines at the top and the
// bottom, while those between text stay: "", "A  ", "", "B", "" gives "A", "", "B". A section of
// nothing but blanks comes out empty, which is how addendum_sheets knows to leave out its heading.
std::vector<std::string> printed_lines(const AddendumSection& s) {
  std::vector<std::string> out;
  for (const AddendumLine& l : s.lines)
    if (!(l.flags & kRulerLine)) {
      std::string t = l.text;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      out.push_back(t);
    }
  while (!out.empty() && out.back().empty()) out.pop_back();
  while (!out.empty() && out.front().empty()) out.erase(out.begin());
  return out;
}

// --- photos -----------------------------------------------------------------

bool is_photo_name(std::string_view name) {
  // The last dot counts, so "front.old.jpg" is a photo. A name without a dot, or one ending in it,
  // is not.
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = plat::upper(name.substr(dot + 1));
  return ext == "JPG" || ext == "JPEG" || ext == "PNG";
}

// Runs of digits compare by their value and the rest by letter without case, so "photo9" comes
// before "photo10". The runs are never turned into numbers, so a run of any length works without
// overflow.
bool natural_less(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      // Leading zeros go, but the last digit stays, so "000" is still "0". After that the longer
      // run is the larger number, and runs of equal length compare as text: "007" against "12" is
      // one digit against two, so it comes first.
      std::string_view na = a.substr(i, ie - i), nb = b.substr(j, je - j);
      while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ie;
      j = je;
      continue;
    }
    const char ca = plat::upper(a[i]), cb = plat::upper(b[j]);
    // The unsigned comparison puts bytes over 127 after the plain letters, whether or not char is
    // signed on the platform.
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    ++i;
    ++j;
  }
  // At least one name is used up here, so the one with nothing left comes first: "pic" before
  // "pic1".
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  return a < b;  // the same but for case or leading zeros: a fixed order all the same
}

// --- report values ----------------------------------------------------------

std::string work_line(const Input& in, int line) {
  // Lines count from 1. A number outside the file gives "", so sheets can ask for any line and
  // test only for an empty text.
  if (line < 1 || static_cast<size_t>(line) > in.work.size()) return "";
  return in.work[static_cast<size_t>(line - 1)];
}

// Without a form definition each value is empty, so callers that only read values need no test of
// their own.
std::string value_of(const Input& in, int screen, int index) {
  return in.def ? wrk::trimmed(wrk::value(*in.def, screen, index)) : std::string();
}

namespace {

// Nothing is trimmed here, unlike in value_of.
bool entry_set(const form::FormDef& def, int screen, int i) { return !wrk::value(def, screen, i).empty(); }

}  // namespace

// The page needs both content (field 0 or one of 7 to 42) and a layout. The layout is either field
// 4 alone, the stationery page, or a photo size (5 or 6) together with a number of photos (1, 2 or
// 3). F1 + n - 1 relies on the three photo screens having consecutive numbers.
bool photo_page_prints(const form::FormDef& def, int n) {
  if (n < 1 || n > 3) return false;
  const int s = wrk::F1 + n - 1;
  bool content = entry_set(def, s, 0);
  for (int i = 7; i <= 42 && !content; ++i) content = entry_set(def, s, i);
  const bool layout = entry_set(def, s, 4) || ((entry_set(def, s, 5) || entry_set(def, s, 6)) &&
                                               (entry_set(def, s, 1) || entry_set(def, s, 2) || entry_set(def, s, 3)));
  return content && layout;
}

// Field 4 wins over the photo counts and gives 0, which photo_page takes as the stationery layout.
// If several counts are set, the smallest is used. The page number is not checked here.
int photo_slots(const form::FormDef& def, int n) {
  const int s = wrk::F1 + n - 1;
  if (entry_set(def, s, 4)) return 0;
  if (entry_set(def, s, 1)) return 1;
  if (entry_set(def, s, 2)) return 2;
  if (entry_set(def, s, 3)) return 3;
  return 0;
}

// Field 5 wins when both sizes are set, so the page then has the smaller frames.
bool photo_large(const form::FormDef& def, int n) {
  const int s = wrk::F1 + n - 1;
  return !entry_set(def, s, 5) && entry_set(def, s, 6);
}

// --- shared page parts ------------------------------------------------------

std::string single_spaced(std::string_view text) {
  // Only blanks are joined, not tabs, and nothing is trimmed: a run at the start or the end leaves
  // one blank there.
  std::string out;
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// Because an empty text is dropped here, callers can pass a value without testing it. They still
// move their own row, so an empty text can leave a free line.
void add_text(Page& p, double row, double col, std::string text, Style style, Align align) {
  if (text.empty()) return;
  p.texts.push_back({row, col, std::move(text), style, align});
}

// Cuts from the end without any mark that something is missing. A width of zero or less gives an
// empty text.
std::string fit(std::string_view text, double width, Style style, Kind kind) {
  std::string t(text);
  while (!t.empty() && text_width(t, style, kind) > width) t.pop_back();
  return t;
}

void add_rule(Page& p, Kind kind, double row, double col1, double col2, double weight, bool twin) {
  // In cells a rule takes its own row; for the PDF it lies in the middle of it.
  const double r = cell_kind(kind) ? row : row + 0.5;
  p.rules.push_back({r, col1, r, col2, weight, twin});
}

int firm_heading(Page& p, const Input& in, Kind kind) {
  // The stationery heading: firm name, firm type, address and phone, each
  // line cut to the sheet's width; the phone on a line of its own when the
  // address leaves no room for it.
  const std::string name = wrk::trimmed(work_line(in, 1)), type = wrk::trimmed(work_line(in, 2));
  const std::string addr = wrk::composed("%s, %s, %s", {work_line(in, 4), work_line(in, 91), work_line(in, 92)});
  const std::string phone = wrk::trimmed(work_line(in, 93));
  const bool cells = cell_kind(kind);
  // The PDF lines may run 10 columns past the grid on either side, since they are centred on its
  // middle.
  const double width = cells ? kCols : kCols + 20;
  double row = 2;
  const double mid = kCols / 2.0;
  auto line = [&](const std::string& t, Style st, double step) {
    // An empty part takes no row, so the heading has no gaps, and the test for row 2 below can
    // tell that nothing was printed.
    if (t.empty()) return;
    add_text(p, row, mid, fit(t, width, st, kind), st, Align::kCentre);
    row += cells ? 1 : step;
  };
  line(name, Style::kTitle, 1.7);
  line(type, Style::kSmall, 1.2);
  // The three blanks go in only between two filled parts, so a missing address or phone leaves no
  // stray space to shift the centring.
  const std::string both = addr.empty() ? phone : phone.empty() ? addr : addr + "   " + phone;
  if (text_width(both, Style::kSmall, kind) <= width) {
    line(both, Style::kSmall, 1.2);
  } else {
    line(addr, Style::kSmall, 1.2);
    line(phone, Style::kSmall, 1.2);
  }
  if (row == 2) return 2;  // no heading at all
  add_rule(p, kind, row, 0, kCols, 0.8, true);
  // The fraction is dropped and two rows are added, which clears the rule. With three lines the
  // PDF reaches 2 + 1.7 + 1.2 + 1.2 = 6.1 and returns 8; in cells it reaches 5 and returns 7.
  return static_cast<int>(row) + 2;
}

void footing(Page& p, const Input& in, Kind kind, const std::string& right) {
  const std::string firm = wrk::trimmed(work_line(in, 130));
  add_rule(p, kind, 80, 0, kCols, 0.4, false);
  // The 22 columns taken off the firm's line are left for the text on the right, such as "Page 1
  // of 2".
  if (!firm.empty()) add_text(p, 81.5, 0, fit(firm, kCols - 22, Style::kSmall, kind), Style::kSmall, Align::kLeft);
  add_text(p, 81.5, kCols, right, Style::kSmall, Align::kRight);
}

int running_head(Page& p, const Input& in, Kind kind, const std::string& title) {
  add_text(p, 2, kCols / 2.0, title, Style::kTitle, Align::kCentre);
  const double r = cell_kind(kind) ? 4 : 4.2;
  const std::string client = wrk::trimmed(work_line(in, 16));
  const std::string file_no = wrk::trimmed(work_line(in, 5));
  add_text(p, r, 0, "Client: " + client, Style::kSmall, Align::kLeft);
  add_text(p, r, kCols, "Client File No.: " + file_no, Style::kSmall, Align::kRight);
  const std::string where = single_spaced(wrk::composed("%s, %s", {work_line(in, 6), work_line(in, 127)}));
  add_text(p, r + (cell_kind(kind) ? 1 : 1.2), 0, "Property: " + where, Style::kSmall, Align::kLeft);
  add_rule(p, kind, r + (cell_kind(kind) ? 2 : 2.2), 0, kCols, 0.6, false);
  // Gives 8 for both sorts of sheet, as 4.2 is cut to 4. The rule above it lies on row 6 in cells
  // and at 6.9 for the PDF.
  return static_cast<int>(r) + 4;
}

// --- addendum ---------------------------------------------------------------

Sheet addendum_sheets(const Input& in, Kind kind) {
  Sheet sheet;
  struct Item {
    std::string text;
    bool heading;
  };
  // All sections are first flattened into one list, then split into pages, then drawn. The split
  // has to be finished before any drawing, because each footing names the total number of pages.
  std::vector<Item> items;
  for (const AddendumSection& s : in.addendum) {
    std::vector<std::string> lines = printed_lines(s);
    if (lines.empty()) continue;
    // A blank line parts two sections. It is added only when something stands before it, so the
    // list never starts with one.
    if (!items.empty()) items.push_back({"", false});
    items.push_back({s.title, true});
    for (std::string& l : lines) items.push_back({std::move(l), false});
  }
  if (items.empty()) return sheet;
  const bool cells = cell_kind(kind);
  // The PDF lines are 12.5 points apart, expressed here in page rows.
  const double step = cells ? 1 : 12.5 / kPdfRow;
  const double first = 9, last = 78;
  // Pages of items; a heading is kept with the two lines after it.
  std::vector<std::vector<Item>> pages(1);
  double row = first;
  for (size_t i = 0; i < items.size(); ++i) {
    const double need = items[i].heading ? step * 3 : step;
    // row + need - step is the row of the last line that has to fit. In cells a heading on row 76
    // needs rows 76 to 78 and stays; on row 77 it would need 79 and starts a new page. The test
    // for an empty page keeps a blank page from being made.
    if (row + need - step > last && !pages.back().empty()) {
      pages.emplace_back();
      row = first;
    }
    // The dropped line does not move `row` either, so the count stays in step with the drawing
    // below, which never sees it.
    if (pages.back().empty() && items[i].text.empty() && !items[i].heading) continue;  // no blank at a page top
    pages.back().push_back(items[i]);
    row += step;
  }
  const size_t m = pages.size();
  for (size_t n = 0; n < m; ++n) {
    Page p;
    running_head(p, in, kind, "ADDENDUM");
    // Drawing repeats the walk of the split: the same first row and the same step for each item.
    // If one of them changes alone, lines run into the footing. The row running_head returns is
    // not used, so `first` must stay below the head by itself.
    double r = first;
    for (const Item& it : pages[n]) {
      if (it.heading)
        add_text(p, r, 0, it.text, Style::kHeading, Align::kLeft);
      else
        add_text(p, r, cells ? 2 : 1, it.text, Style::kMono, Align::kLeft);
      r += step;
    }
    footing(p, in, kind, "Page " + std::to_string(n + 1) + " of " + std::to_string(m));
    sheet.pages.push_back(std::move(p));
  }
  return sheet;
}

// --- letter of transmittal ----------------------------------------------------

std::string fill_placeholders(std::string_view text, const Input& in) {
  auto v = [&](int s, int i) { return value_of(in, s, i); };
  // All values are worked out on each call, used or not. An empty property type falls back to the
  // plain word "property", so that a sentence around it still reads.
  const std::pair<const char*, std::string> names[] = {
      {"PROPERTY", v(wrk::E, 10).empty() ? "property" : v(wrk::E, 10)},
      {"ADDRESS", wrk::composed("%s, %s", {work_line(in, 6)})},
      {"CITY", wrk::trimmed(work_line(in, 127))},
      {"FILE_NO", v(wrk::A1, 1)},
      {"CLIENT", wrk::trimmed(work_line(in, 131))},
      {"BORROWER", v(wrk::D, 25)},
      {"HOMEOWNER", v(wrk::A1, 2)},
      {"PROJECT", v(wrk::A1, 8)},
      {"DATE", v(wrk::E, 0)},
      {"APPRAISER", v(wrk::C4, 1)},
      {"FIRM", v(wrk::E, 11)},
  };
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      const size_t e = text.find('}', i);
      if (e != std::string_view::npos) {
        // Case does not matter between the braces, so {city} and {CITY} are the same.
        const std::string key = plat::upper(text.substr(i + 1, e - i - 1));
        bool done = false;
        for (const auto& [name, val] : names)
          if (key == name) {
            out += val;
            done = true;
          }
        if (done) {
          i = e + 1;
          continue;
        }
      }
    }
    // A brace that is not closed or has an unknown name is copied as it is, and the scan goes on
    // right behind it. So in "{x {CITY}" the first brace stays and {CITY} is still filled. Values
    // already put in are not scanned again.
    out += text[i++];
  }
  return out;
}

// Lines of the template up to an empty one are joined into one paragraph, with a blank between
// them, for the letter to wrap afresh. A line starting with ';' is left out and does not end the
// paragraph: "Dear", ";note", "Sir", "", "Bye" gives "Dear Sir" and "Bye".
std::vector<std::string> letter_paragraphs(const Input& in) {
  std::vector<std::string> out;
  std::string para;
  size_t i = 0;
  const std::string& t = in.letter_template;
  auto flush = [&] {
    // The placeholders are filled after the joining, on the whole paragraph, so a value can
    // neither start a new paragraph nor be taken for a ';' line.
    if (!para.empty()) out.push_back(fill_placeholders(para, in));
    para.clear();
  };
  while (i <= t.size()) {
    size_t e = t.find('\n', i);
    if (e == std::string::npos) e = t.size();
    std::string line = t.substr(i, e - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Must be set before the `continue` below: if the last line starts with ';', the check at the
    // loop's end is skipped and only i, now past the size, ends the loop.
    i = e + 1;
    if (!line.empty() && line[0] == ';') continue;
    const std::string trimmed_line = wrk::trimmed(line);
    if (trimmed_line.empty()) {
      flush();
    } else {
      para += para.empty() ? trimmed_line : " " + trimmed_line;
    }
    if (e == t.size()) break;
  }
  flush();
  return out;
}

namespace {

// A section holds something to print when one of its fields has a value;
// shown fields (their zero text) do not count.
bool section_filled(const Input& in, int screen, int first, int last) {
  // Without a definition nothing counts as filled, so letter and invoice give an empty sheet in
  // that case.
  if (!in.def) return false;
  for (int i = first; i <= last; ++i)
    if (in.def->table(screen)[i].field_kind() != form::kShown && !value_of(in, screen, i).empty()) return true;
  return false;
}

}  // namespace

Sheet letter(const Input& in, Kind kind) {
  Sheet sheet;
  // The letter's own fields; the firm's (the stationery) alone make no letter.
  if (!section_filled(in, wrk::E, 0, 10)) return sheet;
  Page p;
  const bool cells = cell_kind(kind);
  const double step = cells ? 1 : 1.5;
  const double left = cells ? 6 : 0, width = kCols - left - (cells ? 6 : 0);
  // A short or missing heading still leaves the letter starting on row 10; only a taller one
  // pushes it down.
  double row = std::max<double>(firm_heading(p, in, kind), 9) + 1;
  // The row moves even for an empty text, so the callers test their values first. The bare `row +=
  // step` between the blocks stays whether or not the block before it printed.
  auto line = [&](const std::string& t, Style st = Style::kBody) {
    add_text(p, row, left, fit(t, width, st, kind), st, Align::kLeft);
    row += step;
  };
  auto v = [&](int i) { return value_of(in, wrk::E, i); };
  if (!v(0).empty()) line(v(0));
  row += step;
  if (!v(1).empty()) line("Attention: " + v(1));
  for (int l : {131, 132, 133}) {
    const std::string t = wrk::trimmed(work_line(in, l));
    if (!t.empty()) line(t);
  }
  row += step;
  std::string re = v(10);
  const std::string where = single_spaced(wrk::composed("%s, %s", {work_line(in, 6), work_line(in, 127)}));
  // The comma goes in only when both the property type and the address are there.
  if (!where.empty()) re += re.empty() ? where : ", " + where;
  if (!re.empty()) line("Re: " + re, Style::kBold);
  if (!value_of(in, wrk::A1, 1).empty()) line("Client File No.: " + value_of(in, wrk::A1, 1), Style::kBold);
  row += step;
  if (!v(6).empty()) {
    line(v(6));
    row += step;
  }
  for (const std::string& para : letter_paragraphs(in)) {
    for (const std::string& l : wrap_words(para, width, Style::kBody, kind)) line(l);
    row += step;
  }
  if (!v(7).empty()) line(v(7));
  // Room for a signature: together with the step `line` has already taken, the name stands four
  // steps under the closing, which is 4 rows in cells and 6 for the PDF.
  row += step * 3;
  if (!v(8).empty()) line(v(8));
  if (!v(11).empty()) line(v(11));
  if (!v(9).empty()) {
    row += step;
    line(v(9), Style::kSmall);
  }
  footing(p, in, kind, "");
  sheet.pages.push_back(std::move(p));
  return sheet;
}

// --- invoice ----------------------------------------------------------------

namespace {

// An amount as the form prints numbers: thousands separators, right-aligned.
std::string amount_text(const Input& in, int index) {
  const std::string v = value_of(in, wrk::D, index);
  // An empty amount stays empty, so the detail lines can tell a missing amount from a printed one.
  if (v.empty() || !in.def) return v;
  std::string t = page::thousands(v, 16, in.env);
  // The padding is taken off because the sheets align amounts by their right edge, and blanks
  // there would shift them.
  return wrk::trimmed(t);
}

}  // namespace

Sheet invoice(const Input& in, Kind kind) {
  Sheet sheet;
  if (!section_filled(in, wrk::D, 0, 25)) return sheet;
  Page p;
  const bool cells = cell_kind(kind);
  const double step = cells ? 1 : 1.5;
  const double left = cells ? 4 : 0, right = kCols - (cells ? 4 : 0);
  double row = std::max<double>(firm_heading(p, in, kind), 8);
  add_text(p, row, kCols / 2.0, "INVOICE", Style::kTitle, Align::kCentre);
  row += step * 2;
  auto d = [&](int i) { return value_of(in, wrk::D, i); };
  // The client on the left, the invoice's numbers on the right.
  const double top = row;
  add_text(p, row, left, "Bill to:", Style::kBold, Align::kLeft);
  row += step;
  for (int l : {131, 132, 133}) {
    const std::string t = wrk::trimmed(work_line(in, l));
    if (!t.empty()) {
      add_text(p, row, left + 2, fit(t, 50, Style::kBody, kind), Style::kBody, Align::kLeft);
      row += step;
    }
  }
  // The invoice's numbers run beside the client with a row count of their own, starting at the
  // same top. The two meet again below at the lower of both: in cells three client lines end at
  // top + 4 and the numbers at top + 3, so the sheet goes on at top + 5.
  double r2 = top;
  const double label_col = right - 36, value_col = right;
  auto pair = [&](const char* label, const std::string& val) {
    add_text(p, r2, label_col, label, Style::kBold, Align::kLeft);
    add_text(p, r2, value_col, fit(val, 20, Style::kBody, kind), Style::kBody, Align::kRight);
    r2 += step;
  };
  pair("Invoice Date:", d(0));
  pair("Invoice #:", d(1));
  pair("Order Date:", d(2));
  row = std::max(row, r2) + step;
  // The values of the labelled lines start after the widest label.
  double value_at = 0;
  // Only the longer labels are listed; "Borrower:", "Property:" and "Report:" are shorter than the
  // first. A new label wider than these has to be added here, or it would run into its value.
  for (const char* l : {"Client Reference or Case No.:", "Client Purchase Order No.:", "Federal ID:", "Terms:"})
    value_at = std::max(value_at, text_width(l, Style::kBold, kind));
  value_at = left + value_at + (cells ? 2 : 3);
  auto field = [&](const char* label, const std::string& val) {
    if (val.empty()) return;
    add_text(p, row, left, label, Style::kBold, Align::kLeft);
    // A value longer than its room goes on under itself, never cut; an
    // address breaks after a comma where it can ("..., 14B," / "Cleveland, OH").
    const double room = right - value_at;
    std::string rest = val;
    while (text_width(rest, Style::kBody, kind) > room) {
      size_t cut = rest.rfind(", ");
      // Goes back from comma to comma until the part before it fits. At position 0 the search has
      // to stop by hand: cut - 1 would wrap round to the end of the text and find the last comma
      // again, without end.
      while (cut != std::string::npos && text_width(rest.substr(0, cut + 1), Style::kBody, kind) > room)
        cut = cut == 0 ? std::string::npos : rest.rfind(", ", cut - 1);
      // No comma gives a part that fits, so the rest is left to wrap_words, which breaks at blanks
      // and, if it must, inside a word.
      if (cut == std::string::npos) break;
      add_text(p, row, value_at, rest.substr(0, cut + 1), Style::kBody, Align::kLeft);
      row += step;
      // The comma stays on the line just printed and the blank after it is dropped, so each pass
      // shortens the rest and the loop ends.
      rest = rest.substr(cut + 2);
    }
    for (const std::string& line : wrap_words(rest, room, Style::kBody, kind)) {
      add_text(p, row, value_at, line, Style::kBody, Align::kLeft);
      row += step;
    }
  };
  field("Client Reference or Case No.:", d(3));
  field("Client Purchase Order No.:", d(4));
  field("Borrower:", d(25));
  field("Property:", single_spaced(wrk::composed("%s, %s", {work_line(in, 6), work_line(in, 127)})));
  field("Report:", d(5));
  row += step;
  // The detail lines.
  add_text(p, row, left, "Description", Style::kHeading, Align::kLeft);
  add_text(p, row, right, "Amount", Style::kHeading, Align::kRight);
  row += cells ? 1 : 0.6;
  add_rule(p, kind, row, left, right, 0.6, false);
  row += cells ? 1 : 1.4;
  // Five pairs of fields, the description in the even one and its amount in the next: 6 and 7 up
  // to 14 and 15. A pair prints when either is filled and takes no row when both are empty.
  for (int i = 6; i <= 14; i += 2) {
    const std::string desc = d(i), amt = amount_text(in, i + 1);
    if (desc.empty() && amt.empty()) continue;
    add_text(p, row, left, fit(desc, right - left - 20, Style::kBody, kind), Style::kBody, Align::kLeft);
    add_text(p, row, right, amt, Style::kBody, Align::kRight);
    row += step;
  }
  add_rule(p, kind, row, right - 40, right, 0.6, false);
  row += cells ? 1 : 1.4;
  auto sum = [&](const std::string& label, const std::string& amt, Style st) {
    add_text(p, row, right - (cells ? 18 : 23), label, st, Align::kRight);
    add_text(p, row, right, amt, st, Align::kRight);
    row += step;
  };
  sum("Invoice Total:", amount_text(in, 16), Style::kBody);
  // The tax line prints for a rate or an amount alone. A rate of 7 gives the label "Tax @ 7%:".
  if (!d(17).empty() || !d(18).empty())
    sum("Tax @ " + (d(17).empty() ? std::string() : d(17) + "%") + ":", amount_text(in, 18), Style::kBody);
  if (!d(19).empty()) sum("Less Amount Paid:", amount_text(in, 19), Style::kBody);
  add_rule(p, kind, row, right - 40, right, 0.6, cells);
  row += cells ? 1 : 1.4;
  sum("Amount Due:", amount_text(in, 20), Style::kBold);
  row += step;
  field("Federal ID:", d(21));
  field("Terms:", d(22));
  if (!d(23).empty() || !d(24).empty()) {
    row += step;
    add_text(p, row, left, "Remarks:", Style::kBold, Align::kLeft);
    row += step;
    for (int i : {23, 24})
      if (!d(i).empty()) {
        add_text(p, row, left + 2, fit(d(i), right - left - 2, Style::kBody, kind), Style::kBody, Align::kLeft);
        row += step;
      }
  }
  footing(p, in, kind, "");
  sheet.pages.push_back(std::move(p));
  return sheet;
}

// --- photo pages --------------------------------------------------------------

namespace {

// The lines of photo page n: the photo text file's when it was read, else
// the report's values (the same lines).
std::vector<std::string> photo_lines(const Input& in, int n) {
  const auto& t = in.photo_text[static_cast<size_t>(n - 1)];
  if (t.size() >= 41) return t;
  return wrk::photo_file_lines(*in.def, wrk::F1 + n - 1);
}

}  // namespace

Sheet photo_page(const Input& in, Kind kind, int n) {
  Sheet sheet;
  if (!in.def || !photo_page_prints(*in.def, n)) return sheet;
  const std::vector<std::string> lines = photo_lines(in, n);
  auto line = [&](int l) { return l >= 1 && static_cast<size_t>(l) <= lines.size() ? wrk::trimmed(lines[l - 1]) : ""; };
  // The first photo of this page: after the slots of the photo pages before it.
  size_t first = 0;
  // The photos form one list over all photo pages. Pages that do not print take none, nor do
  // stationery pages, with their 0 slots. With 2 slots on page 1 and page 2 not printing, page 3
  // starts at index 2.
  for (int k = 1; k < n; ++k)
    if (photo_page_prints(*in.def, k)) first += static_cast<size_t>(photo_slots(*in.def, k));
  Page p;
  const bool cells = cell_kind(kind);
  const int slots = photo_slots(*in.def, n);
  std::string title = line(5).empty() ? "Photographs" : line(5);
  double top;
  if (slots == 0) {
    // Stationery: the firm's heading, the title and the caption lines as text.
    top = std::max<double>(firm_heading(p, in, kind), 9);
    add_text(p, top, kCols / 2.0, title, Style::kTitle, Align::kCentre);
    double row = top + (cells ? 2 : 3);
    for (int l = 6; l <= 41; ++l) {
      // An empty line prints nothing but keeps its row, so the spacing of the text is preserved.
      if (!line(l).empty()) add_text(p, row, 6, line(l), Style::kBody, Align::kLeft);
      row += cells ? 1 : 1.5;
      if (row > 78) break;
    }
    footing(p, in, kind, "");
    sheet.pages.push_back(std::move(p));
    return sheet;
  }
  top = running_head(p, in, kind, title) + 1;
  const double bottom = 79;
  const double gap = cells ? 2 : 1.5;
  // The frame of a photo, landscape: 5.0 x 3.5 or 6.0 x 4.0 inch, made
  // smaller where the slots would not fit the page.
  double w_in = photo_large(*in.def, n) ? 6.0 : 5.0, h_in = photo_large(*in.def, n) ? 4.0 : 3.5;
  // The rows from top to bottom, less the gaps between frames, shared evenly. In cells, with top
  // at 9, two photos get (79 - 9 - 2) / 2 = 34 rows each and three get (70 - 4) / 3 = 22.
  const double avail_rows = (bottom - top - gap * (slots - 1)) / slots;
  double rows, cols;
  if (cells) {
    // Eight rows stand for an inch here: a 3.5 inch frame takes 28 rows when there is room, so two
    // fit in full while three are held to 22.
    rows = std::min(avail_rows, h_in * 8);
    cols = 72;
  } else {
    const double max_w_in = 8.0 - 0.25 - 1.9 - 0.25;  // captions beside the frame
    // One scale for both sides keeps the photo's proportions, and the 1.0 keeps it from growing.
    // The width limit comes to 5.6 inch, so a 6.0 x 4.0 frame always shrinks, to about 5.6 x 3.73
    // when the rows allow it.
    double scale = std::min({1.0, avail_rows * kPdfRow / 72.0 / h_in, max_w_in / w_in});
    w_in *= scale;
    h_in *= scale;
    rows = h_in * 72 / kPdfRow;
    cols = w_in * 72 / kPdfColumn;
  }
  // The frames and their captions centred on the sheet.
  const double caption_in = 1.75, gap_in = 0.25;
  // Frame, gap and captions are centred as one block on the 8.5 inch sheet, never nearer than 0.35
  // inch to its left edge. A 5.0 inch frame starts at (8.5 - 5.0 - 0.25 - 1.75) / 2 = 0.75 inch.
  const double left_in = std::max(0.35, (8.5 - w_in - gap_in - caption_in) / 2);
  // From inches to points, then to grid columns counted from the page's left margin and column
  // offset. The result may be negative, which places the frame left of the grid.
  const double frame_col = cells ? 0 : (left_in * 72 - kPdfLeft) / kPdfColumn - kPdfColumnOffset;
  for (int k = 0; k < slots; ++k) {
    const double r = top + k * (rows + gap);
    Photo ph;
    ph.row = r;
    ph.col = frame_col;
    ph.rows = rows;
    ph.cols = cols;
    const size_t idx = first + static_cast<size_t>(k);
    // A slot with no photo left for it still gets its frame and captions; only the path and name
    // stay unset.
    if (idx < in.photos.size()) {
      ph.dos_path = in.photos[idx].dos_path;
      ph.name = in.photos[idx].name;
    }
    p.photos.push_back(ph);
    // Captions: 12 lines per photo beside the frame.
    double cr = r + (cells ? 1 : 1.2);
    const double ccol = frame_col + cols + (cells ? 3 : gap_in * 72 / kPdfColumn);
    for (int l = 6 + 12 * k; l < 18 + 12 * k; ++l) {
      if (!line(l).empty())
        add_text(p, cr, ccol, fit(line(l), kCols + 14 - ccol, Style::kSmall, kind), Style::kSmall, Align::kLeft);
      cr += cells ? 1 : 1.2;
      // Stops at the foot of the frame, so that captions do not run into those of the next photo.
      if (cr > r + rows) break;
    }
  }
  footing(p, in, kind, "Photo page " + std::to_string(n));
  sheet.pages.push_back(std::move(p));
  return sheet;
}

// --- custom section G ---------------------------------------------------------

Sheet custom_section(const Input& in, Kind kind) {
  Sheet sheet;
  if (!in.def) return sheet;
  const form::FieldRecord* g = in.def->table(wrk::G);
  // Defined fields alone make no sheet: one of them must hold a value, as
  // for the letter and the invoice.
  bool any = false;
  // A field is defined when its label is neither null nor empty; the same test guards the loops
  // below.
  for (int i = 0; i < form::kCustomFields; ++i)
    if (g[i].label && *g[i].label && !value_of(in, wrk::G, i).empty()) any = true;
  if (!any) return sheet;
  Page p;
  const bool cells = cell_kind(kind);
  double row = running_head(p, in, kind, "G. CUSTOM") + 1;
  // The values start after the widest label.
  double value_col = 0;
  for (int i = 0; i < form::kCustomFields; ++i)
    if (g[i].label && *g[i].label) value_col = std::max(value_col, text_width(g[i].label, Style::kBold, kind));
  // Labels start at column 4. The cap at mid-page leaves room for the values beside a very long
  // label, which is then cut below to end the same 2 or 3 columns before them.
  value_col = std::min(4 + value_col + (cells ? 2 : 3), kCols / 2.0);
  for (int i = 0; i < form::kCustomFields; ++i) {
    if (!g[i].label || !*g[i].label) continue;
    add_text(p, row, 4, fit(g[i].label, value_col - 4 - (cells ? 2 : 3), Style::kBold, kind), Style::kBold,
             Align::kLeft);
    const std::string value = value_of(in, wrk::G, i);
    if (g[i].field_kind() == form::kBox) {
      // A check box, with its mark inside.
      const std::string mark = value == "X" ? std::string(1, in.env.check_char) : value;
      if (cells) {
        // An unchecked box gets a blank, so the brackets stay three cells wide: "[ ]".
        add_text(p, row, value_col, "[" + (mark.empty() ? std::string(" ") : mark) + "]", Style::kBody, Align::kLeft);
      } else {
        // The frame is 2.4 columns wide, and the mark is centred at half of that, 1.2.
        p.frames.push_back({row - 0.15, value_col, 1.1, 2.4, 0.5, -1, true});
        add_text(p, row, value_col + 1.2, mark, Style::kBody, Align::kCentre);
      }
    } else {
      add_text(p, row, value_col, fit(value, kCols - 4 - value_col, Style::kBody, kind), Style::kBody, Align::kLeft);
      // The fill-in line under the value (in cells the row below it).
      add_rule(p, kind, row + (cells ? 1 : 0.5), value_col, kCols - 4, 0.3, false);
    }
    // In cells the fill-in line takes the row under the value, so each field needs two rows. Boxes
    // step the same way to keep the spacing even.
    row += cells ? 2 : 2.1;
  }
  footing(p, in, kind, "");
  sheet.pages.push_back(std::move(p));
  return sheet;
}

}  // namespace sheet
