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
  EXPECT_EQ(top_line_report(print), "SMITH");
  // The cursor waits at the "Enter: _" of the menu.
  EXPECT_FALSE(print.cursor_hidden());
  EXPECT_EQ(print.cursor_row, 15);
  EXPECT_EQ(print.cursor_col, 10);
  // The shipped items: the form page and its single page menu, the complete
  // report and its single page menu, and the single sheets.
  EXPECT_EQ(item_rows(print), kShippedItemRows) << print.screen();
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

// Alt-P typed on an entry screen saves what was typed and prints; the print
// program's F3 comes back to that screen and field, in either group of
// sections, from a text field and from a box.
TEST_F(AltP, FromAnEntryScreenSavesPrintsAndComesBackToTheField) {
  struct Case {
    const char* name;
    const char* keys_to_field;  // from the report's first field
    const char* typed;
    const char* field;          // position code where Alt-P is typed
    const char* report;
  };
  const Case cases[] = {
      {"text field on A-2", "<PgDn>N<Down*5>", "12", "A-2-7", "TEXT.ECA"},
      {"box on A-2", "<PgDn>N", "", "A-2-1", "BOX.ECA"},
      {"invoice on D-1", "<F1>D<Enter*5>", "Full appraisal", "D-1-6", "INVOICE.ECA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_report(c.report);
    auto run = formpad(std::string(c.keys_to_field) + "<snap:there>" + c.typed + "<A-p><snap:print>" +
                           "<F3>Y<snap:back><F3>Y<Esc>",
                       c.report);
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    ASSERT_EQ(position_code(run.snap("there")), c.field) << run.snap("there").screen();
    EXPECT_EQ(run.snap("print").program, "VANTEX") << run.trail();
    const auto& back = run.snap("back");
    EXPECT_EQ(back.program, "formpad") << run.trail();
    EXPECT_EQ(position_code(back), c.field) << back.screen();
    if (*c.typed) {
      EXPECT_TRUE(back.contains(c.typed)) << back.screen();
    }
    bool loading = false;
    for (const auto& s : run.snaps)
      loading = loading || (s.program == "formpad" && s.row(23).rfind("Loading Print Program...", 0) == 0);
    EXPECT_TRUE(loading) << run.trail();
  }
}

}  // namespace
}  // namespace printe2e
