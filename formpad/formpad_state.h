// What one run of formpad owns: the library state, the form definition, the
// report, the command loop's state, and the hooks of the parts built
// elsewhere (addendum line pool and file, the menus and editor keys that open
// later parts).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <string>
#include <string_view>

#include "formpad/buffer_pool.h"
#include "formpad/text_editor.h"
#include "shared/field_layout.h"
#include "shared/form_def.h"
#include "shared/keyboard.h"
#include "shared/report_file.h"
#include "shared/runtime.h"

namespace fp {

// Section letters of the two groups of entry screens: "ABC" and "DEFFFG"
// (D, E, three screens of F, G). 'C' bounds the sections formpad resumes to.
inline constexpr std::string_view kFirstGroup = "ABC";
inline constexpr std::string_view kSecondGroup = "DEFFFG";
inline constexpr char kLastResumeSection = 'C';

// Position (from 1) of a key in a group string, 0 when absent.
int group_position(std::string_view group, uint16_t key);
bool is_first_group(uint16_t key);
bool is_section_letter(uint16_t key);
// Exit keys of the command loop: F3, Esc, Alt-P.
bool is_exit_key(uint16_t key);

inline constexpr uint16_t kAltP = 0x1900;

// The command loop's state.
struct LoopState {
  std::string report_name;   // argument 1
  std::string second_arg;    // "create", "DRAW", "APEX" or other
  uint8_t cur_section = 0;   // letter of the screen shown last
  int16_t cur_page = 0;      // screen within that section, from 0
  int16_t cur_field = -1;    // field index on that screen, -1 none
  int16_t resume_section = -1;
  int16_t resume_page = 0;
  int16_t resume_field = -1;
  int16_t return_field = -1;
  int16_t resume_valid = 0;
  int16_t save_on_exit = 1;
  bool loop_active = false;  // read by the emergency save of the allocator
  uint8_t autosave_count = 0;
  bool start_in_menu = false;
  bool menu_shift = false;
  uint16_t last = 0;         // the key that ended the command loop
};

// The entry screen being shown.
struct ScreenState {
  int screen = -1;                         // 0-13
  int field_count = 0;                     // up to the last field that can be current
  form::FieldRecord* table = nullptr;      // its field table
  std::vector<form::FieldLayout> layouts;  // its layout records; [0] for one-line fields
  int text_start = 0;                      // text position to re-enter the current field at
};

// The value of the current field when it became current (first 100
// characters) and, for a choice, its option marks.
struct OldValue {
  std::array<char, 101> text{};
  std::array<char, 9> marks{};
};

struct Formpad;

// Pieces of formpad that other parts provide. Each defaults to doing nothing
// so that start-up and exit work before those parts exist.
struct PartHooks {
  std::function<void(Formpad&)> init_pool;          // addendum line pool
  std::function<void(Formpad&)> free_pool;
  std::function<void(Formpad&)> load_addendum;      // mode 0
  std::function<void(Formpad&)> save_addendum;
  // Keys of the entry screens and the main menu that open later parts.
  // Whether the addendum section of a field's position code holds text.
  std::function<bool(Formpad&, std::string_view code)> addendum_holds_text;
  std::function<void(Formpad&)> addendum_menu;        // main menu Alt-A
  // Main menu Alt-D; false when the draw menu handed over and did not come back.
  std::function<bool(Formpad&)> draw_menu;
  std::function<void(Formpad&)> extract_section;      // field editor Alt-X
  // Field editor F6 on the field at index; returns the next field index.
  std::function<int(Formpad&, int index)> document_keys;
  // Field editor Alt-=: true with a value taken back into text.
  std::function<bool(Formpad&, std::string& text)> calculator;
};

struct Formpad {
  explicit Formpad(sys::Runtime& runtime) : rt(runtime), report(def) {}
  Formpad(const Formpad&) = delete;
  Formpad& operator=(const Formpad&) = delete;

  sys::Runtime& rt;
  form::FormDef def;
  rpt::Report report;
  LoopState st;
  PartHooks parts;
  TextEditor editor{rt};
  BufferPool pool;
  ScreenState screen;
  OldValue old;

  void call(const std::function<void(Formpad&)>& hook) {
    if (hook) hook(*this);
  }
};

}  // namespace fp
