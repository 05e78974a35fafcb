/*
 * Two nested loops pass control between entry screens and main menu: k is the section to show
 * next, last the key that ended the latest screen or menu. The field and page noted before the
 * menu opens are put back into fp.st afterwards, so the user returns to the same place.
 */
#include "formpad/app/command_loop.h"

#include <utility>

namespace fp {

namespace key = scr::key;

int group_position(std::string_view group, uint16_t k) {
  // A code above 0xFF would be cut to its low byte and could pass for a letter: 0x0141 would read
  // as 'A'.
  if (k == 0 || k > 0xFF) return 0;
  size_t p = group.find(static_cast<char>(k));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

bool is_first_group(uint16_t k) { return group_position(kFirstGroup, k) != 0; }
bool is_section_letter(uint16_t k) { return is_first_group(k) || group_position(kSecondGroup, k) != 0; }
bool is_exit_key(uint16_t k) { return k == key::kF3 || k == key::kEsc || k == kAltP; }

uint16_t command_loop(Formpad& fp, uint16_t first_key) {
  LoopState& st = fp.st;
  uint16_t k = first_key;
  uint16_t last = 0;
  while (!is_exit_key(last) && !is_exit_key(k)) {
    st.loop_active = true;
    // A key that names no section (start in the menu, or F4 there before any
    // screen was shown) keeps the user in the main menu.
    if (st.start_in_menu || !is_section_letter(k)) {
      last = key::kShiftF1;
    } else {
      last = screen_loop(fp, k, LoopEntry::kCommandLoop);
    }
    st.resume_page = 0;
    if (last == key::kF1 || last == key::kShiftF1) {
      int16_t back_field = -1;
      int16_t back_page = 0;
      if (st.cur_section > kLastResumeSection) {
        st.start_in_menu = true;
      } else {
        st.menu_shift = last == key::kShiftF1;
        k = st.cur_section;
        back_field = st.cur_field;
        back_page = st.cur_page;
      }
      for (;;) {
        // Back from printing on a screen of sections D-G: that screen first.
        const uint8_t resume = std::exchange(st.menu_resume_section, uint8_t{0});
        last = resume ? resume : main_menu(fp);
        // The chosen section goes into k, and F4 ends the menu loop so that the outer loop shows
        // it from the start.
        if (st.start_in_menu && is_first_group(last)) {
          st.start_in_menu = false;
          k = last;
          back_field = 0;
          back_page = 0;
          last = key::kF4;
        }
        if (is_section_letter(last)) {
          st.cur_field = -1;
          st.return_field = 0;
          st.resume_page = 0;
          if (resume) {
            st.resume_valid = 1;
            st.resume_page = st.menu_resume_page;
            st.resume_field = st.menu_resume_field;
          }
          bool confined = st.menu_shift || !is_first_group(last);
          last = screen_loop(fp, last, confined ? LoopEntry::kMenuConfined : LoopEntry::kMenu);
        }
        // Esc is not among these keys, so it brings the menu up again; F4 leads back to the entry
        // screens.
        if (last == key::kF3 || last == key::kF4 || last == kAltP) break;
      }
      st.resume_field = -1;
      st.return_field = back_field;
      st.resume_page = back_page;
    }
    if (last == key::kF4) st.resume_valid = 1;
  }
  st.loop_active = false;
  st.start_in_menu = false;
  // When k itself was the exit key, last is not one: a first key of Esc skips the loop and is
  // returned from k.
  st.last = is_exit_key(last) ? last : k;
  return st.last;
}

}  // namespace fp
