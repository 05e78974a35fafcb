#include "formpad/screens/screen_loop.h"

#include <algorithm>
#include <string>

#include "formpad/app/command_loop.h"
#include "formpad/screens/field_editor.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_support.h"
#include "formpad/screens/screen_tables.h"
#include "shared/loader_block.h"

namespace fp {

namespace {

namespace key = scr::key;

// The first screen of the second group (the invoice).
constexpr int kFirstSecondGroupScreen = 8;
// The Letter of Transmittal: screens from here are paged to their first
// page only when confined.
constexpr int kTransmittalScreen = 9;

char letter_of(int n) { return n >= 0 && n < kScreenCount ? screen_entry(n).section : '\0'; }

bool ends_the_loop(uint16_t k) {
  return k == key::kF1 || k == key::kShiftF1 || k == key::kF3 || k == keys::kAltC || k == keys::kAltE ||
         k == key::kF4 || k == kAltP;
}

}  // namespace

int page_of_screen(int n) {
  int page = 0;
  for (int i = 0; i < n; ++i) page += letter_of(i) == letter_of(n);
  return page;
}

void automatic_save(Formpad& fp) {
  LoopState& st = fp.st;
  st.autosaved = false;
  if (st.autosave_count != 0) {
    --st.autosave_count;
    return;
  }
  const uint8_t every = fp.rt.seg().byte(ldr::kAutosaveEvery);
  if (every == 0) return;
  st.autosave_count = static_cast<uint8_t>(every - 1);
  st.autosaved = save_report_and_addendum(fp);
}

namespace {

uint16_t run_screens(Formpad& fp, uint16_t section, LoopEntry from) {
  LoopState& st = fp.st;
  const bool confine = from == LoopEntry::kMenuConfined;
  const bool from_menu = from != LoopEntry::kCommandLoop;
  const char letter = section <= 0xFF ? static_cast<char>(section) : '\0';
  const int first = first_screen(letter);
  if (first < 0) return key::kF1;  // no such section: the main menu

  // A resumed page that is not in the section starts it at its first.
  int screen = first + st.resume_page;
  if (st.resume_page < 0 || letter_of(screen) != letter) screen = first;
  if (st.resume_valid) {
    st.cur_page = static_cast<int16_t>(screen - first);
    st.resume_valid = 0;
    st.resume_page = 0;
  } else {
    st.cur_page = 0;
  }
  uint16_t last = 0;

  // The first group runs on from screen to screen; the second only confined.
  auto runs = [&] {
    const uint8_t l = static_cast<uint8_t>(letter_of(screen));
    return is_first_group(l) || (confine && group_position(kSecondGroup, l) != 0);
  };
  while (runs()) {
    if (ends_the_loop(last) || screen >= kScreenCount) break;
    // The screen being entered.
    st.cur_section = static_cast<uint8_t>(letter_of(screen));
    const char entry_letter = letter_of(screen);
    const int entry_screen = screen;
    automatic_save(fp);
    draw_screen(fp, screen);
    // Moved up from the next screen: start at the last field.
    if (last == keys::kUpPast) st.resume_field = static_cast<int16_t>(std::max(fp.screen.field_count - 1, 0));
    // Paged here: straight to the confirmation.
    if (last == key::kEsc || last == key::kPgDn || last == key::kPgUp) {
      const ScreenEntry& e = screen_entry(screen);
      fp.rt.screen.put_text(0, 0, std::string(8, ' ') + position_code(e.section, e.page + 1, 1), colour::kLabel);
      fp.rt.kb.push_key(key::kF10);
    }
    last = field_editor(fp, from_menu);
    // "ZAP Screen" answered yes: the screen's table is cleared and shown again.
    if (last == keys::kAltZ) {
      fp.report.clear_table(screen, fp.rt.num);
      continue;
    }
    // Upwards: the previous screen, whatever its section.
    if (last == keys::kUpPast || last == key::kPgUp) {
      if (screen > 0) {
        --screen;
        st.cur_page = static_cast<int16_t>(page_of_screen(screen));
      }
      continue;
    }
    // Keys that end the loop.
    if (ends_the_loop(last)) continue;
    if (is_first_group(last) || (last != 0 && last == static_cast<uint8_t>(st.cur_section))) {
      // A section letter: its first screen.
      screen = first_screen(static_cast<char>(last));
    } else if (last == key::kPgDn) {
      // PgDn pages beyond the first group only when confined.
      if (screen < kFirstSecondGroupScreen || confine) ++screen;
    } else {
      // Anything else (the confirmation answered): the next screen.
      ++screen;
    }
    // The page within the section; confined, another section ends the loop.
    if (screen < kScreenCount && letter_of(screen) == letter_of(screen - 1) && screen != entry_screen) ++st.cur_page;
    if (screen < kScreenCount && first_screen(letter_of(screen)) == screen && (screen < kTransmittalScreen || confine))
      st.cur_page = 0;
    if (confine && letter_of(screen) != entry_letter) screen = kScreenCount;
  }
  // Run off the end of the first group from the command loop: the main menu.
  if (screen < kFirstSecondGroupScreen || from_menu || last == key::kF3 || last == kAltP) return last;
  st.cur_section = static_cast<uint8_t>(screen < kScreenCount ? letter_of(screen) : letter_of(kScreenCount - 1));
  return key::kF1;
}

}  // namespace

uint16_t screen_loop(Formpad& fp, uint16_t section, LoopEntry from) {
  for (;;) {
    const uint16_t last = run_screens(fp, section, from);
    // A section letter typed at the confirmation of a confined section opens
    // that section as if it had been chosen in the main menu.
    if (from == LoopEntry::kCommandLoop || !is_section_letter(last)) return last;
    section = last;
    from = fp.st.menu_shift || !is_first_group(last) ? LoopEntry::kMenuConfined : LoopEntry::kMenu;
    fp.st.cur_field = -1;
    fp.st.return_field = 0;
    fp.st.resume_page = 0;
  }
}

}  // namespace fp
