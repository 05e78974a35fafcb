// The critical-error screen as the print program shows it: a Print Screen
// press while the item list waits sends the screen to PRN, and a printer
// that takes no more paper is a DOS critical error.
#include "tests/print_e2e/print_home.h"

namespace printe2e {
namespace {

class CriticalError : public PrintHome {
 protected:
  void SetUp() override {
    PrintHome::SetUp();
    make_report("SMITH.ECA");
    set_device("PRN", "dev:/dev/full");  // every write: no space, out of paper
    set_device("LPT1", "dev:/dev/full");
  }
};

const std::vector<std::string> kBox = {
    "┌───────────────────────────────────────┐",
    "│  The following error has occurred:    │",
    "│    PRINTER OUT OF PAPER               │",
    "│                                       │",
    "│ Device name.............PRN           │",
    "│ DOS critical error......9             │",
    "│ Device attribute word...0xa0c0        │",
    "│ Extended error..........28            │",
    "│ Error class.............2             │",
    "│ Action..................7             │",
    "│ Locus...................4             │",
    "│                                       │",
    "│ Please correct problem and press [R], │",
    "│ or press [F] if problem cannot be     │",
    "│ fixed, or press [Q] to abort program. │",
    "│ NOTE: Pressing [Q] may leave any work │",
    "│ in an unknown state.                  │",
    "│        (R)etry (F)ail (Q)uit?         │",
    "└───────────────────────────────────────┘",
};

std::vector<std::string> box_of(const plat::Snapshot& s) {
  std::vector<std::string> rows;
  for (int r = 3; r <= 21; ++r) rows.push_back(s.text(r, 18, 41));
  return rows;
}

TEST_F(CriticalError, RetryShowsTheBoxAgainAndFailPutsTheScreenBack) {
  auto run = vantex("<snap:before><PrtSc><snap:box>x<snap:bell>r<snap:retried>F<snap:after><F3><F3>", {"SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& box = run.snap("box");
  EXPECT_EQ(box_of(box), kBox) << box.screen();
  EXPECT_EQ(box.bells, 1);
  EXPECT_EQ(box.cursor_row, 20);
  EXPECT_EQ(box.cursor_col, 50);
  EXPECT_EQ(box.cursor_start, 0);  // a full block
  // Outside the box the screen is untouched.
  const auto& before = run.snap("before");
  EXPECT_EQ(box.row(0), before.row(0));
  EXPECT_EQ(box.row(22), before.row(22));
  EXPECT_EQ(box.text(7, 0, 18), before.text(7, 0, 18));
  // Another key only rings the bell.
  EXPECT_EQ(box_of(run.snap("bell")), kBox);
  EXPECT_EQ(run.snap("bell").bells, 1);
  // "r": the write is tried again, and the printer is still out of paper.
  EXPECT_EQ(box_of(run.snap("retried")), kBox);
  // "F": the write fails, and the screen is what it was, cells, colours and cursor.
  const auto& after = run.snap("after");
  EXPECT_EQ(after.lines, before.lines) << after.screen();
  EXPECT_EQ(after.attrs, before.attrs);
  EXPECT_EQ(after.cursor_row, before.cursor_row);
  EXPECT_EQ(after.cursor_col, before.cursor_col);
  EXPECT_EQ(after.cursor_start, before.cursor_start);
  EXPECT_EQ(after.cursor_end, before.cursor_end);
  EXPECT_EQ(run.last().row(23), "Loading Previous Program...");
}

// "Q" ends the print program; the loader still goes back to formpad.
TEST_F(CriticalError, QuitEndsThePrintProgramAndFormpadComesBack) {
  auto run = formpad("<snap:there><F1><A-p><PrtSc><snap:box>q<snap:back><F1><F3><Esc>", "SMITH.ECA");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(box_of(run.snap("box")), kBox) << run.snap("box").screen();
  const auto& back = run.snap("back");
  EXPECT_EQ(back.program, "formpad") << run.trail();
  EXPECT_EQ(position_code(back), position_code(run.snap("there")));
}

}  // namespace
}  // namespace printe2e
