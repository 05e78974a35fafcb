// The undo history as states in and states out: the states noted at the
// points where steps begin, then undo after undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formpad/undo/undo_history.h"

namespace {

using fp::undo::History;
using fp::undo::State;

struct Case {
  const char* what;
  std::vector<std::string> noted;  // the first starts the history
  std::string now;                 // the content when undo is asked
  std::vector<std::string> undos;  // what each undo gives back ("-": nothing)
};

TEST(UndoHistory, UndoGoesBackStepByStep) {
  const Case cases[] = {
      {"nothing changed", {"abc"}, "abc", {"-"}},
      {"a change not yet noted", {"abc"}, "abcd", {"abc", "-"}},
      {"noted steps, newest first", {"", "one", "one two"}, "one two three", {"one two", "one", "", "-"}},
      {"a point without a change is no step", {"a", "a", "ab", "ab", "ab"}, "abc", {"ab", "a", "-"}},
      {"a text emptied and typed again", {"alpha", ""}, "beta", {"", "alpha", "-"}},
      {"back to an earlier text is a step too", {"x", "xy"}, "x", {"xy", "x", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    History h;
    h.start({c.noted.front(), 0, 0});
    for (size_t i = 1; i < c.noted.size(); ++i) h.note({c.noted[i], 0, 0});
    State now{c.now, 0, 0};
    for (const std::string& want : c.undos) {
      const auto back = h.undo(now);
      if (want == "-") {
        EXPECT_FALSE(back.has_value());
        break;
      }
      ASSERT_TRUE(back.has_value()) << want;
      EXPECT_EQ(back->content, want);
      now = *back;
    }
  }
}

// The cursor comes back where it stood when the step began.
TEST(UndoHistory, TheCursorOfAStateIsTheOneNotedLastBeforeTheChange) {
  History h;
  h.start({"abc", 0, 0});
  h.note({"abc", 0, 2});  // moved, no change
  h.note({"abXc", 0, 3});
  const auto back = h.undo({"abXc", 0, 3});
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, (State{"abc", 0, 2}));
}

// New changes after an undo go on from the state given back; the oldest
// steps are forgotten beyond the depth.
TEST(UndoHistory, ChangesAfterAnUndoAndTheDepth) {
  History h;
  h.start({"a", 0, 0});
  h.note({"ab", 0, 0});
  ASSERT_EQ(h.undo({"abc", 0, 0})->content, "ab");
  h.note({"abX", 0, 0});
  EXPECT_EQ(h.undo({"abXY", 0, 0})->content, "abX");
  EXPECT_EQ(h.undo({"abX", 0, 0})->content, "ab");
  EXPECT_EQ(h.undo({"ab", 0, 0})->content, "a");

  History deep;
  deep.start({"", 0, 0});
  for (size_t i = 1; i <= History::kDepth + 10; ++i) deep.note({std::string(i, 'x'), 0, 0});
  EXPECT_EQ(deep.steps(), History::kDepth);
  State now{std::string(History::kDepth + 10, 'x'), 0, 0};
  size_t undone = 0;
  while (auto back = deep.undo(now)) {
    now = *back;
    ++undone;
  }
  EXPECT_EQ(undone, History::kDepth);
  EXPECT_EQ(now.content, std::string(10, 'x'));
}

}  // namespace
