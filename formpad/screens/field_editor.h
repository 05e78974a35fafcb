// The field editor of one painted entry screen: which field is current, the
// keys that move between fields and leave the screen, and the confirmation
// asked when the screen is left.
#pragma once
#include <cstdint>

#include "formpad/app/formpad_state.h"

namespace fp {

// Runs on the screen shown in fp.screen (see paint.h) and returns the key
// that left it: F1, Shift-F1, F3, F4, PgUp, PgDn, Esc, Alt-Z, a section
// letter, keys::kUpPast (moved up past the first field) or the key the
// confirmation was answered after. from_menu: the section was chosen in the
// main menu ("MENU" on row 24, F4 leaves).
uint16_t field_editor(Formpad& fp, bool from_menu);

// The confirmation when the screen is left with key (which it may change):
// returns the field index to go on with, -1 to leave.
int leave_confirmation(Formpad& fp, uint16_t& key);

// The next field on the same row as field index, searching forwards (Tab)
// or backwards (Shift-Tab) with wrap-around; index itself when it is alone.
int same_row_field(const form::FieldRecord* table, int index, bool forwards);

}  // namespace fp
