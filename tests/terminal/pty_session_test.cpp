// The programs on a real terminal: run in a pseudo-terminal of 80x25, their
// output read back through a terminal emulator library. Checks the key test
// and that the terminal is put back on every way out.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "tests/support/pty_session.h"

namespace {

using testsupport::PtySession;
using testsupport::bin;

// Every key of the PC keyboard the programs use, as xterm sends it, and the
// key test's line for it.
struct SentKey {
  const char* bytes;
  const char* shown;
};
const SentKey kXtermKeys[] = {
    {"\x1bOP", "F1            0x3B00"},      {"\x1bOQ", "F2            0x3C00"},
    {"\x1bOR", "F3            0x3D00"},      {"\x1bOS", "F4            0x3E00"},
    {"\x1b[15~", "F5            0x3F00"},    {"\x1b[17~", "F6            0x4000"},
    {"\x1b[18~", "F7            0x4100"},    {"\x1b[19~", "F8            0x4200"},
    {"\x1b[20~", "F9            0x4300"},    {"\x1b[21~", "F10           0x4400"},
    {"\x1b[23~", "F11           0x8500"},    {"\x1b[24~", "F12           0x8600"},
    {"\x1b[1;2P", "S-F1          0x5400"},   {"\x1b[21;2~", "S-F10         0x5D00"},
    {"\x1b[1;5P", "C-F1          0x5E00"},   {"\x1b[17;5~", "C-F6          0x6300"},
    {"\x1b[21;5~", "C-F10         0x6700"},  {"\x1b[1;3P", "A-F1          0x6800"},
    {"\x1b[21;3~", "A-F10         0x7100"},  {"\x1bq", "A-q           0x1000"},
    {"\x1bp", "A-p           0x1900"},       {"\x1b" "a", "A-a           0x1E00"},
    {"\x1bl", "A-l           0x2600"},       {"\x1bz", "A-z           0x2C00"},
    {"\x1bm", "A-m           0x3200"},       {"\x1b" "1", "A-1           0x7800"},
    {"\x1b" "9", "A-9           0x8000"},     {"\x1b" "0", "A-0           0x8100"},
    {"\x1b-", "A--           0x8200"},       {"\x1b=", "A-=           0x8300"},
    {"\x1b[H", "Home          0x4700"},      {"\x1b[A", "Up            0x4800"},
    {"\x1b[5~", "PgUp          0x4900"},     {"\x1b[D", "Left          0x4B00"},
    {"\x1b[C", "Right         0x4D00"},      {"\x1b[F", "End           0x4F00"},
    {"\x1b[B", "Down          0x5000"},      {"\x1b[6~", "PgDn          0x5100"},
    {"\x1b[2~", "Ins           0x5200"},     {"\x1b[3~", "Del           0x5300"},
    {"\x1b[Z", "S-Tab         0x0F00"},      {"\x1b[1;5D", "C-Left        0x7300"},
    {"\x1b[1;5C", "C-Right       0x7400"},   {"\x1b[1;5F", "C-End         0x7500"},
    {"\x1b[6;5~", "C-PgDn        0x7600"},   {"\x1b[1;5H", "C-Home        0x7700"},
    {"\x1b[5;5~", "C-PgUp        0x8400"},   {"\x01", "C-a           0x0001"},
    {"\x1a", "C-z           0x001A"},        {"\x7f", "BS            0x0008"},
    {"\t", "Tab           0x0009"},          {"\r", "Enter         0x000D"},
    {"\xc3\xa9", "\xc3\xa9             0x0082"},
};

// Sends each key and checks the key test's newest line.
void expect_keys_shown(PtySession& p, const SentKey* keys, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(keys[i].shown);
    p.send(keys[i].bytes);
    const std::string want = std::string("  ") + keys[i].shown;
    EXPECT_TRUE(p.read_until([&] { return p.row(22) == want; }, 3000)) << p.screen_text();
  }
}

// The modes a fresh pty starts with (what the program must leave behind).
struct termios fresh_modes() {
  int m = -1, s = -1;
  struct termios t {};
  if (::openpty(&m, &s, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(s, &t);
    ::close(m);
    ::close(s);
  }
  return t;
}

void expect_terminal_put_back(const PtySession& p) {
  const struct termios want = fresh_modes(), got = p.modes();
  EXPECT_EQ(got.c_lflag, want.c_lflag);
  EXPECT_EQ(got.c_iflag, want.c_iflag);
  EXPECT_EQ(got.c_oflag, want.c_oflag);
  EXPECT_EQ(got.c_cflag, want.c_cflag);
  const std::string& out = p.output();
  const size_t enter = out.find("\x1b[?1049h");
  const size_t leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(enter, std::string::npos) << "never took the alternate screen";
  ASSERT_NE(leave, std::string::npos) << "never left the alternate screen";
  EXPECT_GT(leave, enter);
  EXPECT_NE(out.find("\x1b[?25h", enter), std::string::npos) << "cursor left hidden";
  EXPECT_NE(out.find("\x1b[?7h", enter), std::string::npos) << "autowrap left off";
}

TEST(PtySession, KeyTestShowsNameAndCodeOfEveryKindOfKey) {
  PtySession p({bin("tambo"), "--keytest"});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.wait_for_text("Press Esc twice to end.")) << p.screen_text();
  expect_keys_shown(p, kXtermKeys, std::size(kXtermKeys));
  // No two alike in a row, so that each line shown is the new key's.
  const SentKey more[] = {
      {"\x03", "C-c           0x0003"},       {"\x1b[[A", "F1            0x3B00"},
      {"\x1c", "C-\\           0x001C"},     {"\x1b[11~", "F1            0x3B00"},
      {"\x0f" "c5", "C-F5          0x6200"},  {"\x1bOA", "Up            0x4800"},
  };
  expect_keys_shown(p, more, std::size(more));
  // Ctrl-C, Ctrl-Z and Ctrl-\ came as keys, not signals: the test still runs,
  // and SIGUSR1 is a Print Screen press.
  ::kill(p.pid(), SIGUSR1);
  EXPECT_TRUE(p.read_until([&] { return p.row(22) == "  Print Screen"; }, 3000)) << p.screen_text();

  // A paste and mouse presses are shown for what they are.
  p.send("\x1b[200~two\r\nlines \xe4\xb8\xad\x1b[201~");
  EXPECT_TRUE(p.read_until([&] { return p.row(22) == "  Paste of 11 characters, 1 as ?"; }, 3000)) << p.screen_text();
  p.send("\x1b[<0;31;6M\x1b[<0;31;6m");
  EXPECT_TRUE(p.read_until([&] { return p.row(22) == "  Mouse click at row 5, column 30"; }, 3000)) << p.screen_text();

  // Ctrl-C and its kin sent from outside do nothing either.
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP}) ::kill(p.pid(), sig);
  p.send("q");
  EXPECT_TRUE(p.read_until([&] { return p.row(22) == "  q             0x0071"; }, 3000)) << p.screen_text();

  p.send("\x1b");
  ASSERT_TRUE(p.read_until([&] { return p.row(22) == "  Esc           0x001B"; }, 3000));
  p.send("\x1b");
  const int status = p.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expect_terminal_put_back(p);
}

// A window smaller than 80x25 says so until it is large enough again; then
// the whole screen is drawn again.
TEST(PtySession, SmallWindowShowsAMessageAndAResizeRepaints) {
  PtySession p({bin("tambo"), "--keytest"});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.wait_for_text("Press Esc twice to end.")) << p.screen_text();
  p.resize(20, 60);
  EXPECT_TRUE(p.wait_for_text("needs 80 x 24.")) << p.screen_text();
  EXPECT_NE(p.screen_text().find("60 x 20"), std::string::npos) << p.screen_text();
  // A key typed now would act unseen: it rings the bell and is dropped.
  const size_t bells = std::count(p.output().begin(), p.output().end(), '\a');
  p.send("q");
  EXPECT_TRUE(p.read_until([&] { return std::count(p.output().begin(), p.output().end(), '\a') > long(bells); }, 3000));
  // A bigger window shows the screen in its middle (2 rows and 10 columns in).
  p.resize(30, 100);
  EXPECT_TRUE(p.wait_for_text("Press Esc twice to end.")) << p.screen_text();
  EXPECT_EQ(p.screen_text().find("needs 80 x 24."), std::string::npos) << p.screen_text();
  p.send("x");
  EXPECT_TRUE(p.read_until([&] { return p.row(24) == std::string(10, ' ') + "  x             0x0078"; }, 3000))
      << p.screen_text();
  EXPECT_EQ(p.row(23), "") << "the key typed while too small acted: " << p.screen_text();
}

// A terminal of 24 rows is asked for 25 (and for its own size again at the
// end). Where it does not honour the request, the 24 rows show rows 0-22
// and the status row below them, with a mark while row 23 holds text; where
// it does, the whole screen shows.
TEST(PtySession, TwentyFourRowsAskForTwentyFiveAndShowAView) {
  {
    PtySession p({bin("tambo"), "--keytest"}, {}, 24);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.wait_for_text("Press Esc twice to end.")) << p.screen_text();
    EXPECT_NE(p.output().find("\x1b[8;25;80t"), std::string::npos);
    // Row 24 of the key test ("Esc timeout ...") is in view, and so is its title.
    EXPECT_TRUE(p.read_until([&] { return p.row(23).find("Esc timeout") != std::string::npos; }, 3000))
        << p.screen_text();
    EXPECT_NE(p.screen_text().find("Key test"), std::string::npos) << p.screen_text();
    p.send("x");
    EXPECT_TRUE(p.read_until([&] { return p.row(22) == "  x             0x0078"; }, 3000)) << p.screen_text();
    p.send("\x1b\x1b");
    p.wait_exit();
    EXPECT_NE(p.output().find("\x1b[8;24;80t"), std::string::npos);
  }
  {
    PtySession p({bin("tambo"), "--keytest"}, {}, 24);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.read_until([&] { return p.output().find("\x1b[8;25;80t") != std::string::npos; }));
    p.resize(25, 80);  // a terminal that honours it
    EXPECT_TRUE(p.read_until([&] { return p.row(24).find("Esc timeout") != std::string::npos &&
                                          p.row(1).find("Press keys") != std::string::npos; }, 3000))
        << p.screen_text();
    p.send("\x1b\x1b");
    p.wait_exit();
  }
}

// The Linux console's own sequences, with TERM=linux.
TEST(PtySession, KeyTestOnTheLinuxConsole) {
  PtySession p({bin("tambo"), "--keytest"}, {"TERM=linux"});
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.wait_for_text("TERM=linux")) << p.screen_text();
  const SentKey keys[] = {
      {"\x1b[[A", "F1            0x3B00"},  {"\x1b[[E", "F5            0x3F00"},
      {"\x1b[17~", "F6            0x4000"}, {"\x1b[21~", "F10           0x4400"},
      {"\x1b[23~", "S-F1          0x5400"}, {"\x1b[25~", "S-F3          0x5600"},
      {"\x1b[34~", "S-F10         0x5D00"}, {"\x1b[1~", "Home          0x4700"},
      {"\x1b[4~", "End           0x4F00"},  {"\x1b[3~", "Del           0x5300"},
      {"\x0f-", "F11           0x8500"},    {"\x0f" "c1", "C-F1          0x5E00"},
      {"\x0f" "a2", "A-F2          0x6900"}, {"\x0f\x1b[D", "C-Left        0x7300"},
  };
  expect_keys_shown(p, keys, std::size(keys));
  p.send("\x1b");
  ASSERT_TRUE(p.read_until([&] { return p.row(22) == "  Esc           0x001B"; }, 3000));
  p.send("\x1b");
  const int status = p.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The console has no alternate screen: it is left clean, the modes as they were.
  const struct termios want = fresh_modes(), got = p.modes();
  EXPECT_EQ(got.c_lflag, want.c_lflag);
  EXPECT_EQ(got.c_iflag, want.c_iflag);
  EXPECT_NE(p.output().rfind("\x1b[?7h"), std::string::npos);
}

// The same keys typed into xterm reach the key test through tmux, which
// sends them on in its own terminal's forms.
TEST(PtySession, KeyTestThroughTmux) {
  if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
  char dir[] = "/tmp/tambo_tmux_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string conf = std::string(dir) + "/tmux.conf", sock = std::string(dir) + "/sock";
  {
    std::FILE* f = std::fopen(conf.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("set -sg escape-time 10\nset -g status off\nset -g xterm-keys on\n", f);
    std::fclose(f);
  }
  {
    PtySession p({"/usr/bin/tmux", "-f", conf, "-S", sock, "new-session", bin("tambo") + " --keytest"});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.wait_for_text("Press Esc twice to end.", 10000)) << p.screen_text();
    // The key test runs on tmux's own terminal type, not on xterm's.
    EXPECT_EQ(p.screen_text().find("TERM=xterm"), std::string::npos) << p.screen_text();
    expect_keys_shown(p, kXtermKeys, std::size(kXtermKeys));
    p.send("\x1b");
    ASSERT_TRUE(p.read_until([&] { return p.row(22) == "  Esc           0x001B"; }, 3000)) << p.screen_text();
    p.send("\x1b");
    p.wait_exit(10000);  // tmux ends with its only window
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A program run from a program gets the terminal as the user had it, and
// the screen comes back afterwards.
TEST(PtySession, AChildProgramGetsTheTerminalBackAsItWas) {
  char dir[] = "/tmp/tambo_child_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string root = dir, modes = root + "/modes.txt";
  {
    std::FILE* f = std::fopen((root + "/STTY.COM").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\nstty -a > '%s'\nprintf 'CHILD WAS HERE'\n", modes.c_str());
    std::fclose(f);
    ::chmod((root + "/STTY.COM").c_str(), 0755);
  }
  PtySession p([&] {
    plat::machine_start("parent");
    dos::map_drive('C', root);
    dos::set_current_drive('C');
    plat::VideoMemory& v = plat::video();
    const char* text = "PARENT SCREEN";
    for (int i = 0; text[i]; ++i) v.ch(3, 10 + i) = static_cast<uint8_t>(text[i]), v.attr(3, 10 + i) = 0x1E;
    plat::flush_display();
    const uint16_t result = dos::exec("C:\\STTY", "");
    plat::flush_display();
    // Wait for Enter, so the test can look at the screen first.
    while (plat::bios_read_key() != 13) {
    }
    plat::machine_stop();
    return result;
  });
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.wait_for_text("PARENT SCREEN")) << p.screen_text();
  // After the child the parent's screen is painted again over what the child wrote.
  ASSERT_TRUE(p.read_until([&] { return p.output().find("CHILD WAS HERE") != std::string::npos; }));
  EXPECT_TRUE(p.read_until([&] {
    return p.screen_text().find("PARENT SCREEN") != std::string::npos &&
           p.screen_text().find("CHILD WAS HERE") == std::string::npos;
  })) << p.screen_text();
  const std::string out = p.output();
  const size_t child = out.find("CHILD WAS HERE");
  EXPECT_NE(out.rfind("\x1b[?1049l", child), std::string::npos) << "the child ran on the alternate screen";
  EXPECT_NE(out.find("\x1b[?1049h", child), std::string::npos) << "the parent did not take the screen again";
  p.send("\r");
  const int status = p.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child saw the user's modes, not the raw ones.
  std::FILE* f = std::fopen(modes.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[4096] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::set<std::string> words;
  std::istringstream in(std::string(buf, n));
  for (std::string w; in >> w;) words.insert(w);
  for (const char* flag : {"icanon", "echo", "isig", "ixon", "opost", "icrnl"})
    EXPECT_TRUE(words.count(flag)) << flag << " in\n" << buf;
  expect_terminal_put_back(p);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Keys typed ahead stay for the next program, as in the BIOS keyboard
// buffer: a program that ends after its key must not take the next one along
// (Alt-P and F3 typed together: formpad reads Alt-P, the print program F3),
// neither when it never looks again nor when it has looked whether a key is
// waiting (which reads it from the terminal), nor when that key is a lone Esc
// the terminal has not told from a sequence yet.
TEST(PtySession, TypeAheadOutlivesTheProgramThatReadTheKeyBefore) {
  struct Case {
    bool looks;
    const char* typed;
    uint16_t second;
  };
  for (const Case& c : {Case{false, "\x1bp\x1bOR", 0x3D00}, Case{true, "\x1bp\x1bOR", 0x3D00},
                        Case{true, "\x1bp\x1b", 0x001B}}) {
    SCOPED_TRACE(std::string(c.looks ? "looks, " : "does not look, ") + "second key " + std::to_string(c.second));
    char dir[] = "/tmp/tambo_typeahead_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/typeahead";
    PtySession p([&] {
      ::setenv("TAMBO_TYPEAHEAD", file.c_str(), 1);
      plat::machine_start("first");
      const char* text = "FIRST READY";
      plat::VideoMemory& v = plat::video();
      for (int i = 0; text[i]; ++i) v.ch(0, i) = static_cast<uint8_t>(text[i]), v.attr(0, i) = 0x07;
      plat::flush_display();
      ::usleep(300'000);  // all keys arrive while it does not read
      const uint16_t first = plat::bios_read_key();
      if (c.looks) (void)plat::bios_key_available();
      plat::machine_stop();
      plat::machine_start("second");
      uint16_t second = 0;
      for (int i = 0; i < 100 && !second; ++i) {
        if (plat::bios_key_available()) second = plat::bios_read_key();
        else ::usleep(10'000);
      }
      plat::machine_stop();
      return first == 0x1900 && second == c.second ? 0 : 1;
    });
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.wait_for_text("FIRST READY")) << p.screen_text();
    p.send(c.typed);
    const int status = p.wait_exit(3000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second program did not get its key";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

TEST(PtySession, TerminalIsPutBackOnEveryWayOut) {
  // A fatal exit: formpad without the loader waits for Enter and ends with 1.
  {
    SCOPED_TRACE("fatal exit");
    PtySession p({bin("formpad")});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.wait_for_text("Hit RETURN when ready")) << p.screen_text();
    EXPECT_EQ(p.row(23), "MUST RUN WITH TAMBO");
    EXPECT_EQ(p.row(24), "Hit RETURN when ready");
    p.send("x");
    p.send("\r");
    const int status = p.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    expect_terminal_put_back(p);
  }
  // Signals from outside and crashes end the program as the signal does, after
  // the terminal is put back.
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    PtySession p({bin("tambo"), "--keytest"});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.wait_for_text("Press Esc twice to end.")) << p.screen_text();
    ::kill(p.pid(), sig);
    const int status = p.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    expect_terminal_put_back(p);
  }
}

}  // namespace
#endif
