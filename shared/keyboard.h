// Key input through one key-wait loop: push-back stack, the Print Screen
// deferral, key sets with the bell, the timed wait. Key codes
// are 16 bits: the character, or the BIOS scan code in the high byte.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/input.h"
#include "platform/text_case.h"

namespace scr {

namespace key {
inline constexpr uint16_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
inline constexpr uint16_t kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00,
                          kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400,
                          kF11 = 0x8500, kF12 = 0x8600;
inline constexpr uint16_t kShiftF1 = 0x5400, kShiftF9 = 0x5C00, kShiftF10 = 0x5D00, kCtrlF1 = 0x5E00, kAltF1 = 0x6800;
inline constexpr uint16_t kHome = 0x4700, kUp = 0x4800, kPgUp = 0x4900, kLeft = 0x4B00, kRight = 0x4D00,
                          kEnd = 0x4F00, kDown = 0x5000, kPgDn = 0x5100, kIns = 0x5200, kDel = 0x5300;
inline constexpr uint16_t kShiftTab = 0x0F00, kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kCtrlEnd = 0x7500,
                          kCtrlPgDn = 0x7600, kCtrlHome = 0x7700, kCtrlPgUp = 0x8400;
inline constexpr uint16_t kShiftF6 = 0x5900, kCtrlF6 = 0x6300, kAltF6 = 0x6D00;
inline constexpr uint16_t kAlt1 = 0x7800, kAlt6 = 0x7D00, kAlt7 = 0x7E00, kAlt0 = 0x8100, kAltMinus = 0x8200, kAltEquals = 0x8300;
// Ctrl + letter: 1 to 26 ('A' or 'a' -> 1).
constexpr uint16_t ctrl(char letter) { return static_cast<uint16_t>(plat::upper(letter) - 'A' + 1); }
inline constexpr uint16_t kCtrlA = ctrl('A'), kCtrlD = ctrl('D'), kCtrlE = ctrl('E'), kCtrlF = ctrl('F'),
                          kCtrlS = ctrl('S'), kCtrlV = ctrl('V'), kCtrlX = ctrl('X');
// Alt + letter: the letter's scan code in the high byte ('A'..'Z' -> 0x1E00
// ...; 0 for other characters).
constexpr uint16_t alt_letter(char letter) {
  // BIOS scan codes of the letter keys, row by row of the keyboard.
  constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr uint8_t kFirst[] = {0x10, 0x1E, 0x2C};
  const char u = plat::upper(letter);
  for (int r = 0; r < 3; ++r) {
    const size_t at = kRows[r].find(u);
    if (u != 0 && at != std::string_view::npos) return static_cast<uint16_t>((kFirst[r] + at) << 8);
  }
  return 0;
}
inline constexpr uint16_t kAltA = alt_letter('A'), kAltC = alt_letter('C'), kAltD = alt_letter('D'),
                          kAltE = alt_letter('E'), kAltH = alt_letter('H'), kAltI = alt_letter('I'),
                          kAltM = alt_letter('M'), kAltO = alt_letter('O'), kAltP = alt_letter('P'),
                          kAltR = alt_letter('R'), kAltT = alt_letter('T'), kAltX = alt_letter('X'),
                          kAltZ = alt_letter('Z'), kAltB = alt_letter('B'), kAltV = alt_letter('V');
// Not a key: a reader that ends at a mouse press (a text field's edit)
// hands back this code; the press is in Keyboard::last_press.
inline constexpr uint16_t kMousePress = 0xFE00;
static_assert(kAltA == 0x1E00 && kAltD == 0x2000 && kAltP == 0x1900 && kAltZ == 0x2C00 && kAltM == 0x3200);
}  // namespace key

inline constexpr int kPushBackMax = 51;

class Keyboard {
 public:
  uint16_t get_key();
  int push_key(uint16_t code);                   // 1 when full, else 0
  int push_keys(const uint16_t* list);           // list ends with 0; returns the new counter
  int push_text(std::string_view text);
  uint16_t peek_key() const { return top_ >= 0 ? stack_[top_] : 0; }
  void clear_keys() { top_ = -1; }
  int counter() const { return top_; }
  bool key_available() const;  // BIOS function 1; the stack is not looked at
  // For the readers that take pasted text and the mouse (the text editors,
  // lists): the next key (the stack's first), paste or mouse press. Every
  // other reader uses get_key(), which passes over pastes and presses.
  plat::Input get_input();
  bool input_available() const;
  // For lists and menus: the next key, or key::kMousePress for a mouse press
  // (the press in last_press); pastes are passed over.
  uint16_t get_key_or_press();
  // Loops on get_key until the (possibly upper-cased) key is in set; bell otherwise.
  uint16_t get_key_from_set(std::string_view set, bool upper);
  int timed_wait(int seconds);

  std::function<void()> print_screen_service;  // run when a Print Screen press is pending
  plat::MouseReport last_press;                 // the press behind key::kMousePress

 private:
  std::array<uint16_t, kPushBackMax> stack_{};
  int top_ = -1;
};

// Character classes; letter case is the platform's (platform/text_case.h).
using plat::compare_no_case;
using plat::equal_no_case;
using plat::lower;
using plat::upper;
// Upper-cases a plain letter key; other keys are returned unchanged.
constexpr uint16_t upper_key(uint16_t k) { return k < 128 ? static_cast<uint16_t>(upper(static_cast<char>(k))) : k; }
bool is_printable(int c);
bool is_letter(int c);
bool is_digit(int c);
bool is_7bit(int c);
bool is_white(int c);
// The accented Latin letters of code page 437 (Ç ü é ... Ñ, and ß at 0xE1),
// which terminals send in UTF-8 and the reports keep as their CP437 byte.
bool is_cp437_letter(int c);
const char* skip_white(const char* s);
void strip_trailing(char* s);                 // tabs, LF, CR, blanks
std::string_view strip_trailing(std::string_view s);
void cut_at_point(char* name);               // a file name at its first point

}  // namespace scr
