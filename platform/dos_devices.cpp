// Character devices: CON, PRN, LPT1-3, AUX, COM1-2 open what the loader's
// configuration maps them to ("file:PATH", "dev:PATH", "cmd:COMMAND",
// "pdf:PATH", "cups:QUEUE").
#include <fcntl.h>
#include <sys/mman.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/fd.h"
#include "platform/print_device_library.h"
#include "platform/process.h"
#include "platform/session_env.h"

extern char** environ;

namespace dos {
namespace detail {

static const char* const kDeviceNames[] = {"CON", "PRN", "LPT1", "LPT2", "LPT3", "AUX", "COM1", "COM2"};

static std::string device_base(std::string_view name) {
  size_t dot = name.find('.');
  std::string base = upper(name.substr(0, dot));
  for (const char* d : kDeviceNames)
    if (base == d) return base;
  return {};
}

std::string device_in(const DosPath& p) {
  if (p.parts.empty()) return {};
  return device_base(p.parts.back());
}

static std::string mapping_for(const std::string& name) {
  auto lookup = [](const std::string& n) -> std::string {
    auto it = state().devices.find(n);
    if (it != state().devices.end()) return it->second;
    const char* v = std::getenv((std::string(plat::env::kDevicePrefix) + n).c_str());
    return v ? std::string(v) : std::string();
  };
  std::string m = lookup(name);
  // PRN is LPT1 under another name.
  if (m.empty() && name == "PRN") m = lookup("LPT1");
  if (m.empty() && name == "LPT1") m = lookup("PRN");
  return m;
}

static int spawn_reader(const std::string& command, int& write_fd, pid_t& pid) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return -1;
  plat::UniqueFd read_end(p[0]), write_end(p[1]);
  plat::ProcessStart how;
  how.argv = {"/bin/sh", "-c", command};
  for (char** e = environ; e && *e; ++e) how.env.emplace_back(*e);
  how.stdin_fd = read_end.get();
  // The command must not write into the screen: its output is dropped.
  how.drop_output = true;
  how.default_signals = {SIGPIPE};
  sigemptyset(&how.mask);
  const plat::Started started = plat::start_process(how);
  if (started.pid < 0) {
    errno = started.error;
    return -1;
  }
  pid = started.pid;
  write_fd = write_end.release();
  return 0;
}

// The whole content of a memory file.
static bool read_memory_file(int fd, std::string& out) {
  char buf[65536];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

// One attempt; -1 with errno on failure (ENXIO when there is no mapping).
static int try_open(const std::string& name, bool want_read, bool want_write, DeviceTarget& out) {
  std::string m = mapping_for(name);
  int acc = want_read && want_write ? O_RDWR : want_write ? O_WRONLY : O_RDONLY;
  if (m.empty() && name == "CON") {
    if (want_read) {
      errno = EACCES;  // the console is not read through the file layer
      return -1;
    }
    out.console = true;
    out.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return out.fd < 0 ? -1 : 0;
  }
  if (m.rfind("file:", 0) == 0) {
    int flags = acc | O_CLOEXEC | O_NOCTTY | (want_write ? O_CREAT | O_APPEND : 0);
    out.fd = ::open(m.c_str() + 5, flags, 0666);
    return out.fd < 0 ? -1 : 0;
  }
  if (m.rfind("dev:", 0) == 0) {
    out.fd = ::open(m.c_str() + 4, acc | O_CLOEXEC | O_NOCTTY);
    return out.fd < 0 ? -1 : 0;
  }
  if (m.rfind("cmd:", 0) == 0) {
    if (want_read) {
      errno = EACCES;
      return -1;
    }
    return spawn_reader(m.substr(4), out.fd, out.pid);
  }
  if (m.rfind("pdf:", 0) == 0 || m.rfind("cups:", 0) == 0) {
    if (want_read) {
      errno = EACCES;
      return -1;
    }
    // The drawing and the queue work come from the print device library,
    // loaded now, at the first open: without it the device is not ready.
    if (!plat::print_device_library()) {
      errno = ENXIO;
      return -1;
    }
    // A queue that is stopped, missing or refusing jobs is not ready now,
    // not a failure found after the run.
    if (m[0] == 'c') {
      if (int err = cups_queue_check(m.substr(5))) {
        errno = err;
        return -1;
      }
    }
    // The run's bytes are kept in a memory file and handed on at the close.
    out.fd = ::memfd_create("printer", MFD_CLOEXEC);
    if (out.fd < 0) return -1;
    state().sinks[out.fd] = State::Sink{m, state().print_job};
    return 0;
  }
  errno = ENXIO;  // not mapped (or an unknown kind of mapping): not ready
  return -1;
}

int open_device(const std::string& name, bool want_read, bool want_write, DeviceTarget& out) {
  for (;;) {
    out = DeviceTarget{};
    if (try_open(name, want_read, want_write, out) == 0) return 0;
    int err = errno;
    // No permission, or a direction the device does not offer: ordinary error.
    if (err == EACCES || err == EPERM) return fail(kAccessDenied);
    int code = critical_code_for_errno(err, true, IoOp::kOther);
    // A printer that cannot be reached is not ready, whatever the host says.
    CritError e;
    e.code = static_cast<uint16_t>(code < 0 ? 2 : code);
    e.is_disk = false;
    e.writing = want_write;
    e.device = name;
    if (raise_critical(e) != CritAnswer::kRetry) return fail(static_cast<uint16_t>(kWriteProtected + e.code));
  }
}

void device_fd_moved(int from, int to) {
  auto node = state().sinks.extract(from);
  if (node.empty() || to < 0) return;
  node.key() = to;
  state().sinks.insert(std::move(node));
}

int close_device(DeviceTarget& t) {
  int rc = 0;
  auto sink = state().sinks.find(t.fd);
  if (sink != state().sinks.end()) {
    const State::Sink sk = sink->second;
    const std::string& m = sk.mapping;
    state().sinks.erase(sink);
    std::string bytes;
    if (!read_memory_file(t.fd, bytes)) rc = -1;
    ::close(t.fd);
    t.fd = -1;
    if (rc == 0)
      rc = (m[0] == 'p' ? pdf_sink(bytes, m.substr(4), sk.job) : cups_sink(bytes, m.substr(5), sk.job)) == 0 ? 0 : -1;
    return rc < 0 ? fail(kWriteFault) : 0;
  }
  if (t.fd >= 0 && ::close(t.fd) != 0 && errno != EINTR) rc = -1;
  t.fd = -1;
  if (t.pid > 0) {
    const std::optional<int> status = plat::wait_process(t.pid);
    t.pid = -1;
    // The command that took our bytes failed: the output did not arrive.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) rc = -1;
  }
  return rc < 0 ? fail(kWriteFault) : 0;
}

}  // namespace detail

using namespace detail;

bool is_device_name(std::string_view name) {
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return !device_base(name).empty();
}

void map_device(std::string_view name, const std::string& target) {
  state().devices[upper(name)] = target;
}

std::string device_mapping(std::string_view name) {
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string base = device_base(name);
  return base.empty() ? std::string() : mapping_for(base);
}

void unmap_all_devices() { state().devices.clear(); }

void set_print_job(const PrintJob& job) { state().print_job = job; }

std::string pdf_file_for(std::string_view pattern, std::string_view report) {
  static constexpr std::string_view kPlace = "{report}";
  std::string name;
  // Only a name: no folder or drive can come in through it.
  for (char c : report)
    if (c != '\\' && c != '/' && c != ':') name += c;
  if (name.empty()) name = "PRINTOUT";
  std::string out;
  size_t at = 0;
  while (at < pattern.size()) {
    if (pattern.size() - at >= kPlace.size() && equal_no_case(pattern.substr(at, kPlace.size()), kPlace)) {
      out += name;
      at += kPlace.size();
    } else {
      out += pattern[at++];
    }
  }
  return out;
}

std::string device_destination(std::string_view name) {
  const std::string m = device_mapping(name);
  auto in_drives = [](const std::string& host) {
    // A host file inside a mapped drive is named by its DOS path.
    for (char d = 'A'; d <= 'Z'; ++d) {
      const std::string root = drive_root(d);
      if (root.empty() || host.size() <= root.size() || host.compare(0, root.size(), root) != 0 ||
          host[root.size()] != '/')
        continue;
      std::string dos = std::string(1, d) + ":";
      for (char c : host.substr(root.size())) dos += c == '/' ? '\\' : c;
      return dos;
    }
    return host;
  };
  if (m.rfind("pdf:", 0) == 0) {
    std::string f = pdf_file_for(m.substr(4), state().print_job.report);
    if (names_drive(f)) return upper(f);
    return in_drives(f);
  }
  // The default queue is not looked up here: the menus ask on every redraw.
  if (m.rfind("cups:", 0) == 0) return m.size() > 5 ? m.substr(5) : "the default CUPS queue";
  if (m.rfind("file:", 0) == 0) return in_drives(m.substr(5));
  if (m.rfind("dev:", 0) == 0) return m.substr(4);
  if (m.rfind("cmd:", 0) == 0) {
    const std::string cmd = m.substr(4);
    if (cmd == "lp" || cmd.rfind("lp ", 0) == 0) {
      const size_t d = cmd.find("-d ");
      if (d == std::string::npos) return "the default CUPS queue";
      const size_t b = d + 3, e = cmd.find(' ', b);
      return cmd.substr(b, e == std::string::npos ? std::string::npos : e - b);
    }
    return cmd;
  }
  return m;
}

}  // namespace dos
