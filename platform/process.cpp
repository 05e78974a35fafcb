/*
 * Starts a child with fork and exec, and uses a close-on-exec pipe to tell whether the exec
 * worked. A successful exec closes the child's write end, so the parent reads end of file; a
 * failed one sends its errno through the pipe first. start_process therefore blocks until either
 * happens, and reaps a failed child through wait_process.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/fd.h"

namespace plat {

namespace {

// execve's view of strings: pointers into them, ended by a null pointer.
std::vector<char*> c_array(std::vector<std::string>& strings) {
  std::vector<char*> out;
  // The pointers refer into the caller's strings, which must outlive the result unchanged.
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Started start_process(const ProcessStart& how) {
  Started r;
  // Everything the child uses is made before the fork: after it, the child
  // only calls what is safe between fork and exec.
  std::vector<std::string> argv_s = how.argv, env_s = how.env;
  std::vector<std::string> sh_s = {"sh"};
  sh_s.insert(sh_s.end(), argv_s.begin(), argv_s.end());
  const std::vector<char*> argv = c_array(argv_s), envp = c_array(env_s), shargv = c_array(sh_s);
  UniqueFd null_fd;
  if (how.drop_output) null_fd.reset(::open("/dev/null", O_WRONLY | O_CLOEXEC));

  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) {
    r.error = errno;
    return r;
  }
  UniqueFd err_read(p[0]), err_write(p[1]);
  // Buffered output goes out now, so that it comes before anything the child writes to the same
  // descriptors.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    r.error = errno;
    return r;
  }
  if (pid == 0) {
    for (int s : how.default_signals) ::signal(s, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &how.mask, nullptr);
    if (how.stdin_fd >= 0) ::dup2(how.stdin_fd, 0);
    if (how.stdout_fd >= 0) ::dup2(how.stdout_fd, 1);
    if (null_fd.valid()) {
      if (how.stdout_fd < 0) ::dup2(null_fd.get(), 1);
      ::dup2(null_fd.get(), 2);
    }
    // When a required folder cannot be entered, exec is skipped and chdir's errno is what gets
    // reported.
    if (how.dir.empty() || ::chdir(how.dir.c_str()) == 0 || !how.dir_required) {
      ::execve(argv[0], argv.data(), envp.data());
      if (errno == ENOEXEC && how.shell_for_scripts) ::execve("/bin/sh", shargv.data(), envp.data());
    }
    const int err = errno;
    (void)write_all(err_write.get(), &err, sizeof err);
    ::_exit(127);
  }
  // The parent's own write end must close first, or the read below would never see end of file.
  err_write.reset();
  int child_err = 0;
  ssize_t n;
  do {
    n = ::read(err_read.get(), &child_err, sizeof child_err);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof child_err)) {
    wait_process(pid);
    r.error = child_err;
    r.in_child = true;
    return r;
  }
  r.pid = pid;
  return r;
}

std::optional<int> wait_process(pid_t pid) {
  int status = 0;
  pid_t w;
  do {
    w = ::waitpid(pid, &status, 0);
  } while (w < 0 && errno == EINTR);
  if (w < 0) return std::nullopt;
  return status;
}

}  // namespace plat
