// Running programs (INT 21h 4Bh) and the command interpreter. A DOS program
// path names a host executable on a drive; it runs in the host folder of the
// current DOS directory, with TAMBO_CWD telling it that directory.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/fd.h"
#include "platform/launcher.h"
#include "platform/machine.h"
#include "platform/process.h"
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

// Starts path with args and waits: the DOS result word.
static uint16_t run(const std::string& path, const std::vector<std::string>& args) {
  plat::ProcessStart how;
  std::string cwd_var = std::string(plat::env::kCurrentDir) + "=";
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, cwd_var.c_str(), cwd_var.size()) != 0) how.env.emplace_back(*e);
  how.env.push_back(cwd_var + dos::getcwd());
  // A launcher of the suite's stands for its built program, which starts
  // without the shell between.
  how.argv.push_back(plat::launcher_target(path).value_or(path));
  how.argv.insert(how.argv.end(), args.begin(), args.end());
  // A folder that cannot be entered leaves the program in the present one;
  // it gets TAMBO_CWD anyway.
  how.dir = host_path(dos::getcwd(), true).value_or(std::string());
  // ENOEXEC: a script without "#!" runs under the shell, as a batch file would.
  how.shell_for_scripts = true;
  sigemptyset(&how.mask);

  // The child gets the terminal (and, headless, the key script) as it is.
  plat::machine_suspend();
  struct Resume {
    ~Resume() { plat::machine_resume(); }
  } resume;
  const plat::Started started = plat::start_process(how);
  if (started.pid < 0) {
    if (!started.in_child) {
      const bool no_handles = started.error == EMFILE || started.error == ENFILE;
      return static_cast<uint16_t>(0xFF00 | (no_handles ? kTooManyOpenFiles : kInsufficientMemory));
    }
    uint16_t e = error_from_errno(started.error);
    fail(e);
    return static_cast<uint16_t>(0xFF00 | e);
  }
  const std::optional<int> status = plat::wait_process(started.pid);
  if (!status) return static_cast<uint16_t>(0xFF00 | kGeneralFailure);
  if (WIFEXITED(*status)) return static_cast<uint16_t>(WEXITSTATUS(*status) & 0xFF);
  // Ended by a signal: the Ctrl-C termination type, the signal in the low
  // byte so that no caller takes it for a clean exit.
  if (WIFSIGNALED(*status)) return static_cast<uint16_t>(0x0100 | (WTERMSIG(*status) & 0xFF));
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

std::optional<std::string> find_loader_program(std::string_view dos_program, std::string_view search_dir) {
  auto host = find_program(dos_program, search_dir);
  if (!host) return host;
  char head[4] = {};
  ssize_t n = -1;
  if (const plat::UniqueFd fd(::open(host->c_str(), O_RDONLY | O_CLOEXEC)); fd.get() >= 0)
    n = ::read(fd.get(), head, sizeof head);
  static constexpr char kElf[4] = {0x7f, 'E', 'L', 'F'};
  const bool elf = n == 4 && std::memcmp(head, kElf, 4) == 0;
  const bool script = n >= 2 && head[0] == '#' && head[1] == '!';
  if (elf || script) return host;
  fail(kBadFormat);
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
    bool dos_form = names_drive(cs) || cs.find('\\') != std::string::npos;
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
