/*
 * Asks yes/no questions in a small box over the current screen and turns the key pressed into an
 * answer. A Popup holds what was under its box while it lives, so returning from a question puts
 * the screen back. Any saving starts after that, with the box already gone.
 */
#include "formpad/screens/popups.h"

#include "formpad/screens/screen_support.h"

namespace fp {

namespace {

namespace key = scr::key;

// The small popup box: top row, left column, bottom row, right column.
constexpr scr::Rect kSmallBox{8, 20, 14, 59};

}  // namespace

Popup::Popup(scr::Screen& screen, scr::Rect box, int colour)
    : scr_(screen), saved_{box.top, box.left, uint8_t(box.bottom + 1), uint8_t(box.right + 1)} {
  // Must come before the box is drawn, or the restore would bring back the box itself.
  scr_.save_area(saved_);
  scr_.open_window(box.left, box.top, box.right, box.bottom, "", colour);
}

Popup::~Popup() { scr_.restore_area(saved_); }

ExitAnswer ask_exit_without_saving(sys::Runtime& rt) {
  // Outlives the inner block, whose end closes the box before the answer is worked out.
  uint16_t k = 0;
  {
    Popup box(rt.screen, kSmallBox, colour::kPopup);
    rt.screen.put_text(9, 36, "WARNING!", colour::kPopup);
    rt.screen.put_text(10, 22, "You Are About To Exit Without Saving", colour::kPopup);
    rt.screen.put_text(11, 26, "Exit Without Saving? (Y/N)", colour::kPopup);
    rt.screen.put_text(13, 28, "or F3 to Save and Exit", colour::kPopup);
    rt.screen.set_cursor(11, 52);
    do {
      k = upper_key(rt.kb.get_key());
    } while (k != 'Y' && k != 'N' && k != key::kEnter && k != key::kF3);
  }
  if (k == 'Y') return ExitAnswer::kLeave;
  return k == key::kF3 ? ExitAnswer::kSaveAndLeave : ExitAnswer::kStay;
}

int exit_without_saving_popup(Formpad& fp) {
  switch (ask_exit_without_saving(fp.rt)) {
    case ExitAnswer::kLeave: return 1;
    case ExitAnswer::kStay: return 0;
    case ExitAnswer::kSaveAndLeave: break;
  }
  // A save that did not work keeps the user here with the changes.
  if (!save_report_and_addendum(fp)) return 0;
  clear_prompt_row(fp.rt);
  return 1;
}

int zap_popup(sys::Runtime& rt, ZapTarget target) {
  Popup box(rt.screen, kSmallBox, colour::kPopup);
  if (target == ZapTarget::kAddendum) {
    rt.screen.put_text(11, 29, "ZAP Addendum <Y/N>? N", colour::kPopup);
    // Puts the cursor on the default N: the text starts at column 29 and N is its 21st character,
    // so 49.
    rt.screen.set_cursor(11, 49);
  } else {
    rt.screen.put_text(11, 30, "ZAP Screen <Y/N>? N", colour::kPopup);
    rt.screen.set_cursor(11, 48);
  }
  for (;;) {
    uint16_t k = upper_key(rt.kb.get_key());
    if (k == 'Y') return 1;
    if (k == 'N' || k == key::kEnter) return 0;
  }
}

}  // namespace fp
