// The print program's diagnostics as support meets them: the version screen
// of Alt-T, diagnostic mode by the hidden key sequence and by the variable,
// the trace toggle, the heap walk, the data dump, the palettes and the DOS
// shell.
#include <stdlib.h>

#include <algorithm>

#include "print/diagnostics/diagnostics.h"
#include "tests/print_e2e/print_home.h"

namespace printe2e {
namespace {

// The fixture has no SetUp of its own, so a test starts with the items that PrintToFile leaves in
// the menu. A test that needs known commands calls write_jump_pak before its run, which puts them
// behind item A.
class Diagnostics : public PrintToFile {
 protected:
  // Item A: a block that jumps over a line, and a block with a variable.
  void write_jump_pak(bool with_name_block = true) {
    // G THERE must pass over the SKIPPED line and go on at the label, so the output tells whether
    // the jump worked. The optional second block holds &FILE& and a second label for the data
    // dump. The std::string around the choice is needed because two plain literals cannot be
    // joined with +.
    write(pak("ERCCA-A.PAK"),
          "V 110787\nT Jumps\n"
          "T Jump\nN 1 1 1 0 0\nG THERE\nC \"SKIPPED\" 0DH 0AH\n: THERE\nC \"AFTER\" 0DH 0AH 0CH\n*\n" +
              std::string(with_name_block ? "H Name\nN 2 1 1 0 0\nI \"N\" \"&FILE&\" \"LAST\"\n: LAST\n*\n" : ""));
  }
};

// Both ends of the range count: rows(v, 0, 7) gives eight strings. Blanks at the end of a row are
// dropped and a blank row becomes "", but leading blanks stay, so the expected lists must carry
// the indentation.
std::vector<std::string> rows(const plat::Snapshot& s, int from, int to) {
  std::vector<std::string> out;
  for (int r = from; r <= to; ++r) {
    std::string t = s.row(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back(t);
  }
  return out;
}

TEST_F(Diagnostics, VersionScreenAndTheDiagnosticKeysOutsideDiagnosticMode) {
  // The x tests a key that the version screen refuses. The four keys after the menu snapshot are
  // diagnostic keys, pressed here while the mode is off.
  auto run = vantex("<A-t><snap:version>x<Enter><snap:menu><C-d><A-u><A-7><A-1><snap:plain><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const auto& v = run.snap("version");
  // The code version line is wider than the screen: its first 80 characters end in "ACTI", so "VE"
  // stands alone on the next row and moves the rest down by one.
  EXPECT_EQ(rows(v, 0, 7), (std::vector<std::string>{
                               "Release version: 1.63.1",
                               "Code version: 1.6U  Pageing: NOT ACTIVE  Expando: NOT ACTIVE  Hard_replace: ACTI",
                               "VE",
                               "Compile version: 021892",
                               "Print version: 102688",
                               "PAK/PCD files. Version numbers that will work:",
                               "        ??????  071387  091687  092687  100787  110787",
                               "",
                           }))
      << v.screen();
  // Just the label is compared, because the memory figure after it differs from run to run.
  EXPECT_EQ(v.row(8).substr(0, 16), "Heap: _memavl()=");
  EXPECT_NE(v.row(9).find("Free system memory: "), std::string::npos);
  // The program drive has room: a real figure, not the -1 of a failure.
  EXPECT_EQ(v.row(9).find("Free disk space: -1"), std::string::npos) << v.row(9);
  // The expected size is taken from the file itself, so a change to the sample report does not
  // break the test. Both figures are the same here because the run is given one report.
  const std::string size = std::to_string(fs::file_size(data("SAMPLE.ECA")));
  EXPECT_EQ(trim(v.row(10)), "report_filesize: " + size + "        reportaw_filesize: " + size);
  // With the mode off the MISC KEYS list starts on row 11. With it on, a blank row and the SPECIAL
  // KEYS block push the same list down to row 17, as the next test expects.
  EXPECT_EQ(rows(v, 11, 17), (std::vector<std::string>{
                                 "MISC KEYS:",
                                 "   P     Stop printing.          F3    Exit print.",
                                 "   ALT-T Tell print info.",
                                 "   ALT-0 Infinite copies.",
                                 "   ALT-A Will advance printer selected.",
                                 "   ALT-C Configuration checking toggle (on/off).",
                                 "",
                             }));
  EXPECT_EQ(v.text(24, 65, 14), "* Hit RETURN *");
  // Only Enter leaves it; then the menu is back.
  EXPECT_EQ(run.snap("menu").bells, 1);
  EXPECT_EQ(item_rows(run.snap("menu")).size(), kShippedItems) << run.snap("menu").screen();
  // Outside diagnostic mode the diagnostic keys are the menu's: they beep.
  const auto& plain = run.snap("plain");
  // Bells count from the previous snapshot, not from the start of the run: Ctrl-D, Alt-U, Alt-7
  // and Alt-1 give 4, and the one for x was already counted in "menu".
  EXPECT_EQ(plain.bells, 4);
  EXPECT_EQ(plain.find_row("PAK TRACE"), -1);
  // Row 3, column 1 holds the mark of diagnostic mode: "T" while it is on, a blank while it is
  // off.
  EXPECT_EQ(plain.text(3, 1, 1), " ");
}

TEST_F(Diagnostics, HiddenKeySequenceTogglesDiagnosticModeAndTheTrace) {
  // Either 0xFF or 0xFE opens the sequence, and its letters count in both cases. The second Alt-7
  // has to come before the closing vdx: the trace is switched off while the mode still accepts the
  // key.
  auto run = vantex("<0xFF>VDX<snap:on><A-7><snap:trace><A-t><snap:version><Enter><0xFE>vq<snap:wrong>"
                    "<A-7><0xFE>vdx<snap:off><F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const auto& on = run.snap("on");
  EXPECT_EQ(on.text(3, 1, 1), "T") << on.screen();
  // An accepted sequence is silent; a bell here would mean that one of its keys reached the menu.
  EXPECT_EQ(on.bells, 0);
  EXPECT_EQ(run.snap("trace").text(1, 0, 9), "PAK TRACE") << run.snap("trace").screen();
  const auto& v = run.snap("version");
  EXPECT_EQ(rows(v, 11, 22), (std::vector<std::string>{
                                 "",
                                 "SPECIAL KEYS:",
                                 "   ALT-7  PAK trace toggle, spawn, args, stateline.  ALT-1 color 1.",
                                 "   CTRL-D Dump data.                                 ALT-2 mono.",
                                 "   ALT-U  Heap Walk.                                 ALT-3 color 2.",
                                 "   ALT-S  DOS shell.      ALT-5 random ex test.      ALT-6 expando test.",
                                 "MISC KEYS:",
                                 "   P     Stop printing.          F3    Exit print.",
                                 "   ALT-T Tell print info.",
                                 "   ALT-0 Infinite copies.",
                                 "   ALT-A Will advance printer selected.",
                                 "   ALT-C Configuration checking toggle (on/off).",
                             }))
      << v.screen();
  // A wrong letter rings the bell and ends the sequence; diagnostic mode stays.
  EXPECT_EQ(run.snap("wrong").bells, 1);
  EXPECT_EQ(run.snap("wrong").text(3, 1, 1), "T");
  // The second sequence ends diagnostic mode.
  const auto& off = run.snap("off");
  EXPECT_EQ(off.text(3, 1, 1), " ") << off.screen();
  EXPECT_EQ(off.find_row("PAK TRACE"), -1);
}

TEST_F(Diagnostics, TheVariableTurnsDiagnosticModeOnAtTheJobStart) {
  // Without the name block the PAK has a single block, so the three snapshots cover the whole
  // trace.
  write_jump_pak(false);
  setenv(diag::job_variable_name().c_str(), "1", 1);
  // No hidden sequence is typed, so Alt-6 and Alt-7 can work only if the variable has turned the
  // mode on. Each Enter lets one traced command go.
  auto run = vantex("<snap:menu><A-6><snap:x><A-7>1<snap:t1><Enter><snap:t2><Enter><snap:t3><Enter><snap:after><F3>Y",
                    {"SAMPLE.ECA"});
  // The variable is removed before the first assertion, because a failed ASSERT leaves the test at
  // once and later tests would inherit the mode.
  unsetenv(diag::job_variable_name().c_str());
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("menu").text(3, 1, 1), "T") << run.snap("menu").screen();
  // Alt-6, the expando test flag, shows "X".
  EXPECT_EQ(run.snap("x").text(3, 10, 1), "X") << run.snap("x").screen();
  // With the trace on, every command of the run is shown before it runs;
  // the jump goes on at its label.
  std::vector<std::string> boxes;
  // The width of 30 just holds "WARNING: PAK TRACE 0 0 >GTHERE".
  for (const char* label : {"t1", "t2", "t3"}) boxes.push_back(trim(run.snap(label).text(11, 6, 30)));
  // The second number is the command's place in its block: G is 0, the skipped C is 1, the label 2
  // and the last C 3. The sequence 0, 2, 3 therefore proves the jump.
  EXPECT_EQ(boxes, (std::vector<std::string>{"WARNING: PAK TRACE 0 0 >GTHERE", "WARNING: PAK TRACE 0 2 >:THERE",
                                             "WARNING: PAK TRACE 0 3 >CAFTER"}))
      << run.trail();
  EXPECT_EQ(item_rows(run.snap("after")).size(), kShippedItems) << run.snap("after").screen();
  EXPECT_EQ(read(out_).find("SKIPPED"), std::string::npos);
  EXPECT_NE(read(out_).find("AFTER"), std::string::npos);
}

TEST_F(Diagnostics, RestartedRunWithTheStatelinesDiagnosticMark) {
  // A resumed run ("J") whose stateline has diagnostic mode on: the
  // version screen lists the special keys.
  const std::string line = "J~A~0101NF1F01TN0000FFFF~1~130~F000100~TF~01" + std::string(26, '@') + "~4";
  // The return command of arguments 3 and 4 then brings formpad back (the
  // keys end there).
  auto run = vantex("<A-t><snap:version><Enter><snap:menu><F3>Y", {"SAMPLE.ECA", line, "FORMPAD", "SAMPLE"});
  // The exit code is not checked here. The menu snapshot, taken before F3, shows that the part
  // under test was reached.
  ASSERT_TRUE(run.has_snap("menu")) << run.output << run.trail();
  EXPECT_EQ(run.snap("version").row(12), "SPECIAL KEYS:") << run.snap("version").screen();
  EXPECT_EQ(run.snap("menu").text(3, 1, 1), "T") << run.snap("menu").screen();
}

TEST_F(Diagnostics, HeapWalkListsTheAllocatorsBlocks) {
  // The walk takes two keys after Alt-U: the first x starts the listing and the second leaves it
  // for the menu.
  auto run = vantex("<0xFF>VDX<A-u><snap:start>x<snap:walk>x<snap:menu><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("start").row(0).substr(0, 30), "heapdump() Hit a key to start.");
  const auto& w = run.snap("walk");
  const std::string screen = w.screen();
  // Addresses and sizes change with each run, so only the fixed words of the listing are looked
  // for.
  EXPECT_NE(screen.find(" USED block 0x"), std::string::npos) << screen;
  EXPECT_NE(screen.find("OK - end of heap"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" total heap size takeup.  "), std::string::npos) << screen;
  EXPECT_NE(screen.find("memavl "), std::string::npos) << screen;
  EXPECT_EQ(trim(w.row(24)), "Done. Hit a key.");
  EXPECT_EQ(item_rows(run.snap("menu")).size(), kShippedItems);
}

TEST_F(Diagnostics, DataDumpScreens) {
  // The name block is wanted here: its &FILE& shows the difference between the raw and the
  // replaced listing, and its label is the second in the label list.
  write_jump_pak();
  // The first three screens just need Enter. After them come five pairs of a question and a
  // listing: x answers the question, and Enter leaves the listing for the next question.
  auto run = vantex("<0xFF>VDX<C-d><snap:d1><Enter><snap:d2><Enter><snap:d3><Enter><snap:ask>x<snap:pak>"
                    "<Enter><snap:askrep>x<snap:rep><Enter><snap:labels>x<snap:labellist><Enter>"
                    "<snap:pages>x<snap:pagemap><Enter><snap:spage>x<snap:spagelist><Enter><snap:end><F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const auto& d1 = run.snap("d1");
  EXPECT_EQ(trim(d1.row(1)), "# of printers = 5   current = 1") << d1.screen();
  EXPECT_EQ(d1.row(3).substr(0, 41), "pconfig[1] =  1   0   0   2  <Plain text ") << d1.screen();
  EXPECT_EQ(d1.row(9).substr(0, 13), "stateline = <");
  // The stage is shown as a character and as its code, and 'F' is 70.
  EXPECT_EQ(trim(d1.row(11)), "st.stage_f  = 'F' 70.");
  EXPECT_EQ(d1.text(24, 65, 14), "* Hit RETURN *");
  const auto& d2 = run.snap("d2");
  // Titles are shown in a field of 20: "Jumps" is filled up with 15 blanks, while item B's title
  // is cut after "Single page menu for".
  EXPECT_EQ(d2.row(0).substr(0, 28), "A = <Jumps               > <") << d2.screen();
  EXPECT_NE(d2.row(1).find("B = <Single page menu for> <                    > printer -901"), std::string::npos)
      << d2.screen();
  const auto& d3 = run.snap("d3");
  EXPECT_EQ(d3.text(1, 0, 3), " 1 ") << d3.screen();
  EXPECT_EQ(trim(d3.row(14)).substr(0, 3), "14 ");
  EXPECT_EQ(run.snap("ask").row(0).substr(0, 20), "Read selected pak [C") << run.snap("ask").screen();
  const auto& pak = run.snap("pak");
  EXPECT_NE(pak.row(3).find("---------> ord "), std::string::npos) << pak.screen();
  EXPECT_EQ(pak.row(4).substr(0, 12), "[0][0]   0.0") << pak.screen();
  EXPECT_NE(run.snap("askrep").screen().find("Read selected pak with replace ["), std::string::npos)
      << run.snap("askrep").screen();
  EXPECT_EQ(run.snap("pak").row(10).substr(0, 18), "[1][0]   0.0   >IN") << run.snap("pak").screen();
  EXPECT_NE(run.snap("pak").row(10).find("&FILE&"), std::string::npos);
  // The same row of the second listing must have lost the variable and show the report's name
  // without its extension.
  EXPECT_EQ(run.snap("rep").row(10).find("&FILE&"), std::string::npos);
  EXPECT_NE(run.snap("rep").row(10).find("SAMPLE"), std::string::npos) << run.snap("rep").screen();
  // Labels are listed in PAK order, one from each block.
  EXPECT_EQ(run.snap("labellist").row(0), "THERE") << run.snap("labellist").screen();
  EXPECT_EQ(run.snap("labellist").row(1), "LAST");
  EXPECT_EQ(run.snap("labels").row(0).substr(0, 27), "List PAK labels for current") << run.snap("labels").screen();
  EXPECT_EQ(run.snap("pages").row(0), "Dump page[] FFIELD data, or hit ESC to skip.")
      << run.snap("pages").screen();
  const std::string pm = run.snap("pagemap").screen();
  EXPECT_NE(pm.find("144 -   74   12   96 0"), std::string::npos) << pm;
  EXPECT_EQ(run.snap("spage").row(0).substr(0, 39), "List spage[0] data, or hit ESC to skip.");
  const std::string sl = run.snap("spagelist").screen();
  EXPECT_NE(sl.find("104 - shown:  , shownpg: 0, selected: 0, block: 0"), std::string::npos) << sl;
  // Back in the menu (the first snapshot of that name; the run's end takes another).
  const auto end = std::find_if(run.snaps.begin(), run.snaps.end(), [](const plat::Snapshot& s) { return s.label == "end"; });
  // This has to be an ASSERT, since the next line dereferences the iterator.
  ASSERT_NE(end, run.snaps.end());
  EXPECT_EQ(item_rows(*end).size(), kShippedItems) << end->screen();
}

TEST_F(Diagnostics, PaletteKeysWriteTheLoaderBlocksColours) {
  auto run = vantex("<snap:before><0xFF>VDX<A-2><snap:mono><A-3><snap:colour2><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  // The title of the menu is in colour 4.
  const int col = 3;  // "Print:" on row 4
  // The first index chooses the palette and the second the colour: Alt-2 selects palette 1 and
  // Alt-3 palette 2.
  EXPECT_EQ(run.snap("mono").attr(4, col), diag::kPalettes[1][4]) << run.snap("mono").screen();
  EXPECT_EQ(run.snap("colour2").attr(4, col), diag::kPalettes[2][4]);
  // This shows that the mono colour was not there from the start, so the match above comes from
  // the key.
  EXPECT_NE(run.snap("before").attr(4, col), diag::kPalettes[1][4]);
}

TEST_F(Diagnostics, DosShellRunsTheCommandInterpreter) {
  const fs::path marker = home_.home() / "shell-ran";
  const fs::path shell = home_.home() / "shell.sh";
  // The script stands in for the command interpreter and leaves a marker file as proof that it
  // ran. It ends by itself, so the key script needs no keys for the shell.
  write(shell, "#!/bin/sh\necho ran > '" + marker.string() + "'\n");
  // Without the execute permission the script could not be started as a program.
  fs::permissions(shell, fs::perms::owner_all);
  const char* old = getenv("COMSPEC");
  // The value is copied because a later setenv may change or free the text that getenv points to.
  const std::string saved = old ? old : "";
  setenv("COMSPEC", shell.c_str(), 1);
  auto run = vantex("<0xFF>VDX<A-s><snap:menu><F3>Y", {"SAMPLE.ECA"});
  // The old state comes back before the assertions can leave the test. A variable that was not set
  // is removed again, not left behind as an empty one.
  if (old) setenv("COMSPEC", saved.c_str(), 1);
  else unsetenv("COMSPEC");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_EQ(item_rows(run.snap("menu")).size(), kShippedItems) << run.snap("menu").screen();
}

}  // namespace
}  // namespace printe2e
