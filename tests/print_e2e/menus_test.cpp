// The print menus as a user meets them through the loader: the main print
// menu and its keys, printing item A, the stop key, the single page menu of
// a long PAK, the configuration menu and the print preview.
#include <algorithm>

#include "platform/cp437.h"
#include "platform/printed_pages.h"
#include "tests/print_e2e/print_home.h"

namespace printe2e {
namespace {

class Menus : public PrintToFile {
 protected:
  void SetUp() override {
    PrintToFile::SetUp();
    only_item_a();
    values_item_a();
  }
  // A PAK of item A in PAKPATH, taking the place of the shipped one.
  void write_pak(const std::string& name, const std::string& body) {
    write(pak(name), "V 110787\nT " + name + " title\n" + body);
  }
};

TEST_F(Menus, MainMenuScreen) {
  auto run = vantex("<snap:main><A-a><snap:locked><A-c><snap:unlocked><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& m = run.snap("main");
  EXPECT_NE(m.row(0).find("*** MAIN PRINT-MENU [ERCC Form] ***"), std::string::npos) << m.screen();
  EXPECT_EQ(m.text(4, 3, 6), "Print:");
  EXPECT_EQ(item_rows(m), (std::vector<std::string>{"A ERC Condominium Addendum (ERCCA)",
                                                    "B Single page menu for above item A."}));
  EXPECT_EQ(m.text(1, 5, 4), "PRN ");  // the current configuration's device, then where it prints
  EXPECT_NE(m.row(1).find("PRN  Plain text printer \u2192 "), std::string::npos) << m.row(1);
  EXPECT_EQ(top_line_report(m), "SAMPLE");
  EXPECT_EQ(trim(m.text(3, 39, 40)), "Order NORM        Stage FINAL  Copies 1");
  EXPECT_EQ(trim(m.text(14, 10, 68)), "When printer ready, press RETURN to process selected PAK.");
  EXPECT_EQ(m.text(15, 3, 58), "Enter: _        A-B Select PAK   RETURN Execute   ESC Exit");
  EXPECT_EQ(m.text(15, 68, 10), "ALT-H HELP");
  EXPECT_EQ(m.cursor_row, 15);
  EXPECT_EQ(m.cursor_col, 10);
  EXPECT_EQ(trim(m.text(17, 3, 70)), "CURRENT PRINTER CONFIGURATION (PRINTER / FEED / PAPER):");
  EXPECT_EQ(trim(m.text(18, 5, 70)), "1 Plain text printer / Continuous / Plain paper");
  EXPECT_EQ(trim(m.text(22, 5, 70)), "5 PDF file / Continuous / Plain paper");
  // The current configuration and the selected item stand out.
  EXPECT_NE(m.attr(18, 5), m.attr(19, 5));
  EXPECT_NE(m.attr(4, 10), m.attr(5, 10));
  // A configuration chosen with Alt-A locks checking: the plain prompt, and
  // it stays current. Alt-C turns checking on again, and the item's printer
  // match takes over.
  const auto& locked = run.snap("locked");
  EXPECT_EQ(trim(locked.text(3, 24, 14)), "Config LOCKED");
  EXPECT_EQ(trim(locked.text(14, 10, 68)), "Press RETURN to process selected PAK.");
  EXPECT_EQ(locked.text(1, 5, 5), "LPT1 ");
  const auto& unlocked = run.snap("unlocked");
  EXPECT_EQ(trim(unlocked.text(3, 24, 14)), "");
  EXPECT_EQ(trim(unlocked.text(14, 10, 68)), "When printer ready, press RETURN to process selected PAK.");
  EXPECT_EQ(unlocked.text(1, 5, 4), "PRN ");
  const auto& end = run.last();
  EXPECT_EQ(end.row(12), std::string(33, ' ') + "Exiting print...");
}

TEST_F(Menus, ItemKeysWrapOverTheAvailableItems) {
  write_pak("ERCCA-C.PAK", "T C page\nN 1 1 1 0 0\nC 'C' 0CH\n*\n");
  write_pak("ERCCA-E.PAK", "T E page\nN 1 1 1 0 0\nC 'E' 0CH\n*\n");
  // Items A, B, C, D (single page menu of C) and E.
  auto run = vantex("E<snap:e><Down><snap:down>A<Up><snap:up>G<snap:bad><A-b><snap:altb><A-t><Enter><snap:altt><A-a><snap:alta>"
                    "<Esc><snap:stop>N<F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The selected item is drawn in the colour of the current printer's line.
  auto selected = [](const plat::Snapshot& s) {
    for (int r = 4; r < 13; ++r)
      if (s.attr(r, 10) == s.attr(18, 5) && s.text(r, 10, 1) != " ") return s.text(r, 10, 1);
    return std::string();
  };
  const auto& e = run.snap("e");
  EXPECT_EQ(item_rows(e).size(), 5u) << e.screen();
  struct Case {
    const char* label;
    std::string item;
    int bells;
  };
  for (const Case& c : std::vector<Case>{{"e", "E", 0}, {"down", "A", 0}, {"up", "E", 0}, {"bad", "E", 1},
                                         {"altb", "E", 1}, {"altt", "E", 0}}) {
    EXPECT_EQ(selected(run.snap(c.label)), c.item) << c.label << "\n" << run.snap(c.label).screen();
    EXPECT_EQ(run.snap(c.label).bells, c.bells) << c.label;
  }
  // Alt-A makes the next configuration current.
  const auto& a = run.snap("alta");
  EXPECT_NE(a.attr(19, 5), a.attr(18, 5));
  EXPECT_EQ(a.text(1, 5, 5), "LPT1 ");
  EXPECT_EQ(run.snap("stop").row(24), "Do you want to stop. Y/N <Y> _");
}

TEST_F(Menus, ItemAPrintsTheFormInTheCopiesAsked) {
  // A digit prints at once in that many copies, with no Enter after it.
  auto run = vantex("2<snap:after><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string bytes = read(out_);
  EXPECT_EQ(count_of(bytes, "Relocation Services of Ohio, Inc."), 2u);
  // One form feed for each copy shows that the form takes a single page.
  EXPECT_EQ(count_of(bytes, "\f"), 2u);
  // After the run the menu is back, its prompt in place of the copies line.
  const auto& after = run.snap("after");
  EXPECT_EQ(trim(after.text(14, 10, 68)), "When printer ready, press RETURN to process selected PAK.") << after.screen();
  // A second run adds to a file destination; Enter prints the default copies.
  run = vantex("<Enter><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Two copies from the first run and one from the second, whose default is 1, make 3. The file is
  // deliberately not removed in between.
  EXPECT_EQ(count_of(read(out_), "Relocation Services of Ohio, Inc."), 3u);
}

TEST_F(Menus, StopKeyEndsANineCopyRunAndInfiniteCopies) {
  for (const char* copies : {"9", "<A-0>"}) {
    std::error_code ec;
    // Output is added to an existing file, so copies left from the "9" pass would count against
    // the limit in the Alt-0 pass. The error_code form keeps a failed removal from throwing.
    fs::remove(out_, ec);
    // P is the stop key, sent while the copies are printing. Y then confirms the question it
    // raises, and the menu returns.
    auto run = vantex(std::string(copies) + "<ahead>P</ahead><snap:asked>Y<snap:menu><F3>Y", {"SAMPLE.ECA"});
    ASSERT_EQ(run.exit_code, 0) << copies << run.output;
    const auto& asked = run.snap("asked");
    EXPECT_EQ(asked.row(24).substr(0, 30), "Do you want to stop. Y/N <Y> _") << copies << asked.screen();
    EXPECT_NE(asked.row(24).find("STOP PRINTING KEY HIT"), std::string::npos) << asked.screen();
    // Both sides are true or false, so this checks two things: the text must appear in the Alt-0
    // pass and must be absent in the "9" pass.
    EXPECT_EQ(asked.text(3, 12, 10) == "Inf copies", std::string(copies) == "<A-0>") << asked.screen();
    // The block being printed is named on the menu's first row.
    EXPECT_EQ(trim(asked.text(14, 3, 70)), "ERC Condominium Addendum") << copies << asked.screen();
    // How many copies get out before the key is seen is not fixed, so only an upper limit is
    // checked. A run that ignored the key would reach 9 and fail.
    EXPECT_LT(count_of(read(out_), "Relocation Services of Ohio, Inc."), 9u) << copies;
    // Back in the menu; infinite copies are off again.
    const auto& menu = run.snap("menu");
    EXPECT_EQ(item_rows(menu).size(), 2u) << menu.screen();
    EXPECT_EQ(menu.find_row("Inf copies"), -1) << menu.screen();
  }
}

TEST_F(Menus, LaserOrderOfTheLaserPrinterHoldsForOneRun) {
  // The laser printer's text 11 asks for the inverse order.
  std::string pcd = read(pak("velm.pcd"));
  const std::string stop = "C 0CH 1BH 'E'\nC\nC\n";
  const size_t at = pcd.find(stop);
  ASSERT_NE(at, std::string::npos);
  pcd.replace(at, stop.size(), "C 0CH 1BH 'E'\nC\nC 'I'\n");
  write(pak("velm.pcd"), pcd);
  write_pak("ERCCA-A.PAK", "T First\nN 1 1 1 0 0\nC \"ONE\" 0DH 0AH\n*\nT Second\nN 2 1 1 0 0\nC \"TWO\" 0DH 0AH\n*\n");
  const fs::path lpt1 = home_.home() / "lpt1.out";
  set_device("LPT1", "file:" + lpt1.string());
  auto run = vantex("<A-a>1<snap:after><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(printed_lines(read(lpt1)), (std::vector<std::string>{"TWO", "ONE"}));
  // The order of the settings is back afterwards.
  EXPECT_EQ(trim(run.snap("after").text(3, 39, 10)), "Order NORM") << run.snap("after").screen();
}

// A printer picked with Alt-A holds when the user then picks an item whose
// first page asks for another printer: the item prints where the user said.
TEST_F(Menus, APrinterPickedWithAltAHoldsForTheNextItem) {
  write_pak("ERCCA-C.PAK", "T C page\nN 1 1 1 0 0\nC \"ITEM C\" 0CH\n*\n");
  const fs::path lpt1 = home_.home() / "lpt1.out";
  set_device("LPT1", "file:" + lpt1.string());
  auto run = vantex("<A-a>C<snap:picked>1<snap:printed>A1<F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  for (const char* label : {"picked", "printed"}) {
    const auto& s = run.snap(label);
    EXPECT_EQ(s.text(1, 5, 5), "LPT1 ") << label << "\n" << s.screen();
    EXPECT_EQ(trim(s.text(3, 24, 14)), "Config LOCKED") << label;
    EXPECT_NE(s.attr(19, 5), s.attr(18, 5)) << label;  // configuration 2 stands out
  }
  const std::string laser = read(lpt1);
  EXPECT_EQ(count_of(laser, "ITEM C"), 1u) << laser;
  EXPECT_EQ(count_of(laser, "Relocation Services of Ohio, Inc."), 1u);
  EXPECT_FALSE(fs::exists(out_));  // nothing went to the plain text printer
}

TEST_F(Menus, ItemWithoutAPakBeepsAtACopiesKey) {
  // Item B is the single page menu of A: "1" on it prints nothing.
  auto run = vantex("B1<snap:b><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.snap("b").bells, 1);
  // The fixture only names out_ and never creates it, so its absence proves that nothing was sent.
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_EQ(trim(run.snap("b").text(14, 10, 68)), "Press RETURN for list of pages from above PAK A.");
}

// A PAK of item A with 30 listed pages and one hidden block.
std::string long_pak() {
  // A block that starts with H is printed but not offered for selection, while one that starts
  // with T is listed. This one has no form feed, so the page printed after it follows on the same
  // sheet.
  std::string p = "H Setup\nN 1 1 1 0 0\nC \"SETUP\" 0DH 0AH\n*\n";
  for (int i = 1; i <= 30; ++i) {
    char line[128];
    // The hidden block has number 1, so page i gets number i + 1, up to 31 for page 30. The
    // longest result is about 50 characters, well within the buffer.
    std::snprintf(line, sizeof line, "T Page %02d\nN %d 1 1 0 0\nC \"PAGE %02d\" 0DH 0AH 0CH\n*\n", i, i + 1, i);
    p += line;
  }
  return p;
}

TEST_F(Menus, SinglePageMenuOfAThirtyPagePak) {
  write_pak("ERCCA-A.PAK", long_pak());
  // C marks page 3 on screen 1, and B marks page 28 on screen 2. The second C takes the mark off
  // page 3 again, so "1" prints with page 28 alone marked. Shift-F10 then marks all pages and
  // Shift-F9 clears them.
  auto run = vantex("B<Enter><snap:one>C<snap:c><PgDn><snap:two>B<snap:picked><PgUp>C<snap:unpicked>"
                    "1<snap:printed><S-F10><snap:all><S-F9><snap:none><Esc><snap:main><F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& one = run.snap("one");
  EXPECT_NE(one.row(0).find("*** SINGLE PAGE PRINT-MENU [ERCC Form] ***"), std::string::npos) << one.screen();
  EXPECT_EQ(trim(one.text(4, 1, 78)), "ERCCA-A.PAK title");
  // Two columns split at the middle letter M: A-M on the left, N-Z on the right.
  EXPECT_EQ(one.text(6, 2, 10), "A Page 01 ");
  // The left column starts at row 6, so M, the thirteenth letter, stands on row 6 + 12 = 18.
  EXPECT_EQ(one.text(18, 2, 10), "M Page 13 ");
  EXPECT_EQ(one.text(6, 42, 10), "N Page 14 ");
  EXPECT_EQ(one.text(18, 42, 10), "Z Page 26 ");
  // A screen holds 26 letters, so 30 pages need two screens, with 4 on the second. The hidden
  // block is not counted in the 30.
  EXPECT_EQ(trim(one.text(19, 19, 60)), "Menu screen 1 of 2       Selected:   0 out of  30");
  EXPECT_EQ(one.text(22, 1, 56), "Enter: _  A-Z PgUp/Dn Select   RETURN Execute   ESC Exit");
  EXPECT_EQ(one.cursor_row, 22);
  EXPECT_EQ(one.cursor_col, 8);
  EXPECT_EQ(trim(run.snap("c").text(19, 19, 60)), "Menu screen 1 of 2       Selected:   1 out of  30");
  const auto& two = run.snap("two");
  // The mark made on screen 1 still counts here, so changing screens does not lose the selection.
  EXPECT_EQ(trim(two.text(19, 19, 60)), "Menu screen 2 of 2       Selected:   1 out of  30") << two.screen();
  // Screen 2 lists A-D in one column of 4... split at the middle letter B.
  EXPECT_EQ(two.text(6, 2, 10), "A Page 27 ");
  EXPECT_EQ(two.text(7, 2, 10), "B Page 28 ");
  EXPECT_EQ(two.text(6, 42, 10), "C Page 29 ");
  EXPECT_EQ(two.text(7, 42, 10), "D Page 30 ");
  // Column 13 holds the end of the letter range in the key line: Z on a full screen, D here, where
  // only four pages are left.
  EXPECT_EQ(two.text(22, 13, 1), "D");
  EXPECT_EQ(trim(run.snap("unpicked").text(19, 19, 60)), "Menu screen 1 of 2       Selected:   1 out of  30");
  // Printed: the hidden block and page 28, nothing else.
  EXPECT_EQ(printed_lines(read(out_)), (std::vector<std::string>{"SETUP", "PAGE 28"}));
  // The count is 30 although 26 pages are on view, so the key reaches the pages of both screens.
  EXPECT_EQ(trim(run.snap("all").text(19, 19, 60)), "Menu screen 1 of 2       Selected:  30 out of  30");
  EXPECT_EQ(trim(run.snap("none").text(19, 19, 60)), "Menu screen 1 of 2       Selected:   0 out of  30");
  EXPECT_EQ(item_rows(run.snap("main")).size(), 2u);
}

TEST_F(Menus, SinglePageMenuOfAShortPakAndOfAPakWithoutPages) {
  write_pak("ERCCA-A.PAK", "T First\nN 1 1 1 0 0\nC \"ONE\" 0CH\n*\nT Second\nN 2 1 1 0 0\nC \"TWO\" 0CH\n*\n");
  auto run = vantex("B<Enter><snap:short>B<snap:b><A-v><snap:pv><Esc>2<Esc><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& s = run.snap("short");
  // A list this short stands in one column from column 14, not in two from columns 2 and 42, and
  // it has no screen counter.
  EXPECT_EQ(s.text(6, 14, 8), "A First ") << s.screen();
  EXPECT_EQ(s.text(7, 14, 8), "B Second");
  EXPECT_EQ(s.find_row("Menu screen"), -1);
  EXPECT_EQ(s.text(22, 1, 48), "Enter: _  A-B Select   RETURN Execute   ESC Exit");
  // The same cell is compared before and after the B key, so a difference in colour can only come
  // from the mark.
  EXPECT_NE(run.snap("b").attr(7, 14), s.attr(7, 14));
  // The preview shows the marked page alone, before anything is printed.
  const auto& pv = run.snap("pv");
  EXPECT_NE(pv.row(0).find("Page 1 of 1"), std::string::npos) << pv.screen();
  EXPECT_NE(pv.find_row("TWO"), -1);
  EXPECT_EQ(pv.find_row("ONE"), -1);
  // The file is read after the whole run. Key 2 gives two copies, and output from the preview
  // would have added a third line.
  EXPECT_EQ(printed_lines(read(out_)), (std::vector<std::string>{"TWO", "TWO"}));

  write_pak("ERCCA-A.PAK", "H Only hidden\nN 1 1 1 0 0\nC 'H' 0CH\n*\n");
  // The first Enter asks for the page menu and the second dismisses the warning, after which the
  // main menu must be back.
  run = vantex("B<Enter><snap:warn><Enter><snap:main><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.snap("warn").find_row("WARNING: No single pages to select from this PAK."), -1)
      << run.snap("warn").screen();
  EXPECT_EQ(item_rows(run.snap("main")).size(), 2u);
}

TEST_F(Menus, ConfigurationMenu) {
  auto run = vantex("S<snap:config>O<snap:inv>O<snap:alt>S<snap:draft>Q<snap:queue>C<snap:copies>3<snap:three>"
                    "P<snap:printer>4<snap:four>X<snap:beep><Esc><snap:main><F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& c = run.snap("config");
  EXPECT_NE(c.row(0).find("*** CONFIGURATION PRINT-MENU [ERCC Form] ***"), std::string::npos) << c.screen();
  EXPECT_EQ(trim(c.text(3, 3, 70)), "CURRENT PRINTER CONFIGURATION (PRINTER / FEED / PAPER):");
  const std::vector<std::string> lines = {"MODIFY CONFIGUATION MENU:",
                                          "",
                                          "ESC.......Exit this menu.",
                                          "P.........Change current selected printer.",
                                          "C.........Change default copies number.",
                                          "S.........Toggle print stage final/draft.",
                                          "Q.........Toggle print queuing on/off.",
                                          "O.........Switch PAK page order (NORM, INV, ALT).",
                                          "",
                                          "_ Your choice?"};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(trim(c.text(11 + static_cast<int>(i), 3, 70)), lines[i]);
  const std::vector<std::pair<const char*, const char*>> status = {
      {"config", "Order NORM        Stage FINAL  Copies 1"}, {"inv", "Order INV         Stage FINAL  Copies 1"},
      {"alt", "Order ALT         Stage FINAL  Copies 1"},    {"draft", "Order ALT         Stage DRAFT  Copies 1"},
      {"queue", "Order ALT   Q ON  Stage DRAFT  Copies 1"},  {"three", "Order ALT   Q ON  Stage DRAFT  Copies 3"}};
  for (const auto& [label, text] : status) EXPECT_EQ(trim(run.snap(label).text(10, 39, 40)), text) << label;
  EXPECT_EQ(trim(run.snap("copies").text(11, 3, 70)), "CHANGE COPIES NUMBER");
  EXPECT_EQ(trim(run.snap("copies").text(13, 3, 70)), "_ Enter new copies number 1 to 9");
  EXPECT_EQ(trim(run.snap("printer").text(11, 3, 70)), "CHANGE CURRENT PRINTER SELECTED");
  EXPECT_EQ(trim(run.snap("printer").text(13, 3, 70)), "_ Enter number of printer to select.");
  // Printer 4 is current and configuration checking is locked.
  const auto& four = run.snap("four");
  EXPECT_NE(four.attr(7, 5), four.attr(4, 5));
  EXPECT_EQ(trim(four.text(10, 24, 14)), "Config LOCKED");
  EXPECT_EQ(four.text(1, 5, 9), "PRINTOUT ");
  EXPECT_EQ(run.snap("beep").bells, 1);
  EXPECT_EQ(trim(run.snap("main").text(14, 10, 68)), "Press RETURN to process selected PAK.");
}

TEST_F(Menus, LockedSettingsAreLeftOut) {
  std::string pcd = read(pak("velm.pcd"));
  const std::string settings = "T F\nT 1\nT N\nT N\nT S\n";
  const size_t at = pcd.find(settings);
  ASSERT_NE(at, std::string::npos);
  // An L is put into four of the five setting lines, and the second value also changes from 1 to
  // 2.
  pcd.replace(at, settings.size(), "T L F\nT L 2\nT L N\nT L N\nT S\n");
  write(pak("velm.pcd"), pcd);
  auto run = vantex("S<snap:config>O<snap:o>C<snap:c><Esc><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& c = run.snap("config");
  EXPECT_EQ(trim(c.text(13, 3, 70)), "ESC.......Exit this menu.") << c.screen();
  EXPECT_EQ(trim(c.text(14, 3, 70)), "P.........Change current selected printer.");
  EXPECT_EQ(trim(c.text(15, 3, 70)), "");
  // The full menu has its prompt on row 20. With the lines for C, S, Q and O left out, it moves up
  // four rows to 16.
  EXPECT_EQ(trim(c.text(16, 3, 70)), "_ Your choice?");
  EXPECT_EQ(trim(c.text(10, 1, 78)), "");  // nothing locked is shown
  // The keys of the locked settings are refused with a bell, not just missing from the list. The
  // same holds for C.
  EXPECT_EQ(run.snap("o").bells, 1);
  EXPECT_EQ(run.snap("c").bells, 1);
}

TEST_F(Menus, PreviewShowsThePagesAndSendsNothing) {
  auto run = vantex("<A-v><snap:preview><End><snap:bottom><Home><Right><Down><snap:moved><PgDn><snap:last><Esc><snap:menu>"
                    "<F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(fs::exists(out_));
  // This is a copy, unlike the references elsewhere, because run is assigned again below while p
  // is still needed for the comparison with the printed text.
  const plat::Snapshot p = run.snap("preview");
  EXPECT_NE(p.row(0).find("Page 1 of 1"), std::string::npos) << p.screen();
  EXPECT_NE(p.row(0).find("PRINT PREVIEW"), std::string::npos);
  EXPECT_NE(p.find_row("Relocation Services of Ohio, Inc."), -1) << p.screen();
  // End shows the bottom right corner of the 84 x 103 page.
  EXPECT_NE(run.snap("bottom").row(0).find("Row 62 Col 26"), std::string::npos) << run.snap("bottom").screen();
  // Home goes back to row 1, column 1. Right then moves 8 columns and Down one row, which gives
  // row 2, column 9.
  EXPECT_NE(run.snap("moved").row(0).find("Row 2 Col 9"), std::string::npos) << run.snap("moved").screen();
  EXPECT_EQ(run.snap("last").bells, 1);  // no page after the last
  const auto& m = run.snap("menu");
  EXPECT_EQ(trim(m.text(3, 39, 40)), "Order NORM        Stage FINAL  Copies 1");
  EXPECT_EQ(item_rows(m).size(), 2u);

  // What the preview shows is what printing sends.
  run = vantex("1<F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto printed = printed_lines(read(out_));
  // Without this an empty output would skip the loop and the test would pass without comparing
  // anything.
  ASSERT_FALSE(printed.empty());
  for (const std::string& l : printed) {
    // Leaves out lines wider than the window or starting far to the right. A line of spaces gives
    // npos, which is also at least 40, so the substr below never gets npos as its start.
    if (l.size() > 78 || l.find_first_not_of(' ') >= 40) continue;
    EXPECT_NE(p.find_row(l.substr(l.find_first_not_of(' '))), -1) << l;
  }
}

TEST_F(Menus, PreviewRunsOnlyWhatPrints) {
  // The file must exist beforehand, or its absence after printing would prove nothing.
  write(data("KEEP.TXT"), "keep");
  // The K line removes KEEP.TXT when the page is really printed. The preview must carry out
  // neither K nor E, yet still show the text of the C line.
  write_pak("ERCCA-A.PAK", "T Page\nN 1 1 1 0 0\nK C:\\TAMBO\\DATA\\KEEP.TXT\nE C:\\TAMBO\\DATA\\ADDED.TXT\nC \"SHOWN\" 0CH\n*\n");
  auto run = vantex("<A-v><snap:preview><Esc><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.snap("preview").find_row("SHOWN"), -1) << run.snap("preview").screen();
  EXPECT_TRUE(fs::exists(data("KEEP.TXT")));
  EXPECT_FALSE(fs::exists(data("ADDED.TXT")));
  EXPECT_FALSE(fs::exists(out_));
  // Printing runs them.
  run = vantex("1<F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(fs::exists(data("KEEP.TXT")));
  // The whole file is compared, so it also shows that the K and E lines send nothing to the
  // printer and that the earlier preview left nothing behind.
  EXPECT_EQ(read(out_), "SHOWN\f");
}

TEST_F(Menus, HelpFromTheMenuAndBack) {
  auto run = vantex("<A-h><snap:help><Esc><snap:main><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& help = run.snap("help");
  // Help takes the place of the menu screen, so the menu's title must be gone while it is shown.
  EXPECT_EQ(help.find_row("MAIN PRINT-MENU"), -1) << help.screen();
  EXPECT_NE(help.find_row("preview: the printed pages on screen; nothing is printed"), -1) << help.screen();
  EXPECT_EQ(item_rows(run.snap("main")).size(), 2u);
}

}  // namespace
}  // namespace printe2e
