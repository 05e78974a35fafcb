// The key-wait loop, the push-back stack, key sets and the timed wait.
#include "shared/keyboard.h"

#include <algorithm>

#include "platform/machine.h"

namespace scr {

namespace {
// How long one pass of the wait loop lets the key source wait, so that a
// terminal is not polled in a busy loop.
constexpr int kPassWaitMs = 20;
}  // namespace

namespace {
// Waits until the machine has a key (or, with any_input, other input).
void wait_for_input(Keyboard& kb, bool any_input) {
  plat::Machine& m = plat::machine();
  plat::flush_display();
  while (!(any_input ? plat::bios_input_available() : plat::bios_key_available())) {
    if (m.print_screen_pending) {
      if (kb.print_screen_service)
        kb.print_screen_service();
      else
        plat::print_screen_service();
      m.print_screen_pending = 0;
    }
    // A script that can never type again: let the read below end the program.
    if (!m.keys || m.keys->exhausted()) break;
    m.keys->wait_key(kPassWaitMs);
  }
}

// The character of a key with one, else the scan code.
uint16_t key_of(uint16_t code) { return (code & 0xFF) ? static_cast<uint16_t>(code & 0xFF) : code; }
}  // namespace

uint16_t Keyboard::get_key() {
  if (top_ >= 0) return stack_[top_--];
  wait_for_input(*this, false);
  return key_of(plat::bios_read_key());
}

plat::Input Keyboard::get_input() {
  plat::Input in;
  if (top_ >= 0) {
    in.key = stack_[top_--];
    return in;
  }
  wait_for_input(*this, true);
  in = plat::bios_read_input();
  if (in.kind == plat::Input::kKey) in.key = key_of(in.key);
  return in;
}

bool Keyboard::input_available() const { return plat::bios_input_available(); }

uint16_t Keyboard::get_key_or_press() {
  for (;;) {
    const plat::Input in = get_input();
    if (in.kind == plat::Input::kKey) return in.key;
    if (in.kind == plat::Input::kMouse) {
      last_press = in.mouse;
      return key::kMousePress;
    }
  }
}

int Keyboard::push_key(uint16_t code) {
  if (top_ >= kPushBackMax - 1) return 1;
  stack_[++top_] = code;
  return 0;
}

int Keyboard::push_keys(const uint16_t* list) {
  if (!list) return top_;
  int n = 0;
  while (list[n]) ++n;
  for (int i = n - 1; i >= 0; --i)
    if (push_key(list[i])) break;
  return top_;
}

int Keyboard::push_text(std::string_view text) {
  size_t n = std::min(text.size(), text.find('\0'));
  for (size_t i = n; i-- > 0;)
    if (push_key(static_cast<uint8_t>(text[i]))) break;
  return top_;
}

bool Keyboard::key_available() const { return plat::bios_key_available(); }

uint16_t Keyboard::get_key_from_set(std::string_view set, bool upper_case) {
  for (;;) {
    uint16_t k = get_key();
    if (upper_case) k = upper_key(k);
    // An extended key matches the set character 0x80 + scan code.
    if (k > 128) k = static_cast<uint16_t>((k >> 8) | 0x80);
    if (k != 0)
      for (char c : set)
        if (static_cast<uint8_t>(c) == k) return k;
    plat::ring_bell();
  }
}

int Keyboard::timed_wait(int seconds) {
  plat::Machine& m = plat::machine();
  plat::flush_display();
  if (m.clock) {
    const int64_t start = m.clock->monotonic_ms();
    const int64_t limit = static_cast<int64_t>(std::max(seconds, 0)) * 1000;
    while (!plat::bios_key_available()) {
      int64_t left = limit - (m.clock->monotonic_ms() - start);
      if (left <= 0) break;
      m.clock->sleep_ms(static_cast<int>(std::min<int64_t>(left, 50)));
    }
  }
  while (plat::bios_key_available()) plat::bios_read_key();
  return 0;
}

}  // namespace scr
