// The calculator window opened with Alt-= while a field is being entered.
#pragma once
#include <string>

namespace fp {

struct Formpad;

class Calculator {
 public:
  // Runs the calculator for the current field. True when the user took the
  // total back into the field; value then holds it.
  [[nodiscard]] bool run(Formpad& fp, std::string& value);
};

}  // namespace fp
