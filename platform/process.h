// The one way a program of this system starts another process: fork, set the
// child up, exec, and learn whether the exec worked before going on.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace plat {

struct ProcessStart {
  std::vector<std::string> argv;     // argv[0]: the host path of the program
  std::vector<std::string> env;      // the child's whole environment
  std::string dir;                   // host folder to run in ("": the present one)
  bool dir_required = false;         // a folder that cannot be entered stops the start
  bool shell_for_scripts = false;    // a file without "#!" that is not a program runs under /bin/sh
  int stdin_fd = -1;                 // becomes the child's standard input (-1: inherited)
  int stdout_fd = -1;                // becomes the child's standard output (-1: inherited)
  bool drop_output = false;          // standard error, and output not given above, go to /dev/null
  std::vector<int> default_signals;  // set back to their default action in the child
  sigset_t mask{};                   // the child's signal mask
};

struct Started {
  pid_t pid = -1;         // the running child; -1 when it did not start
  int error = 0;          // errno of what failed
  bool in_child = false;  // the failure came after the fork (folder or exec)
};

// Starts the process. The caller keeps its own signal dispositions and mask;
// a child whose exec failed has been waited for when this returns.
Started start_process(const ProcessStart& how);

// Waits for the child to end (again after a signal): its wait status, or
// nothing when waitpid() failed.
std::optional<int> wait_process(pid_t pid);

}  // namespace plat
