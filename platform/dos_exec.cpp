// Running programs (INT 21h 4Bh) and the command interpreter. A DOS program
// path names a host executable on a drive; it runs in the host folder of the
// current DOS directory, with TAMBO_CWD telling it that directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/machine.h"
#include "platform/session_env.h"

extern char** environ;

namespace dos {
namespace detail {

static std::optional<std::string> executable(const std::string& dos_path) {
  auto p = parse_path(dos_path);
  if (!p || p->parts.empty() || !device_in(*p).empty()) return std::nullopt;
  auto r = resolve(*p, true);
  if (!r || !S_ISREG(r->st.st_mode) || !(r->st.st_mode & 0111)) return std::nullopt;
  int fd = open_in_root(r->root_fd(), r->rel, O_PATH);
  if (fd < 0) return std::nullopt;
  std::string host = fd_path(fd);
  ::close(fd);
  if (host.empty()) return std::nullopt;
  return host;
}

static std::vector<std::string> split_tail(std::string_view tail) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : tail) {
    if (c == '\r' || c == '\n') break;  // a DOS tail ends at its carriage return
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// execve's view of strings: pointers into them, ended by a null pointer.
static std::vector<char*> c_array(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts argv[0] with argv and waits: the DOS result word.
static uint16_t run(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> envs;
  std::string cwd_var = std::string(plat::env::kCurrentDir) + "=";
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, cwd_var.c_str(), cwd_var.size()) != 0) envs.emplace_back(*e);
  envs.push_back(cwd_var + dos::getcwd());
  const std::vector<char*> envp = c_array(envs);

  std::vector<std::string> argv_s;
  argv_s.push_back(path);
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  const std::vector<char*> argv = c_array(argv_s);
  // ENOEXEC: a script without "#!" runs under the shell, as a batch file would.
  std::vector<std::string> shargv_s = {"sh"};
  shargv_s.insert(shargv_s.end(), argv_s.begin(), argv_s.end());
  const std::vector<char*> shargv = c_array(shargv_s);

  std::string dir = host_path(dos::getcwd(), true).value_or(std::string());

  int errpipe[2];
  if (pipe2(errpipe, O_CLOEXEC) != 0) return static_cast<uint16_t>(0xFF00 | kTooManyOpenFiles);
  // The child gets the terminal (and, headless, the key script) as it is.
  plat::machine_suspend();
  struct Resume {
    ~Resume() { plat::machine_resume(); }
  } resume;
  pid_t pid = fork();
  if (pid < 0) {
    ::close(errpipe[0]);
    ::close(errpipe[1]);
    return static_cast<uint16_t>(0xFF00 | kInsufficientMemory);
  }
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
      // stays in the present folder; the program gets TAMBO_CWD anyway
    }
    execve(argv[0], argv.data(), envp.data());
    if (errno == ENOEXEC) execve("/bin/sh", shargv.data(), envp.data());
    int err = errno;
    ssize_t w = ::write(errpipe[1], &err, sizeof err);
    (void)w;
    _exit(127);
  }
  ::close(errpipe[1]);
  int child_err = 0;
  ssize_t n;
  do {
    n = ::read(errpipe[0], &child_err, sizeof child_err);
  } while (n < 0 && errno == EINTR);
  ::close(errpipe[0]);
  int status = 0;
  pid_t w;
  do {
    w = waitpid(pid, &status, 0);
  } while (w < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof child_err)) {
    uint16_t e = error_from_errno(child_err);
    fail(e);
    return static_cast<uint16_t>(0xFF00 | e);
  }
  if (w < 0) return static_cast<uint16_t>(0xFF00 | kGeneralFailure);
  if (WIFEXITED(status)) return static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
  // Ended by a signal: the Ctrl-C termination type, the signal in the low
  // byte so that no caller takes it for a clean exit.
  if (WIFSIGNALED(status)) return static_cast<uint16_t>(0x0100 | (WTERMSIG(status) & 0xFF));
  return static_cast<uint16_t>(0x0100);
}

}  // namespace detail

using namespace detail;

std::optional<std::string> find_program(std::string_view dos_program, std::string_view search_dir) {
  std::string prog(dos_program);
  if (prog.empty()) {
    fail(kFileNotFound);
    return std::nullopt;
  }
  std::vector<std::string> bases;
  bool has_path = prog.find_first_of("\\/:") != std::string::npos;
  bases.push_back(prog);
  if (!has_path && !search_dir.empty()) {
    std::string dir(search_dir);
    if (dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
    bases.push_back(dir + prog);
  }
  size_t leaf = prog.find_last_of("\\/:");
  bool has_ext = prog.find('.', leaf == std::string::npos ? 0 : leaf + 1) != std::string::npos;
  for (const auto& base : bases) {
    if (has_ext) {
      if (auto h = executable(base)) return h;
      continue;
    }
    // The order in which DOS itself tries them.
    for (const char* ext : {".COM", ".EXE", ".BAT"})
      if (auto h = executable(base + ext)) return h;
  }
  fail(kFileNotFound);
  return std::nullopt;
}

uint16_t exec(std::string_view dos_program, std::string_view tail) {
  auto host = find_program(dos_program);
  if (!host) return static_cast<uint16_t>(0xFF00 | kFileNotFound);
  return run(*host, split_tail(tail));
}

uint16_t run_command_interpreter(std::string_view command) {
  std::string shell;
  if (const char* c = std::getenv("COMSPEC"); c && *c) {
    std::string cs = c;
    bool dos_form = (cs.size() >= 2 && cs[1] == ':') || cs.find('\\') != std::string::npos;
    if (dos_form) {
      if (auto h = find_program(cs)) shell = *h;
    } else if (::access(cs.c_str(), X_OK) == 0) {
      shell = cs;
    }
  }
  if (shell.empty()) {
    const char* s = std::getenv("SHELL");
    shell = (s && *s && ::access(s, X_OK) == 0) ? s : "/bin/sh";
  }
  std::vector<std::string> args;
  if (!command.empty()) {
    args.emplace_back("-c");
    args.emplace_back(command);
  }
  return run(shell, args);
}

}  // namespace dos
