// The calculator window opened with Alt-= while a field is being entered.
#pragma once
#include <string>

namespace sys {
class Runtime;
}

namespace fp {

class TextEditor;

class Calculator {
 public:
  // Runs the calculator over the screen, its expression line edited by
  // editor, for a field whose text is text and whose editing position is pos. True when the user left with F3: the
  // total (without its leading blanks) then replaces text when pos is 0,
  // otherwise it is inserted at pos and pos moves past it. False after Esc,
  // with text and pos as they were. field_decimals: the decimals of a
  // number field (1-8), which a quotient's total keeps; -1 for a field
  // without them.
  [[nodiscard]] bool run(sys::Runtime& rt, TextEditor& editor, std::string& text, int& pos, int field_decimals = -1);
};

}  // namespace fp
