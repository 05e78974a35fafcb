// A program running in a pseudo-terminal of 80x25, its output read back
// through a terminal emulator library (libvterm), for the tests that meet the
// programs on a real terminal.
#pragma once
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace testsupport {

// A program running on the slave side of a pty, and what it wrote.
class PtySession {
 public:
  PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, int rows = 25)
      : PtySession(
            [&] {
              for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
              std::vector<char*> args;
              for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
              args.push_back(nullptr);
              ::execv(args[0], args.data());
              return 127;
            },
            rows) {}
  // Runs body in the child process, on the pty (80 columns, rows rows); its
  // result is the exit code.
  explicit PtySession(const std::function<int()>& body, int rows = 25) : rows_(rows) {
    vt_ = vterm_new(rows, 80);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);

    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      for (const char* v : {"TAMBO_KEYS", "TAMBO_SNAPSHOTS", "TAMBO_SEGMENT", "TAMBO_PSP", "TAMBO_KEYPOS"})
        ::unsetenv(v);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::setenv("TAMBO_ESC_MS", "40", 1);
      ::_exit(body());
    }
  }
  // The terminal goes away, as when the window is closed or the connection
  // drops: the program's side sees a hang-up.
  void close_terminal() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  ~PtySession() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }

  void send(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  // The window is resized (the program gets SIGWINCH from the kernel).
  void resize(int rows, int cols) {
    vterm_set_size(vt_, rows, cols);
    rows_ = rows;
    cols_ = cols;
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Reads output until the condition holds or the time is up.
  bool read_until(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (!pump(static_cast<int>(left.count()))) return done();
    }
    return true;
  }
  bool wait_for_text(const std::string& text, int ms = 5000) {
    return read_until([&] { return screen_text().find(text) != std::string::npos; }, ms);
  }

  // Waits for the program to end, reading what it still writes; the wait status.
  int wait_exit(int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = -1;
    while (!exited_ && std::chrono::steady_clock::now() < end) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        exited_ = true;
      else if (!pump(10))
        ::usleep(10'000);  // the pty is closed; the program is not reaped yet
    }
    while (pump(50)) {}
    return status;
  }

  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      plat::append_utf8(s, cell.chars[0] ? cell.chars[0] : U' ');
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::string screen_text() const {
    std::string s;
    for (int r = 0; r < rows_; ++r) s += row(r) + "\n";
    return s;
  }
  const std::string& output() const { return out_; }
  struct termios modes() const {
    struct termios t {};
    ::tcgetattr(master_, &t);
    return t;
  }

 private:
  // One poll and read; false when nothing more can come.
  bool pump(int ms) {
    struct pollfd p = {master_, POLLIN, 0};
    const int r = ::poll(&p, 1, ms < 0 ? 0 : ms);
    if (r <= 0) return r == 0 && !exited_;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
    return true;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int rows_ = 25, cols_ = 80;
  std::string out_;
};

inline std::string bin(const char* name) { return std::string(SUITE_BIN_DIR) + "/" + name; }

// A process that parent started (the program below the loader), -1 when
// there is none.
inline pid_t child_of(pid_t parent) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) return static_cast<pid_t>(std::stoi(name));
  }
  return -1;
}

}  // namespace testsupport
