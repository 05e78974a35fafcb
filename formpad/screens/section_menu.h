// The main menu: the sections of the form, print, draw, addendum and exit
// (main_menu itself is declared with the command loop).
#pragma once
#include <array>
#include <cstdint>

#include "formpad/screens/screen_tables.h"

namespace fp {

// The menu's fourteen texts.
extern const std::array<FixedText, 14> kMainMenuTexts;

}  // namespace fp
