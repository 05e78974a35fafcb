// Work typed into formpad on a real terminal that ends the hard way: a
// hang-up, a stop request, a closed terminal, a kill. The chain runs through
// the loader in a pseudo-terminal; the report file tells what was kept.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/formpad_terminal.h"
#include "tests/support/pty_session.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PtySession;

class LostWork : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first run provisions the installation; the selector ends on Esc.
    auto first = home_.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
  }

  // formpad on SMITH.ECA through the loader, on a terminal.
  std::unique_ptr<PtySession> start_formpad(bool network_drive = false) {
    return testsupport::formpad_on_terminal(
        home_, "SMITH.ECA", network_drive ? std::vector<std::string>{"TAMBO_REMOTE_C=1"} : std::vector<std::string>{});
  }
  fs::path report() const { return home_.data_file("SMITH.ECA"); }
  std::string first_value() const {
    const auto values = testsupport::report_values(testsupport::SuiteHome::read_file(report()));
    return values.empty() ? "<no report>" : values[0];
  }

  testsupport::SuiteHome home_;
};

// Typed text, not yet past its field, is in the report after the program
// was asked to stop or lost its terminal; the next start says so.
TEST_F(LostWork, HangUpStopAndClosedTerminalSaveTheTypedText) {
  enum class End { kHangUp, kStop, kClosed };
  for (End end : {End::kHangUp, End::kStop, End::kClosed}) {
    SCOPED_TRACE(static_cast<int>(end));
    fs::remove(report());
    auto p = start_formpad();
    ASSERT_TRUE(p->started());
    ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
    p->send("Harbour Lane");
    ASSERT_TRUE(p->wait_for_text("Harbour Lane")) << p->screen_text();
    switch (end) {
      case End::kHangUp: ::kill(p->pid(), SIGHUP); break;
      case End::kStop: ::kill(p->pid(), SIGTERM); break;
      case End::kClosed: p->close_terminal(); break;
    }
    p->wait_exit(10000);
    EXPECT_EQ(first_value(), "Harbour Lane");

    auto again = start_formpad();
    ASSERT_TRUE(again->wait_for_text("Report saved when the connection was lost")) << again->screen_text();
    again->send("\r");
    ASSERT_TRUE(again->wait_for_text("A-1-1")) << again->screen_text();
    again->send("\x1bOP\x1bOR");  // F1, F3: leave with a save
    ASSERT_TRUE(again->wait_for_text("Reports in")) << again->screen_text();
  }
}

// Text typed in the addendum editor, the line being typed included, is in
// the addendum file after a hang-up, a stop request or a closed terminal,
// whether the editor was opened from the main menu or from a comment field
// (whose value stays as it was); the note is written because everything was
// saved.
TEST_F(LostWork, HangUpStopAndClosedTerminalSaveTheAddendumBeingTyped) {
  enum class End { kHangUp, kStop, kClosed };
  struct Case {
    const char* name;
    const char* open;   // keys from A-1-1 into the editor
    const char* shown;  // on screen once the editor is open
  };
  const Case cases[] = {
      {"sections menu",
       "\x1bOP\x1b"
       "a\r",
       "ADDENDUM WRITER SECTIONS"},
      // C-1-14 "Other fees": thirteen fields on from the first of screen C-1.
      {"comment field",
       "\x1bOPC\r\r\r\r\r\r\r\r\r\r\r\r\r\x1b"
       "a",
       "C-1-14"},
  };
  const fs::path addendum = home_.tambo_dir() / "ADDENDA" / "SMITH.ECA";
  for (const Case& c : cases) {
    for (End end : {End::kHangUp, End::kStop, End::kClosed}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(end)));
      fs::remove(report());
      fs::remove(addendum);
      auto p = start_formpad();
      ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
      p->send(c.open);
      ASSERT_TRUE(p->wait_for_text(c.shown)) << p->screen_text();
      ASSERT_TRUE(p->wait_for_text("Remaining Lines")) << p->screen_text();
      // A finished line, then one still being typed.
      p->send("Roof replaced in 2019.\rLobby carpet worn");
      ASSERT_TRUE(p->wait_for_text("Lobby carpet worn")) << p->screen_text();
      switch (end) {
        case End::kHangUp: ::kill(p->pid(), SIGHUP); break;
        case End::kStop: ::kill(p->pid(), SIGTERM); break;
        case End::kClosed: p->close_terminal(); break;
      }
      p->wait_exit(10000);
      const std::string text = testsupport::SuiteHome::read_file(addendum);
      EXPECT_NE(text.find("Roof replaced in 2019."), std::string::npos) << text;
      EXPECT_NE(text.find("Lobby carpet worn"), std::string::npos) << text;
      const auto values = testsupport::report_values(testsupport::SuiteHome::read_file(report()));
      ASSERT_EQ(values.size(), 337u);
      EXPECT_EQ(values[96 + 13], "") << "the comment field took the addendum's line";

      auto again = start_formpad();
      ASSERT_TRUE(again->wait_for_text("Report saved when the connection was lost")) << again->screen_text();
      again->send("\r");
      ASSERT_TRUE(again->wait_for_text("ERC CONDOMINIUM ADDENDUM")) << again->screen_text();
      EXPECT_EQ(again->screen_text().find("Recover unsaved changes"), std::string::npos) << again->screen_text();
      EXPECT_FALSE(fs::exists(addendum.parent_path() / ".SMITH.ECA.recovery"));
      again->send("\x1bOP\x1bOR");  // F1, F3: leave with a save
      ASSERT_TRUE(again->wait_for_text("Reports in")) << again->screen_text();
    }
  }
}

// A kill leaves the recovery copy of the last field left after a change;
// the next start offers it, and the answer decides what the report holds.
TEST_F(LostWork, AKillLeavesChangesToRecover) {
  for (const char* answer : {"Y", "N"}) {
    SCOPED_TRACE(answer);
    fs::remove(report());
    auto p = start_formpad();
    ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
    p->send("Harbour Lane\r");
    ASSERT_TRUE(p->wait_for_text("A-1-2")) << p->screen_text();
    const pid_t formpad = testsupport::child_of(p->pid());
    ASSERT_GT(formpad, 0);
    ::kill(formpad, SIGKILL);
    // The loader puts the terminal back, autowrap included.
    ASSERT_TRUE(p->read_until([&] {
      return p->output().find("ended abnormally") != std::string::npos ||
             p->screen_text().find("Reports in") != std::string::npos;
    })) << p->screen_text();
    const size_t killed = p->output().rfind("\x1b[?1049l");
    ASSERT_NE(killed, std::string::npos);
    EXPECT_NE(p->output().rfind("\x1b[?7h", killed), std::string::npos) << "autowrap left off";
    p.reset();
    EXPECT_FALSE(fs::exists(report()));

    auto again = start_formpad();
    ASSERT_TRUE(again->wait_for_text("Recover unsaved changes <Y/N>?")) << again->screen_text();
    again->send("x");  // not an answer: the bell, and the question stays
    again->send(answer);
    ASSERT_TRUE(again->wait_for_text("A-1-1")) << again->screen_text();
    EXPECT_EQ(again->screen_text().find("Harbour Lane") != std::string::npos, *answer == 'Y') << again->screen_text();
    again->send("\x1bOP\x1bOR");
    ASSERT_TRUE(again->wait_for_text("Reports in")) << again->screen_text();
    EXPECT_EQ(first_value(), *answer == 'Y' ? "Harbour Lane" : "");
    // Nothing is offered again after a save.
    for (const auto& e : fs::directory_iterator(report().parent_path()))
      EXPECT_EQ(e.path().filename().string().find(".recovery"), std::string::npos) << e.path();
  }
}

// A hang-up whose save cannot be done (a read-only report, here at the
// write-error prompt of the exit and in a field) writes no note: the next
// start offers the changes back instead.
TEST_F(LostWork, AHangUpThatCannotSaveKeepsTheChangesAsideWithoutTheNote) {
  struct Case {
    const char* where;
    const char* keys;   // after typing in the first field
    const char* shown;  // on screen before the hang-up
  };
  const Case cases[] = {
      {"in the field", "", "Harbour Lane"},
      {"at the exit's prompt", "\x1bOP\x1bOR", "A=Abort/R=Retry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    fs::remove(report());
    home_.write_file(report(), "");  // a new report
    ::chmod(report().c_str(), 0444);
    auto p = start_formpad();
    ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
    p->send("Harbour Lane");
    ASSERT_TRUE(p->wait_for_text("Harbour Lane")) << p->screen_text();
    p->send(c.keys);
    ASSERT_TRUE(p->wait_for_text(c.shown)) << p->screen_text();
    ::kill(p->pid(), SIGHUP);
    p->wait_exit(10000);
    p.reset();
    EXPECT_EQ(home_.read_file(report()), "");
    EXPECT_FALSE(fs::exists(report().parent_path() / ".SMITH.ECA.saved-on-hangup"));
    const auto kept = testsupport::report_values(home_.read_file(report().parent_path() / ".SMITH.ECA.recovery"));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0], "Harbour Lane");

    ::chmod(report().c_str(), 0644);
    auto again = start_formpad();
    ASSERT_TRUE(again->wait_for_text("Recover unsaved changes <Y/N>?")) << again->screen_text();
    EXPECT_EQ(again->screen_text().find("Report saved when the connection was lost"), std::string::npos);
    again->send("Y");
    ASSERT_TRUE(again->wait_for_text("Harbour Lane")) << again->screen_text();
    again->send("\x1bOP\x1bOR");
    ASSERT_TRUE(again->wait_for_text("Reports in")) << again->screen_text();
    EXPECT_EQ(first_value(), "Harbour Lane");
  }
}

// A kill in the addendum editor leaves the recovery copy of the addendum
// (written when the editor moved off the finished line); the next start
// offers it with the report's, and Y brings the text back.
TEST_F(LostWork, AKillInTheAddendumEditorLeavesItsTextToRecover) {
  const fs::path addendum = home_.tambo_dir() / "ADDENDA" / "SMITH.ECA";
  auto p = start_formpad();
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  p->send(
      "\x1bOP\x1b"
      "a\r");  // F1, Alt-A, the first section
  ASSERT_TRUE(p->wait_for_text("Remaining Lines")) << p->screen_text();
  p->send("Elevator rebuilt.\r");
  ASSERT_TRUE(p->read_until([&] { return fs::exists(addendum.parent_path() / ".SMITH.ECA.recovery"); }));
  const pid_t formpad = testsupport::child_of(p->pid());
  ASSERT_GT(formpad, 0);
  ::kill(formpad, SIGKILL);
  ASSERT_TRUE(p->wait_for_text("Reports in")) << p->screen_text();  // the selector comes back
  p->send("\x1b");
  p->wait_exit(2000);
  p.reset();
  EXPECT_FALSE(fs::exists(addendum));

  auto again = start_formpad();
  ASSERT_TRUE(again->wait_for_text("Recover unsaved changes <Y/N>?")) << again->screen_text();
  again->send("Y");
  again->send(
      "\x1bOP\x1b"
      "a\r");
  ASSERT_TRUE(again->wait_for_text("Elevator rebuilt.")) << again->screen_text();
  again->send("\x1bOR\x1bOR\x1bOR");  // F3 out of the editor, the menu and formpad, saving
  ASSERT_TRUE(again->wait_for_text("Reports in")) << again->screen_text();
  EXPECT_NE(testsupport::SuiteHome::read_file(addendum).find("Elevator rebuilt."), std::string::npos);
  EXPECT_FALSE(fs::exists(addendum.parent_path() / ".SMITH.ECA.recovery"));
}

// A second formpad on a report that is open goes back to the file selector;
// the claim goes with the process that held it, however it ended. On a
// network drive the report carries the hidden mark while it is open.
TEST_F(LostWork, TwoFormpadsOnOneReport) {
  for (bool network : {false, true}) {
    SCOPED_TRACE(network ? "network drive" : "local drive");
    fs::remove(report());
    home_.write_file(report(), "");  // an empty file: a new report
    auto first = start_formpad(network);
    ASSERT_TRUE(first->wait_for_text("A-1-1")) << first->screen_text();
    first->send("Harbour Lane\r");
    ASSERT_TRUE(first->wait_for_text("A-1-2")) << first->screen_text();
    if (network) {
      EXPECT_GT(::getxattr(report().c_str(), "user.DOSATTRIB", nullptr, 0), 0) << "no hidden mark";
    }

    auto second = home_.run("<snap:inuse><Enter><snap:selector><Esc>", {"C:\\TAMBO\\FORMPAD.EXE", "SMITH.ECA"});
    EXPECT_EQ(second.exit_code, 0) << second.output;
    const plat::Snapshot& s = second.snap("inuse");
    EXPECT_EQ(s.row(22), "Report in use on another workstation") << s.screen();
    EXPECT_TRUE(second.snap("selector").contains("Reports in")) << second.snap("selector").screen();
    EXPECT_EQ(home_.read_file(report()), "");  // the second one saved nothing

    // The first one leaves normally and saves; the mark goes with it.
    first->send("\x1bOP\x1bOR");
    ASSERT_TRUE(first->wait_for_text("Reports in")) << first->screen_text();
    EXPECT_EQ(first_value(), "Harbour Lane");
    uint8_t attr = 0;
    char text[16] = {};
    if (::getxattr(report().c_str(), "user.DOSATTRIB", text, sizeof text - 1) > 0)
      attr = static_cast<uint8_t>(std::strtoul(text, nullptr, 16));
    EXPECT_EQ(attr & 0x02, 0) << "hidden mark left: " << text;
    first.reset();

    // A claim does not outlive its process.
    auto killed = start_formpad(network);
    ASSERT_TRUE(killed->wait_for_text("A-1-2")) << killed->screen_text();
    const pid_t formpad = testsupport::child_of(killed->pid());
    ASSERT_GT(formpad, 0);
    ::kill(formpad, SIGKILL);
    ASSERT_TRUE(killed->wait_for_text("Reports in")) << killed->screen_text();  // the selector comes back
    killed->send("\x1b");
    killed->wait_exit(5000);
    killed.reset();
    auto after = home_.run("<snap:open><F1><F3><Esc>", {"C:\\TAMBO\\FORMPAD.EXE", "SMITH.ECA"});
    EXPECT_EQ(after.exit_code, 0) << after.output;
    EXPECT_EQ(testsupport::position_code(after.snap("open")), "A-1-2") << after.snap("open").screen();
  }
}

}  // namespace
#endif
