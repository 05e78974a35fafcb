// The small yes/no popups of the entry screens and the main menu. Each saves
// the screen under its box (and its shadow), draws the box and puts the
// screen back when it closes.
#pragma once

#include "formpad/app/formpad_state.h"

namespace fp {

// A popup box over a saved screen: the saved area reaches one row and one
// column beyond the box for the shadow; the screen comes back when it closes.
class Popup {
 public:
  Popup(scr::Screen& screen, scr::Rect box, int colour);
  ~Popup();
  Popup(const Popup&) = delete;
  Popup& operator=(const Popup&) = delete;

 private:
  scr::Screen& scr_;
  scr::Rect saved_;
};

// "Exit Without Saving? (Y/N)": 1 to leave ("Y", or F3 after saving the
// report and the addendum file), 0 to stay ("N", Enter, or F3 when the save
// did not work: the user has been told why and the changes are still here).
// Other keys are ignored.
int exit_without_saving_popup(Formpad& fp);

// The popup's question alone: what the user answered, nothing saved.
enum class ExitAnswer { kLeave, kStay, kSaveAndLeave };
ExitAnswer ask_exit_without_saving(sys::Runtime& rt);

enum class ZapTarget { kScreen, kAddendum };
// "ZAP Screen <Y/N>? N" (or "ZAP Addendum <Y/N>? N"): 1 for "Y", 0 for "N"
// and Enter; other keys are ignored.
int zap_popup(sys::Runtime& rt, ZapTarget target = ZapTarget::kScreen);

}  // namespace fp
