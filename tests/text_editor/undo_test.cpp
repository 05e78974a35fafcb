// Ctrl-Z in a form field: the changes of the edit undone one step at a time
// (a word typed, ^Y, ^T, Del and Backspace, the date), the field shown as it
// was, and the bell when nothing is left to undo.
#include "tests/text_editor/editor_fixture.h"

namespace te_test {
namespace {

TEST(Undo, CtrlZUndoesTheFieldsChangesStepByStep) {
  struct Case {
    const char* what;
    const char* text;  // at the start, cursor at its end
    const char* keys;  // end with <Esc>
    const char* want;
    int pos;
    int bells;
  };
  const Case cases[] = {
      {"nothing to undo", "abc", "<C-z><Esc>", "abc", 3, 1},
      {"a word typed", "", "hello<C-z><Esc>", "", 0, 0},
      {"one word at a time", "", "one two three<C-z><Esc>", "one two ", 8, 0},
      {"every word, then the bell", "", "one two<C-z><C-z><C-z><Esc>", "", 0, 1},
      {"^Y empties, Ctrl-Z brings the text back", "Main Street 12", "<C-y><C-z><Esc>", "Main Street 12", 14, 0},
      // A word step is the word with the blanks after it.
      {"^Y after typing, two steps back", "Main", " Street<C-y><C-z><C-z><Esc>", "Main ", 5, 0},
      {"^T deletes a word", "alpha beta", "<Home><C-t><C-z><Esc>", "alpha beta", 0, 0},
      {"Del and Backspace", "abcd", "<BS><BS><Home><Del><C-z><Esc>", "ab", 0, 0},
      {"the date", "Due ", "<A-t><C-z><Esc>", "Due ", 4, 0},
      {"typing after an undo goes on from there", "", "ab cd<C-z>x<C-z><Esc>", "ab ", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e(c.keys);
    e.edit(form::one_line_layout(40, 3, 0), c.text, static_cast<int>(std::string(c.text).size()));
    EXPECT_EQ(std::string(e.ed.text()), c.want);
    EXPECT_EQ(e.ed.text_pos(), c.pos);
    EXPECT_EQ(e.bells(), c.bells);
    // The field shows the text it holds.
    const std::string shown = std::string(c.want) + std::string(40 - std::string(c.want).size(), '_');
    EXPECT_EQ(e.cells(3, 0, 40), shown);
  }
}

// The history lives while the field stays current: an edit of the same
// field that starts again (after F2, the calculator) undoes what came before;
// a field that becomes current starts a new one.
TEST(Undo, TheHistoryEndsWhenTheFieldIsLeft) {
  Editor e("abc<Esc><C-z><Esc>");
  const auto l = form::one_line_layout(40, 3, 0);
  e.edit(l, "", 0);
  EXPECT_EQ(std::string(e.ed.text()), "abc");
  e.ed.init_text(e.ed.text());
  e.finish(3);
  EXPECT_EQ(std::string(e.ed.text()), "");

  Editor f("abc<Esc><C-z><Esc>");
  f.edit(l, "", 0);
  f.ed.init_text(f.ed.text());
  f.ed.start_history();
  f.finish(3);
  EXPECT_EQ(std::string(f.ed.text()), "abc");
  EXPECT_EQ(f.bells(), 1);

  // Another field's layout starts a new history as well.
  Editor g("abc<Esc><C-z><Esc>");
  g.edit(l, "", 0);
  g.edit(form::one_line_layout(40, 5, 0), "xyz", 3);
  EXPECT_EQ(std::string(g.ed.text()), "xyz");
}

// A restricted input (the calculator's line) has no undo: Ctrl-Z beeps.
TEST(Undo, RestrictedInputsBeep) {
  Editor e("12<C-z><Esc>");
  e.edit(form::one_line_layout(40, 3, 0), "", 0, true);
  EXPECT_EQ(std::string(e.ed.text()), "12");
  EXPECT_EQ(e.bells(), 1);
}

}  // namespace
}  // namespace te_test
