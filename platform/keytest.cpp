/*
 * Runs an interactive screen that lists each key, paste, mouse event and Print Screen press as it
 * arrives. Input is turned into a text line, appended to a bounded log, and the whole screen is
 * redrawn from that log into the machine's video memory. The loop waits in slices of a second so
 * that it can also notice stop signals, the end of a key script and a lost terminal. The machine
 * has to be started before its video, keys or clock are used, and is stopped once the loop ends.
 */
#include "platform/keytest.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/key_decoder.h"
#include "platform/key_names.h"
#include "platform/machine.h"
#include "platform/session_env.h"
#include "platform/terminal.h"

namespace plat {

namespace {

constexpr uint8_t kNormal = 0x07, kTitle = 0x1F, kBright = 0x0F, kHint = 0x03;
// Both rows are included, so the list holds 17 lines, between the hints above and the status row
// 24.
constexpr int kFirstLogRow = 6, kLastLogRow = 22;

// Writes one cell per byte, so text must already be in the screen's character set, not UTF-8. Text
// past the right edge is cut; the row is not checked.
void put(VideoMemory& v, int row, int col, const std::string& text, uint8_t attr) {
  for (unsigned char c : text) {
    if (col >= kScreenCols) break;
    v.ch(row, col) = c;
    v.attr(row, col) = attr;
    ++col;
  }
}

// One line of the list: the name as the screen can show it, and the code.
std::string log_line(uint16_t code) {
  // Codes 128-255 go out as the raw byte, because key_name would give UTF-8, which put() would
  // spread over several cells.
  std::string name = code >= 128 && code <= 255 ? std::string(1, static_cast<char>(code)) : key_name(code);
  char buf[48];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(code));
  name.resize(name.size() < 12 ? 12 : name.size(), ' ');
  return "  " + name + "  " + buf;
}

// A paste or a mouse press, as the programs take it.
std::string paste_line(const PasteText& p) {
  if (p.too_long) return "  Paste, too long";
  std::string s = "  Paste of " + std::to_string(p.text.size()) + " characters";
  if (p.unmapped) s += ", " + std::to_string(p.unmapped) + " as ?";
  return s;
}
std::string mouse_line(const MouseReport& p) {
  const char* what = p.button == MouseReport::kLeft ? "click" : p.button == MouseReport::kWheelUp ? "wheel up" : "wheel down";
  return std::string("  Mouse ") + what + " at row " + std::to_string(p.row) + ", column " + std::to_string(p.col);
}

void draw(VideoMemory& v, const std::deque<std::string>& log, int esc_ms) {
  bios_scroll_up(v, 0, kNormal, 0, 0, kScreenRows - 1, kScreenCols - 1);
  bios_scroll_up(v, 0, kTitle, 0, 0, 0, kScreenCols - 1);
  const std::string title = "Key test";
  put(v, 0, (kScreenCols - static_cast<int>(title.size())) / 2, title, kTitle);
  put(v, 1, 1, "Press keys to see their names and BIOS codes. Press Esc twice to end.", kBright);
  put(v, 2, 1, "Ctrl-O then 1..9, 0, -, =   F1..F10, F11, F12", kHint);
  put(v, 3, 1, "Ctrl-O then s, c or a, then the digit   Shift-, Ctrl-, Alt-F key", kHint);
  put(v, 4, 1, "Ctrl-O then m and a key   Alt-key;   Ctrl-O then an arrow, Home..   Ctrl-key", kHint);
  put(v, 5, 1, "Ctrl-O then Tab   Shift-Tab;   Ctrl-] or Ctrl-O p   Print Screen", kHint);
  // Lines are aligned to the bottom: one line lands on row 22, a full log of 17 starts at row 6.
  int row = kLastLogRow - static_cast<int>(log.size()) + 1;
  for (const std::string& line : log) put(v, row++, 0, line, kNormal);
  const char* term = std::getenv("TERM");
  put(v, 24, 1, "Esc timeout " + std::to_string(esc_ms) + " ms   TERM=" + (term ? term : "(not set)"), kHint);
}

}  // namespace

int run_key_test() {
  if (!std::getenv(env::kKeys) && !terminal_available()) {
    std::fprintf(stderr, "The key test needs a terminal.\n");
    return 1;
  }
  // The machine puts the terminal back on every way out (signals, crashes)
  // and turns SIGUSR1 into a Print Screen press; with a key script it runs
  // headless, so that the test itself can be tested.
  machine_start("keytest");
  Machine& m = machine();
  VideoMemory& v = m.video;
  v.cursor.start_line = 15;  // hidden
  v.cursor.end_line = 0;
  const int esc_ms = KeyDecoder::options_from_env().esc_ms;

  std::deque<std::string> log;
  auto add = [&log](std::string line) {
    log.push_back(std::move(line));
    while (log.size() > static_cast<size_t>(kLastLogRow - kFirstLogRow + 1)) log.pop_front();
  };
  // Counts Esc presses in a row. Any other input or a Print Screen resets it, but an idle wait
  // does not.
  int escapes = 0;
  draw(v, log, esc_ms);
  for (;;) {
    if (m.print_screen_pending) {
      m.print_screen_pending = 0;
      add("  Print Screen");
      draw(v, log, esc_ms);
      escapes = 0;
    }
    const int64_t start = m.clock->monotonic_ms();
    if (!m.keys->wait_key(1000)) {
      if (stop_signal() != 0) stop_program();
      // Tested before the short-wait check below, so that a wait cut short by Print Screen is not
      // taken for a hangup.
      if (m.print_screen_pending) continue;
      if (m.keys->exhausted()) out_of_keys();
      if (!m.headless && m.clock->monotonic_ms() - start < 900) break;  // the terminal hung up
      continue;
    }
    Input in;
    if (!m.keys->read_input(in)) break;
    // Pastes and mouse events count as code 0, which breaks a run of Esc.
    const uint16_t code = in.kind == Input::kKey ? in.key : 0;
    add(in.kind == Input::kPaste ? paste_line(in.paste) : in.kind == Input::kMouse ? mouse_line(in.mouse) : log_line(code));
    draw(v, log, esc_ms);
    escapes = code == 27 ? escapes + 1 : 0;
    if (escapes >= 2) break;
  }
  machine_stop();
  return 0;
}

}  // namespace plat
