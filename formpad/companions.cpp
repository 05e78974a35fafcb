/*
 * Shows a notice instead of a draw menu; formpad then carries on.
 */
#include "formpad/companions.h"

#include "formpad/screen_support.h"

namespace fp {

bool Companions::draw_menu(Formpad& fp) {
  tell_not_available(fp, "The draw menu is not available in this version.");
  return true;
}

}  // namespace fp
