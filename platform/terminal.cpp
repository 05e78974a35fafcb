#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/fd.h"
#include "platform/key_decoder.h"
#include "platform/session_env.h"
#include "platform/stream.h"
#include "platform/terminal_renderer.h"

namespace plat {

namespace {

// Everything restore_terminal_now() needs, in static storage so that a
// signal handler can use it without allocating or locking.
struct SavedTerminal {
  struct termios modes;
  struct termios raw;
  char restore[160];
  size_t restore_len;
  const char* enter;
  int in_fd;
  int out_fd;
  struct sigaction old_winch;
  bool winch_installed;
};
SavedTerminal g_saved;
volatile sig_atomic_t g_active = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_suspended = 0;  // given back while a child program runs
volatile sig_atomic_t g_repaint = 0;    // the terminal shows something else now

void on_winch(int) { g_resized = 1; }

// write() until done; a signal may cut it short. Async-signal-safe. A
// non-blocking terminal that refuses output for seconds is given up on.
bool write_all(int fd, const char* p, size_t n) {
  int stalls = 0;
  for (;;) {
    const size_t w = plat::write_all(fd, p, n);
    if (w == n) return true;
    if (w > 0) stalls = 0;
    p += w;
    n -= w;
    if (errno != EAGAIN || ++stalls > 30) return false;
    struct pollfd pfd = {fd, POLLOUT, 0};
    ::poll(&pfd, 1, 100);
  }
}

// Mouse reports are asked for unless TAMBO_MOUSE is "0" (the loader sets it
// from the configuration's mouse setting).
bool mouse_wanted() {
  const char* v = std::getenv(env::kMouse);
  return !(v && v[0] == '0');
}

// xterm's "resize the text area to rows x cols" (CSI 8 ; rows ; cols t).
std::string size_request(int rows, int cols) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

void set_restore_bytes(const std::string& s) {
  const size_t n = s.size() < sizeof g_saved.restore ? s.size() : sizeof g_saved.restore;
  std::memcpy(g_saved.restore, s.data(), n);
  g_saved.restore_len = n;
}

class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(TerminalCaps caps) : renderer_(caps) {}
  ~TerminalDisplay() override { shutdown(); }

  void flush(const VideoMemory& v) override {
    if (!g_active) return;
    g_resized = 0;
    struct winsize ws {};
    int rows = kScreenRows, cols = kScreenCols;
    if (::ioctl(g_saved.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
    }
    if (g_repaint) {
      g_repaint = 0;
      rows_ = cols_ = -1;
    }
    if (rows != rows_ || cols != cols_) {
      // A resize may have reflowed or cleared the window: draw it all again.
      rows_ = rows;
      cols_ = cols;
      renderer_.invalidate();
      small_shown_ = false;
    }
    // 24 rows still show the screen: a view that follows the cursor.
    if (rows < kScreenRows - 1 || cols < kScreenCols) {
      small_ = true;
      if (!small_shown_) {
        const std::string msg = renderer_.too_small(rows, cols);
        write_all(g_saved.out_fd, msg.data(), msg.size());
        small_shown_ = true;
      }
      return;
    }
    small_ = false;
    renderer_.set_window(rows, cols);
    buf_.clear();
    renderer_.render(v, buf_);
    if (!buf_.empty()) write_all(g_saved.out_fd, buf_.data(), buf_.size());
  }

  void bell() override {
    if (g_active) write_all(g_saved.out_fd, "\a", 1);
  }

  bool showing() const override { return !small_; }

  bool screen_cell(int& row, int& col) const override {
    if (small_ || !renderer_.screen_cell(row, col)) return false;
    return true;
  }

  void shutdown() override {
    restore_terminal_now();
    if (g_saved.winch_installed) {
      ::sigaction(SIGWINCH, &g_saved.old_winch, nullptr);
      g_saved.winch_installed = false;
    }
  }

 private:
  TerminalRenderer renderer_;
  std::string buf_;
  int rows_ = -1, cols_ = -1;
  bool small_shown_ = false;
  bool small_ = false;  // the window cannot show the screen now
};

// Keys from the terminal. Bytes are read without blocking (poll, then a
// read that returns what is there); the decoder turns them into key codes.
class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(Display& display, Clock& clock, const VideoMemory* video, volatile int* print_screen)
      : display_(display), clock_(clock), video_(video), print_screen_(print_screen),
        decoder_(KeyDecoder::options_from_env()) {
    load_position();
  }

  // Keys read from the terminal but not by the program go to the loader's
  // type-ahead file for whoever runs next (a program after this one, or a
  // child program); they are no longer this program's.
  void save_position() override {
    const char* file = std::getenv(env::kTypeAhead);
    if (!file || !*file) return;
    // A held Esc or sequence start is decided first (a few tens of ms).
    for (int i = 0; i < 20 && decoder_.holding() && !hangup_; ++i) pump(poll_timeout(-1));
    Stream f(std::fopen(file, "w"));
    if (!f) return;
    for (const Input& in : keys_)
      if (in.kind == Input::kKey) std::fprintf(f.get(), "0x%04X\n", in.key);
    f.reset();
    keys_.clear();
  }

  // Keys left by the program before come first: they were typed first.
  void load_position() override {
    const char* file = std::getenv(env::kTypeAhead);
    if (!file || !*file) return;
    Stream f(std::fopen(file, "r"));
    if (!f) return;
    std::deque<uint16_t> earlier;
    unsigned code = 0;
    while (earlier.size() < kMaxTypeAhead && std::fscanf(f.get(), "%x", &code) == 1)
      if (code > 0 && code <= 0xFFFF) earlier.push_back(static_cast<uint16_t>(code));
    f.reset();
    (void)Stream(std::fopen(file, "w")).close();  // emptied: the keys are taken once
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) keys_.push_front(Input{Input::kKey, *it});
  }

  // While the window is too small to show the screen no key acts: keys
  // typed then ring the bell and are dropped; keys typed before wait until
  // the screen can be seen again.
  bool key_available() override {
    flush();
    pump(0);
    drop_other_input();
    return !keys_.empty() && display_.showing();
  }

  bool input_available() override {
    flush();
    pump(0);
    return !keys_.empty() && display_.showing();
  }

  bool read_key(uint16_t& code) override {
    Input in;
    do {
      if (!read_input(in)) return false;
    } while (in.kind != Input::kKey);
    code = in.key;
    return true;
  }

  bool read_input(Input& in) override {
    flush();
    while (keys_.empty() || !display_.showing()) {
      if (hangup_ || stop_signal()) return false;
      pump(poll_timeout(-1));
      if (g_resized || !display_.showing()) flush();
    }
    in = std::move(keys_.front());
    keys_.pop_front();
    return true;
  }

  bool lost() const override { return hangup_; }

  bool wait_key(int ms) override {
    flush();
    const int64_t end = clock_.monotonic_ms() + (ms > 0 ? ms : 0);
    for (;;) {
      if (!keys_.empty() && display_.showing()) return true;
      if (hangup_ || stop_signal()) return false;
      // A Print Screen request ends the wait so that the key loop serves it.
      if (print_screen_ && *print_screen_) return false;
      const int64_t left = end - clock_.monotonic_ms();
      if (left <= 0) {
        pump(0);
        return !keys_.empty() && display_.showing();
      }
      pump(poll_timeout(left));
      if (g_resized || !display_.showing()) flush();
    }
  }

 private:
  void flush() {
    if (video_) display_.flush(*video_);
  }

  // A reader of keys passes over the pastes and mouse presses before them.
  void drop_other_input() {
    while (!keys_.empty() && keys_.front().kind != Input::kKey) keys_.pop_front();
  }

  // How long to sleep in poll(): until the decoder must decide on held
  // bytes, at most limit (-1 none), and at most half a second so that a
  // resize is noticed even when SIGWINCH goes elsewhere.
  int poll_timeout(int64_t limit) {
    int64_t t = 500;
    if (limit >= 0 && limit < t) t = limit;
    if (auto d = decoder_.deadline()) {
      const int64_t until = *d - clock_.monotonic_ms();
      if (until < t) t = until < 0 ? 0 : until;
    }
    return static_cast<int>(t);
  }

  void pump(int timeout_ms) {
    struct pollfd pfd = {g_saved.in_fd, POLLIN, 0};
    const int r = ::poll(&pfd, 1, timeout_ms);
    if (r > 0) {
      ssize_t n = 0;
      if (pfd.revents & POLLIN) {
        // One byte at a time, and no further than the end of the next key:
        // what is typed after it stays in the terminal for whoever reads next,
        // also the program after this one (the BIOS buffer outlives a program).
        // A paste is read in large pieces: it is text up to its end mark.
        for (int i = 0; i < kMaxBytesPerPump; ++i) {
          char chunk[kPasteChunk];
          n = ::read(g_saved.in_fd, chunk, decoder_.pasting() ? sizeof chunk : 1);
          if (n <= 0) {
            // End of input or a read error: the terminal is gone.
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) hangup_ = true;
            break;
          }
          decoder_.feed(std::string_view(chunk, static_cast<size_t>(n)), clock_.monotonic_ms());
          if (decoder_.has_event()) break;
          struct pollfd more = {g_saved.in_fd, POLLIN, 0};
          if (::poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) break;
        }
      }
      // The terminal went away (SSH dropped, window closed): no key will come.
      if (n <= 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) hangup_ = true;
    }
    decoder_.tick(clock_.monotonic_ms());
    while (decoder_.has_event()) {
      KeyEvent e = decoder_.pop();
      switch (e.kind) {
        case KeyEvent::kKey:
          // A key typed while the screen cannot be seen would act unseen:
          // it is refused with the bell.
          if (!display_.showing()) display_.bell();
          else keys_.push_back(Input{Input::kKey, e.code});
          break;
        case KeyEvent::kPaste:
          if (!display_.showing()) display_.bell();
          else keys_.push_back(Input{Input::kPaste, 0, std::move(e.paste)});
          break;
        case KeyEvent::kMouse: {
          // A press on the margin of a larger window, or on no cell, is nothing.
          Input in{Input::kMouse, 0, {}, e.mouse};
          if (display_.screen_cell(in.mouse.row, in.mouse.col)) keys_.push_back(std::move(in));
          break;
        }
        case KeyEvent::kBell: display_.bell(); break;
        case KeyEvent::kPrintScreen:
          if (print_screen_) *print_screen_ = 1;
          break;
      }
    }
  }

  static constexpr int kMaxBytesPerPump = 512;
  static constexpr size_t kPasteChunk = 4096;
  static constexpr size_t kMaxTypeAhead = 256;

  Display& display_;
  Clock& clock_;
  const VideoMemory* video_;
  volatile int* print_screen_;
  KeyDecoder decoder_;
  std::deque<Input> keys_;
  bool hangup_ = false;
};

}  // namespace

bool terminal_available() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

std::string terminal_restore_bytes(const std::string& size_request) {
  const TerminalCaps caps = TerminalCaps::from_env();
  std::string restore = "\x1b[0m\x1b[?25h" + size_request;
  restore += caps.linux_console ? "\x1b[?0c" : "\x1b[0 q";
  restore += "\x1b[?7h";
  // Bracketed paste and mouse reports off (modes other terminals ignore).
  if (!caps.linux_console) restore += "\x1b[?2004l\x1b[?1006l\x1b[?1000l";
  // The Linux console has no alternate screen: leave it clean instead.
  restore += caps.linux_console ? "\x1b[H\x1b[2J" : "\x1b[?1036r";
  restore += "\x1b[?1049l";
  return restore;
}

std::unique_ptr<Display> make_terminal_display() {
  const TerminalCaps caps = TerminalCaps::from_env();
  auto display = std::make_unique<TerminalDisplay>(caps);
  if (g_active) return display;  // already taken over (a second display shares it)
  g_saved.in_fd = STDIN_FILENO;
  g_saved.out_fd = STDOUT_FILENO;
  if (::tcgetattr(g_saved.in_fd, &g_saved.modes) != 0) return display;  // not a terminal: draws nothing

  // A window of fewer than 25 rows (most terminals open at 80 x 24) is asked
  // for 25 with xterm's window size request; terminals that do not honour it
  // ignore it, and a 24-row window then shows a view that follows the
  // cursor. The size is asked back when the program ends.
  struct winsize ws {};
  const bool ask_rows = !caps.linux_console && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 &&
                        ws.ws_row < kScreenRows && ws.ws_col > 0;
  set_restore_bytes(terminal_restore_bytes(ask_rows ? size_request(ws.ws_row, ws.ws_col) : ""));

  struct termios raw = g_saved.modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;  // reads return what is there; poll() does the waiting
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(g_saved.in_fd, TCSANOW, &raw) != 0) return display;
  g_saved.raw = raw;
  g_active = 1;

  // Alternate screen; keep and set meta-sends-escape (xterm); autowrap off so
  // that the last cell of a row never scrolls the screen; bracketed paste,
  // so that pasted text comes as text, not keys; mouse presses reported in
  // SGR form (xterm's 1000 and 1006) unless the setting turns them off.
  static std::string enter;
  enter = caps.linux_console ? "\x1b[?7l" : "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l\x1b[?2004h";
  if (!caps.linux_console && mouse_wanted()) enter += "\x1b[?1000h\x1b[?1006h";
  g_saved.enter = enter.c_str();
  write_all(g_saved.out_fd, g_saved.enter, std::strlen(g_saved.enter));
  if (ask_rows) {
    const std::string ask = size_request(kScreenRows, ws.ws_col < kScreenCols ? kScreenCols : ws.ws_col);
    write_all(g_saved.out_fd, ask.data(), ask.size());
  }

  struct sigaction cur {};
  if (::sigaction(SIGWINCH, nullptr, &cur) == 0 && cur.sa_handler == SIG_DFL) {
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a resize wakes the key wait
    if (::sigaction(SIGWINCH, &sa, &g_saved.old_winch) == 0) g_saved.winch_installed = true;
  }
  return display;
}

std::unique_ptr<KeySource> make_terminal_keys(Display& display, Clock& clock) {
  return std::make_unique<TerminalKeys>(display, clock, &machine().video, &machine().print_screen_pending);
}

void suspend_terminal() {
  if (!g_active) return;
  restore_terminal_now();
  g_suspended = 1;
}

void resume_terminal() {
  if (!g_suspended) return;
  g_suspended = 0;
  // The child may have left its own modes: start again from the saved ones.
  if (::tcsetattr(g_saved.in_fd, TCSANOW, &g_saved.raw) != 0) return;
  g_active = 1;
  write_all(g_saved.out_fd, g_saved.enter, std::strlen(g_saved.enter));
  g_repaint = 1;
}

void restore_terminal_now() {
  if (!g_active) return;
  g_active = 0;
  // Modes first: they come back even if the terminal takes no more output.
  ::tcsetattr(g_saved.in_fd, TCSANOW, &g_saved.modes);
  write_all(g_saved.out_fd, g_saved.restore, g_saved.restore_len);
}

}  // namespace plat
