// The command loop's visits to the main menu, through the loader: F4 goes
// back to the screen and field the menu was called from; a section chosen
// after Shift-F1 is paged through by itself.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class FormpadCommandLoop : public FormpadHome {};

TEST_F(FormpadCommandLoop, F4InTheMenuGoesBackToTheFieldItWasCalledFrom) {
  auto run = formpad("<Down*2><snap:there><F1><snap:menu><F4><snap:back><F1><F3><Esc>", {"SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("there")), "A-1-3");
  EXPECT_EQ(position_code(run.snap("menu")), "") << run.snap("menu").screen();
  EXPECT_EQ(position_code(run.snap("back")), "A-1-3") << run.snap("back").screen();
}

// PgDn on the last screen of A, each screen change answered "N" at its
// confirmation: after F1 the paging runs on into B; after Shift-F1 it ends
// at A's end and the main menu comes back.
TEST_F(FormpadCommandLoop, ShiftF1ConfinesTheChosenSectionToItself) {
  struct Case {
    const char* menu_key;
    const char* after_a;  // "" for the main menu
  };
  for (const Case& c : {Case{"<F1>", "B-1-1"}, Case{"<S-F1>", ""}}) {
    SCOPED_TRACE(c.menu_key);
    fs::remove(data("SMITH.ECA"));
    auto run = formpad(std::string(c.menu_key) + "A<snap:a1><PgDn>N<PgDn>N<snap:a3><PgDn><snap:after>" +
                           (*c.after_a ? "N" : "") + "<F1><F3><Esc>",
                       {"SMITH.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_EQ(position_code(run.snap("a1")), "A-1-1") << run.snap("a1").screen();
    EXPECT_EQ(position_code(run.snap("a3")), "A-3-1") << run.snap("a3").screen();
    EXPECT_EQ(position_code(run.snap("after")), c.after_a) << run.snap("after").screen();
  }
}

}  // namespace
}  // namespace fpe2e
