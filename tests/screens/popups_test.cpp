// The exit-without-saving and ZAP popups: every answer, the keys they ignore,
// their texts and the screen they put back.
#include <gtest/gtest.h>

#include "formpad/screens/popups.h"
#include "tests/screens/screens_fixture.h"

namespace screens {
namespace {

// One key script and what it must lead to. The answer is the popup's return value: 1 to go ahead,
// 0 to stay. ZapPopup compares the answer alone.
struct PopupCase {
  const char* keys;
  int answer;
  // Whether a report file exists afterwards. It tells apart the two ways to get 1 from the exit
  // popup: "Y" leaves without a file, F3 writes one first.
  bool saves;
};

class ExitPopup : public ::testing::TestWithParam<PopupCase> {};

TEST_P(ExitPopup, Answers) {
  const PopupCase& c = GetParam();
  Pad p(std::string("<snap:open>") + c.keys);
  // Row 10, column 22 is where the box writes its own warning line, so this text is certainly
  // overwritten and has to be put back with its colour.
  p.rt.screen.put_text(10, 22, "under the popup", 4);
  EXPECT_EQ(fp::exit_without_saving_popup(p.pad), c.answer);
  EXPECT_EQ(p.saved(), c.saves);
  // The screen under the box comes back.
  EXPECT_EQ(p.text_at(10, 22, 15), "under the popup");
  EXPECT_EQ(p.colour_at(10, 22), 4);
  // The level must be back at -1, so a screen saved for the box and never released would be
  // noticed here.
  EXPECT_EQ(p.rt.screen.save_level(), -1);
  EXPECT_EQ(p.fx().snap().bells, 0) << "ignored keys ring no bell";
}

// Enter counts as "N". In the last two scripts the leading keys must do nothing: "x", Esc, F1 and
// "1" are passed over before "Y" gives 1, and "q" and Down before "N" gives 0.
INSTANTIATE_TEST_SUITE_P(Keys, ExitPopup,
                         ::testing::Values(PopupCase{"Y", 1, false}, PopupCase{"y", 1, false},
                                           PopupCase{"N", 0, false}, PopupCase{"n", 0, false},
                                           PopupCase{"<Enter>", 0, false}, PopupCase{"<F3>", 1, true},
                                           PopupCase{"x<Esc><F1>1Y", 1, false}, PopupCase{"q<Down>N", 0, false}));

TEST(ExitPopupBox, ShowsItsTextsInThePopupColourWithTheCursorOnTheQuestion) {
  Pad p("<snap:open>N");
  fp::exit_without_saving_popup(p.pad);
  // The box is gone once the popup has returned, so its texts are read from the snapshot taken
  // before the "N".
  plat::Snapshot s = p.snap("open");
  EXPECT_EQ(s.text(9, 36, 8), "WARNING!");
  EXPECT_EQ(s.text(10, 22, 36), "You Are About To Exit Without Saving");
  EXPECT_EQ(s.text(11, 26, 26), "Exit Without Saving? (Y/N)");
  EXPECT_EQ(s.text(13, 28, 22), "or F3 to Save and Exit");
  // The fixture gives colour index i the attribute 0x20 + i, so this is colour 10.
  EXPECT_EQ(s.attr(11, 26), 0x20 + 10);
  // The small box 8,20 - 14,59 with its frame.
  EXPECT_EQ(s.text(8, 20, 1), "┌");
  EXPECT_EQ(s.text(14, 59, 1), "┘");
  EXPECT_EQ(s.cursor_row, 11);
  // The question starts at column 26 and is 26 characters long, so the cursor stands just behind
  // it at 26 + 26 = 52.
  EXPECT_EQ(s.cursor_col, 52);
}

TEST(ExitPopupBox, F3SavesAndClearsThePromptRow) {
  Pad p("<F3>");
  p.rt.screen.put_text(24, 0, "Are you sure <Y/N>? Y", 5);
  EXPECT_EQ(fp::exit_without_saving_popup(p.pad), 1);
  // The prompt put there above fills columns 0 to 20; the 22 blanks cover all of it.
  EXPECT_EQ(p.text_at(24, 0, 22), std::string(22, ' '));
  EXPECT_EQ(p.saved_file().substr(0, 4), "ECA:");
}

class ZapPopup : public ::testing::TestWithParam<PopupCase> {};

TEST_P(ZapPopup, Answers) {
  const PopupCase& c = GetParam();
  Pad p(c.keys);
  // The question is written from this same cell, so the text is covered while the popup is open.
  p.rt.screen.put_text(11, 30, "kept", 4);
  EXPECT_EQ(fp::zap_popup(p.pad.rt), c.answer);
  EXPECT_EQ(p.text_at(11, 30, 4), "kept");
  EXPECT_EQ(p.fx().snap().bells, 0);
}

// F3 has no meaning here, unlike in the exit popup: in the last script Esc, F3 and "x" are passed
// over and only "Y" answers.
INSTANTIATE_TEST_SUITE_P(Keys, ZapPopup,
                         ::testing::Values(PopupCase{"Y", 1, false}, PopupCase{"y", 1, false},
                                           PopupCase{"N", 0, false}, PopupCase{"n", 0, false},
                                           PopupCase{"<Enter>", 0, false}, PopupCase{"<Esc><F3>xY", 1, false}));

TEST(ZapPopupBox, ScreenAndAddendumTexts) {
  // Both popups read from this one script. The first "N" closes the screen popup, and the second
  // snapshot is then taken in the addendum popup.
  Pad p("<snap:screen>N<snap:addendum>N");
  fp::zap_popup(p.pad.rt);
  fp::zap_popup(p.pad.rt, fp::ZapTarget::kAddendum);
  plat::Snapshot s = p.snap("screen");
  EXPECT_EQ(s.text(11, 30, 19), "ZAP Screen <Y/N>? N");
  EXPECT_EQ(s.attr(11, 30), 0x20 + 10);
  // The cursor stands on the preset "N", the last of the 19 characters: 30 + 18 = 48. The addendum
  // text is 21 characters from column 29, which gives 49.
  EXPECT_EQ(s.cursor_col, 48);
  plat::Snapshot a = p.snap("addendum");
  EXPECT_EQ(a.text(11, 29, 21), "ZAP Addendum <Y/N>? N");
  EXPECT_EQ(a.cursor_col, 49);
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

// The report path is a folder, so every save of the report fails.
void make_saves_fail(Pad& p) { std::filesystem::create_directories(p.fx().host("SMITH.ECA")); }

// After "A" the user reads why the report was not saved, and stays.
TEST(FailedSaves, F2OnAFieldAsksAbortOrRetryInsteadOfPassingForSaved) {
  // The folder stays in the way, so "R" fails again and brings the same question back. "A" gives
  // up, Enter dismisses the reason on row 24, and F1 then leaves the editor.
  Pad p("<F2><snap:error>R<snap:again>A<snap:told><Enter><snap:after><F1>");
  make_saves_fail(p);
  // F1 is the key that ends the editor, so the failed save has neither ended it nor swallowed the
  // later keys.
  EXPECT_EQ(p.edit_screen(0), key::kF1);
  EXPECT_NE(p.snap("error").row(23).find("Error writing C:\\SMITH.ECA:  A=Abort/R=Retry"), std::string::npos)
      << p.snap("error").screen();
  EXPECT_NE(p.snap("again").row(23).find("Error writing"), std::string::npos);
  // Position 0 means the message starts at the left edge of row 24, not merely somewhere in it.
  EXPECT_EQ(p.snap("told").row(24).find("Report not saved: "), 0u) << p.snap("told").screen();
  EXPECT_EQ(p.snap("after").row(23).find("Error writing"), std::string::npos);
  EXPECT_EQ(p.snap("after").row(24).find("Report not saved"), std::string::npos);
}

// "or F3 to Save and Exit" with a save that does not work: the user is told
// why and stays with the changes.
TEST(FailedSaves, F3InTheExitPopupAsksAbortOrRetryAndStaysWhenNotSaved) {
  Pad p("<F3><snap:error>A<snap:told><Enter>");
  make_saves_fail(p);
  // F3 answers 1 when the save works. Here it must be 0, or the caller would leave and the changes
  // would be lost.
  EXPECT_EQ(fp::exit_without_saving_popup(p.pad), 0);
  EXPECT_NE(p.snap("error").row(23).find("Error writing"), std::string::npos) << p.snap("error").screen();
  EXPECT_EQ(p.snap("told").row(24).find("Report not saved: "), 0u) << p.snap("told").screen();
}

}  // namespace
}  // namespace screens
