// The calculator's evaluator: an arithmetic expression as the user types it
// in, its total and the total's text out. No screen, no keyboard.
//
// Grammar (left to right within a level, "x" and "X" multiply):
//   expression: term | expression "+" term | expression "-" term
//   term:       factor | term ("*" | "X") factor | term "/" factor
//   factor:     number | "(" expression ")" | "-" factor
// A "+" at the very start of the expression is taken as a sign. Numbers are
// runs of digits and commas with at most one point, optionally followed by
// "K" (thousands). Other characters are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace num { struct NumberText; }

namespace fp::calc {

// Entries the evaluator's stack holds; one more is an error.
inline constexpr int kStackEntries = 20;
// Cells of the expression line and of the total.
inline constexpr int kExpressionCells = 50;
inline constexpr int kTotalWidth = 10;

struct Evaluation {
  bool ok = false;    // false: a bad expression, division by 0 or a stack too deep
  double value = 0;   // 0 whenever ok is false
};

// Evaluates the expression; the text is not changed.
Evaluation evaluate(std::string_view expression);

// Most decimals a total shows (a format's decimal nibble of 9 or more is a
// rounding step, not decimals), and most a quotient keeps of its own.
inline constexpr int kMostDecimals = 8;
inline constexpr int kQuotientDecimals = 4;
// The receiving field has no decimals of its own.
inline constexpr int kNoFieldDecimals = -1;

// Decimals of a total of value: the most digits that follow a point
// anywhere in the expression (eight at most). An expression with a division
// keeps at least the decimals its value needs, four at most, or the
// receiving field's own decimals when it has them (field_decimals 1-8).
int total_decimals(std::string_view expression, double value, int field_decimals = kNoFieldDecimals);

// The total as the calculator shows it: width 10, right-aligned, with the
// decimals above (number formatting of the shared library, which drops
// decimals that do not fit; the number-reading flags of num are cleared
// first).
std::string total_text(std::string_view expression, num::NumberText& num, int field_decimals = kNoFieldDecimals);

}  // namespace fp::calc
