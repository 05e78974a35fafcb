// formpad on a report, started through the loader on a real terminal (a
// pseudo-terminal) in a suite home, as a user starts it:
//
//   auto p = testsupport::formpad_on_terminal(home, "SMITH.ECA");
//   ASSERT_TRUE(p->wait_for_text("A-1-1"));
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/suite_run.h"

namespace testsupport {

// env: more "NAME=value" settings for the loader (TAMBO_REMOTE_C=1 ...).
inline std::unique_ptr<PtySession> formpad_on_terminal(const SuiteHome& home, const std::string& report,
                                                       const std::vector<std::string>& env = {}) {
  const std::string dir = home.home().string();
  return std::make_unique<PtySession>([dir, report, env] {
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    ::setenv("HOME", dir.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("TAMBO_TIME", "2026-12-22 10:00:00", 1);
    if (::chdir(dir.c_str()) != 0) return 127;
    const std::string tambo = bin("tambo");
    std::vector<char*> argv = {const_cast<char*>(tambo.c_str()), const_cast<char*>("C:\\TAMBO\\FORMPAD.EXE"),
                               const_cast<char*>(report.c_str()), nullptr};
    ::execv(argv[0], argv.data());
    return 127;
  });
}

}  // namespace testsupport
