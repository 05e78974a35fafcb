// Line slots of field layouts, and how text lands on them: word wrap, the
// split first row, colours.
#include <vector>

#include "tests/text_editor/editor_fixture.h"

namespace te_test {
namespace {

using Slots = std::vector<fp::LineSlotInfo>;

bool same(const Slots& a, const Slots& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].row != b[i].row || a[i].col != b[i].col || a[i].len != b[i].len) return false;
  return true;
}

std::string show(const Slots& s) {
  std::string out;
  for (const auto& x : s)
    out += "(" + std::to_string(x.row) + "," + std::to_string(x.col) + "," + std::to_string(x.len) + ")";
  return out;
}

TEST(ScreenConvert, SlotsOfLayouts) {
  struct Case {
    const char* name;
    form::FieldLayout l;
    Slots want;
  };
  const Case cases[] = {
      {"whole first row", layout(200, 5, 20, 40, 40, 10, 60), {{5, 20, 40}, {6, 10, 60}, {7, 10, 60}, {8, 10, 40}}},
      {"split first row",
       layout(200, 5, 20, 40, 10, 10, 60),
       {{5, 20, 10}, {6, 10, 30}, {7, 10, 60}, {8, 10, 60}, {9, 10, 40}}},
      {"one line", form::one_line_layout(47, 3, 12), {{3, 12, 47}}},
      {"capacity ends on a pair's first row", layout(100, 2, 0, 40, 40, 0, 60), {{2, 0, 40}, {3, 0, 60}}},
      // First entry plus ten further ones: the most a layout may take.
      {"eleven entries", layout(40 + 10 * 2 * 5, 0, 0, 40, 40, 0, 5), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    e.ed.screen_convert(c.l);
    if (c.want.empty()) {
      EXPECT_EQ(e.ed.slots().size(), 21u);
      continue;
    }
    EXPECT_TRUE(same(e.ed.slots(), c.want)) << show(e.ed.slots());
  }
}

TEST(ScreenConvert, TooManyRowsIsFatal) {
  for (const form::FieldLayout& l : {layout(40 + 10 * 2 * 5 + 1, 0, 0, 40, 40, 0, 5), layout(100, 0, 0, 40, 40, 0, 0)}) {
    Editor e;
    try {
      e.ed.screen_convert(l);
      ADD_FAILURE() << "no fatal exit";
    } catch (const testsupport::ProgramExit& x) {
      EXPECT_EQ(x.message, "SCREEN_CONVERT: Text field too large");
      EXPECT_NE(x.code, 0);
    }
  }
}

TEST(InitText, TooLongIsFatalAndTheLongestIsKept) {
  Editor e;
  e.ed.screen_convert(form::one_line_layout(40, 3, 0));
  std::string longest(999, 'x');
  e.ed.init_text(longest.c_str());
  EXPECT_EQ(std::string(e.ed.text()), longest);
  EXPECT_EQ(e.ed.text(), e.rt().bufs.msg_buf);
  try {
    e.ed.init_text((longest + "x").c_str());
    ADD_FAILURE() << "no fatal exit";
  } catch (const testsupport::ProgramExit& x) {
    EXPECT_EQ(x.message, "INIT_TEXT: String too long");
  }
}

TEST(InitText, ShowsTheTextAndEmptyCellsInTheirColours) {
  Editor e;
  e.ed.screen_convert(layout(30, 4, 10, 10, 10, 2, 10));
  e.ed.init_text("abc defghij kl");
  // "abc " + "defghij" does not fit 10: "defghij" is carried to the next row.
  EXPECT_EQ(e.cells(4, 10, 10), "abc ______");
  EXPECT_EQ(e.colours(4, 10, 10), "7777666666");
  EXPECT_EQ(e.cells(5, 2, 10), "defghij kl");
  EXPECT_EQ(e.cells(6, 2, 10), "__________");
  e.ed.init_text(nullptr);
  EXPECT_EQ(e.cells(4, 10, 10), "__________");
  EXPECT_EQ(e.cells(5, 2, 10), "__________");
}

// Text over one row of 20 followed by a second row: where the first row ends.
TEST(WordWrap, BreaksWithinTenCharactersBackElseAtTheSlotEnd) {
  struct Case {
    const char* text;
    const char* row1;
    const char* row2;
  };
  const Case cases[] = {
      {"aaaaaaaaaaaaaa bbbbbbbbbb", "aaaaaaaaaaaaaa _____", "bbbbbbbbbb__________"},
      {"aaaaaaaaaaa-bbbbbbbbbbbbbb", "aaaaaaaaaaa-________", "bbbbbbbbbbbbbb______"},
      // The break 11 characters back is out of reach: cut at the slot end.
      {"aaaaaaaaa bbbbbbbbbbbbbbb", "aaaaaaaaa bbbbbbbbbb", "bbbbb_______________"},
      // A blank just past the end hangs there; the next row starts after it.
      {"aaaaaaaaaaaaaaaaaaaa bb", "aaaaaaaaaaaaaaaaaaaa", "bb__________________"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Editor e;
    e.ed.screen_convert(layout(40, 2, 5, 20, 20, 5, 20));
    e.ed.init_text(c.text);
    EXPECT_EQ(e.cells(2, 5, 20), c.row1);
    EXPECT_EQ(e.cells(3, 5, 20), c.row2);
  }
}

TEST(WordWrap, LastRowCutsTheTextAndKeepsTheRest) {
  Editor e;
  e.ed.screen_convert(form::one_line_layout(10, 2, 5));
  e.ed.init_text("abcde fghijkl");
  EXPECT_EQ(e.cells(2, 5, 11), "abcde fghi.");
  EXPECT_EQ(std::string(e.ed.text()), "abcde fghijkl");
}

// A word typed at the end of a row runs past it and is carried whole when
// it ends (a blank) or reaches the wrap column; a word too long to carry is
// broken at the slot end.
TEST(WordWrap, TypedWordRunsPastTheRowThenIsCarried) {
  // Row of 20 at column 5: wrap column 5 + 20 + 5 = 30.
  const auto l = layout(60, 2, 5, 20, 20, 5, 20);
  {
    Editor e("abcdefg<snap:running> <Esc>");
    e.ed.screen_convert(l);
    e.ed.init_text("aaaaaaaaaaaaaa ");  // 15 characters: 5 cells left on the row
    e.ed.edit_text(15, false);
    // The blank carried the 7-letter word to the next row, "_" left behind.
    EXPECT_EQ(e.cells(2, 5, 25), "aaaaaaaaaaaaaa _____  ...");
    EXPECT_EQ(e.colours(2, 20, 7), "66666BB");
    EXPECT_EQ(e.cells(3, 5, 10), "abcdefg __");
    const auto& snaps = plat::read_snapshots(e.fx.temp_dir() + "/snapshots.txt");
    const plat::Snapshot* running = nullptr;
    for (const auto& s : snaps)
      if (s.label == "running") running = &s;
    ASSERT_NE(running, nullptr);
    // While typed, the word stood on the first row past its end.
    EXPECT_EQ(running->text(2, 5, 22), "aaaaaaaaaaaaaa abcdefg");
    EXPECT_EQ(running->text(3, 5, 5), "_____");
  }
  {
    // The tail of 5 letters in the row goes with the word when it reaches
    // the wrap column.
    Editor e("abcdefghijk<Esc>");
    e.ed.screen_convert(l);
    e.ed.init_text("aaaaaaaaaaaaaa ");
    e.ed.edit_text(15, false);
    EXPECT_EQ(e.cells(2, 5, 26), "aaaaaaaaaaaaaa _____     .");
    EXPECT_EQ(e.cells(3, 5, 12), "abcdefghijk_");
  }
  {
    // 15 letters from 10 before the end: no break within 10, cut at the end.
    Editor e("bbbbbbbbbbbbbbb<Esc>");
    e.ed.screen_convert(l);
    e.ed.init_text("aaaaaaaaa ");
    e.ed.edit_text(10, false);
    EXPECT_EQ(e.cells(2, 5, 26), "aaaaaaaaa bbbbbbbbbb     .");
    EXPECT_EQ(e.cells(3, 5, 6), "bbbbb_");
  }
}

// Split first row of 10 then 30 cells (wrap column 2 + 60 + 5 = 67).
TEST(SplitRow, OverflowStaysOnTheRowUntilABreakAndLosesCellsOfTheSecondSlot) {
  const auto l = layout(100, 3, 50, 40, 10, 2, 60);
  struct Case {
    std::string text;
    std::string row1;  // cells 50..67
    std::string colours1;
    std::string row2;  // cells 2..31 (the second slot)
    std::string colours2;
  };
  const std::string u23(23, '_'), u21(21, '_'), c25(25, 'c');
  const Case cases[] = {
      // A word over the end stays on the row up to its blank; the second
      // slot loses as many cells.
      {"aaaaaaaa bbbbb cc", "aaaaaaaa bbbbb ...", "77777777777777B...", "cc" + u23 + "     ",
       "77" + std::string(23, '6') + "BBBBB"},
      {"aaaaaaaaabbbb " + c25, "aaaaaaaaabbbb ....", "7777777777777B....", c25 + "_    ",
       std::string(25, '7') + "6BBBB"},
      // A word that reaches the wrap column is split with "-" in colour 6.
      {"xxxxxxxxxxxxxxxxxxy", "xxxxxxxxxxxxxxxx-.", "77777777777777776.", "xxy" + u21 + "      ",
       "777" + std::string(21, '6') + "BBBBBB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Editor e;
    e.ed.screen_convert(l);
    e.ed.init_text(c.text.c_str());
    EXPECT_EQ(e.cells(3, 50, 18), c.row1);
    EXPECT_EQ(e.colours(3, 50, 18), c.colours1);
    EXPECT_EQ(e.cells(4, 2, 30), c.row2);
    EXPECT_EQ(e.colours(4, 2, 30), c.colours2);
  }
}

TEST(SplitRow, ShorterTextClearsTheOverflowAndTheHyphen) {
  Editor e("<End><BS*12><Esc>");
  e.ed.screen_convert(layout(100, 3, 50, 40, 10, 2, 60));
  e.ed.init_text("xxxxxxxxxxxxxxxxxxy");
  e.finish(0);
  EXPECT_EQ(std::string(e.ed.text()), "xxxxxxx");
  EXPECT_EQ(e.cells(3, 50, 18), "xxxxxxx___       .");
  EXPECT_EQ(e.colours(3, 50, 18), "7777777666BBBBBBB.");
  EXPECT_EQ(e.cells(4, 2, 30), std::string(30, '_'));
}

// A word typed on into the cells the first row took shows there in colour 9
// until it is wrapped.
TEST(SplitRow, TypingIntoTheLostCellsShowsColourNine) {
  const std::string c25(25, 'c');
  Editor e("dd<snap:typed><Esc>");
  e.ed.screen_convert(layout(100, 3, 50, 40, 10, 2, 60));
  e.ed.init_text(("aaaaaaaaabbbb " + c25).c_str());
  e.finish(39);
  const auto snaps = plat::read_snapshots(e.fx.temp_dir() + "/snapshots.txt");
  ASSERT_FALSE(snaps.empty());
  const plat::Snapshot& typed = snaps.front();
  EXPECT_EQ(typed.text(4, 2, 30), c25 + "dd   ");
  EXPECT_EQ(typed.attr(4, 28), e.rt().screen.attribute(9));
  EXPECT_EQ(typed.attr(4, 27), e.rt().screen.attribute(7));
  // Leaving wraps it: 26 characters fit, the last "d" goes on.
  EXPECT_EQ(e.cells(4, 2, 30), c25 + "d    ");
  EXPECT_EQ(e.cells(5, 2, 3), "d__");
}

TEST(ScrapMarks, CharactersUnderTheMarksShowInColourFive) {
  Editor e;
  e.ed.screen_convert(form::one_line_layout(10, 3, 5));
  e.ed.scrap_mark[0] = 1;
  e.ed.scrap_mark[1] = 4;  // the end of the text: its empty cell
  e.ed.init_text("abcd");
  EXPECT_EQ(e.cells(3, 5, 6), "abcd__");
  EXPECT_EQ(e.colours(3, 5, 6), "757756");
  e.ed.scrap_mark[0] = e.ed.scrap_mark[1] = -1;
  e.ed.show_from_cursor(true);
  EXPECT_EQ(e.colours(3, 5, 6), "777766");
}

}  // namespace
}  // namespace te_test
