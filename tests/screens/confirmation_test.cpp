// The confirmation asked when a screen is left: every answer, with the field
// it goes to and the key it leaves with.
#include <gtest/gtest.h>

#include "tests/screens/screens_fixture.h"

namespace screens {
namespace {

struct AnswerCase {
  uint16_t key;       // the key that left the screen
  const char* keys;   // the answer(s)
  int index;          // field to go on with, -1 to leave
  // The key the caller sees afterwards. It differs from key only in rows with index -1; rows that
  // go on with a field leave it as it was.
  uint16_t leave_with;
};

// GoogleTest prints a failing parameter through this operator, found because it sits in the
// namespace of AnswerCase. The key appears as a number.
std::ostream& operator<<(std::ostream& o, const AnswerCase& c) { return o << c.key << " " << c.keys; }

class Confirmation : public ::testing::TestWithParam<AnswerCase> {};

// Screen 0 (17 fields), the user on field 3; screen 8 is section D.
TEST_P(Confirmation, Answers) {
  const AnswerCase& c = GetParam();
  // The snapshot comes before the answer, so it holds the question as first drawn; text_at below
  // reads the screen after the call.
  Pad p(std::string("<snap:asked>") + c.keys);
  fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, 0);
  p.pad.st.cur_section = 'A';
  // No row expects field 3, so an answer that merely stayed on the current field would fail.
  p.pad.st.cur_field = 3;
  // A copy, because the call may replace the key and the parameter is const.
  uint16_t k = c.key;
  EXPECT_EQ(fp::leave_confirmation(p.pad, k), c.index);
  EXPECT_EQ(k, c.leave_with);
  EXPECT_EQ(p.text_at(24, 0, 22), std::string(22, ' '));
  plat::Snapshot s = p.snap("asked");
  EXPECT_EQ(s.text(24, 0, 21), c.key == key::kF3 ? "Are you sure <Y/N>? Y" : "Are these OK <Y/N>? Y");
  EXPECT_EQ(s.attr(24, 0), 0x20 + 5);
  EXPECT_EQ(s.cursor_row, 24);
  // Both questions are 21 characters long, so column 20 is the preset Y in either wording.
  EXPECT_EQ(s.cursor_col, 20);
}

// Whatever the current field, N and the forward keys go to field 0 and the backward keys to the
// last one, 16. The digit's division drops the remainder: 5 gives 85 / 10 = 8, and 9 gives 153 /
// 10 = 15, so no digit reaches field 16.
INSTANTIATE_TEST_SUITE_P(
    Answers, Confirmation,
    ::testing::Values(
        AnswerCase{key::kEnter, "Y", -1, key::kEnter}, AnswerCase{key::kEnter, "y", -1, key::kEnter},
        AnswerCase{key::kF10, "<Enter>", -1, key::kF10}, AnswerCase{key::kF3, "Y", -1, key::kF3},
        AnswerCase{key::kEnter, "N", 0, key::kEnter}, AnswerCase{key::kEnter, "n", 0, key::kEnter},
        AnswerCase{key::kEnter, "<C-x>", 0, key::kEnter}, AnswerCase{key::kEnter, "<F9>", 0, key::kEnter},
        AnswerCase{key::kEnter, "<Down>", 0, key::kEnter}, AnswerCase{key::kEnter, "<C-e>", 16, key::kEnter},
        AnswerCase{key::kEnter, "<F5>", 16, key::kEnter}, AnswerCase{key::kEnter, "<Up>", 16, key::kEnter},
        AnswerCase{key::kEnter, "<F1>", -1, key::kF1}, AnswerCase{key::kEnter, "<S-F1>", -1, key::kShiftF1},
        AnswerCase{key::kEnter, "<F3>", -1, key::kF3}, AnswerCase{key::kEnter, "<PgUp>", -1, key::kPgUp},
        AnswerCase{key::kEnter, "<PgDn>", -1, key::kPgDn}, AnswerCase{key::kEnter, "<F10>", -1, key::kEsc},
        AnswerCase{key::kEnter, "b", -1, 'B'}, AnswerCase{key::kEnter, "C", -1, 'C'},
        AnswerCase{key::kEnter, "a", -1, 'A'},
        // Digits go to field d x 17 / 10.
        AnswerCase{key::kEnter, "5", 8, key::kEnter}, AnswerCase{key::kEnter, "0", 0, key::kEnter},
        AnswerCase{key::kEnter, "9", 15, key::kEnter}, AnswerCase{key::kEnter, "1", 1, key::kEnter},
        // Letters of other sections and other keys ask again.
        AnswerCase{key::kEnter, "DGX<Tab><Esc><F4>Y", -1, key::kEnter},
        AnswerCase{key::kEnter, "<F2>N", 0, key::kEnter}));

// The same letter on screen 0 only asks again, as the table shows. Here one "d" answers the
// question and comes back in upper case.
TEST(ConfirmationOn, TheInvoiceAcceptsItsOwnSectionLetter) {
  Pad p("d");
  fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, 8);
  p.pad.st.cur_section = 'D';
  uint16_t k = key::kEnter;
  EXPECT_EQ(fp::leave_confirmation(p.pad, k), -1);
  EXPECT_EQ(k, 'D');
}

// F2 does not end the question: the call returns only on the Y that follows.
TEST(ConfirmationOn, F2SavesThenAsksAgain) {
  Pad p("<F2><snap:again>Y");
  fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, 0);
  uint16_t k = key::kEnter;
  EXPECT_EQ(fp::leave_confirmation(p.pad, k), -1);
  EXPECT_TRUE(p.saved());
  EXPECT_EQ(p.snap("again").text(24, 0, 21), "Are these OK <Y/N>? Y");
}

// The Esc closes the help page and is not taken as an answer; the N then goes to field 0.
TEST(ConfirmationOn, AltHShowsHelpTopicSevenThenAsksAgain) {
  Pad p("<A-h><snap:help><Esc><snap:again>N");
  p.fx().write_file("FORM.HLP", help_file(9));
  fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, 0);
  uint16_t k = key::kEnter;
  EXPECT_EQ(fp::leave_confirmation(p.pad, k), 0);
  EXPECT_EQ(p.snap("help").row(0), "HELP PAGE 7");
  EXPECT_EQ(p.snap("again").text(24, 0, 21), "Are these OK <Y/N>? Y");
}

// With save_on_exit at 0, F3 brings the popup. N returns the current field, 4, rather than field
// 0, and sets save_on_exit to 1; a second F3 counts as Y.
TEST(ConfirmationOn, EscapeOpensTheExitPopup) {
  struct Case {
    const char* keys;
    int index;
    int save_on_exit;
  };
  for (const Case& c : {Case{"Y", -1, 0}, Case{"N", 4, 1}, Case{"<F3>", -1, 0}}) {
    Pad p(c.keys);
    fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, 0);
    p.pad.st.cur_field = 4;
    p.pad.st.save_on_exit = 0;
    uint16_t k = key::kF3;
    EXPECT_EQ(fp::leave_confirmation(p.pad, k), c.index) << c.keys;
    EXPECT_EQ(k, key::kF3);
    EXPECT_EQ(p.pad.st.save_on_exit, c.save_on_exit) << c.keys;
  }
}

// Enter means no here, unlike the plain question with its preset Y, and a refusal keeps the
// current field, 2.
TEST(ConfirmationOn, AltZAsksTheZapQuestion) {
  for (auto [keys, index] : {std::pair{"Y", -1}, std::pair{"N", 2}, std::pair{"<Enter>", 2}}) {
    Pad p(keys);
    fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, 0);
    p.pad.st.cur_field = 2;
    // The loop variable keys does not get in the way: a name before :: is looked up only among
    // namespaces, types and templates.
    uint16_t k = keys::kAltZ;
    EXPECT_EQ(fp::leave_confirmation(p.pad, k), index) << keys;
    EXPECT_EQ(k, keys::kAltZ);
  }
}

}  // namespace
}  // namespace screens
