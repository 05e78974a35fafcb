// The programs started straight from a shell, headless, without the loader:
// the start-up check, the key test, and the exit codes a script sees.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/snapshot.h"
#include "tests/support/runtime_fixture.h"

namespace {

struct DirectRun {
  int exit_code = -1;
  std::vector<plat::Snapshot> snaps;
};

// Runs a program of build/bin with a key script and no loader segment.
DirectRun run_direct(const std::string& program, const std::string& keys, const std::vector<std::string>& args = {}) {
  testsupport::TempDir dir;
  const std::string key_file = dir.path() + "/keys.txt", snap_file = dir.path() + "/snaps.txt";
  testsupport::write_host_file(key_file, keys);
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const char* v : {"TAMBO_SEGMENT", "TAMBO_PSP", "TAMBO_KEYPOS", "TAMBO_CWD", "TAMBO_DRIVE_C"}) ::unsetenv(v);
    ::setenv("TAMBO_KEYS", key_file.c_str(), 1);
    ::setenv("TAMBO_SNAPSHOTS", snap_file.c_str(), 1);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    const std::string path = std::string(SUITE_BIN_DIR) + "/" + program;
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  DirectRun r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.snaps = plat::read_snapshots(snap_file);
  return r;
}

TEST(DirectStart, WithoutTheLoaderBothProgramsSayMustRunWithTamboAndWaitForEnter) {
  for (const char* program : {"formpad", "vantex"}) {
    SCOPED_TRACE(program);
    // Other keys do not end it; Enter does, with code 1.
    DirectRun r = run_direct(program, "<snap:waiting>x<Esc><F3>A<Enter>");
    EXPECT_EQ(r.exit_code, 1);
    ASSERT_EQ(r.snaps.size(), 2u);
    const plat::Snapshot& s = r.snaps[0];
    EXPECT_EQ(s.label, "waiting");
    EXPECT_EQ(s.row(23), "MUST RUN WITH TAMBO");
    EXPECT_EQ(s.row(24), "Hit RETURN when ready");
    EXPECT_EQ(r.snaps[1].label, "end");

    // Without any key it ends as out of keys, never hanging.
    EXPECT_EQ(run_direct(program, "").exit_code, 99);
  }
}

TEST(DirectStart, KeyTestRunsFromAKeyScript) {
  DirectRun r = run_direct("tambo", "<F1><S-F1><C-F6><A-p><A-=><C-Home><PgDn><0x2D00><Esc><PrtSc>x<Esc><Esc>", {"--keytest"});
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_FALSE(r.snaps.empty());
  const plat::Snapshot& s = r.snaps.back();
  const char* want[] = {"F1            0x3B00", "S-F1          0x5400", "C-F6          0x6300",
                        "A-p           0x1900", "A-=           0x8300", "C-Home        0x7700",
                        "PgDn          0x5100", "A-x           0x2D00", "Esc           0x001B",
                        "Print Screen",         "x             0x0078", "Esc           0x001B",
                        "Esc           0x001B"};
  int row = 22 - static_cast<int>(std::size(want)) + 1;
  for (const char* w : want) EXPECT_EQ(s.row(row++), std::string("  ") + w) << s.screen();
  // A single Esc between other keys does not end it; running out of keys does, as such.
  EXPECT_EQ(run_direct("tambo", "<Esc>x<Esc>", {"--keytest"}).exit_code, 99);
}

}  // namespace
