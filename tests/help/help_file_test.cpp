// The shipped help file FORM.HLP: built from data/help by make_help, it
// opens in the help viewer at every topic the programs ask for, and the
// builder refuses sources it cannot lay out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formpad/screens/screen_support.h"
#include "formpad/screens/screen_tables.h"
#include "tests/support/runtime_fixture.h"

namespace {

using testsupport::RuntimeFixture;

constexpr long kPageBytes = 4008;
const std::string kBuiltHelp = std::string(SUITE_DATA_DIR) + "/FORM.HLP";

std::string built_help() { return testsupport::read_host_file(kBuiltHelp); }

struct Topic {
  int page;
  const char* title;  // on the frame's top line
  const char* text;   // somewhere on the page
};

// The topics the programs open, and one page per entry screen.
const Topic kTopics[] = {
    {0, "Marks and Choices", "shifted 1-4"},
    {2, "Comparables", "ZAP Screen <Y/N>? N"},
    {3, "Document Library", "Enter"},
    {4, "Addendum Editor", "^K"},
    {6, "Main Menu", "Subject and Complex Information"},
    {7, "Are These OK?", "Are these OK <Y/N>? Y"},
    {8, "Print Menu", "printer"},
    {fp::kHelpFirstScreen + 0, "A-1 Subject and Complex Information", "Zip Code"},
    {fp::kHelpFirstScreen + 1, "A-2 Building and Units", "Rate the Unit Mix"},
    {fp::kHelpFirstScreen + 2, "A-3 Parking", "Is the parking space(s)?"},
    {fp::kHelpFirstScreen + 3, "B-1 Management/Financing", "Note Type"},
    {fp::kHelpFirstScreen + 4, "C-1 Fees and Charges", "Budget appears"},
    {fp::kHelpFirstScreen + 5, "C-2 Restrictions", "Pets"},
    {fp::kHelpFirstScreen + 6, "C-3 Comparables from the Complex", "seven rows"},
    {fp::kHelpFirstScreen + 7, "C-4 Last Sale and Certification", "Appraiser's Name"},
    {fp::kHelpFirstScreen + 8, "D-1 Invoice", "Invoice Total"},
    {fp::kHelpFirstScreen + 9, "E-1 Letter of Transmittal", "Firm Phone"},
    {fp::kHelpFirstScreen + 10, "F-1 Extra Photo Pages", "Photo Size"},
    {fp::kHelpFirstScreen + 11, "F-2 Extra Photo Pages", "Photo Size"},
    {fp::kHelpFirstScreen + 12, "F-3 Extra Photo Pages", "Photo Size"},
    {fp::kHelpFirstScreen + 13, "G-1 Custom Fields", "ERCCA.FRM"},
};

TEST(HelpFile, IsBuiltAsWholePages) {
  const std::string f = built_help();
  ASSERT_FALSE(f.empty()) << kBuiltHelp;
  EXPECT_EQ(f.size() % kPageBytes, 0u);
  EXPECT_EQ(static_cast<long>(f.size()) / kPageBytes, fp::kHelpFirstScreen + fp::kScreenCount);
  // Every colour byte is an index 0-15.
  for (size_t p = 0; p + kPageBytes <= f.size(); p += kPageBytes)
    for (size_t i = p + 9; i < p + kPageBytes; i += 2) ASSERT_LT(static_cast<uint8_t>(f[i]), 16) << "byte " << i;
}

// Each topic shows its page through the viewer, in the loader's colours,
// and the screen comes back afterwards.
TEST(HelpFile, EveryTopicOpensItsPage) {
  std::string script;
  for (const Topic& t : kTopics) script += "<snap:" + std::to_string(t.page) + "><Esc>";
  RuntimeFixture::Options o;
  o.script = script;
  RuntimeFixture fx(o);
  fx.write_file("FORM.HLP", built_help());
  sys::Runtime& rt = fx.runtime();
  rt.screen.clear_screen(11);
  rt.screen.put_text(5, 5, "WORK", 7);
  for (const Topic& t : kTopics) rt.screen.show_help("FORM.HLP", t.page, rt.kb, rt.bufs.work_buf);

  const auto snaps = plat::read_snapshots(fx.temp_dir() + "/snapshots.txt");
  const uint8_t* colours = fx.loader().colours();
  for (const Topic& t : kTopics) {
    SCOPED_TRACE("page " + std::to_string(t.page));
    const auto s = std::find_if(snaps.begin(), snaps.end(),
                                [&](const plat::Snapshot& x) { return x.label == std::to_string(t.page); });
    ASSERT_NE(s, snaps.end());
    EXPECT_NE(s->row(1).find(std::string(" ") + t.title + " "), std::string::npos) << s->screen();
    EXPECT_TRUE(s->contains(t.text)) << s->screen();
    EXPECT_EQ(s->text(0, 24, 32), "ERC CONDOMINIUM ADDENDUM (ERCCA)");
    EXPECT_TRUE(s->contains("Any other key: back to work"));
    EXPECT_EQ(s->bells, 0);
    // Frame in the frame colour, the title centred on it in the title
    // colour, the page's ground in the plain screen colour.
    const int title_col = (80 - static_cast<int>(std::strlen(t.title)) - 2) / 2 + 1;
    EXPECT_EQ(s->text(1, title_col, static_cast<int>(std::strlen(t.title))), t.title);
    EXPECT_EQ(s->attr(1, 0), colours[3]);
    EXPECT_EQ(s->attr(1, title_col), colours[0]);
    EXPECT_EQ(s->attr(22, 78), colours[11]);
  }
  EXPECT_EQ(rt.screen.cell_char(5, 5), 'W');
  EXPECT_EQ(rt.screen.save_level(), -1);
}

// The print menus open page 8 and page forward to the page list.
TEST(HelpFile, PrintMenuPagesFollowEachOther) {
  RuntimeFixture::Options o;
  o.script = "<snap:first><PgDn><snap:second><Esc>";
  RuntimeFixture fx(o);
  fx.write_file("FORM.HLP", built_help());
  sys::Runtime& rt = fx.runtime();
  rt.screen.show_help("FORM.HLP", 8, rt.kb, rt.bufs.work_buf);
  const auto snaps = plat::read_snapshots(fx.temp_dir() + "/snapshots.txt");
  ASSERT_GE(snaps.size(), 2u);
  EXPECT_NE(snaps[snaps.size() - 2].row(1).find(" Print Menu "), std::string::npos);
  EXPECT_NE(snaps.back().row(1).find(" Print Menu: Pages "), std::string::npos);
}

// The text of one row of a built page (cells of character and colour).
std::string page_row(const std::string& f, int page, int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) {
    const size_t at = static_cast<size_t>(page) * kPageBytes + 8 + 2 * static_cast<size_t>(row * 80 + c);
    s += at < f.size() ? f[at] : ' ';
  }
  return s;
}

// What the key pages say a key does is what it does on an entry screen:
// Left and Right at the ends of a text stay in the field, Alt-P beeps
// there (it prints from the main menu only), and a paged-to screen asks
// "Are these OK" before it can be worked on.
TEST(HelpFile, KeyPagesSayWhatTheKeysDoOnAScreen) {
  struct Case {
    int page;
    const char* key;   // the row that starts with this key
    const char* says;  // ... says this
  };
  const Case cases[] = {
      {1, "Left Right", "stays in the field"},
      {5, "Alt-P", "main menu"},
      // Paging shows the next screen with its question: "Y" pages on.
      {5, "PgDn / PgUp", "N stays there"},
  };
  const std::string f = built_help();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string found;
    for (int r = 0; r < 25 && found.empty(); ++r) {
      const std::string row = page_row(f, c.page, r);
      const size_t first = row.find_first_not_of(" \xB3");  // past the frame
      if (first != std::string::npos && row.compare(first, std::strlen(c.key), c.key) == 0) found = row;
    }
    ASSERT_FALSE(found.empty()) << "page " << c.page;
    EXPECT_NE(found.find(c.says), std::string::npos) << found;
  }
}

// make_help itself: a source it cannot lay out stops the build with the
// line at fault, and leaves no help file behind.
TEST(HelpBuilder, RefusesBadSources) {
  struct Case {
    const char* name;
    std::string source;
    const char* message;
  };
  const std::string rows22 = [] {
    std::string s = "== 0 Too long\n";
    for (int i = 0; i < 22; ++i) s += "row\n";
    return s;
  }();
  const Case cases[] = {
      {"row too wide", "== 0 Wide\n" + std::string(77, 'x') + "\n", ":2: row longer than 76 characters"},
      {"too many rows", rows22, ":23: page 0 has more than 21 rows"},
      {"pages out of order", "== 0 A\n== 2 C\n", ":2: page 2 out of order: expected page 1"},
      {"no first page", "text\n", ":1: text before the first page header"},
      {"unknown colour", "== 0 A\n{blue}x\n", ":2: unknown colour \"blue\""},
      {"colour past 15", "== 0 A\n{16}x\n", ":2: unknown colour \"16\""},
      {"open marker", "== 0 A\n{key x\n", ":2: colour marker without \"}\""},
      {"column behind text", "== 0 A\n  abcdef{@3}x\n", ":2: column 3 lies behind the text"},
      {"not ASCII", "== 0 A\ncaf\xc3\xa9\n", ":2: only printable ASCII"},
      {"no title", "== 0\n", ":1: page title missing"},
      {"no pages", "## nothing\n", "no pages"},
  };
  testsupport::TempDir dir;
  const std::string tool = std::string(SUITE_BIN_DIR) + "/make_help";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir.path() + "/src.txt", out = dir.path() + "/OUT.HLP", err = dir.path() + "/err.txt";
    testsupport::write_host_file(src, c.source);
    std::filesystem::remove(out);
    const int status = std::system((tool + " " + src + " " + out + " 2>" + err).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(testsupport::read_host_file(err).find(c.message), std::string::npos) << testsupport::read_host_file(err);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// A small source gives pages with colour markers, dividers and columns
// in the right cells.
TEST(HelpBuilder, MarkersDividersAndColumns) {
  testsupport::TempDir dir;
  const std::string src = dir.path() + "/src.txt", out = dir.path() + "/OUT.HLP";
  testsupport::write_host_file(src,
                               "## comment\n== 0 First\n{key}F1{text}{@10}help {{x}\n---\n{5}five\n"
                               "== 1 Second\n\n{label}L\n");
  const std::string tool = std::string(SUITE_BIN_DIR) + "/make_help";
  ASSERT_EQ(std::system((tool + " " + src + " " + out).c_str()), 0);
  const std::string f = testsupport::read_host_file(out);
  ASSERT_EQ(f.size(), 2u * kPageBytes);
  auto cell = [&](int page, int row, int col) { return f[page * kPageBytes + 8 + (row * 80 + col) * 2]; };
  auto colour = [&](int page, int row, int col) { return int(f[page * kPageBytes + 8 + (row * 80 + col) * 2 + 1]); };
  EXPECT_EQ(f.substr(0, 8), "HELP0000");
  EXPECT_EQ(f.substr(kPageBytes, 8), "HELP0001");
  EXPECT_EQ(cell(0, 2, 2), 'F');
  EXPECT_EQ(colour(0, 2, 2), 1);
  EXPECT_EQ(cell(0, 2, 12), 'h');
  EXPECT_EQ(colour(0, 2, 12), 11);
  EXPECT_EQ(cell(0, 2, 17), '{');
  EXPECT_EQ(cell(0, 2, 18), 'x');
  EXPECT_EQ(static_cast<uint8_t>(cell(0, 3, 0)), 195);  // divider tee on the frame
  EXPECT_EQ(static_cast<uint8_t>(cell(0, 3, 40)), 196);
  EXPECT_EQ(colour(0, 3, 40), 3);
  EXPECT_EQ(cell(0, 4, 2), 'f');
  EXPECT_EQ(colour(0, 4, 2), 5);
  EXPECT_EQ(cell(1, 3, 2), 'L');  // an empty source line is an empty row
  EXPECT_EQ(colour(1, 3, 2), 4);
  EXPECT_EQ(static_cast<uint8_t>(cell(1, 1, 0)), 218);
  EXPECT_EQ(static_cast<uint8_t>(cell(1, 23, 79)), 217);
}

}  // namespace
