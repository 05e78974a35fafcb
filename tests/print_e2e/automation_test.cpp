// Print runs that go on without the user, through the loader: a PAK that
// hands over to another program and is resumed afterwards, and reports
// queued with their settings and printed later in one queue pass.
#include <sys/stat.h>

#include <algorithm>

#include "tests/print_e2e/print_home.h"

namespace printe2e {
namespace {

class Automation : public PrintToFile {
 protected:
  void write_pak(const std::string& name, const std::string& title, const std::string& body) {
    write(pak(name), "V 110787\nT " + title + "\n" + body);
  }
  // A program of the test in the suite's program folder.
  void write_program(const std::string& name, const std::string& script) {
    const fs::path p = home_.tambo_dir() / name;
    write(p, "#!/bin/sh\n" + script);
    ::chmod(p.c_str(), 0755);
  }
};

// Item A, printed in two copies, hands over to a program in the middle of
// its loop over the copies; the loader runs it and starts the print program
// again, which goes on after the command and at the copy it was printing:
// every piece is printed once per pass, and the program ran each time with
// its arguments.
TEST_F(Automation, AHandOverRunsTheProgramAndTheRunGoesOnWhereItStopped) {
  write_program("HELPER.EXE", "echo \"helper $*\" >> \"$HOME/helper.log\"\n");
  write_pak("ERCCA0.PAK", "Hand-over item",
            "T page\nN 1 1 0 0 0\n: top\nC \"before \"\nO HELPER.EXE one two\nC \"after \"\nL top\nC \"end\"\n*\n");
  auto run = vantex("2<snap:back><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::string four;
  for (int i = 0; i < 4; ++i) four += "helper one two\n";
  EXPECT_EQ(read(home_.home() / "helper.log"), four);
  const std::string printed = read(out_);
  const size_t first = printed.find("before ");
  ASSERT_NE(first, std::string::npos) << printed;
  const std::string pass = "before after before after end";
  EXPECT_EQ(printed.substr(first, 2 * pass.size()), pass + pass) << printed;
  EXPECT_EQ(count_of(printed, "before"), 4u) << printed;
  // The resumed print program is back in its menu, waiting for the user.
  const auto& back = run.snap("back");
  EXPECT_EQ(back.program, "VANTEX");
  EXPECT_NE(back.row(0).find("*** MAIN PRINT-MENU [ERCC Form] ***"), std::string::npos) << back.screen();
  EXPECT_EQ(run.last().row(23), "Loading Previous Program...");
  EXPECT_FALSE(fs::exists(data("SAMPLE.ECS")));  // the resumed job removed its work file
}

// The whole road from formpad: Alt-P, item A hands over to a program and is
// resumed, and F3 in the resumed print program goes back to formpad on the
// field where Alt-P was pressed.
TEST_F(Automation, AHandOverFromAPrintRunStartedByFormpadComesBackToFormpad) {
  make_report("SMITH.ECA");
  write_program("HELPER.EXE", "echo \"helper $*\" >> \"$HOME/helper.log\"\n");
  write_pak("ERCCA0.PAK", "Hand-over item", "T page\nN 1 1 0 0 0\nC \"before \"\nO HELPER.EXE x\nC \"after\"\n*\n");
  auto run = formpad("<PgDn><Down><snap:there><F1><A-p>1<snap:resumed><F3>Y<snap:back><F1><F3><Esc>", "SMITH.ECA");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(read(home_.home() / "helper.log"), "helper x\n");
  const std::string printed = read(out_);
  EXPECT_EQ(count_of(printed, "before "), 1u) << printed;
  EXPECT_EQ(count_of(printed, "after"), 1u) << printed;
  EXPECT_LT(printed.find("before "), printed.find("after"));
  EXPECT_EQ(run.snap("resumed").program, "VANTEX");
  const auto& back = run.snap("back");
  EXPECT_EQ(back.program, "formpad") << run.trail();
  EXPECT_EQ(position_code(back), position_code(run.snap("there"))) << back.screen();
}

// A hand-over to a program that does not exist stops the run with the
// warning; the print program stays and nothing is resumed.
TEST_F(Automation, AHandOverToAMissingProgramStopsTheRun) {
  write_pak("ERCCA0.PAK", "Hand-over item", "T page\nN 1 1 0 0 0\nC \"before \"\nO NOWHERE.EXE\nC \"after\"\n*\n");
  auto run = vantex("1<snap:warn><Enter><snap:menu><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(box_rows(run.snap("warn"))[1].find("│WARNING: spawn() File not found: NOWHERE.EXE. "), std::string::npos)
      << run.snap("warn").screen();
  EXPECT_EQ(read(out_).find("after"), std::string::npos);
  EXPECT_NE(run.snap("menu").row(0).find("MAIN PRINT-MENU"), std::string::npos);
  EXPECT_EQ(run.output.find("tambo:"), std::string::npos) << run.output;  // the loader started nothing else
}

// A hand-over to a file the loader would not start (a script without "#!"
// needs a shell the loader does not give) stops the run with a warning
// instead of ending the print program: the job is not lost.
TEST_F(Automation, AHandOverToAScriptWithoutItsFirstLineStopsTheRun) {
  const fs::path script = home_.tambo_dir() / "NOLINE.BAT";
  write(script, "echo ran >> \"$HOME/noline.log\"\n");
  ::chmod(script.c_str(), 0755);
  write_pak("ERCCA0.PAK", "Hand-over item", "T page\nN 1 1 0 0 0\nC \"before \"\nO NOLINE.BAT\nC \"after\"\n*\n");
  auto run = vantex("1<snap:warn><Enter><snap:menu><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto box = box_rows(run.snap("warn"));
  EXPECT_NE(box[1].find("│WARNING: spawn() Cannot start NOLINE.BAT: not a program of this "), std::string::npos)
      << run.snap("warn").screen();
  EXPECT_NE(box[2].find("│system (a script needs #! on its first line). "), std::string::npos)
      << run.snap("warn").screen();
  EXPECT_FALSE(fs::exists(home_.home() / "noline.log"));
  const std::string printed = read(out_);
  EXPECT_NE(printed.find("before "), std::string::npos) << printed;
  EXPECT_EQ(printed.find("after"), std::string::npos) << printed;
  EXPECT_NE(run.snap("menu").row(0).find("MAIN PRINT-MENU"), std::string::npos);
  EXPECT_EQ(run.output.find("tambo:"), std::string::npos) << run.output;
}

// An automatic run sets the printer up as a run from the menu does: the
// begin command goes out once per job, and a job resumed after a hand-over
// does not send it again.
TEST_F(Automation, AutomaticRunsSendThePrintersBeginCommandOnce) {
  const fs::path lpt1 = home_.home() / "lpt1.out";
  set_device("LPT1", "file:" + lpt1.string());
  const std::string golden = std::string(SUITE_SOURCE_DIR) + "/tests/print_engine/golden/";
  // From the shell: the same bytes as item A (the values of page 1) printed
  // from the menu.
  values_item_a();
  struct Case {
    const char* printer;
    const char* golden;
  };
  for (const Case& c : {Case{"2", "page1_pcl.prn"}, Case{"3", "page1_escp.prn"}}) {
    std::error_code ec;
    fs::remove(lpt1, ec);
    auto run = home_.run("", {"--print", "SAMPLE", "--printer", c.printer, "--item", "A"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(read(lpt1), read(golden + c.golden)) << c.golden;
  }
  // A hand-over in the middle of the page on the LaserJet: begin and end
  // once around everything the job printed.
  std::error_code ec;
  fs::remove(lpt1, ec);
  write_program("HELPER.EXE", "exit 0\n");
  write_pak("ERCCA0.PAK", "Hand-over item", "T page\nN 1 1 0 0 0\nC \"before \"\nO HELPER.EXE\nC \"after\"\n*\n");
  const std::string laser = "C~A1~0101NF1F02TF0000FFFF~1~130~F000100~FF~01" + std::string(26, '@') + "~4";
  auto run = vantex("<snap:back><F3>Y", {"SAMPLE.ECA", laser});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string pcl_begin =
      "\x1b"
      "E\x1b&l2A\x1b&l0O\x1b&l8D\x1b&l0E\x1b(10U\x1b(s0p16.67h8.5v0s0b0T";
  EXPECT_EQ(read(lpt1), pcl_begin +
                            "before after\x1b"
                            "E");
}

// Queuing on: printing saves the report with its stateline and runs the
// queue script instead; the queue pass then prints every queued report
// with the copies that were asked for.
TEST_F(Automation, QueuedReportsPrintInTheQueuePassWithTheirOwnCopies) {
  make_report("R1.ECA");
  write_pak("ERCCA-Q.PAK", "Queue", "T queue\nN 1 1 0 0 0\nE &DATPATH&PRINT.ECQ &FILE&.ECA\n*\n");
  // S opens the configuration menu, Q turns queuing on, Esc goes back.
  auto queued = vantex("SQ<Esc>2<snap:queued><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(queued.exit_code, 0) << queued.output;
  queued = vantex("SQ<Esc>3<F3>Y", {"R1.ECA"});
  ASSERT_EQ(queued.exit_code, 0) << queued.output;
  EXPECT_FALSE(fs::exists(out_)) << read(out_);  // nothing printed yet
  ASSERT_EQ(read(data("PRINT.ECQ")), "SAMPLE.ECA\r\nR1.ECA\r\n");

  auto pass = vantex("<snap:never><Esc>", {"PRINT.ECQ"});
  ASSERT_EQ(pass.exit_code, 0) << pass.output;
  EXPECT_FALSE(pass.has_snap("never")) << pass.trail();  // no key was waited for
  const std::string printed = read(out_);
  EXPECT_EQ(count_of(printed, "Relocation Services of Ohio, Inc."), 2u);  // SAMPLE twice
  EXPECT_EQ(count_of(printed, "\f"), 5u);                                 // and R1 three times
  EXPECT_EQ(read(data("PRINT.ECQ")), "SAMPLE.ECA\r\nR1.ECA\r\n");        // marks cleared
  EXPECT_FALSE(fs::exists(data("SAMPLE.ECS")));
  EXPECT_FALSE(fs::exists(data("R1.ECS")));
}

// The shipped queue script: with queuing on, printing adds the report to
// PRINT.ECQ with its settings (here the LaserJet chosen with Alt-A and two
// copies), and the queue pass from the shell prints it as it was asked for.
TEST_F(Automation, TheShippedQueueScriptQueuesForThePassFromTheShell) {
  ASSERT_TRUE(fs::exists(pak("ERCCA-Q.PAK")));
  const fs::path lpt1 = home_.home() / "lpt1.out";
  set_device("LPT1", "file:" + lpt1.string());
  make_report("R1.ECA");
  auto queued = vantex("<A-a>SQ<Esc>2<snap:queued><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(queued.exit_code, 0) << queued.output;
  EXPECT_EQ(queued.snap("queued").bells, 0);
  queued = vantex("SQ<Esc>1<F3>Y", {"R1.ECA"});
  ASSERT_EQ(queued.exit_code, 0) << queued.output;
  ASSERT_EQ(read(data("PRINT.ECQ")), "SAMPLE.ECA\r\nR1.ECA\r\n");
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_FALSE(fs::exists(lpt1));

  auto pass = home_.run("", {"--print-queue", "PRINT.ECQ"});
  ASSERT_EQ(pass.exit_code, 0) << pass.output;
  EXPECT_EQ(pass.output, "Printed 2 pages to " + lpt1.string() + "\nPrinted 1 page to " + out_.string() + "\n");
  // SAMPLE twice on the LaserJet, set up and reset once; R1 once on the
  // plain text printer.
  const std::string laser = read(lpt1);
  EXPECT_EQ(count_of(laser, "Relocation Services of Ohio, Inc."), 2u);
  EXPECT_EQ(laser.rfind("\x1b"
                        "E\x1b&l2A",
                        0),
            0u)
      << laser.substr(0, 40);
  EXPECT_EQ(count_of(laser, "\x1b&l2A"), 1u);
  EXPECT_EQ(laser.substr(laser.size() - 2),
            "\x1b"
            "E");
  const std::string text = read(out_);
  EXPECT_EQ(count_of(text, "\f"), 1u);
  EXPECT_EQ(count_of(text, "Relocation Services of Ohio, Inc."), 0u);
}

// A stateline of the single page menu: its keys open the menu of item B,
// the pages of its bitmap are selected again and printed from the block of
// the line on, and its two F3 keys leave the program.
TEST_F(Automation, AStatelineOfTheSinglePageMenuSelectsItsPagesAgain) {
  write_pak("ERCCA0.PAK", "Three pages",
            "T one\nN 1 1 0 0 0\nC \"1\"\n*\nT two\nN 1 1 0 0 0\nC \"2\"\n*\nT three\nN 1 1 0 0 0\nC \"3\"\n*\n");
  struct Case {
    const char* bitmap;  // letters A, B, C of screen 1
    const char* block;   // the block the copies loop goes on at
    const char* printed;
  };
  for (const Case& c : {Case{"A@A", "00", "13"}, Case{"AAA", "01", "23"}, Case{"@A@", "00", "2"}}) {
    std::error_code ec;
    fs::remove(out_, ec);
    const std::string line = std::string("C~B^1~0101NF1F01TN0000FFFF~1~1") + c.block + "~F000100~FF~01" + c.bitmap +
                             std::string(23, '@') + "~4";
    ASSERT_EQ(line.size(), 74u);
    auto run = vantex("<snap:never><Esc>", {"SAMPLE.ECA", line});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_FALSE(run.has_snap("never")) << run.trail();
    const std::string printed = read(out_);
    EXPECT_EQ(printed.substr(printed.size() - std::string(c.printed).size()), c.printed) << c.bitmap << printed;
    EXPECT_EQ(count_of(printed, "1") + count_of(printed, "2") + count_of(printed, "3"),
              std::string(c.printed).size())
        << c.bitmap << printed;
  }
}

// Printing from the shell: no keys, the exit status says whether every page
// got out and standard output what went where; a failure is one line on
// standard error.
TEST_F(Automation, PrintingFromTheShell) {
  make_report("R1.ECA");
  write(data("PRINT.ECQ"), "SAMPLE.ECA\r\nR1.ECA\r\n");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    size_t forms;       // the sample's pages printed
    size_t feeds;       // pages printed in all
    std::string error;  // the line on standard error, or what standard output says
  };
  const std::string to = " to " + out_.string() + "\n";
  const Case cases[] = {
      // Without --item: item C, the complete report (of the sample only its
      // form page: it has no letter, addendum, photo pages or invoice).
      {{"--print", "SAMPLE"}, 0, 1, 1, "Printed 1 page" + to},
      {{"--print", "SAMPLE.ECA", "--copies", "2", "--item", "a"}, 0, 2, 2, "Printed 2 pages" + to},
      {{"--print-queue", "PRINT.ECQ"}, 0, 1, 2, "Printed 1 page" + to + "Printed 1 page" + to},
      {{"--print", "NONE"}, 1, 0, 0, "tambo: cannot print: NONE.ECA is not in C:\\TAMBO\\DATA\\\n"},
      {{"--print", "SAMPLE", "--item", "B"},
       1,
       0,
       0,
       "tambo: cannot print: item B has no print script (ERCCA-B.PAK) in C:\\TAMBO\\PAK\\\n"},
      {{"--print-queue", "SAMPLE.ECA"}, 1, 0, 0, "tambo: cannot print: a queue file's name ends in Q: SAMPLE.ECA\n"},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove(out_, ec);
    auto run = home_.run("", c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[1] << run.output;
    const std::string printed = fs::exists(out_) ? read(out_) : "";
    EXPECT_EQ(count_of(printed, "Relocation Services of Ohio, Inc."), c.forms) << c.args[1];
    EXPECT_EQ(count_of(printed, "\f"), c.feeds) << c.args[1];
    EXPECT_EQ(run.output, c.error) << c.args[1];
  }
  // A printer that cannot take the pages: the error of the print program.
  set_device("PRN", "dev:/dev/full");
  auto run = home_.run("", {"--print", "SAMPLE"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.output, "tambo: printing SAMPLE.ECA failed: PRINTER OUT OF PAPER (device PRN)\n");
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

}  // namespace
}  // namespace printe2e
