/*
 * Tells the user there is no calculator and reports nothing taken.
 */
#include "formpad/calculator.h"

#include "formpad/screen_support.h"

namespace fp {

bool Calculator::run(Formpad& fp, std::string&) {
  tell_not_available(fp, "The calculator is not available in this version.");
  return false;
}

}  // namespace fp
