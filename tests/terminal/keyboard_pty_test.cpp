// Pasted text, the 24-row window and the mouse as a user meets them on a
// real terminal: formpad through the loader in a pseudo-terminal, the
// terminal's own bytes for a bracketed paste and SGR mouse presses.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::bin;
using testsupport::PtySession;

const std::string kPasteStart = "\x1b[200~", kPasteEnd = "\x1b[201~";
const std::string kF1 = "\x1bOP", kF3 = "\x1bOR";

class KeyboardPty : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = home_.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
  }

  // formpad on SMITH.ECA through the loader, on a terminal of rows x 80.
  std::unique_ptr<PtySession> start_formpad(int rows = 25) {
    const std::string home = home_.home().string();
    return std::make_unique<PtySession>(
        [home] {
          ::setenv("HOME", home.c_str(), 1);
          ::unsetenv("XDG_CONFIG_HOME");
          ::unsetenv("XDG_DATA_HOME");
          ::unsetenv("TAMBO_MOUSE");
          if (::chdir(home.c_str()) != 0) return 127;
          const std::string tambo = bin("tambo");
          std::vector<char*> argv = {const_cast<char*>(tambo.c_str()), const_cast<char*>("C:\\TAMBO\\FORMPAD.EXE"),
                                     const_cast<char*>("SMITH.ECA"), nullptr};
          ::execv(argv[0], argv.data());
          return 127;
        },
        rows);
  }
  std::vector<std::string> values() const {
    return testsupport::report_values(testsupport::SuiteHome::read_file(home_.data_file("SMITH.ECA")));
  }
  // F1, F3: the report is saved and the selector comes back.
  static void save_and_leave(PtySession& p) {
    p.send(kF1 + kF3);
    ASSERT_TRUE(p.wait_for_text("Reports in")) << p.screen_text();
    p.send("\x1b");
    p.wait_exit(10000);
  }

  testsupport::SuiteHome home_;
};

TEST_F(KeyboardPty, BracketedPasteGoesIntoTheFieldAsText) {
  auto p = start_formpad();
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  // The programs ask for bracketed paste, and give it back at the end.
  EXPECT_NE(p->output().find("\x1b[?2004h"), std::string::npos);
  // A line break and an Esc sequence inside: text, not Enter and not a key.
  p->send(kPasteStart + "Harbour\r\nLane \xe2\x80\x93 North\x1b[B" + kPasteEnd);
  ASSERT_TRUE(p->wait_for_text("Harbour Lane - North[B")) << p->screen_text();
  EXPECT_NE(p->screen_text().find("A-1-1"), std::string::npos) << "the paste left the field: " << p->screen_text();
  save_and_leave(*p);
  EXPECT_NE(p->output().rfind("\x1b[?2004l"), std::string::npos);
  ASSERT_FALSE(values().empty());
  EXPECT_EQ(values()[0], "Harbour Lane - North[B");
}

TEST_F(KeyboardPty, BracketedPasteIntoTheAddendumEditorEndsParagraphs) {
  auto p = start_formpad();
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  p->send(kF1 +
          "\x1b"
          "a");  // the main menu, Alt-A
  ASSERT_TRUE(p->wait_for_text("ADDENDUM WRITER SECTIONS")) << p->screen_text();
  p->send("\x1b[B\r");
  ASSERT_TRUE(p->wait_for_text("Remaining Lines")) << p->screen_text();
  p->send(kPasteStart + "Pool fee is due monthly.\r\nThe reserve is funded." + kPasteEnd);
  ASSERT_TRUE(p->wait_for_text("The reserve is funded.")) << p->screen_text();
  EXPECT_NE(p->row(14).find("Pool fee is due monthly."), std::string::npos) << p->screen_text();
  EXPECT_NE(p->row(15).find("The reserve is funded."), std::string::npos) << p->screen_text();
  p->send(kF3);
  ASSERT_TRUE(p->wait_for_text("ADDENDUM WRITER SECTIONS")) << p->screen_text();
  p->send("\x1b");
  ASSERT_TRUE(p->read_until([&] { return p->screen_text().find("ADDENDUM WRITER SECTIONS") == std::string::npos; }))
      << p->screen_text();
  save_and_leave(*p);
}

// Most terminals open at 80 x 24 and ignore the request for 25 rows: the
// status row is shown all the same, below the rows that follow the cursor.
TEST_F(KeyboardPty, TwentyFourRowsShowTheStatusRow) {
  auto p = start_formpad(24);
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  EXPECT_TRUE(p->wait_for_text("INSERT")) << p->screen_text();
  p->send("Standard text");
  ASSERT_TRUE(p->wait_for_text("Standard text")) << p->screen_text();
  p->send("\x1b[17~\x1b[17~\x1b[17~");  // F6 three times: the field is saved as a document
  ASSERT_TRUE(p->read_until([&] { return p->row(23).find("<Doc saved as 1>") != std::string::npos; }))
      << p->screen_text();
  EXPECT_NE(p->row(0).find("A-1-1"), std::string::npos) << "the top row went: " << p->screen_text();
  save_and_leave(*p);
}

TEST_F(KeyboardPty, AClickOnAFieldMakesItCurrent) {
  auto p = start_formpad();
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  EXPECT_NE(p->output().find("\x1b[?1006h"), std::string::npos);
  p->send("First");
  ASSERT_TRUE(p->wait_for_text("First")) << p->screen_text();
  // The "Homeowner:" field: row 5 from column 13 (a report is 1-based: 6, 14).
  p->send("\x1b[<0;20;6M\x1b[<0;20;6m");
  ASSERT_TRUE(p->wait_for_text("A-1-3")) << p->screen_text();
  p->send("Clicked");
  ASSERT_TRUE(p->wait_for_text("Clicked")) << p->screen_text();
  save_and_leave(*p);
  const auto v = values();
  ASSERT_GT(v.size(), 2u);
  EXPECT_EQ(v[0], "First");
  EXPECT_EQ(v[2], "Clicked");
}

// mouse = 0 in the configuration: the terminal is not asked for mouse
// reports, so that it selects text with the mouse as it always does.
TEST_F(KeyboardPty, TheMouseSettingTurnsReportsOff) {
  ASSERT_TRUE(home_.set_config("mouse", "0"));
  auto p = start_formpad();
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  EXPECT_EQ(p->output().find("\x1b[?1000h"), std::string::npos);
  save_and_leave(*p);
}

}  // namespace
#endif
