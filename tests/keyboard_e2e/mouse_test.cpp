// The mouse through the loader with scripted presses: a click on a field
// makes it current as the cursor keys would, a click on a menu or list line
// chooses it, the wheel scrolls.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class Mouse : public FormpadHome {};

TEST_F(Mouse, AClickOnAFieldMakesItCurrentAndItsTextIsKept) {
  // Typed into A-1-1, then a click on "Homeowner:" (row 5) and on its label.
  auto run = formpad(
      "Harbour<click:5,30><snap:homeowner>Owner<click:3,3><snap:client>"
      "<click:3,12><snap:inside><F1><F3><Esc>",
      {"M.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("homeowner")), "A-1-3") << run.snap("homeowner").screen();
  EXPECT_EQ(position_code(run.snap("client")), "A-1-1") << run.snap("client").screen();
  // A click inside the current field puts the cursor on that character.
  const plat::Snapshot& inside = run.snap("inside");
  EXPECT_EQ(inside.cursor_row, 3);
  EXPECT_EQ(inside.cursor_col, 12);
  const auto values = values_of(read(data("M.ECA")));
  ASSERT_GT(values.size(), 2u);
  EXPECT_EQ(values[0], "Harbour");
  EXPECT_EQ(values[2], "Owner");
}

// A choice reads one key; a click there goes to the field clicked all the same.
TEST_F(Mouse, AClickLeavesAChoiceForAnotherField) {
  auto run = formpad("<click:16,29><snap:choice><click:19,26>1999<snap:year><F1><F3><Esc>", {"C.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& choice = run.snap("choice");
  EXPECT_EQ(choice.cursor_row, 16) << choice.screen();
  EXPECT_TRUE(run.snap("year").contains("Approximate Year Built: 1999")) << run.snap("year").screen();
  EXPECT_NE(position_code(run.snap("year")), position_code(choice));
}

TEST_F(Mouse, ClicksChooseMenuLines) {
  // The main menu's "B. Management/Financing"; then the addendum sections
  // menu (Alt-A) and its third section; the wheel in the addendum editor.
  auto run = formpad("<F1><click:10,25><snap:b><F1><A-a><click:11,25><snap:section><F3><Esc><F1><F3><Esc>", {"N.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("b")), "B-1-1") << run.snap("b").screen();
  EXPECT_TRUE(run.snap("section").contains("Remaining Lines")) << run.snap("section").screen();
}

TEST_F(Mouse, TheSelectorSelectsOnAClickAndOpensOnASecond) {
  auto made = home_.run(
      "N"
      "ZED<Enter><F1><F3><Esc>");
  ASSERT_EQ(made.exit_code, 0) << made.output << made.trail();
  auto run = home_.run(
      "<snap:list><click:7,10><snap:selected><wheelup:7,10><snap:wheel><click:7,10><click:7,10>"
      "<snap:opened><F1><F3><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& list = run.snap("list");
  const plat::Snapshot& selected = run.snap("selected");
  EXPECT_NE(list.attr(7, 10), selected.attr(7, 10)) << "the second line is selected";
  EXPECT_EQ(run.snap("wheel").attr(6, 10), selected.attr(7, 10)) << "the wheel moved the selection up";
  EXPECT_EQ(position_code(run.snap("opened")), "A-1-1") << run.snap("opened").screen();
  EXPECT_TRUE(run.snap("opened").contains(list.text(7, 4, 3))) << run.snap("opened").screen();
}

}  // namespace
}  // namespace fpe2e
