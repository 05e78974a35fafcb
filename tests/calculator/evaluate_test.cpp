// The calculator's evaluator and the total's text, as tables of expressions.
#include <gtest/gtest.h>

#include <string>

#include "formpad/calculator/calculator_eval.h"
#include "shared/number_text.h"

namespace {

using fp::calc::evaluate;

struct Case {
  const char* expression;
  bool ok;
  double value;
  const char* total;  // the total's text without its leading blanks
};

std::string trimmed(const std::string& s) {
  size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? "" : s.substr(p);
}

std::string nested(int depth, const std::string& inner) {
  return std::string(static_cast<size_t>(depth), '(') + inner + std::string(static_cast<size_t>(depth), ')');
}

TEST(CalculatorEvaluate, ExpressionsAndTheirTotals) {
  const Case cases[] = {
      // The example of the window, with "x" in either case.
      {"((120+150)/2)x200", true, 27000, "27000"},
      {"((120+150)/2)X200", true, 27000, "27000"},
      {"((120+150)/2)*200", true, 27000, "27000"},
      // Left to right within a level; products before sums.
      {"10-2-3", true, 5, "5"},
      {"100/10/5", true, 2, "2"},
      {"2+3*4", true, 14, "14"},
      {"2*3+4", true, 10, "10"},
      {"(2+3)*4", true, 20, "20"},
      {"1+2*3-8/4", true, 5, "5"},
      // Negation binds to the factor.
      {"-3*2", true, -6, "-6"},
      {"2*-3", true, -6, "-6"},
      {"5--2", true, 7, "7"},
      {"-(2+3)", true, -5, "-5"},
      {"--4", true, 4, "4"},
      // Decimals of the total: the most after any point, eight at most; a
      // quotient keeps those it needs, four at most.
      {"1.5+2.25", true, 3.75, "3.75"},
      {"1.5+2", true, 3.5, "3.5"},
      {"1.125+1", true, 2.125, "2.125"},
      {"1.12345678+1", true, 2.12345678, "2.12345678"},
      {"0.123456789+1", true, 1.123456789, "1.12345679"},
      {".5*4", true, 2, "2.0"},
      {"36/24", true, 1.5, "1.5"},
      {"36.00/24", true, 1.5, "1.50"},
      {"10/3", true, 10.0 / 3, "3.3333"},
      {"10.00/3", true, 10.0 / 3, "3.3333"},
      {"1/8", true, 0.125, "0.125"},
      {"1/16", true, 0.0625, "0.0625"},
      {"1/32", true, 0.03125, "0.0313"},
      {"48/24", true, 2, "2"},
      {"(120+150)/2", true, 135, "135"},
      {"1.123456/1", true, 1.123456, "1.123456"},
      {"12345678/7", true, 12345678.0 / 7, "1763668.29"},  // four decimals do not fit in ten cells
      // "K" thousands and commas as separators.
      {"2K+500", true, 2500, "2500"},
      {"2k+500", true, 2500, "2500"},
      {"1,500+1", true, 1501, "1501"},
      {"1.5K", true, 1500, "1500.0"},
      // Blanks, letters and other characters are passed over.
      {" 12 + 3 ", true, 15, "15"},
      {"Price 12+3", true, 15, "15"},
      {"$1,000x3", true, 3000, "3000"},
      // A leading "+" is a sign; elsewhere it must be an operator.
      {"+5", true, 5, "5"},
      {"+(2+3)*2", true, 10, "10"},
      {"2++3", false, 0, "0"},
      {"(+3)", false, 0, "0"},
      // Bad expressions and division by 0 give 0.
      {"", false, 0, "0"},
      {"   ", false, 0, "0"},
      {"7/0", false, 0, "0"},
      {"7/(2-2)", false, 0, "0"},
      {"0/7", true, 0, "0"},
      {".", false, 0, "0"},
      {"3+.", false, 0, "0"},
      {"(1+2", false, 0, "0"},
      {"1+2)", false, 0, "0"},
      {"()", false, 0, "0"},
      {"2*/3", false, 0, "0"},
      {"2 3", false, 0, "0"},
      {"1.2.3", false, 0, "0.0"},
      {"*3", false, 0, "0"},
      {"3-", false, 0, "0"},
      {"3(4)", false, 0, "0"},
      // A total too wide for its ten cells takes the thousands form.
      {"99999999999", true, 99999999999.0, "100000000K"},
  };
  num::NumberText num;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const fp::calc::Evaluation e = evaluate(c.expression);
    EXPECT_EQ(e.ok, c.ok);
    EXPECT_DOUBLE_EQ(e.value, c.value);
    const std::string total = fp::calc::total_text(c.expression, num);
    EXPECT_EQ(total.size(), static_cast<size_t>(fp::calc::kTotalWidth));
    EXPECT_EQ(trimmed(total), c.total);
  }
}

// A quotient taken into a number field keeps that field's decimals; a field
// without decimals of its own leaves the rule of the expression.
TEST(CalculatorEvaluate, QuotientKeepsTheReceivingFieldsDecimals) {
  struct FieldCase {
    const char* expression;
    int field_decimals;
    const char* total;
  };
  const FieldCase cases[] = {
      {"36/24", 2, "1.50"},      {"36/24", -1, "1.5"},     {"36/24", 0, "1.5"},
      {"10/3", 2, "3.33"},       {"10/3", 1, "3.3"},       {"1/3", 6, "0.333333"},
      {"1.125/1", 2, "1.125"},   {"1.125+1", 2, "2.125"},  {"36+24", 2, "60"},
      {"7/0", 2, "0.00"},        {"36/24", 9, "1.5"},
  };
  num::NumberText num;
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " into " + std::to_string(c.field_decimals));
    EXPECT_EQ(trimmed(fp::calc::total_text(c.expression, num, c.field_decimals)), c.total);
  }
}

TEST(CalculatorEvaluate, StackOfTwentyEntries) {
  // n parentheses and a number hold n + 1 entries.
  EXPECT_TRUE(evaluate(nested(19, "7")).ok);
  EXPECT_DOUBLE_EQ(evaluate(nested(19, "7")).value, 7);
  EXPECT_FALSE(evaluate(nested(20, "7")).ok);
  EXPECT_FALSE(evaluate(nested(21, "7")).ok);
  EXPECT_DOUBLE_EQ(evaluate(nested(21, "7")).value, 0);
  // Negations are pending entries too.
  EXPECT_TRUE(evaluate(std::string(19, '-') + "1").ok);
  EXPECT_FALSE(evaluate(std::string(20, '-') + "1").ok);
  // Long flat expressions never pile up.
  std::string fifty = "1";
  while (fifty.size() + 2 <= static_cast<size_t>(fp::calc::kExpressionCells)) fifty += "+1";
  EXPECT_EQ(fifty.size(), 49u);
  EXPECT_DOUBLE_EQ(evaluate(fifty).value, 25);
}

TEST(CalculatorEvaluate, TotalIgnoresFlagsOfAnEarlierRead) {
  num::NumberText num;
  num.read_number("+12K", 4);  // sets k_flag and sign_flag
  EXPECT_EQ(trimmed(fp::calc::total_text("2+3", num)), "5");
}

}  // namespace
