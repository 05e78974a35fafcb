// The sheets' layout core and renderers: the report's values in, pages and
// printer bytes out.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "print/pages/page_map.h"
#include "print/pages/work_file.h"
#include "print/sheets/sheet_layout.h"
#include "print/sheets/sheet_render.h"
#include "shared/form_def.h"
#include "shared/number_text.h"
#include "shared/report_file.h"
#include "tests/support/sheet_report.h"

namespace {

using sheet::Kind;

// Checks the sheet layouts by building them from one filled report and looking either at the
// laid-out pages or at the rendered bytes. A layout function takes the Input and a Kind and
// returns pages of texts, rules, frames and photos; render() turns these into printer bytes, which
// pages_of() splits back into rows. The Input points into the Fixture's own def and number, so it
// is usable only while that Fixture lives. Its work lines are a snapshot of the values, so a test
// that changes a field they draw on has to build them again.
struct Fixture {
  form::FormDef def;
  rpt::Report report{def};
  num::NumberText number;
  sheet::Input in;
  Fixture() {
    report.allocate_values();
    testsupport::fill_sheet_report(report);
    in.def = &def;
    in.report_name = "FULL";
    for (int i = 0; i < 4; ++i) in.env.zero_screen[i] = in.env.zero_print[i] = "0";
    in.env.num = &number;
    // Composed from def, which must already hold the filled values; run before the fill, the lines
    // would come from an empty report.
    in.work = wrk::work_file_lines(def, {}, number);
    in.addendum = sheet::parse_addendum(testsupport::sheet_addendum());
    // One template with each case the letter test needs: a ";" line, a line break inside a
    // paragraph, a blank line between two paragraphs, and a placeholder no value exists for.
    in.letter_template = "; a comment\nThe {PROPERTY} at {ADDRESS},\n{CITY}.\n\nFile {FILE_NO}; {UNKNOWN} stays.\n";
  }
};

// The rows of a text printer's page (lines without their CR LF).
std::vector<std::vector<std::string>> pages_of(const std::string& bytes) {
  // One page is open from the start, and each form feed opens another. Two form feeds thus give
  // three entries, and the last one is dropped at the end.
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  for (char c : bytes) {
    if (c == '\f') {
      pages.emplace_back();
    } else if (c == '\n') {
      // Only the CR directly before the LF goes; trailing blanks stay, since the invoice test
      // measures row lengths.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pages.back().push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  pages.pop_back();  // after the last form feed
  return pages;
}

TEST(SheetNames, PhotosInNaturalOrderAndByExtension) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // Plain character order would put IMG_10 before IMG_2, as '1' sorts before '2'; here the digit
  // runs count as 10 and 2. P007 against P8 compares 7 with 8 despite the zeros. Equal names must
  // give false both ways, or a sort using this order would be undefined.
  const Case cases[] = {
      {"IMG_2.JPG", "IMG_10.JPG", true}, {"IMG_10.JPG", "IMG_2.JPG", false}, {"img_2.jpg", "IMG_3.JPG", true},
      {"A.PNG", "b.png", true},          {"P007.JPG", "P8.JPG", true},       {"IMG_2.JPG", "IMG_2.JPG", false},
      {"IMG.JPG", "IMG_1.JPG", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(sheet::natural_less(c.a, c.b), c.less);
  }
  struct Name {
    const char* name;
    bool photo;
  };
  // The extension has to be the last one and needs its dot: "JPG" alone and "D.JPG.TXT" are both
  // refused.
  const Name names[] = {{"A.JPG", true},  {"a.jpeg", true}, {"B.Png", true},
                        {"C.GIF", false}, {"JPG", false},   {"D.JPG.TXT", false}};
  for (const Name& n : names) EXPECT_EQ(sheet::is_photo_name(n.name), n.photo) << n.name;
}

TEST(SheetAddendum, FileSectionsAndPrintedLines) {
  const auto s = sheet::parse_addendum(testsupport::sheet_addendum());
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[0].lines.size(), 9u);
  const auto lines = sheet::printed_lines(s[0]);
  // Nine lines are stored and one of them is the ruler, which leaves eight; the indexes below
  // count printed lines, not stored ones.
  ASSERT_EQ(lines.size(), 8u);  // the ruler does not print
  EXPECT_EQ(lines[2], "");      // a blank line as the editor shows it
  EXPECT_EQ(lines[4], "Subject                             385          4,620.50");
  EXPECT_EQ(sheet::printed_lines(s[1]).size(), 1u);
  for (int i = 2; i < 7; ++i) EXPECT_TRUE(sheet::printed_lines(s[i]).empty()) << i;
  // A file of version 1 holds the five middle sections; a cut file keeps
  // what was read.
  std::vector<uint8_t> v1 = testsupport::addendum_file({{{"middle", 1}}});
  // The first byte is the version. With it set to 1, the section stored first is read into index 1
  // instead of index 0, as the two checks below show.
  v1[0] = 1;
  const auto old = sheet::parse_addendum(v1);
  EXPECT_EQ(sheet::printed_lines(old[1]), std::vector<std::string>{"middle"});
  EXPECT_TRUE(sheet::printed_lines(old[0]).empty());
  std::vector<uint8_t> cut = testsupport::sheet_addendum();
  // The cut falls inside the first section, after one whole line; that line is kept and the broken
  // rest is dropped.
  cut.resize(100);
  EXPECT_EQ(sheet::parse_addendum(cut)[0].lines.size(), 1u);
  EXPECT_TRUE(sheet::addendum_sheets(sheet::Input{}, Kind::kText).pages.empty());
}

TEST(SheetAddendum, PagesCarryTheirNumberAndHeadings) {
  Fixture f;
  // Enough lines that the first section alone runs over a page break, which the heading count
  // below depends on.
  std::vector<std::pair<std::string, uint8_t>> many;
  for (int i = 0; i < 150; ++i) many.push_back({"Line " + std::to_string(i), 1});
  f.in.addendum = sheet::parse_addendum(testsupport::addendum_file({many, {{"fees", 1}}}));
  for (Kind k : {Kind::kText, Kind::kPdf}) {
    const auto sh = sheet::addendum_sheets(f.in, k);
    ASSERT_GE(sh.pages.size(), 3u);
    // The expected "of m" comes from the finished page count, so a page numbered before the total
    // was known would fail.
    const std::string m = std::to_string(sh.pages.size());
    for (size_t n = 0; n < sh.pages.size(); ++n) {
      // The number and the file line are separate texts on the page, in no assumed order, so each
      // is looked for on its own.
      bool numbered = false, head = false;
      for (const auto& t : sh.pages[n].texts) {
        numbered |= t.text == "Page " + std::to_string(n + 1) + " of " + m;
        head |= t.text == "Client File No.: RS-2026-0412";
      }
      EXPECT_TRUE(numbered && head) << n;
    }
    int headings = 0;
    for (const auto& p : sh.pages)
      for (const auto& t : p.texts) headings += t.style == sheet::Style::kHeading;
    // Two filled sections give two headings over three or more pages: a section that continues on
    // a new page does not repeat its heading.
    EXPECT_EQ(headings, 2);
  }
}

TEST(SheetFormPage, ValuesStayWhereThePageMapPutsThem) {
  Fixture f;
  page::PageImage image;
  image.clear();
  std::string fatal;
  // Set before both map_page() and form_page(), which share this env; otherwise the two sides
  // would mark their boxes with different characters.
  f.in.env.check_char = 'X';
  ASSERT_TRUE(page::map_page(image, page::page1_map(), f.def, f.in.env, fatal));
  for (Kind k : {Kind::kText, Kind::kEscp}) {
    const auto pages = pages_of(sheet::render(sheet::form_page(f.in, k), k));
    ASSERT_EQ(pages.size(), 1u);
    const size_t margin = static_cast<size_t>(sheet::cell_margin(k));
    for (int r = 1; r <= 74; ++r) {
      const std::string_view want = image.row_text(r);
      // Image rows count from 1 and the split rows from 0, so image row 1 is expected at index
      // kFormShift.
      const size_t line = static_cast<size_t>(r + sheet::kFormShift - 1);
      // A row the printer output lacks becomes an empty string, so the length check below fails
      // with its row number instead of reading past the end.
      const std::string got = line < pages[0].size() ? pages[0][line] : "";
      // row_text starts at image column 1, the first printed column.
      for (size_t c = 0; c < want.size(); ++c) {
        // Blanks in the image are skipped because the printed page may have a label there; only
        // the characters of values must match.
        if (want[c] == ' ' || want[c] == '\n') continue;
        ASSERT_LT(margin + c, got.size()) << "row " << r;
        EXPECT_EQ(got[margin + c], want[c]) << "row " << r << " col " << c + 1;
      }
    }
    const std::string all = [&] {
      std::string s;
      for (const auto& l : pages[0]) s += l + "\n";
      return s;
    }();
    for (const char* label : {"ERC CONDOMINIUM ADDENDUM (ERCCA)", "Owner:", "[X] Condo", "Rights:", "If Completed:",
                              "C. MARKETABILITY", "Budget appears:", "Appraiser:", "Stor. 12", "Client:"})
      EXPECT_NE(all.find(label), std::string::npos) << label;
  }
}

TEST(SheetFormPage, PdfDrawsLabelsBoxesAndKeepsTheQuarterInch) {
  Fixture f;
  f.in.env.check_char = static_cast<char>(251);
  f.in.photos = {{"C:\\P\\IMG_1.JPG", "IMG_1.JPG"}, {"C:\\P\\IMG_2.JPG", "IMG_2.JPG"}};
  // These four builders share one signature and can be looped over; photo_page() takes a page
  // number as well and is left out.
  for (auto make : {&sheet::form_page, &sheet::letter, &sheet::invoice, &sheet::addendum_sheets}) {
    const std::string pdf = sheet::render(make(f.in, Kind::kPdf), Kind::kPdf);
    // A drawing command is ESC ], a verb, a blank, its arguments and a closing BEL. The arguments
    // may hold neither ESC nor BEL, so a match cannot run into the next command.
    std::regex cmd("\x1b\\](\\w+) ([^\x07\x1b]*)\x07");
    int commands = 0;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), cmd); it != std::sregex_iterator(); ++it) {
      ++commands;
      const std::string verb = (*it)[1], args = (*it)[2];
      std::istringstream ss(args);
      double x, y, a, b;
      if (verb == "line" && ss >> x >> y >> a >> b) {
        // A quarter inch is 18 points, so on a 612 by 792 point Letter page x runs from 18 to 594
        // and y from 18 to 774. The second pair of a line is its end point.
        EXPECT_TRUE(x >= 18 && a <= 594 && y >= 18 && b <= 774) << args;
      } else if ((verb == "box" || verb == "fill" || verb == "image") && ss >> x >> y >> a >> b) {
        // Here the second pair is a width and a height, so it is added to the corner first: a box
        // at x 500 may be at most 94 wide.
        EXPECT_TRUE(x >= 18 && x + a <= 594 && y >= 18 && y + b <= 774) << verb << " " << args;
      } else if (verb == "text" && ss >> x >> y) {
        // Only the starting point of a text is tested, not its width. The y range stays 8 points
        // inside the top limit and 2 inside the bottom one.
        EXPECT_TRUE(x >= 18 && x <= 594 && y >= 26 && y <= 772) << args;
      }
    }
    // Without this, a pattern that matched nothing would let the loop pass with no command
    // checked.
    EXPECT_GT(commands, 10);
  }
  const std::string form = sheet::render(sheet::form_page(f.in, Kind::kPdf), Kind::kPdf);
  // The BEL right after the label proves that it ends there, so a longer or shortened label does
  // not match.
  EXPECT_NE(form.find(" r Homeowner:\a"), std::string::npos);
  EXPECT_NE(form.find(" r Ratio\a"), std::string::npos);  // the whole word where "Rati." would be the cut
  // The values go as grid text, where the device's grid puts them.
  EXPECT_NE(form.find("Margaret and Daniel Whitfield"), std::string::npos);
  EXPECT_EQ(form.back(), '\f');
}

TEST(SheetPhotos, PhotosFillTheSlotsOfThePagesInOrder) {
  Fixture f;
  f.in.photos = {{"A", "A.JPG"}, {"B", "B.JPG"}, {"C", "C.JPG"}};
  struct Case {
    int page;
    std::vector<std::string> names;
  };
  // Two slots a page: three photos fill page 1 and half of page 2, and page 3 gives no sheet at
  // all. Page numbers start at 1.
  const Case cases[] = {{1, {"A.JPG", "B.JPG"}}, {2, {"C.JPG"}}};
  for (const Case& c : cases) {
    for (Kind k : {Kind::kText, Kind::kPdf}) {
      const auto sh = sheet::photo_page(f.in, k, c.page);
      ASSERT_EQ(sh.pages.size(), 1u);
      std::vector<std::string> got;
      for (const auto& p : sh.pages[0].photos) got.push_back(p.name);
      EXPECT_EQ(got, c.names) << c.page;
    }
  }
  EXPECT_TRUE(sheet::photo_page(f.in, Kind::kText, 3).pages.empty());
  const std::string text = sheet::render(sheet::photo_page(f.in, Kind::kFile, 1), Kind::kFile);
  EXPECT_NE(text.find("Photo: A.JPG"), std::string::npos);
  EXPECT_NE(text.find("Front of the building"), std::string::npos);
  EXPECT_NE(text.find("┌"), std::string::npos);  // the File printer's frames in UTF-8
}

TEST(SheetLetter, TemplateParagraphsAndPlaceholders) {
  Fixture f;
  const auto paras = sheet::letter_paragraphs(f.in);
  ASSERT_EQ(paras.size(), 2u);
  // The line break after "{ADDRESS}," has become one blank, while the three blanks inside the city
  // value are kept.
  EXPECT_EQ(paras[0], "The condominium unit at 1250 Lakeshore Drive, 14B, Cleveland, OH   44114.");
  EXPECT_EQ(paras[1], "File RS-2026-0412; {UNKNOWN} stays.");
  const std::string text = sheet::render(sheet::letter(f.in, Kind::kText), Kind::kText);
  for (const char* s : {"Okafor Appraisal Group", "Dear Ms. Porter:", "Sincerely,", "Attention: Relocation Department"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

TEST(SheetInvoice, AmountsRightAlignedUnderTheirColumn) {
  Fixture f;
  const auto pages = pages_of(sheet::render(sheet::invoice(f.in, Kind::kText), Kind::kText));
  ASSERT_EQ(pages.size(), 1u);
  size_t amount_end = 0;
  // Rows are matched by their ending, which works because no amount here ends with another: the
  // last five characters of "396.80" are "96.80", not "36.80".
  std::vector<std::string> amounts = {"425.00", "35.00", "460.00", "36.80", "100.00", "396.80"};
  for (const auto& l : pages[0]) {
    // Amount is the last heading, so the length of the heading row is the right edge that each
    // amount must reach.
    if (l.find("Amount") != std::string::npos && l.find("Description") != std::string::npos) amount_end = l.size();
  }
  ASSERT_GT(amount_end, 0u);
  for (const std::string& a : amounts) {
    bool found = false;
    for (const auto& l : pages[0])
      if (l.size() == amount_end && l.compare(l.size() - a.size(), a.size(), a) == 0) found = true;
    EXPECT_TRUE(found) << a;
  }
}

// A value longer than the invoice's room goes on under itself, whole.
TEST(SheetInvoice, ALongPropertyIsWrappedNotCut) {
  Fixture f;
  testsupport::set_field(f.report, 0, 3, "1250 Lakeshore Drive North, Building Two");
  // The address reaches the invoice through the work lines, which still hold the old value until
  // they are composed again.
  f.in.work = wrk::work_file_lines(f.def, {}, f.number);
  for (Kind k : {Kind::kText, Kind::kPdf}) {
    SCOPED_TRACE(static_cast<int>(k));
    const auto sh = sheet::invoice(f.in, k);
    ASSERT_EQ(sh.pages.size(), 1u);
    const auto& texts = sh.pages[0].texts;
    // Rows and columns are not negative, so -1 means the text was not found.
    double from = -1, to = -1, value_col = -1;
    for (const auto& t : texts) {
      if (t.text == "Property:") from = t.row;
      if (t.text == "Report:") to = t.row;
      // Another value of the same block supplies the column at which the wrapped pieces must
      // start.
      if (t.text == "Daniel Whitfield") value_col = t.col;
    }
    ASSERT_TRUE(from >= 0 && to > from && value_col > 0);
    std::string joined;
    for (const auto& t : texts)
      if (t.row >= from && t.row < to && t.col == value_col) joined += (joined.empty() ? "" : " ") + t.text;
    // The pieces are joined with one blank each, so a word lost or cut at a wrap shows up here.
    EXPECT_EQ(joined, "1250 Lakeshore Drive North, Building Two, 14B, Cleveland, OH 44114");
  }
}

// Section G: each defined field with its label, when one holds a value; a hot box as a box with its
// mark, the fill-in line of a text under the text, not through it.
TEST(SheetCustom, LabelsValuesAndBoxes) {
  Fixture f;
  // The numbers 18 and 12 are the lengths of the two labels.
  f.def.set_custom_label(0, "Management company", 18);
  f.def.set_custom_label(1, "Pets allowed", 12);
  f.def.table(form::kCustomTable)[1].kind = form::kBox;
  testsupport::set_field(f.report, 13, 0, "Lakeview Property Management");
  testsupport::set_field(f.report, 13, 1, "X");
  const std::string text = sheet::render(sheet::custom_section(f.in, Kind::kText), Kind::kText);
  EXPECT_NE(text.find("Management company  Lakeview Property Management"), std::string::npos) << text;
  // Values line up two blanks after the longest label: 18 + 2 is 20, so the 12 characters of "Pets
  // allowed" are followed by 8 blanks.
  EXPECT_NE(text.find("Pets allowed        [X]"), std::string::npos) << text;
  const auto pdf = sheet::custom_section(f.in, Kind::kPdf);
  ASSERT_EQ(pdf.pages.size(), 1u);
  const auto& page = pdf.pages[0];
  for (const auto& t : page.texts) {
    if (t.text == "Lakeview Property Management") {
      bool underlined = false;
      // Dividing the baseline by the row height turns it into rows. The rule must start at the
      // text's column, on or below the baseline but less than one and a half rows below the text's
      // row.
      for (const auto& r : page.rules)
        underlined |= r.col1 == t.col && r.row1 >= t.row + sheet::kPdfBaseline / sheet::kPdfRow && r.row1 < t.row + 1.5;
      EXPECT_TRUE(underlined);
    }
    if (t.text == "X") {
      bool boxed = false;
      // The mark must lie strictly between the left and right sides of the frame, whose top may
      // not be below the mark's row.
      for (const auto& b : page.frames) boxed |= b.col < t.col && t.col < b.col + b.cols && b.row <= t.row;
      EXPECT_TRUE(boxed);
    }
  }
  // The temporary Fixture lives until the end of this statement, so the pointers in its Input hold
  // during the call.
  EXPECT_TRUE(sheet::custom_section(Fixture().in, Kind::kText).pages.empty());
  // Fields defined but none filled in: no sheet of empty lines.
  Fixture empty;
  empty.def.set_custom_label(0, "Management company", 18);
  EXPECT_TRUE(sheet::custom_section(empty.in, Kind::kPdf).pages.empty());
}

}  // namespace
