// formpad's command loop: alternates between the entry screens and the main
// menu until an exit key (F3, Esc, Alt-P) comes back.
#pragma once
#include <cstdint>

#include "formpad/app/formpad_state.h"

namespace fp {

// How the screen loop is entered.
enum class LoopEntry {
  kCommandLoop,   // from the command loop: resumes and runs on through the group
  kMenu,          // from the main menu
  kMenuConfined,  // from the main menu, paging stays inside the section
};

// The entry screens and the main menu (formpad/screens/screen_loop.cpp,
// formpad/screens/section_menu.cpp). Both take and return key codes.
uint16_t screen_loop(Formpad& fp, uint16_t section, LoopEntry from);
uint16_t main_menu(Formpad& fp);

// Runs the loop from the first key of start-up; returns the key that ended
// it (also left in fp.st.last).
uint16_t command_loop(Formpad& fp, uint16_t first_key);

}  // namespace fp
