// formpad killed on a new report it never saved: the loader comes back to
// the file selector and says what happened, the report is listed as
// recoverable, and opening it offers the changes back.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::bin;
using testsupport::PtySession;

TEST(KilledProgram, TheSelectorComesBackAndListsTheNewReportAsRecoverable) {
  testsupport::SuiteHome home;
  ASSERT_EQ(home.run("<Esc>").exit_code, 0);  // provisions the installation
  const std::string h = home.home().string();
  auto p = std::make_unique<PtySession>([h] {
    ::setenv("HOME", h.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    if (::chdir(h.c_str()) != 0) return 127;
    const std::string tambo = bin("tambo");
    ::execl(tambo.c_str(), tambo.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
  ASSERT_TRUE(p->wait_for_text("Reports in")) << p->screen_text();
  p->send("N");
  ASSERT_TRUE(p->wait_for_text("New report name")) << p->screen_text();
  p->send("NEWREP\r");
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  p->send("Harbour Lane\r");
  ASSERT_TRUE(p->wait_for_text("A-1-2")) << p->screen_text();
  const pid_t formpad = testsupport::child_of(p->pid());
  ASSERT_GT(formpad, 0);
  ::kill(formpad, SIGKILL);

  // Back in the selector, not in the shell.
  ASSERT_TRUE(p->wait_for_text("to recover changes.")) << p->screen_text();
  const std::string list = p->screen_text();
  EXPECT_NE(list.find("Reports in"), std::string::npos) << list;
  EXPECT_NE(list.find("FORMPAD.EXE ended abnormally (signal 9). Open NEWREP.ECA to recover changes."),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("NEWREP.ECA"), std::string::npos) << list;
  EXPECT_NE(list.find("(not saved: recoverable) Harbour Lane"), std::string::npos) << list;
  EXPECT_FALSE(fs::exists(home.data_file("NEWREP.ECA")));

  // Opening it offers the changes; taken, then saved.
  p->send("\r");  // the newest first: NEWREP.ECA
  ASSERT_TRUE(p->wait_for_text("Recover unsaved changes <Y/N>?")) << p->screen_text();
  p->send("Y");
  ASSERT_TRUE(p->wait_for_text("Harbour Lane")) << p->screen_text();
  p->send("\x1bOP\x1bOR");  // F1, F3: leave with a save
  ASSERT_TRUE(p->wait_for_text("Reports in")) << p->screen_text();
  const auto values = testsupport::report_values(testsupport::SuiteHome::read_file(home.data_file("NEWREP.ECA")));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0], "Harbour Lane");
  EXPECT_EQ(p->screen_text().find("recoverable"), std::string::npos) << p->screen_text();
  p->send("\x1b");
  const int status = p->wait_exit(5000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
#endif
