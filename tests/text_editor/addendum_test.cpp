// The editor in addendum mode: the column on the window's top border, a
// full line, ruler lines typed in place, right and decimal alignment.
#include "tests/text_editor/editor_fixture.h"

namespace te_test {
namespace {

namespace k = scr::key;

// An addendum line: one slot of 78 cells from column 1 on a text row.
const form::FieldLayout kLine = layout(78, 15, 1, 78, 78, 1, 78);

const plat::Snapshot& first_snap(Editor& e) {
  static std::vector<plat::Snapshot> snaps;
  snaps = plat::read_snapshots(e.fx.temp_dir() + "/snapshots.txt");
  if (snaps.empty()) throw std::runtime_error("no snapshot");
  return snaps.front();
}

TEST(AddendumMode, ColumnShownOnTheTopBorder) {
  Editor e("<Right><snap><Esc>");
  e.ed.mode = fp::EditMode::kAddendum;
  e.edit(kLine, "some text", 4);
  EXPECT_EQ(first_snap(e).text(12, 5, 10), "Column:  5");
  EXPECT_EQ(first_snap(e).attr(12, 5), e.rt().screen.attribute(1));
}

TEST(AddendumMode, TypingTheLastCellEndsTheEditWithTheLineFull) {
  Editor e("X<Esc>");
  e.ed.mode = fp::EditMode::kAddendum;
  e.ed.screen_convert(kLine);
  e.ed.init_text(std::string(77, 'a').c_str());
  e.ed.edit_text(77, false);
  EXPECT_TRUE(e.ed.addendum.line_full);
  EXPECT_EQ(std::string(e.ed.text()), std::string(77, 'a') + "X");
  EXPECT_EQ(e.rt().kb.counter(), -1);  // no key handed back
  // The next edit starts with the signal cleared.
  e.ed.init_text("ab");
  e.ed.edit_text(0, false);
  EXPECT_FALSE(e.ed.addendum.line_full);
}

TEST(AddendumMode, RulerLinesTakeOnlyStops) {
  const std::string dots(78, static_cast<char>(249));
  std::string ruler = dots;
  ruler[5] = 'L';
  struct Case {
    const char* keys;
    int start;
    int stop_at;  // where a stop is expected after the keys, -1 none besides
    char stop;
    int want_pos;
    int bells;
    bool redrawn = true;  // the ruler display was drawn from the line
  };
  const Case cases[] = {
      {"r<Esc>", 10, 10, 'R', 11, 0},
      {"D<Esc>", 10, 10, 'D', 11, 0},
      {"x1 <Esc>", 10, -1, 0, 10, 3, false},
      {"<Del>", 5, 5, static_cast<char>(249), 5, 0},
      {"<BS><Esc>", 6, 5, static_cast<char>(249), 5, 0},
      {"<C-t><C-y><A-t><C-a><C-f><Esc>", 5, 5, 'L', 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Editor e(c.keys);
    e.ed.mode = fp::EditMode::kAddendum;
    e.ed.addendum.ruler = true;
    e.edit(kLine, ruler, c.start);
    const std::string t = e.ed.text();
    ASSERT_EQ(t.size(), 78u);
    if (c.stop_at >= 0) {
      EXPECT_EQ(t[c.stop_at], c.stop);
    }
    if (c.stop_at != 5) {
      EXPECT_EQ(t[5], 'L');
    }
    EXPECT_EQ(e.ed.text_pos(), c.want_pos);
    EXPECT_EQ(e.bells(), c.bells);
    if (c.redrawn) {
      // The ruler at the top of the window follows the line.
      EXPECT_EQ(e.rt().screen.cell_char(13, 1 + c.stop_at), static_cast<uint8_t>(c.stop));
    }
  }
}

// "abc" and ten blanks, the cursor at the end, an alignment running.
TEST(AddendumMode, AlignmentGrowsTheTextLeftwards) {
  const std::string start = "abc" + std::string(10, ' ');
  struct Case {
    const char* keys;
    bool decimal;
    const char* want;
    int want_pos;
    int want_align;
  };
  const Case cases[] = {
      {"123<Esc>", false, "abc       123", 13, 0},
      {"123<BS><Esc>", false, "abc        12", 13, 0},
      {"12<Right>3<Esc>", false, "abc        123", 14, 0},
      {"12.5<Esc>", true, "abc        12.5", 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Editor e(c.keys);
    e.ed.mode = fp::EditMode::kAddendum;
    e.ed.addendum.align = 1;
    e.ed.addendum.decimal = c.decimal;
    e.edit(kLine, start, 13);
    EXPECT_EQ(std::string(e.ed.text()), c.want);
    EXPECT_EQ(e.ed.text_pos(), c.want_pos);
    EXPECT_EQ(e.ed.addendum.align, c.want_align);
    // The border is whole again once the alignment ended.
    EXPECT_EQ(e.cells(24, 70, 7), std::string(7, static_cast<char>(196)));
  }
  Editor e("1<snap><Esc>");
  e.ed.mode = fp::EditMode::kAddendum;
  e.ed.addendum.align = 1;
  e.edit(kLine, start, 13);
  EXPECT_EQ(first_snap(e).text(24, 70, 5), "Right");
  EXPECT_EQ(e.rt().screen.cell_attr(24, 70), e.rt().screen.attribute(3));
}

TEST(AddendumMode, AlignmentEndsWhenNoBlankIsLeft) {
  Editor e("12<Esc>");
  e.ed.mode = fp::EditMode::kAddendum;
  e.ed.addendum.align = 2;
  e.edit(kLine, "ab cdef", 7);
  // The first key found "d", not a blank, two cells back: plain typing.
  EXPECT_EQ(std::string(e.ed.text()), "ab cdef12");
  EXPECT_EQ(e.ed.addendum.align, 0);
}

}  // namespace
}  // namespace te_test
