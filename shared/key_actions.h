// A key table: one entry per action of an enum, in the enum's order, so
// that an action's function is found by its number. Each table is checked
// when it is compiled.
#pragma once
#include <cstddef>

namespace scr {

template <typename Op, typename Run>
struct ActionEntry {
  Op op;
  Run run;
};

// True when entry i holds action i and the table ends with action last.
template <typename Entry, std::size_t N, typename Op>
constexpr bool in_action_order(const Entry (&table)[N], Op last) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].op) != i) return false;
  return N == static_cast<std::size_t>(last) + 1;
}

// The function of action op in a table that is in action order.
template <typename Entry, std::size_t N, typename Op>
constexpr auto action_of(const Entry (&table)[N], Op op) {
  return table[static_cast<std::size_t>(op)].run;
}

}  // namespace scr
