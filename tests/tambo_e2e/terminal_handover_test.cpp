// The terminal between programs: a program that leaves the terminal raw and
// dies does not leave the user's terminal raw after it, and keys typed ahead
// reach the next program as the BIOS keyboard buffer would keep them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/suite_run.h"

namespace fs = std::filesystem;

namespace {

TEST(TerminalHandover, SettingsComeBackAfterAProgramDiesWithTheTerminalRaw) {
  testsupport::SuiteHome home;
  ASSERT_EQ(home.run("<Esc>").exit_code, 0);  // provisions the installation
  fs::path crash = home.tambo_dir() / "CRASH.EXE";
  std::ofstream(crash) << "#!/bin/sh\nstty raw -echo\nkill -SEGV $$\n";
  fs::permissions(crash, fs::perms::owner_all, fs::perm_options::add);

  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before {};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    ::close(master);
    ::setenv("HOME", home.home().c_str(), 1);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "TAMBO_KEYS", "TAMBO_KEYPOS", "TAMBO_SNAPSHOTS",
                          "TAMBO_SEGMENT", "TAMBO_PSP"})
      ::unsetenv(v);
    std::string tambo = std::string(SUITE_BIN_DIR) + "/tambo";
    ::execl(tambo.c_str(), tambo.c_str(), "CRASH.EXE", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Keep the pty drained while tambo runs; the file selector comes after
  // the crash, and Esc leaves it.
  std::string output;
  int status = 0;
  bool ended = false, left = false;
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  for (int i = 0; i < 1000 && !ended; ++i) {
    char buf[512];
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    if (!left && output.find("Reports in") != std::string::npos) left = ::write(master, "\x1b", 1) == 1;
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) ::usleep(10000);
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << output;
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_TRUE(left) << "no file selector after the crash";
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("CRASH.EXE ended abnormally (signal 11)."), std::string::npos) << output;
  termios after {};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  ::close(master);
  ::close(slave);
}


// tambo on the slave side of an 80x25 pty, in a provisioned home folder.
class PtyTambo {
 public:
  PtyTambo(const testsupport::SuiteHome& home, const char* command) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      ::setenv("HOME", home.home().c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "TAMBO_KEYS", "TAMBO_KEYPOS", "TAMBO_SNAPSHOTS",
                            "TAMBO_SEGMENT", "TAMBO_PSP", "TAMBO_TYPEAHEAD", "TMUX", "STY"})
        ::unsetenv(v);
      std::string tambo = std::string(SUITE_BIN_DIR) + "/tambo";
      ::execl(tambo.c_str(), tambo.c_str(), command, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~PtyTambo() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool started() const { return pid_ > 0 && master_ >= 0; }
  void send(std::string_view bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  // Reads output until text appears after what was seen before (5 s at most).
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(master_, buf, sizeof buf)) > 0) out_.append(buf, static_cast<size_t>(n));
      const size_t at = out_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      ::usleep(10000);
    }
    return false;
  }
  const std::string& output() const { return out_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  size_t seen_ = 0;
};

// Alt-P and F3 typed together in formpad's main menu: formpad hands over on
// Alt-P, and the print program gets F3 and asks whether to stop.
TEST(TerminalHandover, KeysTypedAheadReachTheNextProgram) {
  testsupport::SuiteHome home;
  ASSERT_EQ(home.run("<Esc>").exit_code, 0);  // provisions the installation
  PtyTambo t(home, "FORMPAD.EXE SAMPLE.ECA");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("SUBJECT AND COMPLEX INFORMATION")) << t.output();
  t.send("\x1bOP");  // F1: the main menu
  ASSERT_TRUE(t.wait_for("Please Make a Selection")) << t.output();
  t.send("\x1bp\x1bOR");
  EXPECT_TRUE(t.wait_for("Do you want to stop")) << t.output();
}

}  // namespace
