// The main menu: its drawing, every key, the version screen and help topic 6.
#include <gtest/gtest.h>

#include "tests/screens/screens_fixture.h"

namespace screens {
namespace {

// Feeds key scripts to fp::main_menu and checks the key it returns, the save_on_exit flag and the
// cells on the screen. The menu keeps reading until a key ends it, so a script has to finish with
// such a key; the "A" of the drawing test serves only that purpose. What the menu leaves behind is
// read from the pad after the call, while pages and popups that are gone by then are read from
// snapshots named in the script. Anything the menu shows, such as the release version or the help
// file, is set up before the call.
TEST(MainMenu, DrawsTextsFramesDividersAndTheReleaseVersion) {
  Pad p("A");
  // Six characters ending at column 60 start at column 55, which is where the checks on row 20
  // look; a version of another length would start elsewhere.
  std::snprintf(p.rt.module.release_version, sizeof p.rt.module.release_version, "%s", "2.01.7");
  fp::main_menu(p.pad);
  EXPECT_EQ(p.text_at(0, 28, 24), "ERC CONDOMINIUM ADDENDUM");
  EXPECT_EQ(p.colour_at(0, 28), 0);
  EXPECT_EQ(p.text_at(1, 26, 27), "Please Make a Selection < >");
  EXPECT_EQ(p.colour_at(1, 26), 5);
  EXPECT_EQ(p.text_at(3, 27, 10), "F3 to Exit");
  EXPECT_EQ(p.text_at(3, 40, 12), "<ALT-H> Help");
  EXPECT_EQ(p.text_at(8, 20, 34), "A. Subject and Complex Information");
  EXPECT_EQ(p.text_at(10, 20, 23), "B. Management/Financing");
  EXPECT_EQ(p.text_at(12, 20, 16), "C. Marketability");
  EXPECT_EQ(p.text_at(16, 20, 10), "D. Invoice");
  EXPECT_EQ(p.text_at(17, 20, 24), "E. Letter of Transmittal");
  EXPECT_EQ(p.text_at(18, 20, 20), "F. Extra Photo Pages");
  EXPECT_EQ(p.text_at(19, 20, 9), "G. Custom");
  EXPECT_EQ(p.colour_at(19, 20), 1);
  EXPECT_EQ(p.text_at(23, 2, 15), "<Alt> P - PRINT");
  EXPECT_EQ(p.text_at(23, 33, 14), "<Alt> D - DRAW");
  EXPECT_EQ(p.text_at(23, 60, 18), "<Alt> A - ADDENDUM");
  // Frames 7-13 and 15-20 over columns 18-61, dividers on rows 9 and 11.
  for (auto [r, c, g] : std::vector<std::tuple<int, int, int>>{{7, 18, 218}, {7, 61, 191}, {13, 18, 192},
                                                               {13, 61, 217}, {15, 18, 218}, {20, 61, 217},
                                                               {9, 18, 195}, {9, 40, 196}, {9, 61, 180},
                                                               {11, 18, 195}, {11, 61, 180}, {17, 18, 179}}) {
    // The cells sampled are frame corners, the ends of the dividers where they meet the sides at
    // columns 18 and 61, one cell inside a divider and one on the side of the lower frame.
    EXPECT_EQ(p.glyph(r, c), g) << r << "," << c;
    EXPECT_EQ(p.colour_at(r, c), 3) << r << "," << c;
  }
  // The release version ends at column 60 of row 20.
  EXPECT_EQ(p.text_at(20, 55, 6), "2.01.7");
  EXPECT_EQ(p.colour_at(20, 55), 3);
  plat::Snapshot s = p.fx().snap();
  EXPECT_EQ(s.cursor_row, 1);
  // The prompt starts at column 26 and its "<" is the character at offset 24, so column 51 is the
  // blank between the brackets.
  EXPECT_EQ(s.cursor_col, 51);
  EXPECT_EQ(s.cursor_start, 0);
  EXPECT_EQ(s.cursor_end, 7);
}

struct MenuCase {
  const char* keys;
  uint16_t result;
  int save_on_exit;  // after the menu; the menu starts with it cleared
};

class MenuKeys : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuKeys, ReturnOnlyOnTheirKeys) {
  const MenuCase& c = GetParam();
  Pad p(c.keys);
  // Cleared first, so a 1 after the call can only come from the menu.
  p.pad.st.save_on_exit = 0;
  EXPECT_EQ(fp::main_menu(p.pad), c.result) << c.keys;
  EXPECT_EQ(p.pad.st.save_on_exit, c.save_on_exit) << c.keys;
  // An empty key stack proves that the menu did not return early: had "H" or "Z" ended it, the
  // rest of that script would still be waiting.
  EXPECT_EQ(p.rt.kb.counter(), -1);
}

// Small letters come back as capitals. Alt-P and Alt-D set the flag, and Alt-D does so even when
// the draw menu is cancelled. After Esc, "Y" returns F3 with the flag at 0; "N" or Enter stays in
// the menu and sets it to 1, and it is still 1 when a later key leaves.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(MenuCase{"A", 'A', 0}, MenuCase{"b", 'B', 0}, MenuCase{"c", 'C', 0}, MenuCase{"D", 'D', 0},
                      MenuCase{"e", 'E', 0}, MenuCase{"F", 'F', 0}, MenuCase{"g", 'G', 0},
                      MenuCase{"<F3>", key::kF3, 0}, MenuCase{"<F4>", key::kF4, 0},
                      MenuCase{"<A-p>", fp::kAltP, 1}, MenuCase{"<A-d><Esc>", keys::kAltD, 1},
                      // Keys the menu ignores: letters of no section, other keys.
                      MenuCase{"HZ1<Enter><Tab><F1><PgDn><A-x><F4>", key::kF4, 0},
                      MenuCase{"<Esc>Y", key::kF3, 0}, MenuCase{"<Esc>y", key::kF3, 0},
                      MenuCase{"<Esc>N<F3>", key::kF3, 1}, MenuCase{"<Esc><Enter>A", 'A', 1}));

// As an answer to the Esc question, F3 saves inside the menu and leaves the flag at 0.
TEST(MainMenu, EscAnsweredWithF3SavesAndLeavesWithoutASecondSave) {
  Pad p("<Esc><F3>");
  EXPECT_EQ(fp::main_menu(p.pad), key::kF3);
  EXPECT_EQ(p.pad.st.save_on_exit, 0);
  EXPECT_TRUE(p.saved());
}

// F2 does not end the menu, "A" does; the blank start of row 24 shows that the saving message is
// gone by then.
TEST(MainMenu, F2SavesClearsSavingAndRedrawsTheTexts) {
  Pad p("<F2>A");
  EXPECT_EQ(fp::main_menu(p.pad), 'A');
  EXPECT_TRUE(p.saved());
  EXPECT_EQ(p.text_at(24, 0, 22), std::string(22, ' '));
  EXPECT_EQ(p.text_at(8, 20, 2), "A.");
}

// Alt-D opens the draw menu; cancelled, the main menu is back as it was.
TEST(MainMenu, AltDOpensTheDrawMenu) {
  for (const char* cancel : {"<Esc>", "<F3>"}) {
    SCOPED_TRACE(cancel);
    Pad p(std::string("<A-d><snap:menu><Down><snap:down><Home><snap:home>") + cancel);
    EXPECT_EQ(fp::main_menu(p.pad), keys::kAltD);
    const plat::Snapshot menu = p.snap("menu");
    EXPECT_EQ(menu.text(10, 35, 9), "DRAW MENU");
    EXPECT_EQ(menu.text(12, 33, 14), "1. Drafton    ");
    EXPECT_EQ(menu.text(13, 33, 14), "2. Apex II    ");
    EXPECT_EQ(menu.cursor_row, 12);
    EXPECT_EQ(p.snap("down").cursor_row, 13);
    EXPECT_EQ(p.snap("home").cursor_row, 12);
    // This text spans columns 20 to 35 and the draw menu's items start at column 33, so its last
    // three letters were covered and must have been restored.
    EXPECT_EQ(p.text_at(12, 20, 16), "C. Marketability") << "the menu under it is back";
  }
}

TEST(MainMenu, AltTShowsTheVersionScreenThenTheMenuAgain) {
  // The "x" dismisses the version screen, as the snapshot after it shows the menu again; "A" then
  // ends the call.
  Pad p("<A-t><snap:version>x<snap:menu>A");
  std::snprintf(p.rt.module.release_version, sizeof p.rt.module.release_version, "%s", "1.63.2");
  EXPECT_EQ(fp::main_menu(p.pad), 'A');
  plat::Snapshot v = p.snap("version");
  EXPECT_EQ(v.row(0), "Form: ERC CONDOMINIUM ADDENDUM");
  EXPECT_EQ(v.row(1), "Compile version: 021892");
  EXPECT_EQ(v.row(2), "Release version: 1.63.2");
  EXPECT_EQ(v.row(3), "");
  EXPECT_EQ(v.row(4), "Heap:");
  // Memory figures and segment values differ from run to run, so only the start of the row is
  // compared; rfind with position 0 can match nowhere else.
  EXPECT_EQ(v.row(5).rfind("_memavl()=", 0), 0u);
  EXPECT_EQ(v.row(6).rfind("stackavail()=", 0), 0u);
  EXPECT_EQ(v.row(7).rfind("sbrk(0)=", 0), 0u);
  EXPECT_EQ(v.row(9).rfind("Free system memory: ", 0), 0u);
  EXPECT_EQ(v.row(10).rfind("ds=", 0), 0u);
  EXPECT_EQ(v.row(11).rfind("cs=", 0), 0u);
  EXPECT_TRUE(p.snap("menu").contains("Please Make a Selection"));
}

TEST(MainMenu, AltHShowsHelpTopicSix) {
  // "N" does not end the menu, which is still reading when F4 arrives.
  Pad p("<A-h><snap:help><Esc>N<F4>");
  p.fx().write_file("FORM.HLP", help_file(9));
  EXPECT_EQ(fp::main_menu(p.pad), key::kF4);
  EXPECT_EQ(p.snap("help").row(0), "HELP PAGE 6");
  EXPECT_TRUE(p.screen_has("Please Make a Selection"));
}

}  // namespace
}  // namespace screens
