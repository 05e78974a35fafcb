// The number list and the document key sequence, as tables of keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formpad/library/document_keys.h"
#include "shared/keyboard.h"

namespace {

using namespace fp::docs;
namespace k = scr::key;

// Drives NumberList and doc_key with bare key values, with no screen or library file behind them.
// The list tests add characters one at a time and check the text kept, the chosen number and the
// parsed numbers. For the sequences, feed hands every key to doc_key with one KeyState and one
// NumberList that carry over from key to key, and plays the field by applying each Reply to a
// string. The last test calls doc_key directly, to look at single replies.
TEST(NumberList, Typing) {
  struct Case {
    const char* typed;
    const char* text;
    int chosen;
    std::vector<int> numbers;
  } cases[] = {
      {"3", "3", 3, {3}},
      {"6,600", "6,60", 6, {6, 60}},
      {"512", "512", 512, {512}},
      {"513", "51", 51, {51}},
      {"3,,5", "3,,5", 3, {3, 5}},
      {",7", ",7", 7, {7}},
      {"12,x", "12,", 12, {12}},
      {"", "", 0, {}},
  };
  for (const Case& c : cases) {
    NumberList l;
    // The result of add is dropped because a refused character shows as missing from the text. In
    // 6,600 the last zero would make 600, so 6,60 stays; 512 is taken whole, but 513 stops at 51.
    // The chosen number is the first one in the list, 0 while there is none.
    for (const char* p = c.typed; *p; ++p) (void)l.add(*p);
    EXPECT_EQ(l.text, c.text) << c.typed;
    EXPECT_EQ(l.chosen, c.chosen) << c.typed;
    EXPECT_EQ(l.numbers(), c.numbers) << c.typed;
  }
}

TEST(NumberList, FortyCharactersAtMost) {
  NumberList l;
  // Starts with 1 and alternates with commas, so no number grows beyond 1 and only the length can
  // stop the list. Of the 50 characters 40 stay, the last a comma, after which a 1 would otherwise
  // be welcome.
  for (int i = 0; i < 50; ++i) (void)l.add(i % 2 ? ',' : '1');
  EXPECT_EQ(l.text.size(), 40u);
  EXPECT_FALSE(l.add('1'));
  EXPECT_TRUE(l.backspace());
  EXPECT_EQ(l.text.size(), 39u);
}

// A run of keys through the sequence: what the field shows typed, the last
// result, the list and the step.
struct KeyRun {
  std::string field;  // characters typed into the field (and removed again)
  Result last = Result::kGoOn;
  KeyState state;
  NumberList list;
  int beeps = 0;
};

// The cursor is the same for all keys of a run, so motion keys in the table do not move it.
KeyRun feed(const std::vector<uint16_t>& keys, int cursor = 4) {
  KeyRun run;
  for (uint16_t key : keys) {
    const Reply r = doc_key(run.state, run.list, key, cursor);
    if (r.type) run.field.push_back(r.type);
    // The check for an empty field is needed because pop_back on an empty string is undefined.
    if (r.untype && !run.field.empty()) run.field.pop_back();
    if (r.beep) ++run.beeps;
    // A cancel takes back everything typed since the start, the opening ~ included.
    if (r.result == Result::kCancel) run.field.clear();
    run.last = r.result;
  }
  return run;
}

TEST(DocumentKeys, Sequences) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    std::string field;
    Result last;
    Step step;
    Kind kind;
    std::string list;
    int chosen;
  } cases[] = {
      {"F6 starts", {k::kF6}, "~", Result::kIgnore, Step::kStarted, Kind::kDocuments, "", 0},
      {"F6 Enter inserts via the browser", {k::kF6, k::kEnter}, "~", Result::kInsert, Step::kIdle, Kind::kDocuments, "", 0},
      {"F6 3,7,12 Enter", {k::kF6, '3', ',', '7', ',', '1', '2', k::kEnter}, "~3,7,12", Result::kInsert, Step::kIdle,
       Kind::kDocuments, "3,7,12", 3},
      {"Backspace shortens", {k::kF6, '1', '2', k::kBackspace, k::kEnter}, "~1", Result::kInsert, Step::kIdle,
       Kind::kDocuments, "1", 1},
      {"F6 Esc cancels", {k::kF6, k::kEsc}, "", Result::kCancel, Step::kIdle, Kind::kDocuments, "", 0},
      {"F6 comma cancels", {k::kF6, ','}, "", Result::kCancel, Step::kIdle, Kind::kDocuments, "", 0},
      {"F6 1 letter cancels", {k::kF6, '1', 'x'}, "", Result::kCancel, Step::kIdle, Kind::kDocuments, "1", 1},
      {"F6 F6 F6 saves new", {k::kF6, k::kF6, k::kF6}, "~~", Result::kSave, Step::kIdle, Kind::kDocuments, "", -1},
      {"F6 F6 2 Enter replaces", {k::kF6, k::kF6, '2', k::kEnter}, "~~2", Result::kSave, Step::kIdle,
       Kind::kDocuments, "2", 2},
      {"F6 F6 Enter appends", {k::kF6, k::kF6, k::kEnter}, "~~", Result::kSave, Step::kIdle, Kind::kDocuments, "", -1},
      {"F6 F6 Esc cancels", {k::kF6, k::kF6, k::kEsc}, "", Result::kCancel, Step::kIdle, Kind::kDocuments, "", 0},
      {"Shift-F6 4 Enter", {kShiftF6, '4', k::kEnter}, "~4", Result::kInsert, Step::kIdle, Kind::kScraps, "4", 4},
      {"Shift-F6 F6 cancels", {kShiftF6, k::kF6}, "", Result::kCancel, Step::kIdle, Kind::kScraps, "", 0},
      {"600 refused at the last zero", {k::kF6, '6', '0', '0', k::kEnter}, "~60", Result::kInsert, Step::kIdle,
       Kind::kDocuments, "60", 60},
      {"Alt-F6 marks", {kAltF6}, "", Result::kIgnore, Step::kMarking, Kind::kScraps, "", 0},
      {"Alt-F6 motion keys go on", {kAltF6, k::kRight, k::kRight}, "", Result::kGoOn, Step::kMarking, Kind::kScraps,
       "", 0},
      {"Alt-F6 Alt-F6 Enter saves", {kAltF6, k::kRight, kAltF6, k::kEnter}, "", Result::kSave, Step::kIdle,
       Kind::kScraps, "", -1},
      {"Alt-F6 Alt-F6 3 Enter replaces", {kAltF6, kAltF6, '3', k::kEnter}, "3", Result::kSave, Step::kIdle,
       Kind::kScraps, "3", 3},
      {"Alt-F6 letter ends and acts", {kAltF6, 'a'}, "", Result::kGoOn, Step::kIdle, Kind::kScraps, "", 0},
      {"Alt-F6 Alt-F6 Esc cancels", {kAltF6, kAltF6, k::kEsc}, "", Result::kCancel, Step::kIdle, Kind::kScraps, "", 0},
      {"plain key when idle", {'a'}, "", Result::kGoOn, Step::kIdle, Kind::kDocuments, "", 0},
  };
  // For F6 1 2 Backspace Enter the field goes ~, ~1, ~12, ~1 and the list ends as 1. On a save, a
  // typed number is the document to replace, and a chosen value of -1 stands for a new one.
  for (const Case& c : cases) {
    KeyRun r = feed(c.keys);
    EXPECT_EQ(r.field, c.field) << c.name;
    EXPECT_EQ(r.last, c.last) << c.name;
    EXPECT_EQ(r.state.step, c.step) << c.name;
    EXPECT_EQ(r.state.kind, c.kind) << c.name;
    // The list outlives a cancel: F6 1 x empties the field but leaves 1 in the list.
    EXPECT_EQ(r.list.text, c.list) << c.name;
    EXPECT_EQ(r.list.chosen, c.chosen) << c.name;
  }
}

TEST(DocumentKeys, MarksAndSaveRequest) {
  KeyState s;
  NumberList l;
  // The reply names which mark to set, 0 and then 1, while the state keeps the cursor given with
  // each key, here 2 and 9.
  EXPECT_EQ(doc_key(s, l, kAltF6, 2).set_mark, 0);
  EXPECT_EQ(doc_key(s, l, kAltF6, 9).set_mark, 1);
  EXPECT_EQ(s.mark[0], 2);
  EXPECT_EQ(s.mark[1], 9);
  EXPECT_EQ(doc_key(s, l, k::kEnter, 9).result, Result::kSave);
  EXPECT_TRUE(s.save);
  // A refused digit beeps and types nothing.
  KeyState t;
  NumberList m;
  // The casts give the braced list a single element type, which the loop needs. With 51 typed, the
  // 3 that follows would make 513.
  for (uint16_t key : {k::kF6, uint16_t('5'), uint16_t('1')}) (void)doc_key(t, m, key, 0);
  const Reply r = doc_key(t, m, '3', 0);
  EXPECT_TRUE(r.beep);
  EXPECT_EQ(r.type, 0);
  // While a number list is being typed, Alt-F6 cancels it instead of starting to mark.
  EXPECT_TRUE(doc_key(t, m, kAltF6, 0).result == Result::kCancel);
}

}  // namespace
