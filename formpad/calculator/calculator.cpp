// The calculator window: the expression line is edited by the text field
// editor in restricted mode; every key that ends an edit shows the total
// again, until Esc (nothing taken) or F3 (the total taken into the field).
#include "formpad/calculator/calculator.h"

#include <algorithm>

#include "formpad/calculator/calculator_eval.h"
#include "formpad/text_editor/text_editor.h"
#include "shared/field_layout.h"
#include "shared/runtime.h"

namespace fp {

namespace {

namespace key = scr::key;

// The window's corner; every text is placed from it.
constexpr int kTop = 6, kLeft = 13;
constexpr scr::Rect kSaved{kTop, kLeft, 19, 67};
constexpr int kBoxBottom = 18, kBoxRight = 66;
constexpr int kFrameColour = 11, kTextColour = 1, kTotalColour = 8;
constexpr int kTotalRow = kTop + 4, kTotalCol = kLeft + 12;

struct FixedText {
  int row, col;
  const char* text;
};
constexpr FixedText kTexts[] = {
    {kTop + 4, kLeft + 2, "TOTAL ="},
    {kTop + 6, kLeft + 2, "+ : Add"},
    {kTop + 7, kLeft + 2, "- : Subtract"},
    {kTop + 8, kLeft + 2, "x : Multiply"},
    {kTop + 9, kLeft + 2, "/ : Divide"},
    {kTop + 6, kLeft + 20, "(): Order of Calculation"},
    {kTop + 8, kLeft + 20, "Example: ((120+150)/2)x200"},
    {kTop + 11, kLeft + 2, "RETURN to TOTAL,  ESC return,  F3 return with value"},
};

std::string without_leading_blanks(const std::string& s) {
  const size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

}  // namespace

bool Calculator::run(sys::Runtime& rt, TextEditor& ed, std::string& text, int& pos, int field_decimals) {
  scr::Screen& screen = rt.screen;
  const EditMode caller_mode = ed.mode;

  screen.save_area(kSaved);
  screen.open_window(kLeft, kTop, kBoxRight, kBoxBottom, "TOV CALCULATOR", kFrameColour);
  for (const FixedText& t : kTexts) screen.put_text(t.row, t.col, t.text, kTextColour);
  screen.put_text(kTop + 3, kLeft + 2, std::string(calc::kExpressionCells, ' '), kFrameColour);

  ed.mode = EditMode::kFormField;
  ed.screen_convert(form::one_line_layout(calc::kExpressionCells, kTop + 3, kLeft + 2));
  ed.init_text("");
  std::string expression;
  std::string total;
  int at = 0;
  uint16_t last = 0;
  for (;;) {
    total = calc::total_text(expression, rt.num, field_decimals);
    screen.put_text(kTotalRow, kTotalCol, std::string(calc::kTotalWidth, '_'), kTotalColour);
    screen.put_text(kTotalRow, kTotalCol, total, kTotalColour);
    if (last == key::kEsc || last == key::kF3) break;
    expression = ed.edit_text(at, true);
    at = ed.text_pos();
    last = rt.kb.get_key();  // the key that ended the edit
  }
  ed.mode = caller_mode;
  screen.restore_area(kSaved);
  if (last != key::kF3) return false;

  const std::string taken = without_leading_blanks(total);
  if (pos <= 0) {
    text = taken;
    pos = 0;
  } else {
    const size_t at_text = std::min(static_cast<size_t>(pos), text.size());
    text.insert(at_text, taken);
    pos = static_cast<int>(at_text + taken.size());
  }
  return true;
}

}  // namespace fp
