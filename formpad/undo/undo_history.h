// The undo history of one text field or one addendum section: states in,
// states out, no screen. The editor notes the state of its text at each
// point where a step begins; undo gives back the state before the last
// step (and the one before that on the next undo). A state is its content
// (the text, or a section's lines with their flags) and the cursor; only
// the content tells one step from the next.
#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace fp::undo {

struct State {
  std::string content;
  int line = 0;  // the cursor: a section's line (0 in a field) and column
  int col = 0;
  bool operator==(const State&) const = default;
};

class History {
 public:
  // Steps kept; older ones are forgotten.
  static constexpr size_t kDepth = 100;

  // A new history that starts at state (the text as the field or section opened).
  void start(const State& state);
  // The state at a point where a step may begin: when its content differs
  // from the state noted last, that one becomes a step to go back to.
  void note(const State& now);
  // The state before the last step (now is noted first), or nothing when
  // no step is left; the next note and undo go on from the state given back.
  [[nodiscard]] std::optional<State> undo(const State& now);
  size_t steps() const { return steps_.size(); }

 private:
  std::deque<State> steps_;
  State last_;
};

}  // namespace fp::undo
