/*
 * A noted state waits in last_ and becomes a step only when different content follows it, so a
 * mere cursor move just refreshes it.
 */
#include "formpad/undo/undo_history.h"

namespace fp::undo {

void History::start(const State& state) {
  steps_.clear();
  last_ = state;
}

void History::note(const State& now) {
  if (now.content == last_.content) {
    last_ = now;
    return;
  }
  steps_.push_back(last_);
  if (steps_.size() > kDepth) steps_.pop_front();
  last_ = now;
}

std::optional<State> History::undo(const State& now) {
  note(now);
  if (steps_.empty()) return std::nullopt;
  last_ = steps_.back();
  steps_.pop_back();
  return last_;
}

}  // namespace fp::undo
