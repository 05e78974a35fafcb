// Alt-P in formpad: the print program starts on the report through the
// loader, lists the shipped print items, and F3 with a yes to the stop
// question brings formpad back on the field it was left at.
#include "tests/print_e2e/print_home.h"

namespace printe2e {
namespace {

class AltP : public PrintHome {};

TEST_F(AltP, ListsTheShippedItemsAndF3ComesBackToTheSameField) {
  make_report("SMITH.ECA");
  // PgDn and Down move to a field of the next entry screen; F1 goes to the
  // main menu, where Alt-P prints.
  auto run = formpad("<PgDn><Down><snap:there><F1><A-p><snap:print><F3><snap:stop>N<snap:still><F3>Y<snap:back><F1><F3><Esc>",
                     "SMITH.ECA");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const std::string field = position_code(run.snap("there"));
  ASSERT_NE(field, "") << run.snap("there").screen();
  EXPECT_NE(field, "A-1-1") << "the report's first field proves nothing";

  const auto& print = run.snap("print");
  EXPECT_EQ(print.program, "VANTEX");
  EXPECT_NE(print.row(0).find("*** MAIN PRINT-MENU [ERCC Form] ***"), std::string::npos) << print.screen();
  EXPECT_EQ(print.row(1).substr(print.row(1).find_first_not_of(' ')), "SMITH");
  // Only item A's PAK is shipped: A, and B as the single page menu of A;
  // C and D are not listed.
  EXPECT_EQ(item_rows(print), (std::vector<std::string>{"A ERC Condominium Addendum (ERCCA)",
                                                        "B Single page menu for above item A."}))
      << print.screen();
  EXPECT_EQ(run.snap("stop").row(24), "Do you want to stop. Y/N <Y> _");
  EXPECT_EQ(run.snap("stop").cursor_row, 24);
  EXPECT_EQ(run.snap("stop").cursor_col, 29);
  EXPECT_EQ(run.snap("still").program, "VANTEX");
  EXPECT_EQ(run.snap("still").row(24), "");

  bool leaving_message = false;
  for (const auto& s : run.snaps)
    leaving_message = leaving_message || (s.program == "VANTEX" && s.label == "end" &&
                                          s.row(23) == "Loading Previous Program...");
  EXPECT_TRUE(leaving_message) << run.trail();

  const auto& back = run.snap("back");
  EXPECT_EQ(back.program, "formpad") << run.trail();
  EXPECT_EQ(position_code(back), field) << back.screen();
  EXPECT_NE(back.row(0).find("SMITH"), std::string::npos) << back.screen();
  EXPECT_FALSE(fs::exists(data("SMITH.ECS")));
}

}  // namespace
}  // namespace printe2e
