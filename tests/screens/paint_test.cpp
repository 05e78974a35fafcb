// Painting a screen from its tables: the report name, fixed texts, labels,
// marks, shown fields, text fields over their layouts and the invalid kinds.
#include <gtest/gtest.h>

#include "formpad/screens/marks.h"
#include "tests/screens/screens_fixture.h"

namespace screens {
namespace {

// select_screen alone sets the count; nothing is painted. Screen 13 gives 0 because its twenty
// records are all hidden here, which HiddenFieldsShowNothing asserts.
TEST(Paint, FieldCountLeavesOutTrailingRecordsThatCannotBeCurrent) {
  Pad p;
  // Screen 0 ends with texts, screen 2 with a choice of 2, screen 8 with
  // nine hidden fields after the shown amount due.
  for (auto [screen, count] : {std::pair{0, 17}, std::pair{2, 22}, std::pair{8, 26}, std::pair{13, 0}}) {
    fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, screen);
    EXPECT_EQ(p.pad.screen.field_count, count) << screen;
  }
}

TEST(Paint, ReportNameWithoutExtensionEndsAtColumn79) {
  Pad p;
  p.pad.st.report_name = "JONES.ECA";
  fp::draw_screen(p.pad, 3);
  // The name is right-aligned: five letters end at column 79, so they start at 80 - 5 = 75. The
  // blank checked at column 74 shows that nothing else stands before them.
  EXPECT_EQ(p.text_at(0, 75, 5), "JONES");
  EXPECT_EQ(p.colour_at(0, 75), 5);
  EXPECT_EQ(p.cell(0, 74), ' ');
}

TEST(Paint, FixedTextsLabelsFrameAndCursor) {
  Pad p;
  fp::draw_screen(p.pad, 0);
  const fp::ScreenEntry& e = fp::screen_entry(0);
  // The expected texts come from the same screen entry that is painted, so a text moved or
  // reworded in the tables needs no change here.
  for (const fp::FixedText& t : e.texts) {
    EXPECT_EQ(p.text_at(t.row, t.col, static_cast<int>(std::strlen(t.text))), t.text);
    EXPECT_EQ(p.colour_at(t.row, t.col), t.colour) << t.text;
  }
  EXPECT_TRUE(p.screen_has("ERC CONDOMINIUM ADDENDUM (ERCCA)"));
  EXPECT_TRUE(p.screen_has("**** SUBJECT AND COMPLEX INFORMATION ****"));
  const form::FieldRecord& client = p.field(0, 0);
  EXPECT_EQ(p.text_at(client.label_row, client.label_col, 7), "Client:");
  EXPECT_EQ(p.colour_at(client.label_row, client.label_col), 4);
  // Only an entry that has a frame is checked, and then at its top left corner.
  if (!e.frame.none()) {
    EXPECT_EQ(p.glyph(e.frame.top, e.frame.left), 218);
    EXPECT_EQ(p.colour_at(e.frame.top, e.frame.left), 3);
  }
  plat::Snapshot s = p.fx().snap();
  EXPECT_EQ(s.cursor_start, 0);
  EXPECT_EQ(s.cursor_end, 7);
}

TEST(Paint, MarksShowTheirValueOrAnEmptyCell) {
  Pad p;
  fp::select_screen(p.pad.screen, p.pad.def, p.pad.editor, 1);
  // Record 0 is marked and record 1 is left empty, so one painting shows both cases: the value in
  // colour 7 and the underscore in colour 6.
  fp::set_field_value(p.field(1, 0), "X");
  fp::draw_screen(p.pad, 1);
  const form::FieldRecord& marked = p.field(1, 0);
  const form::FieldRecord& empty = p.field(1, 1);
  EXPECT_EQ(p.cell(marked.entry_row, marked.entry_col), 'X');
  EXPECT_EQ(p.colour_at(marked.entry_row, marked.entry_col), 7);
  EXPECT_EQ(p.cell(empty.entry_row, empty.entry_col), '_');
  EXPECT_EQ(p.colour_at(empty.entry_row, empty.entry_col), 6);
}

TEST(Paint, AChoiceTextCoversTheOptionCells) {
  Pad p;
  // Screen 0, fields 9-12: "Property Rights Appraised:", a choice whose
  // first record may hold a typed text.
  form::FieldRecord& choice = p.field(0, 9);
  // The kind is changed by hand, since the point is how a choice with a typed text is painted, not
  // how it gets one.
  choice.kind = form::kChoiceText;
  char typed[] = "Leasehold";
  choice.value = typed;  // the form's own buffer holds one mark only
  fp::set_field_value(p.field(0, 11), "X");  // an option mark under the text is not shown
  fp::draw_screen(p.pad, 0);
  EXPECT_EQ(p.text_at(choice.entry_row, choice.entry_col, 9), "Leasehold");
  // "Leasehold" takes nine cells, so the cells from entry_col + 9 up to the last option must be
  // blank. The "X" set in record 11 would show up there if the options were still painted. The
  // check applies only when the last option shares the row of the text.
  const form::FieldRecord& last = p.field(0, 12);
  if (last.entry_row == choice.entry_row) {
    for (int c = choice.entry_col + 9; c <= last.entry_col; ++c) EXPECT_EQ(p.cell(last.entry_row, c), ' ') << c;
  }
}

TEST(Paint, ShownFieldsUnderlineTheirWidthInTheirFormatColour) {
  Pad p;
  form::FieldRecord& due = p.field(8, 20);
  // The value is eight characters with its two leading blanks, which must be kept; the remaining
  // due.width - 8 cells are underscores.
  fp::set_field_value(due, "  321.53");
  fp::draw_screen(p.pad, 8);
  EXPECT_EQ(p.text_at(due.entry_row, due.entry_col, due.width),
            std::string("  321.53") + std::string(due.width - 8, '_'));
  EXPECT_EQ(p.colour_at(due.entry_row, due.entry_col), fp::format_colour(due.format));
}

TEST(Paint, OneLineTextsShowTheirValueOverUnderscores) {
  Pad p;
  form::FieldRecord& client = p.field(0, 0);
  fp::set_field_value(client, "ACME");
  fp::draw_screen(p.pad, 0);
  // Four cells hold the value and the next two are the unused width. The colour changes at the
  // same place: 7 up to entry_col + 3, and 6 from entry_col + 4.
  EXPECT_EQ(p.text_at(client.entry_row, client.entry_col, 6), "ACME__");
  EXPECT_EQ(p.colour_at(client.entry_row, client.entry_col), 7);
  EXPECT_EQ(p.colour_at(client.entry_row, client.entry_col + 4), 6);
  // This field was given no value, so underscores fill its whole width.
  const form::FieldRecord& file_no = p.field(0, 1);
  EXPECT_EQ(p.text_at(file_no.entry_row, file_no.entry_col, file_no.width), std::string(file_no.width, '_'));
}

TEST(Paint, WrappingTextsShowTheirWholeLayout) {
  Pad p;
  // Screen 6 holds one text of 480 characters over its layout.
  form::FieldRecord& text = p.field(6, 0);
  fp::draw_screen(p.pad, 6);
  // The text is left empty, so its cells show as underscores in colour 6. Each matching cell of
  // the 25 by 80 screen adds 1, and the sum must reach at least the width of the text, whatever
  // rows the layout uses.
  int cells = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) cells += p.cell(r, c) == '_' && p.colour_at(r, c) == 6;
  EXPECT_GE(cells, text.width);
}

TEST(Paint, InvalidKindsWriteTheErrorLineAndTheRestIsShown) {
  for (uint8_t bad : {12, 14, 15}) {
    // Each kind gets a new pad, so an error line left by the one before cannot satisfy the check.
    Pad p;
    p.field(1, 1).kind = bad;
    // The marked record comes after the bad one in the table. Its "X" on the screen shows that
    // painting went on past the error instead of stopping there.
    fp::set_field_value(p.field(1, 3), "X");
    fp::draw_screen(p.pad, 1);
    EXPECT_TRUE(p.screen_has("Error - draw_page/ftype bad.")) << int(bad);
    const form::FieldRecord& after = p.field(1, 3);
    EXPECT_EQ(p.cell(after.entry_row, after.entry_col), 'X');
  }
}

TEST(Paint, HiddenFieldsShowNothing) {
  Pad p;
  fp::draw_screen(p.pad, 13);
  for (int i = 0; i < 20; ++i) {
    // The kinds are asserted first, because the underscore check below says something about hidden
    // fields only if all twenty are hidden.
    const form::FieldRecord& f = p.field(13, i);
    ASSERT_EQ(f.field_kind(), form::kHidden);
  }
  EXPECT_FALSE(p.screen_has("_"));
}

}  // namespace
}  // namespace screens
