/*
 * Draws through the runtime's screen object and then reads characters, attributes, cursor and
 * border back, partly through that object and partly from the headless machine's video state.
 * Drawing calls take a colour index that is looked up in the loader's colour block, so most
 * expected attributes are taken from the same block and not written as literals. Tests that need a
 * key script build their own runtime and examine the snapshots taken while a call waits for a key.
 */
#include <gtest/gtest.h>

#include "shared/screen.h"
#include "tests/support/runtime_fixture.h"

namespace {

using testsupport::ProgramExit;
using testsupport::RuntimeFixture;

class ScreenTest : public ::testing::Test {
 protected:
  // Must stay the first member: the references and the pointer below are initialised from it in
  // declaration order.
  RuntimeFixture fx;
  sys::Runtime& rt = fx.runtime();
  scr::Screen& s = rt.screen;
  // Points into the live loader block, so a test that changes a colour there sees the new value
  // here too.
  const uint8_t* colours = fx.loader().colours();

  // Writes video memory directly, bypassing the screen object, so that cells a later draw leaves
  // alone can be recognised by this background.
  void fill(uint8_t c, uint8_t a) {
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col) {
        plat::video().ch(r, col) = c;
        plat::video().attr(r, col) = a;
      }
  }
  // Columns are not wrapped here, so text that runs over two rows needs one call for each row.
  std::string row_text(int r, int col, int len) {
    std::string out;
    for (int i = 0; i < len; ++i) out += static_cast<char>(s.cell_char(r, col + i));
    return out;
  }
};

TEST_F(ScreenTest, ColourIndexUsesLowFourBits) {
  // 0x13 has the low nibble 3, so the expected attribute is entry 3.
  s.put_text(2, 5, "AB", 0x13);
  EXPECT_EQ(s.cell_char(2, 5), 'A');
  EXPECT_EQ(s.cell_attr(2, 6), colours[3]);
}

TEST_F(ScreenTest, ColoursFollowTheBlockAtDrawTime) {
  // Changed after start-up, so a colour table copied at start-up would fail this test.
  fx.loader().colours()[4] = 0x5B;
  s.put_char(0, 0, 'x', 4);
  EXPECT_EQ(s.cell_attr(0, 0), 0x5B);
}

TEST_F(ScreenTest, WidthIsReadOnceAndStaysWithinVideoMemory) {
  struct Case {
    uint8_t columns;
    int width;
  };
  for (const Case c : {Case{80, 80}, Case{40, 40}, Case{132, 80}, Case{0, 80}}) {
    plat::video().bios_columns = c.columns;
    s.read_width();
    EXPECT_EQ(s.width(), c.width) << int(c.columns);
    // In the 40-column case a second read would now give 80, which the next check would catch.
    plat::video().bios_columns = 80;
    EXPECT_EQ(s.width(), c.width);  // not read again
    // Saving the whole screen stays inside video memory whatever the width.
    s.save_area(scr::Rect{0, 0, 24, 79});
    s.restore_area(scr::Rect{0, 0, 24, 79});
  }
  s.read_width();
}

TEST_F(ScreenTest, TextRunsOnIntoTheNextRowAndStopsAtTheEnd) {
  // Columns 78 and 79 take W and X; Y and Z continue at column 0 of row 4.
  s.put_text(3, 78, "WXYZ", 1);
  EXPECT_EQ(row_text(3, 78, 2), "WX");
  EXPECT_EQ(row_text(4, 0, 2), "YZ");
  s.put_text(24, 78, "ABCDEFG", 1);  // must not write past video memory
  EXPECT_EQ(row_text(24, 78, 2), "AB");
}

TEST_F(ScreenTest, LineFeedSkipsItsCellAndGoesToTheConsole) {
  fill('.', 0x07);
  s.set_cursor(10, 0);
  // The line feed uses up column 11 without drawing, so B lands in column 12. The teletype acts on
  // the cursor set above, not on the text position, hence row 10 becomes 11.
  s.put_text(5, 10, "A\nB", 1);
  EXPECT_EQ(row_text(5, 10, 3), "A.B");
  EXPECT_EQ(s.cell_attr(5, 11), 0x07);
  EXPECT_EQ(plat::video().cursor.row, 11);  // the console's teletype moved down a line
}

TEST_F(ScreenTest, CentredCutAndHere) {
  s.clear_screen(11);
  // Centring gives column (80 - 4) / 2 = 38.
  s.put_text_centred(1, "ABCD", 1);
  EXPECT_EQ(row_text(1, 38, 4), "ABCD");
  s.put_text_cut(2, 0, "HELLO", 1, 3);
  EXPECT_EQ(row_text(2, 0, 5), "HEL  ");
  s.set_cursor(6, 3);
  // These three calls each write at the cursor and advance it, from column 3 to 6. The minus takes
  // no colour argument and uses entry 6.
  s.put_char_here('a', 1);
  s.put_minus_here();
  s.put_plus_here();
  EXPECT_EQ(row_text(6, 3, 3), "a-+");
  EXPECT_EQ(s.cell_attr(6, 4), colours[6]);
  EXPECT_EQ(s.col(), 6);
  s.repeat_char_here(4, '=', 2);
  EXPECT_EQ(row_text(6, 6, 4), "====");
  EXPECT_EQ(s.col(), 6);  // repeating does not move
  s.move_to(7, 0);
  s.rule_here(3);
  s.rule_here(0);
  EXPECT_EQ(row_text(7, 0, 4), "___ ");
  EXPECT_EQ(s.cell_attr(7, 0), colours[6]);
}

TEST_F(ScreenTest, ClearSetsBorderAndHomesTheCursor) {
  s.set_cursor(5, 5);
  s.clear_screen(11);
  EXPECT_EQ(s.cell_char(12, 40), ' ');
  EXPECT_EQ(s.cell_attr(24, 79), colours[11]);
  // The border is the background half of the attribute: 0x1F would give 1.
  EXPECT_EQ(plat::video().border, colours[11] >> 4);
  EXPECT_EQ(plat::video().cursor.row, 0);
  EXPECT_EQ(s.row(), 0);
}

TEST_F(ScreenTest, ScrollBothWays) {
  s.clear_screen(11);
  s.put_text(1, 0, "ONE", 1);
  s.put_text(2, 0, "TWO", 1);
  // A positive count moves text up: row 2 goes to row 1, and the vacated row 3 gets the given
  // attribute.
  s.scroll_rect({1, 0, 3, 79}, 1, 0x07);
  EXPECT_EQ(row_text(1, 0, 3), "TWO");
  EXPECT_EQ(s.cell_attr(3, 0), 0x07);
  // A negative count moves text down: row 1 goes to row 3, leaving rows 1 and 2 blank.
  s.scroll_rect({1, 0, 3, 79}, -2, 0x07);
  EXPECT_EQ(row_text(3, 0, 3), "TWO");
  EXPECT_EQ(row_text(1, 0, 3), "   ");
}

TEST_F(ScreenTest, FrameCharactersAndAllZeroRect) {
  fill('.', 0);
  // A rectangle of four zeros means no frame, so not even a corner is drawn at the origin.
  s.draw_frame({0, 0, 0, 0});
  EXPECT_EQ(s.cell_char(0, 0), '.');
  s.draw_frame({2, 10, 5, 20});
  // The rectangle is top, left, bottom, right. The last two entries check that the inside and the
  // row below keep the background.
  const struct { int r, c; uint8_t ch; } cells[] = {
      {2, 10, 218}, {2, 20, 191}, {5, 10, 192}, {5, 20, 217}, {2, 15, 196}, {5, 11, 196},
      {3, 10, 179}, {4, 20, 179}, {3, 15, '.'}, {6, 10, '.'}};
  for (auto c : cells) EXPECT_EQ(s.cell_char(c.r, c.c), c.ch) << c.r << "," << c.c;
  EXPECT_EQ(s.cell_attr(2, 10), colours[3]);
}

TEST_F(ScreenTest, Dividers) {
  fill('.', 0);
  // A third value of 1 draws across. The closing tee stands at 18 + 43 = 61, so the line covers 44
  // cells.
  s.draw_divider({9, 18, 1, 43});
  EXPECT_EQ(s.cell_char(9, 18), 195);
  EXPECT_EQ(s.cell_char(9, 19), 196);
  EXPECT_EQ(s.cell_char(9, 60), 196);
  EXPECT_EQ(s.cell_char(9, 61), 180);
  EXPECT_EQ(s.cell_char(9, 62), '.');
  // A third value of 0 draws downwards. Here the length counts both tees: 5 rows, from 3 to 7.
  s.draw_divider({3, 40, 0, 5});
  EXPECT_EQ(s.cell_char(3, 40), 194);
  EXPECT_EQ(s.cell_char(4, 40), 179);
  EXPECT_EQ(s.cell_char(6, 40), 179);
  EXPECT_EQ(s.cell_char(7, 40), 193);
  EXPECT_EQ(s.cell_char(8, 40), '.');
}

TEST(ShadowAttribute, SwapsNibblesWithoutBlink) {
  // Worked example: 0x1E swaps to 0xE1, and clearing the top bit leaves 0x61.
  const std::pair<uint8_t, uint8_t> cases[] = {{0x1E, 0x61}, {0x9F, 0x79}, {0x07, 0x70}, {0x70, 0x07}, {0xFF, 0x7F}};
  for (auto [in, out] : cases) EXPECT_EQ(scr::shadow_attribute(in), out) << int(in);
}

TEST_F(ScreenTest, WindowShadowAndTitle) {
  for (uint8_t frame : {uint8_t{0x1E}, uint8_t{0x9F}}) {
    // Windows take their frame colour from entry 3, and the shadow is derived from it. The second
    // value has the top bit set.
    fx.loader().colours()[3] = frame;
    fill('.', 0);
    // Arguments run left, top, right, bottom, unlike the rectangles. The shadow is therefore row
    // 13 from column 11 and column 31 from row 6.
    s.open_window(10, 5, 30, 12, "TITLE", 2);
    const uint8_t shadow = scr::shadow_attribute(frame);
    EXPECT_EQ(s.cell_attr(13, 11), shadow);
    EXPECT_EQ(s.cell_attr(13, 30), shadow);
    EXPECT_EQ(s.cell_char(13, 30), ' ');
    EXPECT_EQ(s.cell_attr(13, 10), 0);  // left of the shadow row
    EXPECT_EQ(s.cell_attr(6, 31), shadow);
    EXPECT_EQ(s.cell_attr(13, 31), shadow);
    EXPECT_EQ(s.cell_attr(5, 31), 0);  // top row has no shadow
    EXPECT_EQ(s.cell_char(5, 10), 218);
    EXPECT_EQ(s.cell_attr(8, 15), colours[2]);  // inside cleared in the window colour
    // Title on the row below the top, centred: 10 + (30 - 5 - 10 + 1) / 2 = 18.
    EXPECT_EQ(row_text(6, 18, 5), "TITLE");
    EXPECT_EQ(s.cell_attr(6, 18), colours[0]);
  }
}

TEST_F(ScreenTest, NoShadowAtTheScreenEdge) {
  fill('.', 0);
  // This window ends on the last row and the next one in the last column. Touching either edge
  // drops the whole shadow, including the half that would still fit.
  s.open_window(10, 20, 30, 24, "", 2);
  s.open_window(60, 2, 79, 8, "", 2);
  EXPECT_EQ(s.cell_char(9, 61), '.');
  EXPECT_EQ(s.cell_attr(9, 61), 0);
  EXPECT_EQ(s.cell_attr(21, 31), 0);
}

TEST_F(ScreenTest, SaveAndRestoreNest) {
  s.clear_screen(11);
  s.put_text(4, 4, "UNDER", 1);
  s.set_cursor(7, 8);
  const scr::Rect r{3, 2, 6, 12};
  s.save_area(r);
  // The level is the index of the newest save, so -1 means that nothing is saved.
  EXPECT_EQ(s.save_level(), 0);
  s.open_window(2, 3, 12, 6, "W", 2);
  // Each save also keeps the cursor. Moving it between the saves shows that each restore brings
  // back its own position.
  s.set_cursor(1, 1);
  const scr::Rect inner{0, 0, 24, 79};
  s.save_area(inner);
  s.clear_screen(2);
  s.restore_area(inner);
  EXPECT_EQ(plat::video().cursor.row, 1);
  EXPECT_EQ(s.cell_char(3, 2), 218);
  s.restore_area(r);
  EXPECT_EQ(s.save_level(), -1);
  EXPECT_EQ(row_text(4, 4, 5), "UNDER");
  EXPECT_EQ(plat::video().cursor.row, 7);
  EXPECT_EQ(plat::video().cursor.col, 8);
  s.restore_area(r);  // unpaired: ignored
  EXPECT_EQ(s.save_level(), -1);
}

TEST_F(ScreenTest, FifthSaveIsFatal) {
  const scr::Rect tiny{1, 1, 1, 1};
  // Four saves raise the level from -1 to 3, which fills the buffer.
  for (int i = 0; i < 4; ++i) s.save_area(tiny);
  try {
    // The fixture's exit routine throws, so the fatal exit arrives here as an exception.
    s.save_area(tiny);
    FAIL() << "fifth save returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.message, "Window Buffer Exceeded");
  }
  // The refused save must not have raised the level.
  EXPECT_EQ(s.save_level(), 3);
}

TEST_F(ScreenTest, MessageLineWaitsAndRestoresRow24) {
  s.clear_screen(11);
  s.put_text(24, 0, "STATUS LINE", 1);
  rt.kb.push_key('q');
  rt.kb.push_key('x');  // read by the message line; q stays
  s.message_line("Saved.", rt.kb);
  EXPECT_EQ(row_text(24, 0, 11), "STATUS LINE");
  EXPECT_EQ(rt.kb.peek_key(), 'q');
}

// While the message waits for its key the cursor stands after it on row 24
// (where a 24-row window looks), and goes back where it was afterwards.
TEST(MessageLine, CursorWaitsAfterTheMessageAndGoesBack) {
  RuntimeFixture::Options o;
  // The snapshot comes before the key in the script, so it records the screen while the message
  // still waits.
  o.script = "<snap:waiting>x";
  RuntimeFixture fx(o);
  sys::Runtime& rt = fx.runtime();
  rt.screen.clear_screen(11);
  rt.screen.set_cursor(5, 12);
  rt.screen.message_line("Saved.", rt.kb);
  const auto all = plat::read_snapshots(fx.snapshot_path());
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().label, "waiting");
  EXPECT_EQ(all.back().cursor_row, 24);
  // Six characters from column 0 leave the cursor in column 6.
  EXPECT_EQ(all.back().cursor_col, 6);
  EXPECT_EQ(plat::video().cursor.row, 5);
  EXPECT_EQ(plat::video().cursor.col, 12);
}

// Help file pages: page p is filled with the letter 'A' + p in colour index p + 1.
std::string help_file(int pages, int extra) {
  std::string f;
  for (int p = 0; p < pages; ++p) {
    // A page is 8 leading bytes, left zero here, and 80 * 25 * 2 = 4000 bytes of character and
    // colour pairs.
    std::string page(4008, '\0');
    for (int i = 8; i < 4008; i += 2) {
      page[i] = static_cast<char>('A' + p);
      page[i + 1] = static_cast<char>(p + 1);
    }
    f += page;
  }
  // Fewer bytes than a page, to test how an incomplete tail is treated.
  f += std::string(extra, 'z');
  return f;
}

TEST(HelpViewer, ThreePagesAndAHundredBytes) {
  RuntimeFixture::Options o;
  // A snapshot shows the page that waits for the key after it.
  o.script = "<snap:first><PgDn><snap:second><Down><snap:third><PgDn><snap:still><Up><snap:back><Esc>";
  RuntimeFixture fx(o);
  fx.write_file("FORM.HLP", help_file(3, 100));
  sys::Runtime& rt = fx.runtime();
  rt.screen.clear_screen(11);
  rt.screen.put_text(0, 0, "BEFORE", 1);
  rt.screen.normal_cursor();
  rt.screen.show_help("FORM.HLP", 7, rt.kb, rt.bufs.work_buf);

  auto snaps = plat::read_snapshots(fx.temp_dir() + "/snapshots.txt");
  // PgDn on the third page stays there, since the 100 extra bytes are no page; Up then returns to
  // the second.
  const std::pair<const char*, char> expected[] = {
      {"first", 'A'}, {"second", 'B'}, {"third", 'C'}, {"still", 'C'}, {"back", 'B'}};
  for (const auto& e : expected) {
    const char* const label = e.first;
    const char letter = e.second;
    auto it = std::find_if(snaps.begin(), snaps.end(), [&](const plat::Snapshot& s) { return s.label == label; });
    ASSERT_NE(it, snaps.end()) << label;
    EXPECT_EQ(it->row(12), std::string(80, letter)) << label;
    // The file holds colour indexes, not attributes: page B stores 2 and must show entry 2.
    EXPECT_EQ(it->attr(24, 79), fx.loader().colours()[letter - 'A' + 1]) << label;
    EXPECT_TRUE(it->cursor_hidden());
  }
  EXPECT_EQ(rt.screen.cell_char(0, 0), 'B');  // screen restored
  EXPECT_EQ(rt.screen.cell_char(0, 1), 'E');
  EXPECT_EQ(plat::video().cursor.start_line, 0);
  EXPECT_EQ(plat::video().cursor.end_line, 7);
  EXPECT_EQ(rt.screen.save_level(), -1);
}

TEST(HelpViewer, MissingOrShortFileRingsAndRestores) {
  RuntimeFixture fx;
  sys::Runtime& rt = fx.runtime();
  // With no full page and only 500 bytes, the file is too short to show.
  fx.write_file("SHORT.HLP", help_file(0, 500));
  rt.screen.clear_screen(11);
  rt.screen.put_text(3, 3, "KEEP", 1);
  // Bells are counted since the previous snapshot, so this one starts the count for the two calls
  // below.
  fx.snap("start");
  rt.screen.show_help("NOSUCH.HLP", 0, rt.kb, rt.bufs.work_buf);
  rt.screen.show_help("SHORT.HLP", 0, rt.kb, rt.bufs.work_buf);
  auto s = fx.snap("after");
  EXPECT_EQ(s.bells, 2);
  EXPECT_EQ(s.text(3, 3, 4), "KEEP");
  EXPECT_EQ(rt.kb.counter(), -1);
}

TEST(ColourSets, ThreeSetsOfSixteen) {
  // The fixture loads set 0 as its default colours, so changing that set also changes what the
  // other tests draw with.
  EXPECT_EQ(scr::kColourSets[0][0], 0x0C);
  EXPECT_EQ(scr::kColourSets[1][10], 0x9F);
  EXPECT_EQ(scr::kColourSets[2][15], 0x5A);
  EXPECT_EQ(scr::kColourSets[2][9], 0x71);
}

}  // namespace
