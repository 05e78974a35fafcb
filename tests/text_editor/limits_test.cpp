// The buffer limits of the primitives, the date, and type-ahead.
#include "tests/text_editor/editor_fixture.h"

namespace te_test {
namespace {

namespace k = scr::key;

std::string letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Keys typed into a long text of a one-row input: what the text becomes. A
// restricted input (such as the calculator's line) has no capacity of its
// own that refuses the characters, so the buffer's limits are what counts.
TEST(Limits, InsertAndDateKeepTheTextWithinTheBuffer) {
  struct Case {
    const char* name;
    int length;        // of the starting text
    const char* keys;  // ends with <Esc>
    std::string want;
    int want_pos;
    int bells;
  };
  const std::string t997 = letters(997), t998 = letters(998), t999 = letters(999);
  const Case cases[] = {
      {"insert at 997 grows to 998", 997, "<End>X<Esc>", t997 + "X", 998, 0},
      {"insert beyond 997 is refused", 998, "<End>X<Esc>", t998, 998, 1},
      {"a full text loses its last character", 998, "<Home>X<Esc>", "X" + t998.substr(0, 997), 1, 0},
      {"the longest starting text stays within the buffer", 999, "<Home>X<Esc>", "X" + t999.substr(0, 998), 1, 0},
      {"overtype at the end inserts", 997, "<Ins><End>X<Esc>", t997 + "X", 998, 0},
      {"date beyond 997 is refused", 998, "<End><A-t><Esc>", t998, 998, 1},
      {"date at 997 is cut at 998", 997, "<End><A-t><Esc>", t997 + " ", 998, 0},
      {"date pushes the end of the text out", 998, "<Home><Right*990><A-t><Esc>",
       t998.substr(0, 990) + " 3/15/24", 998, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e(c.keys);
    e.edit(form::one_line_layout(40, 3, 0), letters(c.length), 0, true);
    EXPECT_EQ(std::string(e.ed.text()), c.want);
    EXPECT_EQ(e.ed.text_pos(), c.want_pos);
    EXPECT_EQ(e.bells(), c.bells);
  }
}

TEST(Limits, InsertTextOnlyWhenItFits) {
  Editor e;
  e.ed.screen_convert(form::one_line_layout(40, 3, 0));
  e.ed.init_text(letters(990).c_str());
  EXPECT_FALSE(e.ed.insert_text(5, "0123456789"));
  EXPECT_EQ(std::string(e.ed.text()), letters(990));
  EXPECT_TRUE(e.ed.insert_text(5, "012345678"));
  EXPECT_EQ(std::string(e.ed.text()), letters(5) + "012345678" + letters(990).substr(5));
}

TEST(Date, MonthDayAndTwoDigitYear) {
  struct Case {
    const char* time;
    const char* want;
  };
  for (const Case& c : {Case{"1992-05-07 09:00:00", " 5/ 7/92"}, Case{"2005-12-25 23:59:00", "12/25/05"},
                        Case{"2000-01-01 00:00:00", " 1/ 1/00"}}) {
    Editor e("<A-t><Esc>", c.time);
    e.edit(form::one_line_layout(20, 3, 0), "", 0);
    EXPECT_EQ(std::string(e.ed.text()), c.want);
    EXPECT_EQ(e.cells(3, 0, 8), c.want);
  }
}

// A paragraph pasted (typed ahead) in front of a long text: the rest of the
// field is not redrawn after every key, and the screen is right at the end.
TEST(TypeAhead, PastedParagraphIsNotRedrawnPerKeyButEndsCorrect) {
  const auto l = layout(400, 2, 10, 60, 60, 10, 60);
  std::string words;
  while (words.size() < 300) words += "lorem ipsum dolor sit amet ";
  words.resize(300);
  const std::string paste = "the quick brown fox jumps over the lazy dog again ";

  auto run = [&](bool ahead, std::string& screen_rows) {
    std::string keys = ahead ? paste.substr(0, 1) + "<ahead>" + paste.substr(1) + "</ahead>" : paste;
    Editor e(keys + "<Esc>");
    e.ed.screen_convert(l);
    e.ed.init_text(words.c_str());
    const uint64_t before = e.ed.cells_written();
    e.finish(0);
    const uint64_t drawn = e.ed.cells_written() - before;
    EXPECT_EQ(std::string(e.ed.text()), paste + words);
    EXPECT_TRUE(e.ed.display_complete());
    // Nothing left to draw: what is shown is the whole text.
    const uint64_t settled = e.ed.cells_written();
    e.ed.show_from_cursor(true);
    EXPECT_EQ(e.ed.cells_written(), settled);
    screen_rows.clear();
    for (int r = 2; r < 9; ++r) screen_rows += e.cells(r, 10, 65) + "\n";
    return drawn;
  };
  std::string typed_screen, pasted_screen;
  const uint64_t typed = run(false, typed_screen);
  const uint64_t pasted = run(true, pasted_screen);
  EXPECT_EQ(pasted_screen, typed_screen);
  EXPECT_LT(pasted * 4, typed) << "pasted " << pasted << " cells, typed " << typed;
  EXPECT_NE(typed_screen.find("the quick brown fox"), std::string::npos) << typed_screen;
}

// A motion typed ahead finds the screen complete before it moves.
TEST(TypeAhead, MotionCompletesTheDisplayFirst) {
  Editor e("ab<ahead>cd<Down></ahead><snap:moved><Esc>");
  e.ed.screen_convert(layout(120, 2, 10, 20, 20, 10, 20));
  e.ed.init_text("one two three four five six seven eight nine");
  e.finish(0);
  EXPECT_EQ(std::string(e.ed.text()), "abcdone two three four five six seven eight nine");
  // Down kept the column on the next row.
  int row, col;
  e.ed.cursor_cell(row, col);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 14);
  // When Down was read the whole field was shown already.
  const auto snaps = plat::read_snapshots(e.fx.temp_dir() + "/snapshots.txt");
  ASSERT_FALSE(snaps.empty());
  for (int r = 2; r < 8; ++r) EXPECT_EQ(snaps.front().text(r, 10, 20), e.cells(r, 10, 20)) << "row " << r;
}

}  // namespace
}  // namespace te_test
