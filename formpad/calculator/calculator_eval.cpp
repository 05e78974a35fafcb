// The calculator's evaluator: a shift-reduce parser over the expression's
// tokens with a value stack of at most 20 entries. What each token does
// depends on whether an operand or an operator is due, as the action table
// below says; reductions happen as soon as their operands are complete, so
// that "*" and "/" bind before "+" and "-" and each level runs left to right.
#include "formpad/calculator/calculator_eval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "shared/keyboard.h"
#include "shared/number_text.h"

namespace fp::calc {

namespace {

// Token codes.
enum class Token : uint8_t {
  kAdd = 0,
  kSubtract = 1,
  kMultiply = 2,
  kDivide = 3,
  kOpen = 6,
  kClose = 7,
  kNumber = 8,
  kEnd = 11,
  kLonePoint = 12,
};

using scr::is_digit;
using scr::upper;

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // The next token; a number's value is left in value().
  Token next() {
    for (; pos_ < text_.size(); ++pos_) {
      const char c = upper(text_[pos_]);
      switch (c) {
        case '+': ++pos_; return Token::kAdd;
        case '-': ++pos_; return Token::kSubtract;
        case '*':
        case 'X': ++pos_; return Token::kMultiply;
        case '/': ++pos_; return Token::kDivide;
        case '(': ++pos_; return Token::kOpen;
        case ')': ++pos_; return Token::kClose;
        default: break;
      }
      if (is_digit(c) || (c == '.' && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1]))) return number();
      if (c == '.') {
        ++pos_;
        return Token::kLonePoint;
      }
      // Anything else is passed over.
    }
    return Token::kEnd;
  }
  double value() const { return value_; }

 private:
  // Digits and commas with at most one point, and a "K" right after them.
  Token number() {
    std::string digits;
    bool point = false;
    for (; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (is_digit(c)) {
        digits += c;
      } else if (c == ',') {
        // A thousands separator: no value of its own.
      } else if (c == '.' && !point) {
        point = true;
        digits += c;
      } else {
        break;
      }
    }
    if (pos_ < text_.size() && upper(text_[pos_]) == 'K') {
      digits += 'K';
      ++pos_;
    }
    num::NumberText reader;
    value_ = reader.read_number(digits, static_cast<int>(digits.size()));
    return Token::kNumber;
  }

  std::string_view text_;
  size_t pos_ = 0;
  double value_ = 0;
};

// What a stack entry stands for.
enum class Symbol : uint8_t { kValue, kAdd, kSubtract, kMultiply, kDivide, kOpen, kNegate };

struct Entry {
  Symbol symbol;
  double value;
};

// What a token does, by whether an operand (column 0) or an operator
// (column 1) is due.
enum class Action : uint8_t {
  kError,
  kShiftNumber,    // push the number, then reduce the factor it completes
  kShiftOpen,      // push "("
  kShiftNegate,    // push a negation
  kSign,           // a "+" before the first operand: nothing to do
  kShiftAdditive,  // reduce a pending "+" or "-", push the operator
  kShiftProduct,   // push "*" or "/"
  kClose,          // reduce to the matching "(", the group is a factor
  kAccept,         // reduce everything; one value must be left
};

struct TableRow {
  Token token;
  Action operand_due;
  Action operator_due;
};

constexpr std::array<TableRow, 9> kActions = {{
    {Token::kAdd, Action::kSign, Action::kShiftAdditive},
    {Token::kSubtract, Action::kShiftNegate, Action::kShiftAdditive},
    {Token::kMultiply, Action::kError, Action::kShiftProduct},
    {Token::kDivide, Action::kError, Action::kShiftProduct},
    {Token::kOpen, Action::kShiftOpen, Action::kError},
    {Token::kClose, Action::kError, Action::kClose},
    {Token::kNumber, Action::kShiftNumber, Action::kError},
    {Token::kEnd, Action::kError, Action::kAccept},
    {Token::kLonePoint, Action::kError, Action::kError},
}};

Action action_for(Token t, bool operand_due) {
  for (const TableRow& r : kActions)
    if (r.token == t) return operand_due ? r.operand_due : r.operator_due;
  return Action::kError;
}

Symbol symbol_of(Token t) {
  switch (t) {
    case Token::kAdd: return Symbol::kAdd;
    case Token::kSubtract: return Symbol::kSubtract;
    case Token::kMultiply: return Symbol::kMultiply;
    default: return Symbol::kDivide;
  }
}

class Parser {
 public:
  [[nodiscard]] bool push(Symbol s, double v) {
    if (size_ == kStackEntries) return false;
    stack_[size_++] = {s, v};
    return true;
  }

  // A value on top is a complete factor: apply the negations before it,
  // then a pending "*" or "/".
  [[nodiscard]] bool reduce_factor() {
    while (size_ >= 2 && below(1) == Symbol::kNegate) {
      const double v = stack_[--size_].value;
      stack_[size_ - 1] = {Symbol::kValue, -v};
    }
    if (size_ >= 3 && (below(1) == Symbol::kMultiply || below(1) == Symbol::kDivide) &&
        below(2) == Symbol::kValue) {
      const double right = stack_[size_ - 1].value;
      const double left = stack_[size_ - 3].value;
      const bool divide = below(1) == Symbol::kDivide;
      if (divide && right == 0) return false;
      size_ -= 2;
      stack_[size_ - 1] = {Symbol::kValue, divide ? left / right : left * right};
    }
    return true;
  }

  // A value on top is a complete term: apply a pending "+" or "-".
  void reduce_term() {
    if (size_ >= 3 && (below(1) == Symbol::kAdd || below(1) == Symbol::kSubtract) &&
        below(2) == Symbol::kValue) {
      const double right = stack_[size_ - 1].value;
      const double left = stack_[size_ - 3].value;
      const bool add = below(1) == Symbol::kAdd;
      size_ -= 2;
      stack_[size_ - 1] = {Symbol::kValue, add ? left + right : left - right};
    }
  }

  // n entries below the top (0 the top itself); the stack holds more than n.
  Symbol below(int n) const { return stack_[size_ - 1 - n].symbol; }
  int size() const { return size_; }
  double top_value() const { return stack_[size_ - 1].value; }
  void pop(int n) { size_ -= n; }

 private:
  std::array<Entry, kStackEntries> stack_{};
  int size_ = 0;
};

}  // namespace

Evaluation evaluate(std::string_view expression) {
  Lexer lexer(expression);
  Parser p;
  bool operand_due = true;
  bool first = true;
  for (;;) {
    const Token t = lexer.next();
    const Action a = action_for(t, operand_due);
    // A sign is taken only before the first operand of the expression.
    if (a == Action::kError || (a == Action::kSign && !first)) return {};
    first = false;
    switch (a) {
      case Action::kShiftNumber:
        if (!p.push(Symbol::kValue, lexer.value()) || !p.reduce_factor()) return {};
        operand_due = false;
        break;
      case Action::kShiftOpen:
        if (!p.push(Symbol::kOpen, 0)) return {};
        break;
      case Action::kShiftNegate:
        if (!p.push(Symbol::kNegate, 0)) return {};
        break;
      case Action::kSign:
        break;
      case Action::kShiftAdditive:
        p.reduce_term();
        if (!p.push(symbol_of(t), 0)) return {};
        operand_due = true;
        break;
      case Action::kShiftProduct:
        if (!p.push(symbol_of(t), 0)) return {};
        operand_due = true;
        break;
      case Action::kClose: {
        p.reduce_term();
        if (p.size() < 2 || p.below(1) != Symbol::kOpen) return {};
        const double v = p.top_value();
        p.pop(2);
        if (!p.push(Symbol::kValue, v) || !p.reduce_factor()) return {};
        break;
      }
      case Action::kAccept: {
        p.reduce_term();
        if (p.size() != 1 || p.below(0) != Symbol::kValue) return {};
        const double v = p.top_value();
        if (!std::isfinite(v)) return {};
        return {true, v};
      }
      case Action::kError:
        return {};
    }
  }
}

namespace {

// The fewest decimals (up to most) that show value without rounding it.
int decimals_needed(double value, int most) {
  double scaled = std::fabs(value);
  for (int d = 0; d < most; ++d, scaled *= 10)
    if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-9 * std::max(1.0, scaled)) return d;
  return most;
}

}  // namespace

int total_decimals(std::string_view expression, double value, int field_decimals) {
  int most = 0;
  for (size_t i = 0; i < expression.size(); ++i) {
    if (expression[i] != '.') continue;
    int n = 0;
    while (i + 1 + n < expression.size() && is_digit(expression[i + 1 + n])) ++n;
    most = std::max(most, n);
  }
  if (expression.find('/') != std::string_view::npos) {
    const bool field_has_decimals = field_decimals >= 1 && field_decimals <= kMostDecimals;
    most = std::max(most, field_has_decimals ? field_decimals : decimals_needed(value, kQuotientDecimals));
  }
  return std::min(most, kMostDecimals);
}

std::string total_text(std::string_view expression, num::NumberText& num, int field_decimals) {
  const Evaluation e = evaluate(expression);
  num.k_flag = num.sign_flag = num.junk_flag = false;
  const int d = total_decimals(expression, e.value, field_decimals);
  return num.format(e.value, kTotalWidth, static_cast<uint8_t>(d * 16), 0);
}

}  // namespace fp::calc
