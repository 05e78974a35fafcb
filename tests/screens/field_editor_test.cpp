// The field editor on one screen: the key table (which field is current when
// the screen is left and with which key), Tab and Shift-Tab on a row, the
// label colours, "MENU", the status word and the position code.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/screens/screens_fixture.h"

namespace screens {
namespace {

struct KeyCase {
  int screen;
  bool from_menu;
  const char* keys;
  uint16_t result;  // key the field editor returns
  int field;        // cur_field when it returns
};

std::ostream& operator<<(std::ostream& o, const KeyCase& c) { return o << c.screen << " " << c.keys; }

class FieldEditorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FieldEditorKeys, MoveAndLeave) {
  const KeyCase& c = GetParam();
  Pad p(c.keys);
  EXPECT_EQ(p.edit_screen(c.screen, c.from_menu), c.result);
  EXPECT_EQ(p.pad.st.cur_field, c.field);
  EXPECT_EQ(p.rt.kb.counter(), -1) << "no key is left on the stack";
}

// Screen 0: 0 Client, 1 Client File No., 2 Homeowner, ..., 5 City, 6 State,
// 7 Zip Code, 8 Project Name, 9-12 choice of 4, 13 text, 14-16 texts.
// Screen 1: 0 and 1 boxes, 2 text.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldEditorKeys,
    ::testing::Values(
        // Next field.
        KeyCase{0, false, "<Enter><F1>", key::kF1, 1}, KeyCase{0, false, "<C-x><F1>", key::kF1, 1},
        KeyCase{0, false, "<F9><F1>", key::kF1, 1}, KeyCase{0, false, "<Down><Down><F1>", key::kF1, 2},
        // A choice group is passed as one field.
        KeyCase{0, false, "<Down*9><F1>", key::kF1, 9}, KeyCase{0, false, "<Down*10><F1>", key::kF1, 13},
        // Previous field, over the option records back to the choice.
        KeyCase{0, false, "<Down*10><Up><F1>", key::kF1, 9}, KeyCase{0, false, "<Down*3><C-e><F5><F1>", key::kF1, 1},
        // Up on the first field leaves upwards, without the confirmation.
        KeyCase{0, false, "<Up>", keys::kUpPast, 0}, KeyCase{1, false, "<F5>", keys::kUpPast, 0},
        // Tab and Shift-Tab stay on the row: Zip Code and State share one,
        // Client is alone on its own.
        KeyCase{0, false, "<Tab><F1>", key::kF1, 0}, KeyCase{0, false, "<S-Tab><F1>", key::kF1, 0},
        KeyCase{0, false, "<Down*7><Tab><F1>", key::kF1, 6}, KeyCase{0, false, "<Down*6><Tab><F1>", key::kF1, 7},
        KeyCase{0, false, "<Down*7><S-Tab><S-Tab><F1>", key::kF1, 7},
        // Keys that stay on the field.
        KeyCase{0, false, "<Right><C-d><F8><F1>", key::kF1, 0},
        KeyCase{0, false, "<A-c><A-e><A-i><A-r><A-m><A-o><C-F1><C-F6><A-1><A-6><F1>", key::kF1, 0},
        // Esc closes the extraction prompt of Alt-X and the calculator of Alt-=.
        KeyCase{0, false, "<A-x><Esc><F6> <A-=><Esc><F1>", key::kF1, 0},
        // F4 leaves only when the section came from the main menu.
        KeyCase{0, false, "<F4><Down><F1>", key::kF1, 1}, KeyCase{0, true, "<Down><F4>", key::kF4, 1},
        // Keys that leave at once.
        KeyCase{0, false, "<Down><S-F1>", key::kShiftF1, 1}, KeyCase{0, false, "<PgUp>", key::kPgUp, 0},
        KeyCase{0, false, "<Down><PgDn>", key::kPgDn, 1},
        // Keys that leave through the confirmation.
        KeyCase{0, false, "<F10>Y", key::kF10, 0}, KeyCase{0, false, "<Down><F3>Y", key::kF3, 1},
        KeyCase{0, false, "<Esc>Y", key::kF3, 0}, KeyCase{0, false, "<A-z>Y", keys::kAltZ, 0},
        KeyCase{0, false, "<A-z>N<Down><F1>", key::kF1, 1},
        // Past the last field: the confirmation, "Y" leaves with the key.
        KeyCase{0, false, "<Down*13><Enter>Y", key::kEnter, 16},
        KeyCase{0, false, "<Down*13><Enter>N<F1>", key::kF1, 0},
        // Boxes: a printable key marks and moves on, a blank stays.
        KeyCase{1, false, "X<F1>", key::kF1, 1}, KeyCase{1, false, " <F1>", key::kF1, 0},
        KeyCase{1, false, "<Tab><F1>", key::kF1, 1}));

TEST(FieldEditor, EscThenNoStaysAndSetsSaveOnExitThenF3AndYesLeaves) {
  Pad p("<Down><Esc>N<snap:stay><F3><snap:sure>Y");
  EXPECT_EQ(p.edit_screen(0), key::kF3);
  EXPECT_EQ(p.pad.st.save_on_exit, 1);
  EXPECT_EQ(p.pad.st.cur_field, 1);
  EXPECT_EQ(p.snap("stay").row(24).find("Are"), std::string::npos);
  EXPECT_EQ(p.snap("sure").text(24, 0, 21), "Are you sure <Y/N>? Y");
}

TEST(FieldEditor, EscAndYesLeavesWithoutSaving) {
  Pad p("<Esc>Y");
  EXPECT_EQ(p.edit_screen(0), key::kF3);
  EXPECT_EQ(p.pad.st.save_on_exit, 0);
  EXPECT_FALSE(p.saved());
}

TEST(FieldEditor, F2SavesAndStaysOnTheField) {
  Pad p("<Down><F2><snap:saved><F1>");
  EXPECT_EQ(p.edit_screen(0), key::kF1);
  EXPECT_EQ(p.pad.st.cur_field, 1);
  EXPECT_TRUE(p.saved());
  EXPECT_EQ(p.snap("saved").row(24).find("Saving..."), std::string::npos);
}

TEST(FieldEditor, StartsAtTheResumeFieldThenAtTheReturnField) {
  Pad p("<F1><F1><F1>");
  p.pad.st.resume_field = 5;
  p.edit_screen(0);
  EXPECT_EQ(p.pad.st.cur_field, 5);
  EXPECT_EQ(p.pad.st.resume_field, -1);
  p.pad.st.return_field = 3;
  p.edit_screen(0);
  EXPECT_EQ(p.pad.st.cur_field, 3);
  EXPECT_EQ(p.pad.st.return_field, -1);
  // A position beyond the screen's fields stays on the screen.
  p.pad.st.resume_field = 120;
  p.edit_screen(1);
  EXPECT_EQ(p.pad.st.cur_field, p.pad.screen.field_count - 1);
}

// A key that keeps the field current hands the text back to the editor at
// the position where it stopped; a field that becomes current again starts
// at the beginning of its text.
TEST(FieldEditor, TheTextResumesWhereTheEditorStopped) {
  struct Case {
    const char* keys;
    const char* client;
  } cases[] = {
      {"abc<Right>d<F1>", "abcd"},
      {"abc<F8>d<F1>", "abcd"},
      {"abc<C-d>d<F1>", "abcd"},
      {"abc<Left><Left><Left><Left>d<F1>", "dabc"},  // Left at the start leaves and comes back
      {"abc<A-c>d<F1>", "abcd"},                     // an ignored key enters the field again
      {"abc<Enter><Up>d<F1>", "dabc"},               // current again: from the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Pad p(c.keys);
    p.edit_screen(0);
    EXPECT_EQ(p.value(0, 0), c.client);
  }
}

// Leaving past the last field, row 0 names the end record, so a screen
// without a field that can be current (section G before its fields are
// named) still shows where the user is.
TEST(FieldEditor, PositionCodeOfTheEndRecordAtTheConfirmation) {
  struct Case {
    int screen;
    const char* keys;
    const char* code;
  } cases[] = {{13, "<snap:at>Y", "G-1-21"}, {6, "<Enter><snap:at>Y", "C-3-2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    Pad p(c.keys);
    p.edit_screen(c.screen);
    plat::Snapshot at = p.snap("at");
    EXPECT_EQ(at.text(0, 0, 10 + static_cast<int>(std::strlen(c.code))), std::string(10, ' ') + c.code);
    EXPECT_EQ(at.text(24, 0, 21), "Are these OK <Y/N>? Y");
  }
}

TEST(FieldEditor, CurrentLabelStatusWordPositionCodeAndMenu) {
  Pad p("<Down*3><snap:menu><F4><Down*2><snap:plain><F1>");
  p.edit_screen(1, true);
  plat::Snapshot m = p.snap("menu");
  const form::FieldRecord& text = p.field(1, 3);  // the "Row or Town House" box
  EXPECT_EQ(m.text(0, 0, 15), "          A-2-4");
  EXPECT_EQ(m.attr(0, 10), 0x20 + 4);
  EXPECT_EQ(m.text(24, 74, 6), "CHECK ");
  EXPECT_EQ(m.attr(24, 74), 0x20 + 1);
  EXPECT_EQ(m.text(24, 10, 4), "MENU");
  EXPECT_EQ(m.attr(24, 10), 0x20 + 1);
  EXPECT_EQ(m.attr(text.label_row, text.label_col), 0x20 + 5);
  // The label of the field left is back in colour 4.
  const form::FieldRecord& first = p.field(1, 0);
  EXPECT_EQ(m.attr(first.label_row, first.label_col), 0x20 + 4);

  p.edit_screen(1, false);
  plat::Snapshot s = p.snap("plain");
  EXPECT_EQ(s.text(0, 10, 5), "A-2-3");
  EXPECT_EQ(s.text(24, 74, 6), " TEXT ");
  EXPECT_EQ(s.text(24, 10, 4), "    ");
}

struct StatusCase {
  int screen;
  int field;
  uint8_t kind;  // forced kind of the field (0xFF: as defined)
  const char* word;
  int colour;
};

class StatusWords : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusWords, ByKindAndAddendumCode) {
  const StatusCase& c = GetParam();
  Pad p;
  fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, c.screen);
  if (c.kind != 0xFF) p.field(c.screen, c.field).kind = c.kind;
  fp::show_status_word(p.pad.rt, p.pad.screen, p.pad.addendum, c.field);
  EXPECT_EQ(p.text_at(24, 74, 6), c.word);
  EXPECT_EQ(p.colour_at(24, 74), c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StatusWords,
    ::testing::Values(StatusCase{0, 0, 0xFF, " TEXT ", 1}, StatusCase{1, 0, 0xFF, "CHECK ", 1},
                      StatusCase{0, 9, 0xFF, "CHECK ", 1}, StatusCase{8, 7, 0xFF, "NUMBER", 1},
                      StatusCase{0, 0, form::kAdjust, "ADJUST", 1}, StatusCase{0, 0, form::kCode, " CODE ", 1},
                      StatusCase{0, 0, form::kRightText, " RTEXT", 1},
                      StatusCase{0, 0, form::kLayoutChoice, "CHECK ", 1},
                      // Fields tied to addendum sections: colour 2 while the section is empty.
                      StatusCase{5, 10, 0xFF, "ADDEND", 2}, StatusCase{4, 13, 0xFF, "ADDEND", 2},
                      StatusCase{4, 17, 0xFF, "ADDEND", 2}, StatusCase{6, 0, 0xFF, "ADDEND", 2},
                      StatusCase{7, 0, 0xFF, "ADDEND", 2}));

// The field of screen 5 keyed "C-2-11": its word turns to colour 1 once the
// section holds text of its own; default text alone leaves it empty.
TEST(StatusWords, AddendumWordShowsWhetherTheSectionHoldsText) {
  Pad p;
  fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, 5);
  fp::add::LinePool& pool = p.pad.addendum.pool();
  const int section = fp::add::section_of_key("C-2-11");
  ASSERT_GE(section, 0);
  const int16_t preset = pool.append(section);
  ASSERT_GE(preset, 0);
  pool[preset].set_text("Default paragraph");
  pool[preset].line_flags = fp::add::kDefault;
  fp::show_status_word(p.pad.rt, p.pad.screen, p.pad.addendum, 10);
  EXPECT_EQ(p.text_at(24, 74, 6), "ADDEND");
  EXPECT_EQ(p.colour_at(24, 74), 2);
  const int16_t own = pool.append(section);
  ASSERT_GE(own, 0);
  pool[own].set_text("Written by the appraiser");
  fp::show_status_word(p.pad.rt, p.pad.screen, p.pad.addendum, 10);
  EXPECT_EQ(p.text_at(24, 74, 6), "ADDEND");
  EXPECT_EQ(p.colour_at(24, 74), 1);
}

TEST(SameRowField, WrapsAroundAndSkipsFieldsThatCannotBeCurrent) {
  form::FieldRecord t[6];
  const uint8_t rows[5] = {3, 5, 3, 3, 5};
  const uint8_t kinds[5] = {form::kText, form::kText, form::kHidden, form::kBox, form::kText};
  for (int i = 0; i < 5; ++i) {
    t[i].kind = kinds[i];
    t[i].entry_row = rows[i];
  }
  EXPECT_EQ(fp::same_row_field(t, 0, true), 3);
  EXPECT_EQ(fp::same_row_field(t, 3, true), 0);
  EXPECT_EQ(fp::same_row_field(t, 0, false), 3);
  EXPECT_EQ(fp::same_row_field(t, 4, true), 1);
  EXPECT_EQ(fp::same_row_field(t, 1, false), 4);
}

}  // namespace
}  // namespace screens
