// The simulated PC a program runs on: video memory, the device that shows it
// (a terminal or the headless snapshot writer), the keyboard, the clock and
// the DOS console. One machine per process, set up by machine_start() from the
// environment the loader passes (see platform/session_env.h).
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/video.h"

namespace plat {

// Shows video memory somewhere. flush() is called before every key wait.
class Display {
 public:
  virtual ~Display() = default;
  virtual void flush(const VideoMemory& v) = 0;
  virtual void bell() = 0;
  // Headless: a snapshot was asked for (by the key script or at the end).
  virtual void snapshot(const VideoMemory& v, const std::string& reason) { (void)v; (void)reason; }
  // Put the device back as it was found (terminal modes, alternate screen).
  virtual void shutdown() {}
  // False while the device cannot show the screen (a terminal window too
  // small for it): keys typed meanwhile are held until it can again.
  virtual bool showing() const { return true; }
  // The screen cell a terminal cell (0-based) shows, in place; false when it
  // shows none (the margin of a larger window, the row out of view).
  virtual bool screen_cell(int& row, int& col) const { return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols; }
};

// BIOS keyboard: function 1 (key waiting?) and function 0 (read, blocking).
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual bool key_available() = 0;
  // Blocks until a key arrives. Returns false when no key can ever come
  // (headless script exhausted); the machine then ends the program.
  virtual bool read_key(uint16_t& code) = 0;
  // Waits at most ms milliseconds for a key (or other input) to become available.
  virtual bool wait_key(int ms) = 0;
  // Pastes and mouse presses come in order among the keys: read_input()
  // takes the next piece of input of any kind, input_available() sees it;
  // read_key() and key_available() pass over (and drop) what is not a key,
  // so that a program that reads keys never meets them.
  virtual bool read_input(Input& in) {
    in = Input{};
    return read_key(in.key);
  }
  virtual bool input_available() { return key_available(); }
  // Saves how far the keys were consumed (headless chains); on a terminal,
  // hands the keys typed but not read on to the next program.
  virtual void save_position() {}
  // Takes up the position again (after a child program used the same script);
  // on a terminal, takes the keys the program before left unread.
  virtual void load_position() {}
  // True when no key can ever come again (headless script used up).
  virtual bool exhausted() { return false; }
  // True when the terminal went away (read error, end of input, hang-up).
  virtual bool lost() const { return false; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::time_t now() = 0;        // wall clock seconds
  virtual int64_t monotonic_ms() = 0;   // for timed waits
  virtual void sleep_ms(int ms) = 0;    // headless: only advances the clock
};

// Exit code of a headless program whose key script ran out.
inline constexpr int kOutOfKeysExit = 99;
// Exit code of a headless program whose key script cannot be read or parsed.
inline constexpr int kBadScriptExit = 98;

struct Machine {
  VideoMemory video;
  std::unique_ptr<Display> display;
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<Clock> clock;
  bool headless = false;
  volatile int print_screen_pending = 0;  // set by the Print Screen "interrupt"
  std::string program_name;
  // Headless: runs instead of the final snapshot and exit when the key script
  // runs dry (tests install one that throws).
  std::function<void()> on_out_of_keys;
  // Runs when the program is asked to stop (SIGHUP, SIGTERM: the signal) or
  // its terminal is lost (0), at the next key wait: the program saves what
  // it can without asking anything. The machine then ends the program as the
  // signal would (SIGHUP for a lost terminal).
  std::function<void(int signal)> on_stop;
};

// The stop request that SIGHUP or SIGTERM left (0 none).
int stop_signal();
// Acts on a stop request or a lost terminal: on_stop, then the end of the
// program (a ProgramEnd that ends the process as the signal would, see
// platform/program_end.h). bios_read_key calls it; programs that read the
// key source directly call it themselves.
[[noreturn]] void stop_program();

Machine& machine();

// Sets up the machine from the environment: a terminal when stdin/stdout are
// a terminal and no key script is given, the headless machine otherwise.
void machine_start(const std::string& program_name);
// Flushes, saves the key position and restores the terminal. Safe to call twice.
void machine_stop();

// Convenience wrappers used by the shared library.
inline VideoMemory& video() { return machine().video; }
void flush_display();
void ring_bell();
bool bios_key_available();
// Flushes the display and blocks for a key. Ends the program (exit code
// kOutOfKeysExit, with a final snapshot) when a headless script runs dry,
// and goes on with an end a C callback kept (see hold_end).
uint16_t bios_read_key();
// The same for input of any kind (keys, pastes, mouse presses).
bool bios_input_available();
Input bios_read_input();
// The script ran dry while the program waits for a key: final snapshot
// ("out of keys") and the end of the program with kOutOfKeysExit.
[[noreturn]] void out_of_keys();

// A child program runs on the same screen and keyboard: machine_suspend()
// flushes, saves the key position and gives the terminal back;
// machine_resume() takes the terminal again (repainting it) and takes up the
// key position. Both do nothing before machine_start().
void machine_suspend();
void machine_resume();

// Headless key position shared along a chain of programs: save it before
// another program runs, take it up again when that program has ended.
void save_key_position();
void load_key_position();

// Local date and time, fixed when the session asks for it (TAMBO_TIME).
std::tm local_time();

// The BIOS Print Screen service: the 25 text lines of the screen to PRN.
void print_screen_service();
// What it sends: each row without trailing blanks, CR LF after each, CP437 bytes.
std::string print_screen_text(const VideoMemory& v);

// DOS console output (standard output as the programs see it): a teletype at
// the hardware cursor, CR and LF move it, 7 rings the bell, 8 backs up, the
// screen scrolls at the bottom row.
void console_write(const char* text, size_t n);
void console_write(const std::string& text);
void console_putc(char c);

}  // namespace plat
