// The calculator window opened with Alt-= while a field is being entered.
#pragma once
#include <string>

namespace fp {

struct Formpad;

class Calculator {
 public:
  // Runs the calculator over the form for a field whose text is text and
  // whose editing position is pos. True when the user left with F3: the
  // total (without its leading blanks) then replaces text when pos is 0,
  // otherwise it is inserted at pos and pos moves past it. False after Esc,
  // with text and pos as they were.
  [[nodiscard]] bool run(Formpad& fp, std::string& text, int& pos);
};

}  // namespace fp
