// Value formats, word wrap over continuation records, the page image and the
// page map of page 1.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "print/pages/page_map.h"
#include "shared/form_def.h"
#include "shared/number_text.h"

namespace {

// One call of format_value(). The two zero texts fill just the first of the four slots in
// FormatEnv, the one a plain number field reads.
struct FormatCase {
  int code;
  const char* value;
  int width;
  uint8_t decimals;
  const char* zero_screen;
  const char* zero_print;
  bool upper_case;
  const char* expected;
};

TEST(FormatValue, EveryCodeOnEmptyZeroNegativeKAndOverflowingValues) {
  const FormatCase cases[] = {
      // 10 centre
      {10, "  ab ", 6, 0, "0", "0", false, "  ab  "},
      {10, "", 6, 0, "0", "0", false, ""},
      // 11 check box
      {11, "X", 1, 0, "0", "0", false, "\xFB"},
      {11, "x", 1, 0, "0", "0", false, "x"},
      {11, "", 1, 0, "0", "0", false, ""},
      // 12 number: separators, right-aligned; too wide stays as it is
      {12, "1234567.5", 12, 0, "0", "0", false, " 1,234,567.5"},
      {12, "1234567.5", 8, 0, "0", "0", false, "1234567.5"},
      {12, "-1234", 8, 0, "0", "0", false, "  -1,234"},
      {12, "1234k", 8, 0, "0", "0", false, "  1,234k"},
      {12, "-12.5K", 8, 0, "0", "0", false, "  -12.5K"},
      {12, "999", 5, 0, "0", "0", false, "  999"},
      {12, "abc", 5, 0, "0", "0", false, "  abc"},
      {12, "  0.00", 6, 2, "0", "0", false, "  0.00"},  // the print zero text: left alone
      {12, "", 6, 0, "0", "0", false, ""},
      // 13 zero value: the print side's zero text for the screen side's
      {13, "0.00", 8, 2, "0", "", false, "        "},
      {13, "0.00", 8, 2, "0", "0", false, "    0.00"},
      {13, "", 6, 0, "", "N/A", false, "   N/A"},
      {13, "12", 6, 0, "0", "", false, "12"},
      // 14 percent
      {14, "12", 4, 0, "0", "0", false, "12%"},
      {14, "12  ", 4, 0, "0", "0", false, "12% "},
      {14, "  12", 4, 0, "0", "0", false, " 12%"},
      {14, "ab", 4, 0, "0", "0", false, "ab"},
      {14, "", 4, 0, "0", "0", false, ""},
      // 15 dollar
      {15, "  12", 4, 0, "0", "0", false, " $12"},
      {15, "12", 4, 0, "0", "0", false, "$12"},
      {15, "-5", 4, 0, "0", "0", false, "$-5"},
      {15, "none", 4, 0, "0", "0", false, "none"},
      // 16, 17 blanks
      {16, "  ab ", 6, 0, "0", "0", false, "ab "},
      {17, " ab  ", 6, 0, "0", "0", false, "    ab"},
      // 18 area
      {18, "a", 6, 0, "0", "0", false, " Area "},
      {18, "A", 6, 0, "0", "0", true, " AREA "},
      {18, "xy", 6, 0, "0", "0", false, "  xy  "},
      // 19 left-aligned number
      {19, "1234", 8, 0, "0", "0", false, "1,234"},
      {19, "-7", 8, 0, "0", "0", false, "-7"},
      // any other code
      {7, "  ab", 6, 0, "0", "0", false, "  ab"},
  };
  num::NumberText num;
  for (const FormatCase& c : cases) {
    page::FormatEnv env;
    env.zero_screen = {c.zero_screen, "", "", ""};
    env.zero_print = {c.zero_print, "", "", ""};
    env.upper_case = c.upper_case;
    env.check_char = '\xFB';
    env.num = &num;
    form::FieldRecord f;
    f.kind = form::kNumber;  // zero text index 0
    // The decimals sit above the low four bits: 2 becomes 0x20, and with it code 13 takes "0.00"
    // for the screen side's zero text "0".
    f.format = static_cast<uint8_t>(c.decimals << 4);
    EXPECT_EQ(page::format_value(c.value, c.code, c.width, f, env), c.expected)
        << "code " << c.code << " value [" << c.value << "] width " << c.width;
  }
}

TEST(FormatValue, JoinsTheNextRecordsValueAndSelectsTheZeroTextByKind) {
  num::NumberText num;
  page::FormatEnv env;
  env.num = &num;
  env.zero_screen = {"0", "", "NONE", "N/A"};
  env.zero_print = {"0", "", "-", "N/A"};
  form::FieldRecord f;
  EXPECT_EQ(page::format_value("Cleveland", page::kJoinNext, 20, f, env, "OH"), "Cleveland, OH");
  // With 0x20 set in the kind the third entries apply: "NONE" matches the screen text and comes
  // back as the print text "-", right-aligned in 4 columns.
  f.kind = static_cast<uint8_t>(0x20 | form::kNumber);
  EXPECT_EQ(page::format_value("NONE", page::kZeroValue, 4, f, env), "   -");
  f.kind = form::kNumber;
  // An upper half of 3 asks for three decimals, so the zero text "0" becomes "0.000".
  f.format = 0x30;
  EXPECT_EQ(page::zero_text(f, env, true), "0.000");
}

// lines holds one entry for the first record and one for each continuation, with "" for a row that
// must stay blank when the text ends early.
struct WrapCase {
  std::string text;
  int continuations;
  std::vector<std::string> lines;  // what the rows hold, trailing blanks cut
};

// Columns index the cells directly, so scol needs no shift. With the trailing blanks cut, a
// comparison does not see how a row is padded.
std::string row_of(const page::PageImage& im, int row, int scol, int width) {
  std::string s(im.cells[static_cast<size_t>(row)].data() + scol, static_cast<size_t>(width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(WordWrap, BreaksAtBlanksAndHyphensOverContinuationRecords) {
  const std::string words = "The complex has a pool, a fitness room and a party room that residents reserve for events.";
  const std::string long_word(50, 'w');
  const WrapCase cases[] = {
      {words, 2, {"The complex has a pool, a fitness room", "and a party room that residents reserve", "for events."}},
      {words, 1, {"The complex has a pool, a fitness room", "and a party room that residents reserve"}},
      {long_word + " tail", 2, {std::string(40, 'w'), std::string(10, 'w') + " tail", ""}},
      {"well-maintained grounds and a twenty-four-hour front desk", 1,
       {"well-maintained grounds and a twenty-", "four-hour front desk"}},
      {"short", 2, {"short", "", ""}},
      {std::string(40, 'a') + " b", 1, {std::string(40, 'a'), "b"}},
      {"", 1, {"", ""}},
  };
  for (const WrapCase& c : cases) {
    // Columns 5 to 44 give 40 places. The first row of the pool text ends after "room" at 38
    // characters because " and" would make it 42; "twenty-" ends at 37 because "four-" would make
    // it 42 too.
    std::vector<page::MapRecord> map = {{10, 5, 44, page::kAsIs, 0, 0}};
    for (int i = 0; i < c.continuations; ++i)
      map.push_back({static_cast<uint8_t>(11 + i), 5, 44, page::kContinuation, -1, -1});
    map.push_back({});
    page::PageImage im;
    im.clear();
    std::string fatal;
    // Text left over after the last continuation is no error: with one continuation "for events."
    // is dropped and the call still answers true.
    ASSERT_TRUE(page::wrap_into(im, map, 0, c.text, fatal)) << fatal;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(row_of(im, 10 + static_cast<int>(i), 5, 40), c.lines[i]) << c.text << " line " << i;
  }
}

TEST(MapString, RefusesPlacesOutsideTheImage) {
  struct Case {
    int row, col, width;
    bool ok;
  };
  // Rows 0 to 84 and columns 0 to 102 are inside, and the last column used counts as well: column
  // 100 with width 4 would reach 103 and is refused, while column 1 with width 102 ends at 102 and
  // fits.
  const Case cases[] = {{0, 0, 1, true},   {84, 102, 1, true}, {85, 1, 1, false}, {-1, 1, 1, false},
                        {1, 103, 1, false}, {1, 100, 4, false}, {1, 1, 102, true}};
  for (const Case& c : cases) {
    page::PageImage im;
    im.clear();
    std::string fatal;
    EXPECT_EQ(page::mapstring(im, c.row, c.col, "abcd", c.width, fatal), c.ok) << c.row << " " << c.col;
    if (!c.ok) {
      char want[80];
      std::snprintf(want, sizeof want, "mapstring(row=%d col=%d flen=%d)", c.row, c.col, c.width);
      EXPECT_EQ(fatal, want);
    }
  }
}

// format_value() can return a text wider than the field, as code 12 does with 1234567.5 in 8
// columns, so the cut here is what keeps a value out of the neighbouring fields.
TEST(MapString, AValueWiderThanItsFieldIsCutAtTheFieldsWidth) {
  page::PageImage im;
  im.clear();
  std::string fatal;
  ASSERT_TRUE(page::mapstring(im, 5, 10, "1,234,567.50", 8, fatal));
  // Reading from column 9 shows one blank before the field, the eight characters in columns 10 to
  // 17, and two places behind it that would hold "7." without the cut.
  EXPECT_EQ(std::string(im.cells[5].data() + 9, 11), " 1,234,56  ");
}

TEST(PageMap, PageOneHoldsTheListedRecordsAndFitsTheImage) {
  auto map = page::page1_map();
  // 90 check boxes, 43 plain fields and 12 continuations make 145 records, and the end record is
  // the 146th, so no other format occurs in this map.
  ASSERT_EQ(map.size(), 146u);
  EXPECT_EQ(map.back().format, page::kEndOfMap);
  int boxes = 0, as_is = 0, cont = 0;
  std::set<std::pair<int, int>> fields;
  for (size_t i = 0; i + 1 < map.size(); ++i) {
    const page::MapRecord& m = map[i];
    EXPECT_GE(m.row, 1);
    EXPECT_LE(m.row, 74);
    EXPECT_GE(m.scol, 1);
    EXPECT_LE(m.ecol, 96);
    EXPECT_LE(m.scol, m.ecol);
    if (m.format == page::kCheckBox) ++boxes;
    if (m.format == page::kAsIs) ++as_is;
    // A continuation has no field of its own, hence table -1; it takes up the rest of the text
    // from the record before it.
    if (m.format == page::kContinuation) {
      ++cont;
      EXPECT_EQ(m.table, -1);
    } else {
      // A negative table ends the test here, before it could be passed to table_size().
      ASSERT_GE(m.table, 0);
      EXPECT_LT(m.index, form::FormDef::table_size(m.table));
      EXPECT_TRUE(fields.insert({m.table, m.index}).second) << "field mapped twice";
    }
  }
  EXPECT_EQ(boxes, 90);
  EXPECT_EQ(as_is, 43);
  EXPECT_EQ(cont, 12);
  EXPECT_TRUE(page::page_map(0).empty());
  EXPECT_TRUE(page::page_map(2).empty());
}

TEST(PageImage, LineFeedsEndEveryRowAndTheLastRowDependsOnThePrinter) {
  form::FormDef def;
  num::NumberText num;
  page::FormatEnv env;
  env.num = &num;
  page::PageImage im;
  im.clear();
  std::vector<page::MapRecord> map = {{3, 2, 6, page::kAsIs, 0, 0}, {77, 1, 5, page::kAsIs, 0, 1}, {}};
  std::string fatal;
  ASSERT_TRUE(page::map_page(im, map, def, env, fatal));
  for (int r = 1; r < page::kRows; ++r) EXPECT_EQ(im.cells[static_cast<size_t>(r)][1], '\n') << r;  // no values
  // With false the last row is that of the last map record, 77, though it is blank. With true the
  // last row that holds something counts, and 0 means a blank page; a line feed alone does not
  // count.
  EXPECT_EQ(page::page_last_row(im, map, false), 77);
  EXPECT_EQ(page::page_last_row(im, map, true), 0);
  // No map record covers row 40, so the answer 40 below comes from the cells and not from the map.
  im.cells[40][7] = 'z';
  EXPECT_FALSE(im.row_blank(40));
  EXPECT_EQ(page::page_last_row(im, map, true), 40);
}

}  // namespace
