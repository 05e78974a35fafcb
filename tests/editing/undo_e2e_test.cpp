// Ctrl-Z through the loader: a field emptied with ^Y comes back and is
// saved so, and the addendum editor undoes a deleted line, a deleted block
// and typing, step by step.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class UndoE2e : public FormpadHome {};

TEST_F(UndoE2e, UndoAfterCtrlYInAField) {
  auto run = formpad("ACME Relocation<C-y><snap:emptied><C-z><snap:back><Enter><F1><F3><Esc>", {"UNDO.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("emptied").text(3, 10, 15), std::string(15, '_')) << run.snap("emptied").screen();
  EXPECT_EQ(run.snap("back").text(3, 10, 15), "ACME Relocation") << run.snap("back").screen();
  const auto values = values_of(read(data("UNDO.ECA")));
  ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
  EXPECT_EQ(values[0], "ACME Relocation");
}

// What came into the field while it was not being typed (the calculator's
// total) is one step too; typing after an undo goes on from there.
TEST_F(UndoE2e, TheCalculatorsTotalIsOneStep) {
  auto run = formpad("Price <A-=>2+2<F3><snap:total><C-z><snap:undone>four<C-z><C-z><snap:start><Enter><F1><F3><Esc>",
                     {"UNDO.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("total").text(3, 10, 7), "Price 4") << run.snap("total").screen();
  EXPECT_EQ(run.snap("undone").text(3, 10, 7), "Price _") << run.snap("undone").screen();
  EXPECT_EQ(run.snap("start").text(3, 10, 6), "______") << run.snap("start").screen();
  EXPECT_EQ(values_of(read(data("UNDO.ECA")))[0], "");
}

// The history of a field ends when it is left: back on it, Ctrl-Z has
// nothing to undo and rings the bell.
TEST_F(UndoE2e, LeavingTheFieldEndsItsHistory) {
  auto run = formpad("ACME<Enter><Up><C-z><snap:back><F1><F3><Esc>", {"UNDO.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("back").bells, 1);
  EXPECT_EQ(values_of(read(data("UNDO.ECA")))[0], "ACME");
}

TEST_F(UndoE2e, TheAddendumEditorUndoesInItsSection) {
  struct Case {
    const char* what;
    const char* keys;      // typed into the empty section "C. Other fees"
    const char* changed;   // rows 14 and 15 after the change
    const char* undone;    // after Ctrl-Z
  };
  const Case cases[] = {
      {"^Y deletes a line", "alpha<Enter>beta<Up><C-y><snap:changed><C-z><snap:undone>", "beta", "alphabeta"},
      {"a block deleted", "alpha beta gamma<Home><C-k>b<Right*5><C-k>k<C-k>y<snap:changed><C-z><snap:undone>",
       "beta gamma", "alpha beta gamma"},
      {"typing, then the split before it", "one<Enter>two<snap:changed><C-z><C-z><snap:undone>", "onetwo", "one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(data("UNDO.ECA"));
    fs::remove(home_.tambo_dir() / "ADDENDA" / "UNDO.ECA");
    auto run = formpad(std::string("<F1><A-a><Down><Enter>") + c.keys + "<F3><Esc><F3><Esc>", {"UNDO.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    auto rows = [](const plat::Snapshot& s) {
      std::string t;
      for (int r : {14, 15}) {
        std::string row = s.text(r, 1, 78);
        t += row.substr(0, row.find_last_not_of("_ ") + 1);
      }
      return t;
    };
    EXPECT_EQ(rows(run.snap("changed")), c.changed) << run.snap("changed").screen();
    EXPECT_EQ(rows(run.snap("undone")), c.undone) << run.snap("undone").screen();
  }
}

}  // namespace
}  // namespace fpe2e
