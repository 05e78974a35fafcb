// The print program and formpad on one report at once: formpad on a real
// terminal with a change typed and not saved, a queue pass from the shell
// (as from cron) printing the report meanwhile.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/formpad_terminal.h"
#include "tests/support/pty_session.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PtySession;

class PrintWhileEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = home_.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_TRUE(home_.set_config("PRN", "file:" + printed_.string()));
    auto made = home_.run("Saved Client Name<F1><F3><Esc>", {"C:\\TAMBO\\FORMPAD.EXE", "SMITH.ECA"});
    ASSERT_EQ(made.exit_code, 0) << made.output;
  }
  std::unique_ptr<PtySession> start_formpad() { return testsupport::formpad_on_terminal(home_, "SMITH.ECA"); }
  testsupport::SuiteHome home_;
  fs::path printed_ = home_.home() / "prn.out";
};

// A queued report that formpad holds is printed as it was last saved, and
// the pass says so; formpad's change is saved when the user leaves.
TEST_F(PrintWhileEditing, AQueuePassPrintsTheLastSavedVersionAndSaysSo) {
  auto p = start_formpad();
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  p->send("Typed ");
  ASSERT_TRUE(p->wait_for_text("Typed Saved Client Name")) << p->screen_text();

  testsupport::SuiteHome::write_file(home_.data_file("PRINT.ECQ"), "SMITH.ECA\r\n");
  auto pass = home_.run("", {"--print-queue", "PRINT.ECQ"});
  EXPECT_EQ(pass.exit_code, 0) << pass.output;
  EXPECT_NE(pass.output.find("SMITH.ECA is open in formpad: printed as last saved"), std::string::npos)
      << pass.output;
  const std::string printed = testsupport::SuiteHome::read_file(printed_);
  EXPECT_NE(printed.find("Saved Client Name"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Typed"), std::string::npos) << printed;

  p->send("\x1bOP\x1bOR");  // F1, F3: leave with a save
  ASSERT_TRUE(p->wait_for_text("Reports in")) << p->screen_text();
  const auto values = testsupport::report_values(testsupport::SuiteHome::read_file(home_.data_file("SMITH.ECA")));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0], "Typed Saved Client Name");

  // Without formpad on it, the pass prints it without a word.
  fs::remove(printed_);
  auto quiet = home_.run("", {"--print-queue", "PRINT.ECQ"});
  EXPECT_EQ(quiet.exit_code, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find("open in formpad"), std::string::npos) << quiet.output;
  EXPECT_NE(testsupport::SuiteHome::read_file(printed_).find("Typed Saved Client Name"),
            std::string::npos);
}

}  // namespace
#endif
