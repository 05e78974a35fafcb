// What the main menu, the screen loop, the field editor and the popups share:
// their colours, the key codes they act on, the prompt row and the save that
// F2, the automatic save and the popups run.
#pragma once
#include <cstdint>
#include <string_view>

#include "formpad/app/formpad_state.h"

namespace fp {

// Colour indices of the entry screens.
namespace colour {
inline constexpr int kTitle = 0;
inline constexpr int kStatus = 1;        // status word, "MENU", main menu texts
inline constexpr int kStatusEmpty = 2;   // "ADDEND" of an empty addendum section
inline constexpr int kFrame = 3;
inline constexpr int kLabel = 4;         // labels, the position code
inline constexpr int kCurrent = 5;       // current label, report name, prompts
inline constexpr int kEmptyCell = 6;     // "_"
inline constexpr int kValue = 7;
inline constexpr int kPopup = 10;
inline constexpr int kBlank = 11;        // cleared screen
}  // namespace colour

// The key codes of shared/keyboard.h, and the screens' own answers.
namespace keys {
using namespace scr::key;
// The field editor's answer when the user moved up past the first field.
inline constexpr uint16_t kUpPast = 0xFFFF;
// Enter, Ctrl-X, F9, Down: on to the next field.
constexpr bool is_next_field_key(uint16_t k) {
  return k == scr::key::kEnter || k == kCtrlX || k == scr::key::kF9 || k == scr::key::kDown;
}
}  // namespace keys

// Help topics of the screens ("FORM.HLP" pages).
inline constexpr int kHelpMarks = 0;  // boxes and choices
inline constexpr int kHelpMainMenu = 6;
inline constexpr int kHelpConfirm = 7;
// The page of entry screen n.
inline constexpr int kHelpFirstScreen = 10;

// 22 blanks at row 24, column 0: removes "Saving..." and the prompts.
void clear_prompt_row(sys::Runtime& rt);
// Saves the addendum file and the report to the report path. A failed save
// asks "Error writing ...: A=Abort/R=Retry" until it works or the user gives
// up (at that prompt or at "Disk Full!"); a give-up is followed by a message
// that names the cause, and what was not saved goes to the recovery copy.
// Returns true when both were written.
bool save_report_and_addendum(Formpad& fp);
// When saves of this report are refused (st.save_refused): shows why on
// row 24 with the bell and answers true.
bool save_refused(sys::Runtime& rt, const LoopState& st);
// The help viewer on the form's help file at a page.
void show_help_topic(sys::Runtime& rt, int page);
using scr::upper_key;

}  // namespace fp
