// The machine of one program: which display, keyboard and clock it gets,
// the signal handlers that put the terminal back, the BIOS key calls and the
// DOS console teletype.
#include "platform/machine.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/headless.h"
#include "platform/program_end.h"
#include "platform/session_env.h"
#include "platform/terminal.h"

namespace plat {

namespace {

struct RunState {
  bool started = false;
  bool stopped = false;
  bool final_snapshot = false;
  bool exit_hook = false;
};

RunState& state() {
  static RunState s;
  return s;
}

// The machine the signal handlers see; set once the machine exists.
Machine* volatile g_machine = nullptr;

std::string env_or(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string(fallback);
}

// Ends the process as the signal's default action does (async-signal-safe).
void raise_default(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

extern "C" void on_fatal_signal(int sig) {
  restore_terminal_now();
  raise_default(sig);
}

volatile sig_atomic_t g_stop_signal = 0;

// A hang-up or a polite stop request: noted, and acted on at the next key
// wait, where the program is in a state it can save from.
extern "C" void on_stop_signal(int sig) { g_stop_signal = sig; }

// Ctrl-C and its kin do nothing; a handler (not SIG_IGN) so that programs
// we start get the default action back.
extern "C" void on_harmless_signal(int) {}

extern "C" void on_print_screen_signal(int) {
  if (Machine* m = g_machine) m->print_screen_pending = 1;
}

void set_handler(int sig, void (*fn)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void install_signal_handlers(bool terminal) {
  set_handler(SIGUSR1, on_print_screen_signal, SA_RESTART);
  // A printer pipe that closes gives EPIPE (a DOS write fault), not death.
  set_handler(SIGPIPE, on_harmless_signal, SA_RESTART);
  if (!terminal) return;  // nothing to put back; keep the default actions
  // Its own stack, so that the terminal is put back after a stack overflow too.
  static char alt_stack[64 * 1024];
  stack_t ss {};
  ss.ss_sp = alt_stack;
  ss.ss_size = sizeof alt_stack;
  const int on_stack = sigaltstack(&ss, nullptr) == 0 ? SA_ONSTACK : 0;
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGXCPU, SIGXFSZ})
    set_handler(sig, on_fatal_signal, on_stack);
  // No SA_RESTART: a key wait in poll() wakes up to act on it.
  for (int sig : {SIGTERM, SIGHUP}) set_handler(sig, on_stop_signal, on_stack);
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP}) set_handler(sig, on_harmless_signal, SA_RESTART);
}

void stop_at_exit() { machine_stop(); }

void begin(Machine& m, const std::string& program_name) {
  RunState& st = state();
  if (st.started && !st.stopped) machine_stop();
  st = RunState{st.started, false, false, st.exit_hook};
  m.program_name = program_name;
  m.print_screen_pending = 0;
  g_machine = &m;
  if (!st.exit_hook) {
    std::atexit(stop_at_exit);
    st.exit_hook = true;
  }
}

// The headless machine with no keys, for runs without a terminal.
std::unique_ptr<KeySource> no_keys(Display& display) {
  ScriptKeys::Options opt;
  opt.display = &display;
  return std::make_unique<ScriptKeys>(std::vector<ScriptItem>{}, std::move(opt));
}

// A machine used before machine_start() (library tests) gets a headless
// display, a virtual clock and no keys.
void ensure_parts() {
  Machine& m = machine();
  if (!m.display) m.display = make_headless_display("");
  if (!m.clock) m.clock = make_fixed_clock("");
  if (!m.keys) m.keys = no_keys(*m.display);
}

void newline(VideoMemory& v) {
  if (v.cursor.row < kScreenRows - 1) {
    ++v.cursor.row;
    return;
  }
  v.cursor.row = kScreenRows - 1;
  bios_scroll_up(v, 1, 0x07, 0, 0, kScreenRows - 1, kScreenCols - 1);
}

void teletype(VideoMemory& v, unsigned char c) {
  if (v.cursor.row < 0 || v.cursor.row >= kScreenRows) v.cursor.row = v.cursor.row < 0 ? 0 : kScreenRows - 1;
  if (v.cursor.col < 0 || v.cursor.col >= kScreenCols) v.cursor.col = v.cursor.col < 0 ? 0 : kScreenCols - 1;
  switch (c) {
    case '\r':
      v.cursor.col = 0;
      return;
    case '\n':
      newline(v);
      return;
    case 8:
      if (v.cursor.col > 0) --v.cursor.col;
      return;
    case 7:
      ring_bell();
      return;
    case '\t':
      // DOS expands tabs on the console to the next multiple of eight.
      do teletype(v, ' ');
      while (v.cursor.col % 8 != 0);
      return;
    default:
      break;
  }
  // TTY output keeps the attribute already in the cell.
  v.ch(v.cursor.row, v.cursor.col) = c;
  if (++v.cursor.col >= kScreenCols) {
    v.cursor.col = 0;
    newline(v);
  }
}

}  // namespace

Machine& machine() {
  static Machine m;
  return m;
}

void machine_start(const std::string& program_name) {
  Machine& m = machine();
  begin(m, program_name);
  m.on_out_of_keys = nullptr;
  const char* keys = std::getenv(env::kKeys);
  bool terminal = !keys && terminal_available();
  m.keys.reset();
  m.display.reset();
  if (terminal) {
    try {
      m.clock = make_real_clock(env_or(env::kFixedTime));
      m.display = make_terminal_display();
      m.keys = make_terminal_keys(*m.display, *m.clock);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "The terminal cannot be used (%s); running without it.\n", e.what());
      m.keys.reset();
      if (m.display) m.display->shutdown();
      m.display.reset();
      terminal = false;
    }
  }
  m.headless = !terminal;
  if (!terminal) {
    m.clock = make_fixed_clock(env_or(env::kFixedTime));
    m.display = make_headless_display(env_or(env::kSnapshots));
    if (keys && *keys) {
      m.keys = make_script_keys(keys, env_or(env::kKeyPos), *m.display);
      if (!m.keys) {
        // The reason is on standard error already.
        state().stopped = true;
        end_program(kBadScriptExit);
      }
    } else {
      m.keys = no_keys(*m.display);
    }
  }
  install_signal_handlers(terminal);
  state().started = true;
}

void machine_start_headless(const std::string& program_name, const HeadlessSetup& setup) {
  std::vector<ScriptItem> items;
  std::string error;
  if (!parse_key_script(setup.script, items, error)) throw std::invalid_argument("key script: " + error);
  Machine& m = machine();
  begin(m, program_name);
  m.headless = true;
  m.keys.reset();
  m.clock = make_fixed_clock(setup.fixed_time);
  m.display = make_headless_display(setup.snapshot_file);
  ScriptKeys::Options opt;
  opt.position_file = setup.position_file;
  opt.display = m.display.get();
  m.keys = std::make_unique<ScriptKeys>(std::move(items), std::move(opt));
  m.on_out_of_keys = setup.on_out_of_keys;
  install_signal_handlers(false);
  state().started = true;
}

void machine_stop() {
  RunState& st = state();
  if (!st.started || st.stopped) return;
  st.stopped = true;
  Machine& m = machine();
  flush_display();
  if (m.headless && !st.final_snapshot && m.display) {
    st.final_snapshot = true;
    m.display->snapshot(m.video, "end");
  }
  save_key_position();
  if (m.display) m.display->shutdown();
}

void end_program(int code, const std::string& message) { throw ProgramEnd(code, message); }

int finish(const ProgramEnd& end) {
  machine_stop();
  std::fflush(nullptr);
  if (end.signal != 0) raise_default(end.signal);
  return end.code;
}

namespace {
std::exception_ptr& held_end() {
  static std::exception_ptr held;
  return held;
}
}  // namespace

void hold_end(std::exception_ptr end) {
  if (!held_end()) held_end() = std::move(end);
}

bool end_held() { return held_end() != nullptr; }

void end_if_held() {
  if (std::exception_ptr end = std::exchange(held_end(), nullptr)) std::rethrow_exception(end);
}

void out_of_keys() {
  Machine& m = machine();
  if (m.on_out_of_keys) {
    auto hook = m.on_out_of_keys;
    hook();
  }
  flush_display();
  RunState& st = state();
  if (m.display && !st.final_snapshot) {
    st.final_snapshot = true;
    m.display->snapshot(m.video, "out of keys");
  }
  end_program(kOutOfKeysExit);
}

void flush_display() {
  Machine& m = machine();
  if (m.display) m.display->flush(m.video);
}

void ring_bell() {
  ensure_parts();
  machine().display->bell();
}

int stop_signal() { return g_stop_signal; }

namespace {

bool must_stop(Machine& m) { return g_stop_signal != 0 || m.keys->lost(); }

}  // namespace

// The program saves what it can, then ends as the signal would (once main
// has unwound to its end).
void stop_program() {
  Machine& m = machine();
  const int sig = g_stop_signal != 0 ? static_cast<int>(g_stop_signal) : SIGHUP;
  if (m.on_stop) {
    auto hook = m.on_stop;
    m.on_stop = nullptr;  // once only, also when it meets another stop
    hook(g_stop_signal);
  }
  throw ProgramEnd(128 + sig, {}, sig);
}


bool bios_key_available() {
  ensure_parts();
  end_if_held();
  Machine& m = machine();
  // A stop request counts as a key, so that a caller that polls goes on to
  // read it.
  return must_stop(m) || m.keys->key_available() || must_stop(m);
}

uint16_t bios_read_key() {
  ensure_parts();
  Machine& m = machine();
  end_if_held();
  if (must_stop(m)) stop_program();
  m.display->flush(m.video);
  uint16_t code = 0;
  if (!m.keys->read_key(code)) {
    if (must_stop(m)) stop_program();
    out_of_keys();
  }
  return code;
}

bool bios_input_available() {
  ensure_parts();
  end_if_held();
  Machine& m = machine();
  return must_stop(m) || m.keys->input_available() || must_stop(m);
}

Input bios_read_input() {
  ensure_parts();
  Machine& m = machine();
  end_if_held();
  if (must_stop(m)) stop_program();
  m.display->flush(m.video);
  Input in;
  if (!m.keys->read_input(in)) {
    if (must_stop(m)) stop_program();
    out_of_keys();
  }
  return in;
}

void machine_suspend() {
  RunState& st = state();
  if (!st.started || st.stopped) return;
  flush_display();
  save_key_position();
  suspend_terminal();
}

void machine_resume() {
  RunState& st = state();
  if (!st.started || st.stopped) return;
  resume_terminal();
  load_key_position();
  flush_display();
}

void save_key_position() {
  if (Machine& m = machine(); m.keys) m.keys->save_position();
}

void load_key_position() {
  if (Machine& m = machine(); m.keys) m.keys->load_position();
}

std::tm local_time() {
  Machine& m = machine();
  std::time_t t = m.clock ? m.clock->now() : std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

void console_write(const char* text, size_t n) {
  VideoMemory& v = machine().video;
  for (size_t i = 0; i < n; ++i) teletype(v, static_cast<unsigned char>(text[i]));
}

void console_write(const std::string& text) { console_write(text.data(), text.size()); }

void console_putc(char c) { console_write(&c, 1); }

}  // namespace plat
