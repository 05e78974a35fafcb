// Terminal input bytes -> BIOS key codes. Pure and byte-fed: the caller
// passes the time with every call, so a lone Esc (told from an Alt prefix or
// the start of a sequence by a short timeout) can be tested on a fake clock.
//
// Understands CSI and SS3 sequences with modifier parameters (1 + mask of
// 1 Shift, 2 Alt, 4 Ctrl), xterm's "CSI 27;m;k ~" and "CSI k;m u", the Linux
// console's "ESC [ [ A".."ESC [ [ E", PuTTY's and rxvt's "ESC [ 11 ~".., rxvt's
// "$", "^" and "@" endings, ESC + key and 8-bit meta as Alt, typed UTF-8
// (turned into code page 437; a character without a byte becomes its close
// form, such as "-" for a dash, or a one-character paste of "?" counted as
// unmapped), and the Ctrl-O prefix for keys a
// terminal cannot send (see docs/keyboard.md). Bracketed paste ("CSI 200 ~"
// text "CSI 201 ~") becomes one paste event, never keys; SGR mouse reports
// ("CSI < b ; x ; y M") become mouse events for the left button and the
// wheel. Unknown sequences are dropped whole.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input.h"

namespace plat {

struct KeyEvent {
  enum Kind : uint8_t { kKey, kBell, kPrintScreen, kPaste, kMouse };
  Kind kind = kKey;
  uint16_t code = 0;
  PasteText paste = {};    // kPaste
  MouseReport mouse = {};  // kMouse: the terminal cell, 0-based
  bool operator==(const KeyEvent&) const = default;
};

// The prefix for keys some terminals cannot send, and the Print Screen key.
inline constexpr uint8_t kKeyPrefixByte = 0x0F;   // Ctrl-O
inline constexpr uint8_t kPrintScreenByte = 0x1D;  // Ctrl-]

class KeyDecoder {
 public:
  struct Options {
    int esc_ms = 50;        // a lone Esc is a key after this long
    int partial_ms = 250;   // a cut-off sequence is given up after this long
    // A paste whose end never comes is taken as it stands after this long
    // without a byte.
    int paste_ms = 2000;
    // Linux console and rxvt send Shift-F1/Shift-F2 as "ESC [ 23 ~" and
    // "ESC [ 24 ~", which other terminals use for F11/F12.
    bool shift_f1_as_f11 = false;
  };
  // Options from the environment: TAMBO_ESC_MS, and TERM for shift_f1_as_f11.
  static Options options_from_env();

  KeyDecoder() : KeyDecoder(Options{}) {}
  explicit KeyDecoder(Options o) : opt_(o) {}

  // Bytes read from the terminal at time now_ms.
  void feed(std::string_view bytes, int64_t now_ms);
  // Lets time pass: resolves a held Esc or cut-off sequence whose time is up.
  void tick(int64_t now_ms);
  // When tick() would next resolve held bytes; nullopt when none are held.
  std::optional<int64_t> deadline() const;

  bool has_event() const { return !events_.empty(); }
  KeyEvent pop();
  // Bytes received but not yet decoded (part of a sequence, or a lone Esc,
  // or a paste whose end has not come).
  bool holding() const { return !held_.empty() || pasting_; }
  // Inside a bracketed paste: its bytes may be read in large pieces.
  bool pasting() const { return pasting_; }

 private:
  enum class Prefix : uint8_t { kNone, kFn, kFnShift, kFnCtrl, kFnAlt, kMeta };
  // Where an overlong sequence being dropped is (see skip_overlong()).
  enum class Skip : uint8_t { kNone, kCsiParams, kCsiIntermediates, kSs3 };
  void run(int64_t now_ms, bool timed_out);
  void skip_overlong();
  void deliver(uint16_t code);
  void emit(KeyEvent e) { events_.push_back(std::move(e)); }
  // Inside a paste: takes its bytes up to the end marker; false while the
  // end has not come.
  bool take_paste(bool timed_out);
  void end_paste();

  Options opt_;
  std::string held_;
  int64_t last_ms_ = 0;
  Prefix prefix_ = Prefix::kNone;
  Skip skip_ = Skip::kNone;
  bool pasting_ = false;
  std::string paste_;     // the paste's bytes so far
  bool paste_cut_ = false;  // more than kMaxPasteBytes came
  std::deque<KeyEvent> events_;
};

}  // namespace plat
