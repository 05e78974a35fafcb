// The screen loop: shows the entry screens of a section one after another
// and pages between them (declared with the command loop in
// formpad/app/command_loop.h). What it keeps between screens is here.
#pragma once
#include <cstdint>

#include "formpad/app/formpad_state.h"

namespace fp {

// The automatic save before a screen is shown: every autosave_every-th time.
void automatic_save(Formpad& fp);

// Screens before screen n that have the same section letter.
int page_of_screen(int n);

}  // namespace fp
