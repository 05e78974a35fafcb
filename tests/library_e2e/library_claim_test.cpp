// Two workstations on one network drive: while a second formpad holds the
// document library of a field, this one sees it in use and cannot save to
// it; once that formpad is killed (SIGKILL, no chance to clean up) the
// library is free again.
#include <signal.h>
#include <sys/xattr.h>

#include <chrono>
#include <thread>

#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

using namespace std::string_literals;

class LibraryClaim : public FormpadHome {
 protected:
  void SetUp() override {
    FormpadHome::SetUp();
    const fs::path probe = home_.tambo_dir() / "probe";
    write(probe, "");
    const bool xattrs = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    if (!xattrs) GTEST_SKIP() << "no user extended attributes here";
    ::setenv("TAMBO_REMOTE_C", "1", 1);  // drive C: counts as a network drive
  }
  void TearDown() override { ::unsetenv("TAMBO_REMOTE_C"); }

  fs::path lib() const { return home_.tambo_dir() / "DOCS" / "A-1-1.ECD"; }

  // Starts tambo with formpad on a report in the background, as SuiteHome
  // does in the foreground; returns its process id.
  pid_t start_background(const std::string& keys, const std::string& report) {
    const fs::path keyfile = home_.home() / "holder-keys.txt";
    write(keyfile, keys);
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::FILE* out = std::fopen((home_.home() / "holder-out.txt").c_str(), "w");
      if (out) {
        ::dup2(fileno(out), 1);
        ::dup2(fileno(out), 2);
      }
      ::setenv("HOME", home_.home().c_str(), 1);
      ::unsetenv("TAMBO_KEYPOS");
      ::unsetenv("TAMBO_SEGMENT");
      ::unsetenv("TAMBO_PSP");
      ::setenv("TAMBO_KEYS", keyfile.c_str(), 1);
      ::setenv("TAMBO_SNAPSHOTS", (home_.home() / "holder-snaps.txt").c_str(), 1);
      ::setenv("TAMBO_TIME", "2026-12-22 10:00:00", 1);
      if (::chdir(home_.home().c_str()) != 0) ::_exit(127);
      const std::string tambo = std::string(SUITE_BIN_DIR) + "/tambo";
      ::execl(tambo.c_str(), tambo.c_str(), kFormpad, report.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  // The hidden mark as DOS workstations see it (user.DOSATTRIB, "0x%x").
  bool hidden() const {
    char value[64] = {};
    const ssize_t n = ::getxattr(lib().c_str(), "user.DOSATTRIB", value, sizeof value - 1);
    return n > 2 && (std::strtol(value + 2, nullptr, 16) & 0x02) != 0;
  }

  // Waits until a file holds a process id (the holder reached its wait).
  static pid_t wait_for_pid(const fs::path& file) {
    for (int i = 0; i < 3000; ++i) {
      const std::string text = read(file);
      if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
};

TEST_F(LibraryClaim, InUseWhileASecondFormpadHoldsItAndFreeAfterItIsKilled) {
  const std::string original = "\xFF\x01\x01\0held\0\x1A"s;
  write(lib(), original);
  // The holder opens the browser on the library and prints it; the printer
  // program stands still, so the holder keeps its claim while it waits.
  const fs::path docout = home_.tambo_dir() / "DOCOUT.COM";
  fs::remove(docout);
  write(docout, "#!/bin/sh\n"
                "echo $$ > '" + (home_.home() / "printer.pid").string() + "'\n"
                "echo $PPID > '" + (home_.home() / "holder.pid").string() + "'\n"
                "exec sleep 600\n");
  fs::permissions(docout, fs::perms::owner_all);
  const pid_t tambo = start_background("<F6><Enter><A-p><Esc><F1><F3><Esc>", "HOLDER.ECA");
  const pid_t holder = wait_for_pid(home_.home() / "holder.pid");
  const pid_t printer = wait_for_pid(home_.home() / "printer.pid");
  ASSERT_GT(holder, 0) << read(home_.home() / "holder-out.txt");
  EXPECT_TRUE(hidden()) << "the holder's claim shows as the hidden mark";

  // Status, save and the browser's renumber and alphabetize are refused.
  auto refused = formpad("<F6><snap:status><Esc>" "Mine<F6><F6><F6><snap:save>"
                         "<F6><Enter>RA<snap:browser><Esc>" "<F1><F3><Esc>",
                         {"ONE.ECA"});
  ASSERT_EQ(refused.exit_code, 0) << refused.output << refused.trail();
  EXPECT_EQ(refused.snap("status").text(24, 50, 22), "Documents in use      ");
  EXPECT_EQ(refused.snap("save").bells, 1);
  EXPECT_NE(refused.snap("save").text(24, 50, 16), "<Doc saved as 2>");
  EXPECT_EQ(refused.snap("browser").bells, 2) << "R and A ring the bell";
  EXPECT_EQ(read(lib()), original);

  // The holder is killed: the kernel drops its lock, and its hidden mark
  // alone is a stale claim that counts as free.
  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  if (printer > 0) ::kill(printer, SIGKILL);
  int status = 0;
  ::waitpid(tambo, &status, 0);

  auto free_again = formpad("<F6><snap:status><Esc>" "Mine<F6><F6><F6><snap:save><F1><F3><Esc>", {"TWO.ECA"});
  ASSERT_EQ(free_again.exit_code, 0) << free_again.output << free_again.trail();
  EXPECT_EQ(free_again.snap("status").text(24, 50, 22), "Documents available   ");
  EXPECT_EQ(free_again.snap("save").text(24, 50, 16), "<Doc saved as 2>");
  EXPECT_EQ(read(lib()), "\xFF\x01\x02\0held\0\x1A" "Mine\0\x1A"s);
  // Leaving the field gave the claim back: no hidden mark is left.
  EXPECT_FALSE(hidden());
}

}  // namespace
}  // namespace fpe2e
