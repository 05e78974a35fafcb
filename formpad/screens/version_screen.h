// The version screen (Alt-T in the main menu): the form's name, the compile
// and release versions and the program's memory figures.
#pragma once

#include "formpad/app/formpad_state.h"

namespace fp {

// Shows the screen, waits for any key and clears the screen.
void version_screen(sys::Runtime& rt);

}  // namespace fp
