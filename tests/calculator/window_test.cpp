// The calculator window on a test runtime: what it shows, and what Enter,
// Esc and F3 leave in the calling field's text and position.
#include <gtest/gtest.h>

#include <string>

#include "formpad/calculator/calculator.h"
#include "formpad/text_editor/text_editor.h"
#include "platform/snapshot.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Drives the calculator window with scripted keys over a form that already shows text, and checks
// both sides of the call. The helper builds a fresh runtime, runs the window on a copy of the
// field's text and position, and packs what came back and what was on screen into one record. One
// test compares what the caller gets for each way out; the other reads the window itself through
// snapshots taken in mid-script.
struct CalcRun {
  bool taken = false;
  std::string text;
  int pos = 0;
  std::vector<plat::Snapshot> snaps;
  std::string screen_after;
};

CalcRun calculate(const std::string& keys, const std::string& text, int pos) {
  testsupport::RuntimeFixture::Options o;
  o.script = keys;
  testsupport::RuntimeFixture fx(o);
  fp::TextEditor editor(fx.runtime());
  // Row 10 is where the window draws its total, so this text is covered while the window is up,
  // and finding it afterwards proves the screen was restored.
  fx.runtime().screen.put_text(10, 20, "UNDER THE WINDOW", 4);
  CalcRun r;
  r.text = text;
  r.pos = pos;
  r.taken = fp::Calculator().run(fx.runtime(), editor, r.text, r.pos);
  // Read before the closing snap, so the list holds just the snapshots the key script asked for.
  r.snaps = plat::read_snapshots(fx.temp_dir() + "/snapshots.txt");
  r.screen_after = fx.snap("after").screen();
  return r;
}

TEST(CalculatorWindow, KeysAndWhatTheFieldGetsBack) {
  struct Case {
    const char* what;
    const char* keys;
    const char* text;
    int pos;
    bool taken;
    const char* text_after;
    int pos_after;
  };
  // Position 0 replaces the text and stays 0. Elsewhere the total is inserted and the position
  // moves past it: 6 plus the four characters of 3.75 gives 10. Position 9 in "ab" counts as its
  // end, 2, so one digit leaves 3. In the last row Enter keeps the expression, which grows to
  // 2+3*2 and gives 8; going on from the total 5 would give 10.
  const Case cases[] = {
      {"F3 at the start replaces the text", "((120+150)/2)x200<Enter><F3>", "old", 0, true, "27000", 0},
      {"F3 after \"Price \" inserts there", "1.5+2.25<F3>", "Price ", 6, true, "Price 3.75", 10},
      {"F3 inside the text", "2K+500<F3>", "ab", 1, true, "a2500b", 5},
      {"a position past the text appends", "4*2<F3>", "ab", 9, true, "ab8", 3},
      {"Esc leaves the text and position", "2+2<Enter><Esc>", "Price ", 3, false, "Price ", 3},
      {"a bad expression gives 0", "7/0<F3>", "", 0, true, "0", 0},
      {"an empty line gives 0", "<F3>", "x", 0, true, "0", 0},
      {"other keys that end the edit only show the total", "2+3<Up><Down><Enter>*2<F3>", "", 0, true, "8", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalcRun r = calculate(c.keys, c.text, c.pos);
    EXPECT_EQ(r.taken, c.taken);
    EXPECT_EQ(r.text, c.text_after);
    EXPECT_EQ(r.pos, c.pos_after);
    // The form under the window is back.
    EXPECT_NE(r.screen_after.find("UNDER THE WINDOW"), std::string::npos) << r.screen_after;
    EXPECT_EQ(r.screen_after.find("TOV CALCULATOR"), std::string::npos) << r.screen_after;
  }
}

TEST(CalculatorWindow, ShowsItsTextsAndTheTotal) {
  CalcRun r = calculate("<snap:empty>((120+150)/2)x200<Enter><snap:total>1.5+2<Enter><snap:decimals><Esc>", "", 0);
  ASSERT_EQ(r.snaps.size(), 3u);
  const plat::Snapshot& empty = r.snaps[0];
  const plat::Snapshot& total = r.snaps[1];
  const plat::Snapshot& decimals = r.snaps[2];
  EXPECT_EQ(empty.text(7, 33, 14), "TOV CALCULATOR") << empty.screen();
  EXPECT_EQ(empty.text(10, 15, 7), "TOTAL =");
  // The total is right-aligned in its ten cells, so a lone 0 has nine blanks before it.
  EXPECT_EQ(empty.text(10, 25, 10), "         0");
  EXPECT_EQ(empty.text(12, 15, 7), "+ : Add");
  EXPECT_EQ(empty.text(13, 15, 12), "- : Subtract");
  EXPECT_EQ(empty.text(14, 15, 12), "x : Multiply");
  EXPECT_EQ(empty.text(15, 15, 10), "/ : Divide");
  EXPECT_EQ(empty.text(12, 33, 24), "(): Order of Calculation");
  EXPECT_EQ(empty.text(14, 33, 26), "Example: ((120+150)/2)x200");
  EXPECT_EQ(empty.text(17, 15, 51), "RETURN to TOTAL,  ESC return,  F3 return with value");
  EXPECT_EQ(empty.cursor_row, 9);
  EXPECT_EQ(empty.cursor_col, 15);
  EXPECT_EQ(total.text(9, 15, 17), "((120+150)/2)x200");
  EXPECT_EQ(total.text(10, 25, 10), "     27000");
  // The text after Enter is kept and edited on: "1.5+2" follows it.
  EXPECT_EQ(decimals.text(9, 15, 22), "((120+150)/2)x2001.5+2");
}

}  // namespace
