// Any text of up to 50 characters as a calculator expression: a finite
// total, 0 for every rejected one, and a total text of exactly ten cells.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formpad/calculator/calculator_eval.h"
#include "shared/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(fp::calc::kExpressionCells)) size = fp::calc::kExpressionCells;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const fp::calc::Evaluation e = fp::calc::evaluate(text);
  if (!std::isfinite(e.value)) std::abort();
  if (!e.ok && e.value != 0) std::abort();
  num::NumberText num;
  if (fp::calc::total_text(text, num).size() != static_cast<size_t>(fp::calc::kTotalWidth)) std::abort();
  return 0;
}
