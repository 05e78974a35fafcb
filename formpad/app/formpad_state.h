// What one run of formpad owns: the library state, the form definition, the
// report, the command loop's state, the text editor and the modules the
// screens open (addendum writer, document library, calculator, extraction,
// companion programs).
#pragma once
#include <array>
#include <ctime>
#include <cstdint>
#include <vector>
#include <string>
#include <string_view>

#include "formpad/addendum/addendum.h"
#include "formpad/app/buffer_pool.h"
#include "formpad/app/field_links.h"
#include "formpad/calculator/calculator.h"
#include "formpad/companions/companions.h"
#include "formpad/extraction/extraction.h"
#include "formpad/library/library.h"
#include "formpad/spelling/spelling.h"
#include "formpad/text_editor/text_editor.h"
#include "platform/fd.h"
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

using scr::key::kAltP;
// Second argument of formpad's return command after Alt-P on an entry screen.
inline constexpr std::string_view kPrintReturnWord = "PRINT";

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
  bool autosaved = false;    // the automatic save just saved: the next screen's first field says so
  bool start_in_menu = false;
  bool menu_shift = false;
  // Alt-P on an entry screen: the print program's return brings the user
  // back to that screen and field, also in sections D-G ("PRINT" as the
  // second argument of the return command).
  bool print_from_screen = false;
  uint8_t menu_resume_section = 0;  // a second-group screen to enter from the menu at once
  int16_t menu_resume_page = 0;
  int16_t menu_resume_field = -1;
  uint16_t last = 0;         // the key that ended the command loop
  // Not empty: the report must not be saved, and this says why (a file
  // that could not be read at all). Every save road shows it instead.
  std::string save_refused;
  std::time_t started = 0;   // when this run began
  // The recovery copy: the current field's value when it became current,
  // when the copy was last written (-1 never) and whether a change waits.
  std::string entered_value;
  int64_t recovery_written_ms = -1;
  bool recovery_pending = false;
  // The addendum's recovery copy: what it holds, when it was last written
  // (-1 never) and whether a change waits for the next one.
  std::vector<uint8_t> addendum_copy;
  int64_t addendum_copy_ms = -1;
  bool addendum_pending = false;
  // The exit sequence is saving (a hang-up then still saves).
  bool leaving = false;
  // A save holds the lock that keeps the report and its addendum one
  // version for the print program (a hang-up in its prompt saves under it).
  bool pair_locked = false;
  // The text-like field whose text is being typed in the text editor (its
  // value is written when the field is left); none otherwise.
  form::FieldRecord* editing = nullptr;
  // The claim on the report (report_claim.h): its lock's descriptor and
  // whether it set the hidden mark.
  plat::UniqueFd claim_fd;
  bool claim_marked = false;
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

struct Formpad {
  explicit Formpad(sys::Runtime& runtime) : rt(runtime), report(def) {}
  Formpad(const Formpad&) = delete;
  Formpad& operator=(const Formpad&) = delete;

  sys::Runtime& rt;
  form::FormDef def;
  rpt::Report report;
  LoopState st;
  ProgramLinks links{*this};
  TextEditor editor{rt, &links};
  BufferPool pool;
  ScreenState screen;
  OldValue old;
  Addendum addendum;
  Library library;
  Calculator calculator;
  Spelling spelling;
  Extraction extraction;
  Companions companions;
};

}  // namespace fp
