// The screen loop: paging between screens and sections, confinement, the
// run off the end of the first group, resume, Alt-Z and the automatic save.
#include <gtest/gtest.h>

#include <filesystem>

#include "formpad/screens/marks.h"
#include "formpad/screens/screen_loop.h"
#include "tests/screens/screens_fixture.h"

namespace screens {
namespace {

// The screens a run showed, read from the position codes of its snapshots.
std::string shown(Pad& p, const std::string& label) { return p.snap(label).text(0, 10, 6); }

TEST(ScreenLoop, PgDnOnTheLastScreenOfCFromTheCommandLoopOpensTheMenu) {
  Pad p("<PgDn>");
  // Pages count from 0 within the section, so page 3 is C-4, the last screen of C. Resuming there
  // saves paging through the others.
  p.pad.st.resume_valid = 1;
  p.pad.st.resume_page = 3;
  // The key pressed is PgDn, yet the loop returns F1: entered from the command loop, running off
  // the end of C asks for the menu. The section has already moved on to "D".
  EXPECT_EQ(fp::screen_loop(p.pad, 'C', fp::LoopEntry::kCommandLoop), key::kF1);
  EXPECT_EQ(p.pad.st.cur_section, 'D');
  // The resume position set above must not outlast the loop, or a later entry could pick it up
  // again.
  EXPECT_EQ(p.pad.st.resume_valid, 0);
  EXPECT_EQ(p.pad.st.resume_page, 0);
}

TEST(ScreenLoop, PagingGoesThroughTheConfirmationOfTheNextScreen) {
  // PgDn on screen 0 shows screen 1 at "Are these OK"; "Y" goes on to
  // screen 2, which is edited as usual; "N" would have stayed on screen 1.
  Pad p("<PgDn><snap:conf1>Y<snap:s2><F1>" "<PgDn>N<snap:stay><F1>");
  EXPECT_EQ(fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop), key::kF1);
  plat::Snapshot c = p.snap("conf1");
  EXPECT_EQ(c.text(24, 0, 21), "Are these OK <Y/N>? Y");
  // Position codes count from 1 while the state counts from 0: "A-2-1" is page 1, field 0.
  EXPECT_EQ(shown(p, "conf1").substr(0, 5), "A-2-1");
  EXPECT_EQ(shown(p, "s2").substr(0, 5), "A-3-1");
  // The question must be wiped from row 24 once it has been answered.
  EXPECT_EQ(p.snap("s2").row(24).find("Are"), std::string::npos);
  EXPECT_EQ(p.pad.st.cur_section, 'A');
  EXPECT_EQ(p.pad.st.cur_page, 2);
  EXPECT_EQ(p.pad.st.cur_field, 0);
  // The second run uses the rest of the script. It starts at A-1 again, although the first ended
  // on page 2, because no resume position is set; one PgDn therefore reaches A-2.
  EXPECT_EQ(fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop), key::kF1);
  EXPECT_EQ(shown(p, "stay").substr(0, 5), "A-2-1");
  EXPECT_EQ(p.pad.st.cur_page, 1);
}

TEST(ScreenLoop, UpFromTheFirstFieldOfAScreenShowsThePreviousOneOnItsLastField) {
  // "N" puts the cursor on the first field of A-2, and Up from there goes back a screen. Screen 0
  // has 17 fields that can be current, so its last is field 16, shown as "A-1-17".
  Pad p("<PgDn>N<Up><snap:back><F1>");
  EXPECT_EQ(fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop), key::kF1);
  EXPECT_EQ(shown(p, "back").substr(0, 6), "A-1-17");
  EXPECT_EQ(p.pad.st.cur_page, 0);
  EXPECT_EQ(p.pad.st.cur_field, 16);
}

TEST(ScreenLoop, PgUpOnScreenZeroStays) {
  Pad p("<PgUp><snap:same>N<F1>");
  EXPECT_EQ(fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop), key::kF1);
  EXPECT_EQ(shown(p, "same").substr(0, 5), "A-1-1");
  EXPECT_EQ(p.pad.st.cur_page, 0);
}

TEST(ScreenLoop, ResumesAtTheSavedPageAndField) {
  Pad p("<snap:resumed><F1>");
  p.pad.st.resume_valid = 1;
  // Page 1 and field 3 count from 0, so the position code reads "A-2-4".
  p.pad.st.resume_page = 1;
  p.pad.st.resume_field = 3;
  EXPECT_EQ(fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop), key::kF1);
  EXPECT_EQ(shown(p, "resumed").substr(0, 5), "A-2-4");
  EXPECT_EQ(p.pad.st.cur_page, 1);
  EXPECT_EQ(p.pad.st.cur_field, 3);
}

TEST(ScreenLoop, AResumePageOutsideTheSectionStartsAtItsFirstScreen) {
  Pad p("<snap:first><F1>");
  p.pad.st.resume_valid = 1;
  // Section B has no page 7. The loop must fall back to the first screen instead of running into
  // another section's screens.
  p.pad.st.resume_page = 7;
  fp::screen_loop(p.pad, 'B', fp::LoopEntry::kCommandLoop);
  EXPECT_EQ(shown(p, "first").substr(0, 5), "B-1-1");
}

TEST(ScreenLoop, ASectionLetterAtTheConfirmationJumpsToThatSection) {
  // F10 brings up the confirmation, where a section letter is taken as an answer beside "Y" and
  // "N".
  Pad p("<F10>C<snap:c><F1>");
  EXPECT_EQ(fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop), key::kF1);
  EXPECT_EQ(shown(p, "c").substr(0, 5), "C-1-1");
  EXPECT_EQ(p.pad.st.cur_section, 'C');
  EXPECT_EQ(p.pad.st.cur_page, 0);
}

TEST(ScreenLoop, CAtTheConfirmationOfTheLetterOfTransmittalOpensSectionC) {
  Pad p("<F10><snap:e>C<snap:c><F1>");
  // Confinement to the section chosen in the menu does not hold back a letter typed at the
  // confirmation.
  EXPECT_EQ(fp::screen_loop(p.pad, 'E', fp::LoopEntry::kMenuConfined), key::kF1);
  EXPECT_EQ(shown(p, "e").substr(0, 5), "E-1-1");
  EXPECT_EQ(shown(p, "c").substr(0, 5), "C-1-1");
  EXPECT_EQ(p.pad.st.cur_section, 'C');
}

TEST(ScreenLoop, ConfinedPhotoPagesReturnToTheMenuPastTheirEnds) {
  // F from the menu: PgDn, PgDn, PgDn passes pages 1-3 and ends.
  Pad p("<PgDn>N<PgDn>N<snap:f3><PgDn>");
  // Confined, the loop hands back the PgDn that ran past F-3, and the section stays "F" instead of
  // moving on to "G".
  EXPECT_EQ(fp::screen_loop(p.pad, 'F', fp::LoopEntry::kMenuConfined), key::kPgDn);
  EXPECT_EQ(shown(p, "f3").substr(0, 5), "F-3-1");
  EXPECT_EQ(p.pad.st.cur_section, 'F');
}

TEST(ScreenLoop, PgUpOnTheFirstPhotoPageShowsTheLetterOfTransmittal) {
  Pad p("<PgUp><snap:e>N<F1>");
  // Going backwards, the confined loop does not return: PgUp on F-1 moves to section E and goes on
  // there.
  EXPECT_EQ(fp::screen_loop(p.pad, 'F', fp::LoopEntry::kMenuConfined), key::kF1);
  EXPECT_EQ(shown(p, "e").substr(0, 5), "E-1-1");
  EXPECT_EQ(p.pad.st.cur_section, 'E');
  EXPECT_EQ(p.pad.st.cur_page, 0);
}

TEST(ScreenLoop, UnconfinedFromTheMenuReturnsWhatLeftTheFirstGroup) {
  Pad q("<PgDn>");
  q.pad.st.resume_valid = 1;
  q.pad.st.resume_page = 3;
  // This is the same key on the same screen as in the first test, but entered from the menu the
  // loop returns the PgDn itself, not F1.
  EXPECT_EQ(fp::screen_loop(q.pad, 'C', fp::LoopEntry::kMenu), key::kPgDn);
}

TEST(ScreenLoop, MenuShowsOnlyWhenTheSectionCameFromTheMainMenu) {
  // Each run takes one snapshot and one F1, so the first belongs to the menu entry and the second
  // to the command loop.
  Pad p("<snap:menu><F1><snap:loop><F1>");
  fp::screen_loop(p.pad, 'B', fp::LoopEntry::kMenu);
  fp::screen_loop(p.pad, 'B', fp::LoopEntry::kCommandLoop);
  EXPECT_EQ(p.snap("menu").text(24, 10, 4), "MENU");
  EXPECT_EQ(p.snap("loop").text(24, 10, 4), "    ");
}

TEST(ScreenLoop, AltZAnsweredYesClearsTheScreensTable) {
  Pad p("<A-z>Y<snap:zapped><F1>");
  fp::set_field_value(p.field(1, 0), "X");
  fp::set_field_value(p.field(1, 2), "12");
  // A value on another screen shows that only the current screen's table is cleared. The resume
  // page below makes screen 1 the current one.
  fp::set_field_value(p.field(0, 0), "kept");
  p.pad.st.resume_valid = 1;
  p.pad.st.resume_page = 1;
  EXPECT_EQ(fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop), key::kF1);
  EXPECT_EQ(p.value(1, 0), "");
  EXPECT_EQ(p.value(1, 2), "");
  EXPECT_EQ(p.value(0, 0), "kept");
  EXPECT_EQ(shown(p, "zapped").substr(0, 5), "A-2-1");
}

TEST(ScreenLoop, AltZAnsweredNoKeepsTheTable) {
  Pad p("<A-z>N<F1>");
  fp::set_field_value(p.field(0, 0), "kept");
  fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop);
  EXPECT_EQ(p.value(0, 0), "kept");
}

TEST(ScreenLoop, F3EndsTheLoopWithF3) {
  // F3 alone does not end the loop; the "Y" answers the question that follows it.
  Pad p("<F3>Y");
  p.pad.st.resume_valid = 1;
  p.pad.st.resume_page = 3;
  EXPECT_EQ(fp::screen_loop(p.pad, 'C', fp::LoopEntry::kCommandLoop), key::kF3);
}

TEST(AutomaticSave, EveryThirdScreenShown) {
  Pad p("", [](ldr::LoaderSegment& seg) { seg.set_byte(ldr::kAutosaveEvery, 3); });
  // With the count and the setting both at 3, three calls pass without a save. The fourth saves,
  // and after that every third one: 4, 7, 10.
  p.pad.st.autosave_count = 3;
  std::vector<int> saves;
  for (int shown = 1; shown <= 10; ++shown) {
    // The file is removed before each call, so saved() speaks of this call alone and not of an
    // earlier one.
    std::filesystem::remove(p.fx().host("SMITH.ECA"));
    fp::automatic_save(p.pad);
    if (p.saved()) saves.push_back(shown);
  }
  EXPECT_EQ(saves, (std::vector<int>{4, 7, 10}));
}

TEST(AutomaticSave, OffWhenTheSettingIsZero) {
  Pad p;
  for (int i = 0; i < 5; ++i) fp::automatic_save(p.pad);
  EXPECT_FALSE(p.saved());
}

TEST(AutomaticSave, RunsBeforeTheScreensOfTheLoop) {
  Pad p("<PgDn>N<PgDn>N<PgDn>N<F1>", [](ldr::LoaderSegment& seg) { seg.set_byte(ldr::kAutosaveEvery, 1); });
  // A count of 0 makes the very first screen save, which starting at the setting would not.
  p.pad.st.autosave_count = 0;
  int saves = 0;
  // This replaces the hook set by the fixture, so it has to write the resume state itself; the
  // bytes checked at the end come from there.
  p.pad.report.before_save = [&](rpt::Report&) {
    ++saves;
    fp::write_resume_state(p.pad);
  };
  fp::screen_loop(p.pad, 'A', fp::LoopEntry::kCommandLoop);
  // One save for each screen shown: A-1, A-2, A-3 and B-1. The closing F1 adds none.
  EXPECT_EQ(saves, 4);
  // The last save was made on the way into section B's first screen.
  const std::string file = p.saved_file();
  // The size is asserted first, because the bytes at 18 and 19 are read directly.
  ASSERT_GE(file.size(), 21u);
  // The section letter and the page are already those of the screen about to be shown: "B" and
  // page 0.
  EXPECT_EQ(file[18], 'B');
  EXPECT_EQ(file[19], 0);
}

TEST(PageOfScreen, CountsTheScreensOfTheSectionBefore) {
  EXPECT_EQ(fp::page_of_screen(0), 0);
  EXPECT_EQ(fp::page_of_screen(2), 2);
  // The page is the distance from the section's first screen: C starts at screen 4, so 7 - 4 = 3,
  // and F starts at 10, so screen 12 is page 2.
  EXPECT_EQ(fp::page_of_screen(7), 3);
  EXPECT_EQ(fp::page_of_screen(12), 2);
  EXPECT_EQ(fp::page_of_screen(13), 0);
}

}  // namespace
}  // namespace screens
