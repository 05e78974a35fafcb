// The PAK run of the print program: doprint() and its queuing road, the stop
// key, printer switches between blocks, undefined pages, the commands the
// interpreter runs.
#include <gtest/gtest.h>

#include "print/pak_run/pak_commands.h"
#include "tests/print_engine/engine_fixture.h"

namespace {

using enginetest::box_lines;
using enginetest::Engine;

// A which of zero or less ends the program. The exit arrives here as a ProgramExit exception, so
// the test can go on to read the error box. Each value gets a fresh Engine because the throw
// breaks off the run halfway. The queued Enter answers the box.
TEST(DoPrint, RefusesWhichZeroAndMinusOne) {
  for (int which : {0, -1, -3}) {
    Engine e;
    e.type({13});
    EXPECT_THROW(run::doprint(e.run(), 14, 3, e.item_a(), which), testsupport::ProgramExit);
    EXPECT_EQ(box_lines(e).back(), "ERROR: doprint() arg4.");
  }
}

// The queuing road returns kStopped even when its script is missing, just as it does after a
// successful queuing, so the return value alone does not tell the two apart. The block table must
// hold item A's single block again, ready for the next run.
TEST(DoPrint, QueuingWithoutTheQueueScriptWarnsPrintsNothingAndLoadsThePakAgain) {
  Engine e;
  std::filesystem::remove(e.fx.host("ERCCA-Q.PAK"));  // the shipped one
  e.job.st.queue_f = 'N';
  e.type({13});
  EXPECT_EQ(e.print(e.item_a()), run::kStopped);
  EXPECT_EQ(box_lines(e), (std::vector<std::string>{"WARNING: Q PAK not found ......... will continue."}));
  EXPECT_FALSE(std::filesystem::exists(e.out_path()));
  EXPECT_EQ(e.job.blocks.count(), 1);
  EXPECT_EQ(*e.job.blocks.blocks[0].title, "ERC Condominium Addendum");
}

// The E line takes its first argument as the file and the rest as the text to append, so
// &FILE&.ECA arrives in the queue file as SAMPLE.ECA plus CR LF. The small n selects queuing just
// as the capital does in the test above.
TEST(DoPrint, QueuingRunsTheQueueScriptAfterSavingTheReportWithItsStateline) {
  Engine e;
  e.pak("ERCCA-Q.PAK", "T Queue\nN 1 1 0 0 0\nE &DATPATH&PRINT.ECQ &FILE&.ECA\n*\n");
  e.job.st.queue_f = 'n';
  EXPECT_EQ(e.print(e.item_a()), run::kStopped);
  EXPECT_EQ(e.fx.read_file("PRINT.ECQ"), "SAMPLE.ECA\r\n");
  EXPECT_FALSE(std::filesystem::exists(e.out_path()));
  // A second Report reads the file from disk, so the check sees what was saved and not what the
  // engine holds in memory. The ASSERT on an empty stateline guards the index [0] that follows.
  rpt::Report saved(e.def);
  ASSERT_TRUE(saved.load("C:\\SAMPLE.ECA"));
  ASSERT_FALSE(saved.stateline.empty());
  EXPECT_EQ(saved.stateline[0], 'Q');
  EXPECT_FALSE(e.run().queue_running);
  EXPECT_EQ(*e.job.blocks.blocks[0].title, "ERC Condominium Addendum");  // item A loaded again
}

// The x ahead of p is dropped, p raises the question and Y confirms it. No row of the page may
// stand between begin and stop, and the end command still follows the stop command, so the printer
// is closed as after a normal run.
TEST(StopKey, PDuringANineCopyRunEndsItWithThePrintersStopCommand) {
  Engine e;
  e.use_config(2);  // PCL: stop command form feed and reset
  e.type_ahead({'x', 'p'});
  e.type({'Y'});
  EXPECT_EQ(e.print(e.item_a(), '9'), run::kStopped);
  EXPECT_FALSE(e.run().stop);  // cleared by doprint()
  // The first byte of a command string is not sent to the printer, hence the substr(1) wherever
  // expected output is put together.
  const std::string begin = e.job.printer.begin_command().substr(1);
  const std::string stop = e.job.printer.stop_command().substr(1);
  const std::string end = e.job.printer.end_command().substr(1);
  EXPECT_EQ(e.printed(), begin + stop + end);
  EXPECT_NE(enginetest::screen_row(e.keys->seen.back(), 24).find("STOP PRINTING KEY HIT"), std::string::npos);
}

// A capital P counts as the stop key too. After N the output must equal the golden page byte for
// byte, so the question leaves no trace in print. The empty key queue shows that the a was read
// and dropped, not kept for a later prompt.
TEST(StopKey, NoGoesOnAndOtherKeysAreThrownAway) {
  Engine e;
  e.type_ahead({'a', 'P'});
  e.type({'N'});
  EXPECT_EQ(e.print(e.item_a()), 0);
  EXPECT_EQ(e.printed(),
            testsupport::read_host_file(std::string(SUITE_SOURCE_DIR) + "/tests/print_engine/golden/page1_text.prn"));
  EXPECT_TRUE(e.keys->keys.empty());
}

// The last number of each N line is the paper asked for. Block one (0) stays on the starting
// printer, block two (2) matches configuration 3 and opens it, block three (7) matches nothing.
// Configuration 3 then stays open, so "three" follows "two" without end or begin bytes between
// them.
TEST(ConfigOk, ABlockThatNeedsAnotherPaperSwitchesThePrinterAndOneThatMatchesNoneKeepsIt) {
  Engine e;
  e.job.tables.pconfig[3].ptype = 2;  // the Epson on pre-printed forms
  const std::string pak = e.pak("SWITCH.PAK",
                                "T plain\nN 1 1 0 0 0\nC \"one\"\n*\n"
                                "T form\nN 2 1 0 0 2\nC \"two\"\n*\n"
                                "T none\nN 3 1 0 0 7\nC \"three\"\n*\n");
  EXPECT_EQ(e.print(pak), 0);
  EXPECT_EQ(e.job.settings.current_printer, 3);
  const std::string esc_begin = e.job.printer.begin_command().substr(1);
  const std::string esc_end = e.job.printer.end_command().substr(1);
  // Plain text printer (no begin or end bytes), then the Epson opened with its begin command.
  EXPECT_EQ(e.printed(), "one" + esc_begin + "two" + "three" + esc_end);
}

// Configuration 3 would match the paper 2 of this block, but with config_check off the run stays
// on configuration 1. The block is still printed there, not skipped.
TEST(ConfigOk, LockedCheckingNeverSwitches) {
  Engine e;
  e.job.tables.pconfig[3].ptype = 2;
  e.job.settings.config_check = false;
  const std::string pak = e.pak("SWITCH.PAK", "T form\nN 1 1 0 0 2\nC \"two\"\n*\n");
  EXPECT_EQ(e.print(pak), 0);
  EXPECT_EQ(e.job.settings.current_printer, 1);
  EXPECT_EQ(e.printed(), "two");
}

// 0 and 21 lie just outside the range, while 2 is inside it but has no map; the three share one
// warning. It is no stop: after Enter the run goes on and returns 0.
TEST(MapPage, PagesOutsideOneToTwentyAndUndefinedPagesWarnAndPrintEmpty) {
  for (int page : {0, 2, 21}) {
    Engine e;
    const std::string pak = e.pak("PAGE.PAK", "T p\nN 1 1 0 0 0\nP " + std::to_string(page) + "\n*\n");
    e.type({13});
    EXPECT_EQ(e.print(pak), 0);
    EXPECT_EQ(box_lines(e), (std::vector<std::string>{"WARNING: mappage() page[" + std::to_string(page) +
                                                      "] not defined."}));
    // No map: no rows (the plain text printer sends nothing around them either).
    EXPECT_EQ(e.printed(), "") << page;
  }
}

// Two offset lines give two CR LF pairs before the first row. Its indent adds up from 6 for the
// printer, 0x20 = 32 for the print offset and 4 from the second number of the P line, which makes
// 42; 3 more blanks stand before the row's first text, 45 in all.
TEST(PrintPage, MarginsOfThePrinterThePrintOffsetAndTheOptionByte) {
  Engine e;
  e.use_config(3);  // Epson: left margin 6
  e.job.offset_lines = 2;
  e.job.offset_columns = 0x20;
  const std::string pak = e.pak("M.PAK", "T p\nN 1 1 0 0 0\nP 1 4\n*\n");
  EXPECT_EQ(e.print(pak), 0);
  const std::string out = e.printed();
  const std::string begin = e.job.printer.begin_command().substr(1);
  // This has to be an ASSERT: the cut below counts from the begin command plus 4 bytes, the two CR
  // LF pairs, and would pick the wrong text if they were not there.
  ASSERT_EQ(out.compare(0, begin.size() + 4, begin + "\r\n\r\n"), 0);
  const std::string first_row = out.substr(begin.size() + 4, out.find("\r\n", begin.size() + 4) - begin.size() - 4);
  EXPECT_EQ(first_row, std::string(6 + 32 + 4 + 3, ' ') + "Relocation Services of Ohio, Inc." + std::string(22, ' ') +
                           "RS-2026-0412");
}

// With /T /l the copy ends at Ctrl-Z and a line feed becomes CR LF; without switches the bytes go
// out unchanged, Ctrl-Z included. An E line with just a file name appends an empty line. The
// second K finds its file gone and says nothing, which is why the box list has no entry for it.
TEST(Commands, CopiesAppendsAndDeletes) {
  Engine e;
  // The literal is split after \x1a because a hex escape would otherwise take in the c as another
  // digit.
  e.fx.write_file("IN.TXT", "a\nb\x1a" "c\n");
  e.fx.write_file("GONE.TXT", "x");
  const std::string pak = e.pak("CMD.PAK",
                                "T c\nN 1 1 0 0 0\n"
                                "B IN.TXT /T /l\n"
                                "B IN.TXT\n"
                                "B MISSING.TXT\n"
                                "E LOG.TXT queued &FILE&\n"
                                "E LOG.TXT\n"
                                "K GONE.TXT\n"
                                "K GONE.TXT\n"
                                "{ Insert the letterhead\n"
                                "*\n");
  e.type({13, 13, 13});
  EXPECT_EQ(e.print(pak), 0);
  EXPECT_EQ(e.printed(), std::string("a\r\nb") + "a\nb\x1a" "c\n");
  EXPECT_EQ(e.fx.read_file("LOG.TXT"), "queued SAMPLE\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists(e.fx.host("GONE.TXT")));
  EXPECT_EQ(box_lines(e), (std::vector<std::string>{
                              "WARNING: bcopy(MISSING.TXT) Input file not found.",
                              "INFORMATIONAL: Insert the letterhead.",
                          }));
}

// The trace shows the stored form of a command, type letter in front and quotes gone, so C "x"
// reads Cx. A replacement box comes only for the E line, whose text changes; it shows the argument
// without the letter. That makes three boxes for the three Enters.
TEST(Commands, TheTraceShowsEveryCommandAndItsReplacement) {
  Engine e;
  e.run().trace = true;
  const std::string pak = e.pak("T.PAK", "T c\nN 1 1 0 0 0\nC \"x\"\nE LOG.TXT &FILE&\n*\n");
  e.type({13, 13, 13});
  EXPECT_EQ(e.print(pak), 0);
  EXPECT_EQ(box_lines(e), (std::vector<std::string>{"WARNING: PAK TRACE 0 0 >Cx.", "WARNING: PAK TRACE 0 1 >ELOG.TXT &FILE&.",
                                                    "WARNING: --REPLACED >LOG.TXT SAMPLE."}));
}

// Block and command count from 0: C "x" is command 0 and the G line command 1, hence B0 C1. The
// missing label is found when the G line runs, not while the PAK is loaded.
TEST(Commands, RunTimeErrorsOfThePakAreFatalWithBlockAndCommand) {
  Engine e;
  const std::string pak = e.pak("BAD.PAK", "T c\nN 1 1 0 0 0\nC \"x\"\nG nowhere\n*\n");
  e.type({13});
  EXPECT_THROW(e.print(pak), testsupport::ProgramExit);
  EXPECT_EQ(box_lines(e).back(), "ERROR: Label missing. {B0 C1 [C:\\BAD.PAK]}.");
}

}  // namespace

namespace {

// In the A line of this test X starts at column 10 and moves 5 columns with each pass, while Y
// stays at column 20. Pass 0 therefore prints 9 blanks, X, 9 blanks, Y, and pass 1 prints 14
// blanks, X, 4 blanks, Y. Leaving the dialogue after a pass sends the closing line ends even with
// Esc, but then "after" is not printed.
TEST(Alignment, TheDialogueMovesTheMarksUntilEnterAndEscStopsTheRun) {
  // An initializer_list does not own its keys. The arrays behind them live as long as the local
  // table cases, so a Case must not be copied to anywhere that outlives it.
  struct Case {
    std::initializer_list<uint16_t> keys;
    std::string printed;
    bool stopped;
  };
  const std::string nl = "\r\n";
  const Case cases[] = {
      // Enter at the prompt: carriage return and the line feeds
      {{13}, "\r" + nl + nl + "after", false},
      // Space: pass 0, pass 1, then Enter ends with a carriage return
      {{' ', ' ', 13},
       "\r" + std::string(9, ' ') + "X" + std::string(9, ' ') + "Y" + "\r" + std::string(14, ' ') + "X" +
           std::string(4, ' ') + "Y" + "\r" + nl + nl + "after",
       false},
      // after the last pass the passes start again
      {{' ', ' ', ' ', 27}, "\r" + std::string(9, ' ') + "X" + std::string(9, ' ') + "Y" + "\r" +
                                std::string(14, ' ') + "X" + std::string(4, ' ') + "Y" + "\r" +
                                std::string(9, ' ') + "X" + std::string(9, ' ') + "Y" + "\r" + nl + nl,
       true},
      // Esc at the prompt stops the run at once
      {{27}, "", true},
  };
  for (const Case& c : cases) {
    Engine e;  // the plain text printer: output kind 2, no margin, no alignment texts of its own
    const std::string pak = e.pak("AL.PAK", "T a\nN 1 1 0 0 0\nA 10 2 5 'X' 20 'Y' 'A' 2\nC \"after\"\n*\n");
    e.type(c.keys);
    EXPECT_EQ(e.print(pak), c.stopped ? run::kStopped : 0);
    EXPECT_EQ(e.printed(), c.printed);
    EXPECT_NE(enginetest::screen_row(e.keys->seen.front(), 14).find("_ Press RETURN to print or SPACE to align paper."),
              std::string::npos);
  }
}

TEST(Alignment, OnlyOnPrintersOfOutputKindTwoAndBadColumnsAreFatal) {
  {
    Engine e;
    e.use_config(2);  // laser printer: the command does nothing
    const std::string pak = e.pak("AL.PAK", "T a\nN 1 1 0 0 0\nA 10 2 5 'X' 20 'Y' 'A' 2\n*\n");
    EXPECT_EQ(e.print(pak), 0);
    // No screen was recorded, so the run never waited for a key: the prompt itself is left out,
    // not just the marks.
    EXPECT_TRUE(e.keys->seen.empty());
  }
  {
    Engine e;
    const std::string pak = e.pak("AL.PAK", "T a\nN 1 1 0 0 0\nA 10 2 5 'X' 110 'Y' 'A' 2\n*\n");
    // Space starts the pass in which column 110 is refused, and Enter answers the error box. The
    // bad column does not show up before the marks are to be printed.
    e.type({' ', 13});
    EXPECT_THROW(e.print(pak), testsupport::ProgramExit);
    EXPECT_NE(enginetest::screen_row(e.keys->seen.back(), 11).find("position_form() Bad values in align command"),
              std::string::npos);
  }
}

}  // namespace

namespace {

// Both tests hold only with &FILE& replaced: SAMPLE.TXT exists and SAMPLE equals SAMPLE, so each
// jumps to its label over the C line behind it. An unreplaced name would let "no-a " or "no-b "
// into the output.
TEST(Commands, TestsOfILinesAndJLinesSeeTheirVariablesReplaced) {
  Engine e;
  e.fx.write_file("SAMPLE.TXT", "x");
  const std::string pak = e.pak("IJ.PAK",
                                "T c\nN 1 1 0 0 0\n"
                                "I \"Y\" \"&FILE&.TXT\" \"a\"\nC \"no-a \"\n: a\n"
                                "J \"Y\" \"&FILE&\" \"==\" \"SAMPLE\" \"b\"\nC \"no-b \"\n: b\nC \"end\"\n*\n");
  EXPECT_EQ(e.print(pak), 0);
  EXPECT_EQ(e.printed(), "end");
}

// 90 is the code of Z. Unlike the queuing road this returns 0, although nothing was printed.
// resume_function must be back at 0, or the next run would be taken for an automatic one again.
TEST(DoPrint, AnAutomaticRunWithAnUnknownStatelineFunctionWarnsAndRunsNothing) {
  Engine e;
  e.run().resume_function = 'Z';
  e.type({13});
  EXPECT_EQ(e.print(e.item_a()), 0);
  EXPECT_EQ(box_lines(e), (std::vector<std::string>{"WARNING: Bad function in stateline[0] ascii(90)."}));
  EXPECT_EQ(e.printed(), "");
  EXPECT_EQ(e.run().resume_function, 0);
}

}  // namespace
