// Printing from the shell when it cannot be done: standard error names the
// report (or the queue line) and the cause, and the exit status is 1.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/print_e2e/print_home.h"

namespace printe2e {
namespace {

class ShellFailures : public PrintToFile {};

TEST_F(ShellFailures, DamagedReportsAndBadQueueFilesAreNamedWithTheirCause) {
  const std::string sample = read(data("SAMPLE.ECA"));
  write(data("CUT.ECA"), sample.substr(0, 300));
  write(data("HEAD.ECA"), std::string("ECA:\0\0\x05garbage", 14));
  write(data("BADNAME.ECQ"), "\x01\x02 garbage\r\nSAMPLE.ECA\r\n");
  write(data("MISSING.ECQ"), "NONE.ECA\r\n\xC1.ECA\r\nSAMPLE.ECA\r\n");  // the second line is done already
  write(data("DAMAGED.ECQ"), "CUT.ECA\r\nSAMPLE.ECA\r\n");
  write(data("LOCKED.ECQ"), "SAMPLE.ECA\r\n");
  ::chmod(data("LOCKED.ECQ").c_str(), 0444);  // the DOS read-only attribute
  struct Case {
    std::vector<std::string> args;
    std::string error;  // standard error, whole, then what standard output says was printed
    size_t forms;       // the sample's pages printed
  };
  const std::string printed = "Printed 1 page to " + out_.string() + "\n";
  const Case cases[] = {
      {{"--print", "CUT"},
       "tambo: printing CUT.ECA failed: Report CUT.ECA is cut short in field 16 of 337. Nothing is printed from it.\n",
       0},
      {{"--print", "HEAD"},
       "tambo: printing HEAD.ECA failed: Report HEAD.ECA is cut short in its header. Nothing is printed from it.\n",
       0},
      {{"--print-queue", "BADNAME.ECQ"},
       "tambo: BADNAME.ECQ line 1: not a report name (A report name may hold letters and digits only.), skipped\n" +
           printed,
       1},
      {{"--print-queue", "MISSING.ECQ"},
       "tambo: MISSING.ECQ line 1: NONE.ECA is not in C:\\TAMBO\\DATA\\, skipped\n" + printed, 1},
      // The pass goes on after a report it cannot read.
      {{"--print-queue", "DAMAGED.ECQ"},
       "tambo: DAMAGED.ECQ line 1: report CUT.ECA is cut short in field 16 of 337, skipped\n" + printed, 1},
      {{"--print-queue", "LOCKED.ECQ"},
       "tambo: cannot print: C:\\TAMBO\\DATA\\LOCKED.ECQ cannot be opened for reading and writing (Access denied)\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::error_code ec;
    fs::remove(out_, ec);
    auto run = home_.run("", c.args);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(run.output, c.error);
    EXPECT_EQ(count_of(fs::exists(out_) ? read(out_) : "", "Relocation Services of Ohio, Inc."), c.forms);
  }
}

// The report's folder on a full disk: a small tmpfs mounted over DATA in a
// user and mount namespace of its own, so that no privilege is needed. A
// stand-in for tambo does that once DATA exists (after the first run), with
// the sample report and a file that fills the rest.
TEST(FullDisk, APrintWhoseWorkFileFindsTheDiskFullSaysDiskFull) {
  if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no user namespaces here";
  const fs::path bin = fs::temp_directory_path() / ("full-disk-bin-" + std::to_string(::getpid()));
  fs::create_directories(bin);
  testsupport::SuiteHome::write_file(
      bin / "tambo",
      "#!/bin/sh\n"
      "real=" SUITE_BIN_DIR
      "/tambo\n"
      "data=\"$HOME/.local/share/tambo/C/TAMBO/DATA\"\n"
      "[ -d \"$data\" ] || exec \"$real\" \"$@\"\n"
      "cp \"$data/SAMPLE.ECA\" \"$HOME/sample.eca\"\n"
      "exec unshare -rm sh -c 'mount -t tmpfs -o size=16k tmpfs \"$1\" && cp \"$HOME/sample.eca\" \"$1/SAMPLE.ECA\" &&"
      " { dd if=/dev/zero of=\"$1/FILL\" bs=1k count=64 2>/dev/null; shift; exec \"$@\"; }' sh \"$data\" \"$real\" "
      "\"$@\"\n");
  ::chmod((bin / "tambo").c_str(), 0755);
  {
    testsupport::SuiteHome home({"2026-12-22 10:00:00", bin.string()});
    ASSERT_EQ(home.run("<Esc>").exit_code, 0);
    auto run = home.run("", {"--print", "SAMPLE"});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(run.output, "tambo: printing SAMPLE.ECA failed: Error writing C:\\TAMBO\\DATA\\SAMPLE.ECS: Disk full\n");
  }
  fs::remove_all(bin);
}

}  // namespace
}  // namespace printe2e
