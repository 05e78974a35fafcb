// The comforts of the text fields on a real terminal, through the loader in
// a pseudo-terminal: a full field that keeps its text, a spelling check that
// replaces a word, Ctrl-Z after ^Y, the "Saved" note after F2 and the
// calculator's decimals; the report file tells what was kept.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "tests/support/pty_session.h"
#include "tests/support/suite_run.h"

namespace {

using testsupport::bin;
using testsupport::PtySession;

// Keys as a terminal of the xterm kind sends them.
constexpr const char* kAltK = "\x1bk";
constexpr const char* kAltEquals = "\x1b=";
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF3 = "\x1bOR";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kCtrlY = "\x19";
constexpr const char* kCtrlZ = "\x1a";

TEST(Comforts, FullFieldSpellingUndoSavedAndCalculatorOnATerminal) {
  testsupport::SuiteHome home;
  ASSERT_EQ(home.run("<Esc>").exit_code, 0);
  const std::string dir = home.home().string();
  PtySession p([dir] {
    ::setenv("HOME", dir.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("TAMBO_TIME", "2026-12-22 10:00:00", 1);
    if (::chdir(dir.c_str()) != 0) return 127;
    const std::string tambo = bin("tambo");
    std::vector<char*> argv = {const_cast<char*>(tambo.c_str()), const_cast<char*>("C:\\TAMBO\\FORMPAD.EXE"),
                               const_cast<char*>("SMITH.ECA"), nullptr};
    ::execv(argv[0], argv.data());
    return 127;
  });
  ASSERT_TRUE(p.wait_for_text("A-1-1")) << p.screen_text();

  // "Client:" (47 characters) with a 42-character name: "LEBLANC" typed in
  // front of it loses its last two letters, not the end of the name.
  const std::string name = "Müller & Peña Relocation, Société Générale";
  p.send(name);
  ASSERT_TRUE(p.wait_for_text("Générale")) << p.screen_text();
  p.send(std::string(kHome) + "LEBLANC");
  // The whole field is shown once the refused keys are read.
  ASSERT_TRUE(p.wait_for_text("Client: LEBLA" + name + "   ")) << p.screen_text();

  // "Client File No.:" with a misspelt word, checked and replaced.
  p.send("\rThe hosue is red");
  ASSERT_TRUE(p.wait_for_text("The hosue is red")) << p.screen_text();
  p.send(kAltK);
  ASSERT_TRUE(p.wait_for_text("1-5 Replace")) << p.screen_text();
  std::string pick;
  for (char d = '1'; d <= '5' && pick.empty(); ++d)
    if (p.screen_text().find("│ " + std::string(1, d) + "  house ") != std::string::npos) pick = std::string(1, d);
  ASSERT_FALSE(pick.empty()) << p.screen_text();
  p.send(pick);
  ASSERT_TRUE(p.wait_for_text("Spelling corrected")) << p.screen_text();
  ASSERT_TRUE(p.wait_for_text("The house is red")) << p.screen_text();

  // ^Y empties the field, Ctrl-Z brings the text back; F2 says "Saved".
  p.send(kCtrlY);
  ASSERT_TRUE(p.read_until([&] { return p.screen_text().find("The house is red") == std::string::npos; }))
      << p.screen_text();
  p.send(kCtrlZ);
  ASSERT_TRUE(p.wait_for_text("The house is red")) << p.screen_text();
  p.send(kF2);
  ASSERT_TRUE(p.wait_for_text("Saved at 10:00")) << p.screen_text();

  // "Homeowner:" takes the calculator's total with its three decimals.
  p.send(std::string("\r") + kAltEquals);
  ASSERT_TRUE(p.wait_for_text("TOV CALCULATOR")) << p.screen_text();
  p.send(std::string("1.125+1\r") + kF3);
  ASSERT_TRUE(p.read_until([&] { return p.screen_text().find("TOV CALCULATOR") == std::string::npos; }))
      << p.screen_text();
  ASSERT_TRUE(p.wait_for_text("2.125")) << p.screen_text();

  p.send(std::string(kF3) + "\r");
  ASSERT_TRUE(p.wait_for_text("Reports in")) << p.screen_text();
  p.send("\x1b");
  p.wait_exit(10000);

  const auto values = testsupport::report_values(testsupport::SuiteHome::read_file(home.data_file("SMITH.ECA")));
  ASSERT_GT(values.size(), 2u);
  EXPECT_EQ(plat::cp437_to_utf8(values[0]), "LEBLA" + name);
  EXPECT_EQ(values[1], "The house is red");
  EXPECT_EQ(values[2], "2.125");
}

}  // namespace
#endif
