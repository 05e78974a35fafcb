// Every key of the editing loop, in each mode: what it does to the text and
// the cursor, whether it ends the edit (the key handed back), and the bells.
#include <utility>
#include <vector>

#include "formpad/app/formpad_state.h"
#include "tests/text_editor/editor_fixture.h"

namespace te_test {
namespace {

using fp::EditMode;
namespace k = scr::key;

constexpr uint16_t kEsc = k::kEsc;
// Rows of 20 from (2, 5): "alpha beta gamma " on the first, "delta epsilon" on the second.
const char* const kText = "alpha beta gamma delta epsilon";
const form::FieldLayout kLayout = layout(200, 2, 5, 20, 20, 5, 20);

struct Case {
  const char* keys;  // the edit ends with these keys (add <Esc> when they do not end it)
  int start;
  const char* want_text;  // nullptr: unchanged
  int want_pos;
  uint16_t want_key;  // the key handed back
  int want_bells = 0;
};

void run_cases(const std::vector<Case>& cases, EditMode mode, bool restricted) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.start));
    Editor e(c.keys);
    e.ed.mode = mode;
    const uint16_t key = e.edit(kLayout, kText, c.start, restricted);
    EXPECT_EQ(std::string(e.ed.text()), c.want_text ? c.want_text : kText);
    EXPECT_EQ(e.ed.text_pos(), c.want_pos);
    EXPECT_EQ(key, c.want_key);
    EXPECT_EQ(e.bells(), c.want_bells);
    EXPECT_EQ(e.rt().kb.counter(), -1) << "more than the ending key pushed back";
  }
}

TEST(EditKeys, MotionsOnAFormField) {
  run_cases(
      {
          {"<Left><Esc>", 3, nullptr, 2, kEsc},
          {"<C-s><Esc>", 3, nullptr, 2, kEsc},
          {"<F7><Esc>", 3, nullptr, 2, kEsc},
          {"<Left>", 0, nullptr, 0, k::kLeft},
          {"<Right><Esc>", 3, nullptr, 4, kEsc},
          {"<C-d><F8><Esc>", 3, nullptr, 5, kEsc},
          {"<Right>", 30, nullptr, 30, k::kRight},
          // Up and Down keep the column, or stop at the end of a shorter row.
          {"<Up><Esc>", 20, nullptr, 3, kEsc},
          {"<C-e><Esc>", 29, nullptr, 12, kEsc},
          {"<F5>", 3, nullptr, 3, k::kF5},
          {"<Down><Esc>", 3, nullptr, 20, kEsc},
          {"<C-x><Esc>", 16, nullptr, 30, kEsc},
          {"<F9>", 20, nullptr, 20, k::kF9},
          {"<Home><Esc>", 25, nullptr, 0, kEsc},
          {"<End><Esc>", 2, nullptr, 30, kEsc},
          {"<C-a><Esc>", 8, nullptr, 6, kEsc},
          {"<C-Left><C-Left><Esc>", 8, nullptr, 0, kEsc},
          {"<C-a><Esc>", 0, nullptr, 0, kEsc, 1},
          {"<C-f><Esc>", 0, nullptr, 6, kEsc},
          {"<C-Right><Esc>", 4, nullptr, 6, kEsc},
          {"<C-f><Esc>", 30, nullptr, 30, kEsc, 1},
      },
      EditMode::kFormField, false);
}

// Over a split first row (10 cells at column 50, then 30 at column 2): a
// row too short for the column ends the move on its last character, or at
// the start or end of the text.
TEST(EditKeys, LineMotionsOverASplitFirstRow) {
  const form::FieldLayout split = layout(100, 3, 50, 40, 10, 2, 60);
  const std::string text = "abcdefghi jklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct C {
    const char* keys;
    int start;
    int want_pos;
    int want_row, want_col;
  };
  // The first row holds "abcdefghi ", the second 30 letters up to "L", the third the rest.
  for (const C& c : {C{"<Down><Esc>", 2, 39, 4, 31}, C{"<Down><Down><Esc>", 2, 54, 5, 16},
                     C{"<Up><Esc>", 20, 0, 3, 50}, C{"<Up><Esc>", 45, 15, 4, 7}}) {
    SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.start));
    Editor e(c.keys);
    e.edit(split, text, c.start);
    EXPECT_EQ(e.ed.text_pos(), c.want_pos);
    int row, col;
    e.ed.cursor_cell(row, col);
    EXPECT_EQ(row, c.want_row);
    EXPECT_EQ(col, c.want_col);
  }
}

TEST(EditKeys, EditingKeysOnAFormField) {
  run_cases(
      {
          {"X<Esc>", 0, "Xalpha beta gamma delta epsilon", 1, kEsc},
          {"<Del><Esc>", 0, "lpha beta gamma delta epsilon", 0, kEsc},
          {"<C-g><Esc>", 5, "alphabeta gamma delta epsilon", 5, kEsc},
          {"<Del><Esc>", 30, nullptr, 30, kEsc},
          {"<BS><Esc>", 1, "lpha beta gamma delta epsilon", 0, kEsc},
          {"<BS><Esc>", 0, nullptr, 0, kEsc},
          {"<C-t><Esc>", 6, "alpha gamma delta epsilon", 6, kEsc},
          {"<C-t><Esc>", 8, "alpha begamma delta epsilon", 8, kEsc},
          {"<C-t><Esc>", 5, "alphabeta gamma delta epsilon", 5, kEsc},
          {"<C-y><Esc>", 12, "", 0, kEsc},
          {"<A-t><Esc>", 6, "alpha  3/15/24beta gamma delta epsilon", 14, kEsc},
          // Overtype after ^V or Ins; twice is insert again.
          {"<C-v>XY<Esc>", 0, "XYpha beta gamma delta epsilon", 2, kEsc},
          {"<Ins><Ins>X<Esc>", 0, "Xalpha beta gamma delta epsilon", 1, kEsc},
          {"<C-v>XY<Esc>", 29, "alpha beta gamma delta epsiloXY", 31, kEsc},
      },
      EditMode::kFormField, false);
}

TEST(EditKeys, OtherKeysOnAFormField) {
  std::vector<Case> cases = {
      {"<C-k><Esc>", 4, nullptr, 4, kEsc, 2},
      {"<C-End><C-Home><Esc>", 4, nullptr, 4, kEsc, 4},
      {"<C-PgDn><C-PgUp><A-i><Esc>", 4, nullptr, 4, kEsc, 6},
      {"<C-b><C-n><Esc>", 4, nullptr, 4, kEsc, 2},
      {"<A-c>", 4, nullptr, 4, k::alt_letter('C')},
      {"<A-m>", 4, nullptr, 4, k::alt_letter('M')},
      {"<A-=>", 4, nullptr, 4, k::kAltEquals},
      {"<Enter>", 4, nullptr, 4, k::kEnter},
      // Keys without a meaning here.
      {"<F11><A-F1><C-w><C-l><A-b><0x00C8><Esc>", 4, nullptr, 4, kEsc, 6},
  };
  // The keys that simply end the edit.
  const char* exits[] = {"<Esc>", "<Tab>", "<C-c>", "<C-r>", "<PgUp>", "<PgDn>", "<F1>", "<F2>", "<F3>",
                         "<F4>", "<F10>", "<S-Tab>", "<S-F1>", "<C-F1>", "<C-F6>", "<A-1>", "<A-6>",
                         "<A-e>", "<A-o>", "<A-r>", "<A-x>", "<A-z>"};
  const uint16_t exit_codes[] = {kEsc, k::kTab, 3, 18, k::kPgUp, k::kPgDn, k::kF1, k::kF2, k::kF3,
                                 k::kF4, k::kF10, k::kShiftTab, k::kShiftF1, k::kCtrlF1, 0x6300, k::kAlt1, 0x7D00,
                                 k::alt_letter('E'), k::alt_letter('O'), k::alt_letter('R'), k::alt_letter('X'),
                                 k::alt_letter('Z')};
  for (size_t i = 0; i < std::size(exits); ++i) cases.push_back({exits[i], 4, nullptr, 4, exit_codes[i]});
  // Ctrl-F7 and Alt-7 are beyond the ranges that end the edit.
  cases.push_back({"<C-F7><A-7><Esc>", 4, nullptr, 4, kEsc, 2});
  run_cases(cases, EditMode::kFormField, false);
}

TEST(EditKeys, RestrictedInputsRefuseTheFormKeys) {
  run_cases(
      {
          {"<A-a><Esc>", 4, nullptr, 4, kEsc},
          {"<A-h><Esc>", 4, nullptr, 4, kEsc},
          {"<F6><S-F6><A-F6><Esc>", 4, nullptr, 4, kEsc, 3},
          {"<A-c><A-m><A-=><Esc>", 4, nullptr, 4, kEsc, 3},
          {"<C-k><Esc>", 4, nullptr, 4, kEsc, 2},
          {"<Up>", 4, nullptr, 4, k::kUp},
          {"X<Esc>", 4, "alphXa beta gamma delta epsilon", 5, kEsc},
      },
      EditMode::kFormField, true);
}

// In the addendum line the keys that reach the next or previous line end the edit.
TEST(EditKeys, AddendumLineKeysEndTheEditByMode) {
  run_cases(
      {
          {"<Up>", 20, nullptr, 20, k::kUp},
          {"<Down>", 3, nullptr, 3, k::kDown},
          {"<Del>", 0, "lpha beta gamma delta epsilon", 0, k::kDel},
          {"<C-t>", 6, "alpha gamma delta epsilon", 6, 20},
          {"<C-y>", 6, "", 0, 25},
          {"<C-a>", 0, nullptr, 0, 1},
          {"<C-a><Esc>", 8, nullptr, 6, kEsc},
          {"<C-f>", 30, nullptr, 30, 6},
          {"<F6>", 4, nullptr, 4, k::kF6},
          {"<A-F6><A-=><A-a><Esc>", 4, nullptr, 4, kEsc, 2},
          {"<C-k>", 4, nullptr, 4, 11},
          {"<C-End>", 4, nullptr, 4, k::kCtrlEnd},
          {"<A-i>", 4, nullptr, 4, k::alt_letter('I')},
          {"<C-b>", 4, nullptr, 4, 2},
          {"<C-n>", 4, nullptr, 4, 14},
          {"<A-c>", 4, nullptr, 4, k::alt_letter('C')},
      },
      EditMode::kAddendum, false);
}

TEST(EditKeys, InsertAndOvertypeAreWrittenToTheLoaderBlockAtOnce) {
  Editor e("<snap:start><Ins><snap:over><C-v><snap:insert><Ins><Esc>");
  e.edit(kLayout, kText, 0);
  const auto snaps = plat::read_snapshots(e.fx.temp_dir() + "/snapshots.txt");
  auto snap = [&](const char* label) -> const plat::Snapshot& {
    for (const auto& s : snaps)
      if (s.label == label) return s;
    throw std::runtime_error(label);
  };
  EXPECT_EQ(snap("start").text(24, 1, 9), " INSERT  ");
  EXPECT_EQ(snap("start").attr(24, 1), e.rt().screen.attribute(1));
  EXPECT_EQ(snap("over").text(24, 1, 9), "OVERTYPE ");
  EXPECT_EQ(snap("insert").text(24, 1, 9), " INSERT  ");
  EXPECT_EQ(e.insert_mode(), 0);  // the last Ins left overtype behind

  // The next edit starts in the mode the block holds.
  Editor o("X<Esc>");
  o.fx.loader().set_byte(ldr::kInsertMode, 0);
  o.edit(kLayout, kText, 0);
  EXPECT_EQ(std::string(o.ed.text()), "Xlpha beta gamma delta epsilon");
  EXPECT_EQ(o.cells(24, 1, 9), "OVERTYPE ");
}

// Enter on a text of one blank with the cursor after it empties the field;
// a longer text that starts with a blank is kept.
TEST(EditKeys, EnterOnOneBlankEmptiesTheField) {
  struct C {
    const char* text;
    int start;
    const char* want;
  };
  for (const C& c : {C{" ", 1, ""}, C{" ", 0, " "}, C{" abc", 1, " abc"}}) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" at " + std::to_string(c.start));
    Editor e("<Enter>");
    EXPECT_EQ(e.edit(form::one_line_layout(10, 3, 5), c.text, c.start), k::kEnter);
    EXPECT_EQ(std::string(e.ed.text()), c.want);
    if (!*c.want) {
      EXPECT_EQ(e.cells(3, 5, 10), "__________");
    }
  }
}

TEST(EditKeys, HelpShowsThePageOfTheMode) {
  struct C {
    EditMode mode;
    int page;
  };
  for (const C& c : {C{EditMode::kFormField, 3}, C{EditMode::kComparable, 2}, C{EditMode::kAddendum, 4}}) {
    Editor e("<A-h><snap:help><Esc><snap:back><Esc>");
    std::string file;
    for (int p = 0; p < 6; ++p) {
      std::string page(4008, '\0');
      for (int cell = 0; cell < 2000; ++cell) {
        page[8 + cell * 2] = static_cast<char>('0' + p);
        page[9 + cell * 2] = 7;
      }
      file += page;
    }
    e.fx.write_file("FORM.HLP", file);
    e.ed.mode = c.mode;
    e.ed.help_page = 3;
    e.edit(kLayout, kText, 4);
    const auto snaps = plat::read_snapshots(e.fx.temp_dir() + "/snapshots.txt");
    ASSERT_GE(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].text(10, 10, 1), std::string(1, static_cast<char>('0' + c.page)));
    // The field is back as it was.
    EXPECT_EQ(snaps[1].text(2, 5, 17), "alpha beta gamma ");
  }
}

// The editor of a form: its form field keys reach the form's modules.
struct FormEditor {
  explicit FormEditor(const std::string& script) : e(script), pad(e.rt()) {}
  uint16_t edit(const form::FieldLayout& l, const std::string& text, int start, bool restricted = false) {
    pad.editor.screen_convert(l);
    pad.editor.init_text(text.c_str());
    pad.editor.edit_text(start, restricted);
    return e.rt().kb.get_key();
  }
  // Row 24 and the bells of the snapshot taken while the message was shown
  // (no message: "" and 0).
  std::pair<std::string, int> message() {
    for (const plat::Snapshot& s : plat::read_snapshots(e.fx.temp_dir() + "/snapshots.txt"))
      if (s.label == "message") return {s.text(24, 0, 76), s.bells};
    return {"", 0};
  }
  Editor e;
  fp::Formpad pad;
};

// Alt-A opens the addendum sections keyed to the field; on a field without
// one it rings the bell, and the text and the cursor stay as they were.
TEST(EditKeys, AltAOnAFieldWithoutASectionRingsTheBell) {
  FormEditor f("<A-a><Esc>");
  EXPECT_EQ(f.edit(kLayout, kText, 4), kEsc);
  EXPECT_EQ(std::string(f.pad.editor.text()), kText);
  EXPECT_EQ(f.pad.editor.text_pos(), 4);
  EXPECT_EQ(f.e.bells(), 1);
  EXPECT_EQ(f.e.cells(24, 1, 9), " INSERT  ");
}

// The document keys show their sequence at the cursor ("~" for F6, the
// number list as typed) with the library status on row 24; a key that
// cancels takes it all out again and leaves the text as it was.
TEST(EditKeys, DocumentKeySequencesShowAndCancel) {
  struct C {
    const char* keys;
    const char* shown;   // cells at the cursor while the sequence runs
    const char* status;  // row 24 from column 50
  } cases[] = {
      {"<F6><snap:message><Esc><Esc>", "~a", "No documents available"},
      {"<F6>1,2<BS>3<snap:message><Esc><Esc>", "~1,3a", "No documents available"},
      {"<F6><F6>7<snap:message>x<Esc>", "~~7a", "No documents available"},
      {"<S-F6>4<snap:message><Up><Esc>", "~4a", "No scraps available   "},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.keys);
    FormEditor f(c.keys);
    EXPECT_EQ(f.edit(kLayout, kText, 4), kEsc);
    EXPECT_EQ(std::string(f.pad.editor.text()), kText);
    EXPECT_EQ(f.pad.editor.text_pos(), 4);
    for (const plat::Snapshot& s : plat::read_snapshots(f.e.fx.temp_dir() + "/snapshots.txt")) {
      if (s.label != "message") continue;
      EXPECT_EQ(s.text(2, 9, static_cast<int>(std::string(c.shown).size())), c.shown);
      EXPECT_EQ(s.text(24, 50, 22), c.status);
    }
    EXPECT_EQ(f.e.cells(24, 50, 22), std::string(22, ' ')) << "status cleared";
  }
}

// Typing past a full form field whose addendum section could take it opens
// that section; a field without one refuses the character with the bell and
// keeps its text. A restricted input keeps the character, not shown.
TEST(EditKeys, TypingPastAFullFieldWithoutASectionIsRefused) {
  struct C {
    uint8_t codes_on;
    bool restricted;
    const char* want;
    int bells;
  };
  for (const C& c : {C{1, false, "abcde", 1}, C{0, false, "abcde", 1}, C{1, true, "abcdeX", 0}}) {
    SCOPED_TRACE(std::to_string(c.codes_on) + (c.restricted ? " restricted" : ""));
    FormEditor f("X<Esc>");
    f.e.fx.loader().set_byte(ldr::kSectionCodesOn, c.codes_on);
    EXPECT_EQ(f.edit(form::one_line_layout(5, 3, 5), "abcde", 5, c.restricted), kEsc);
    EXPECT_EQ(std::string(f.pad.editor.text()), c.want);
    EXPECT_EQ(f.e.cells(3, 5, 6), "abcde.");
    EXPECT_EQ(f.message(), std::make_pair(std::string(), 0));
    EXPECT_EQ(f.e.bells(), c.bells);
  }
}

// A full form field keeps its text: every character (or date) that would
// take it past its capacity or its last slot is refused with the bell,
// typed at the end or in front of the text in insert mode; overtype within
// the text replaces without growing.
TEST(EditKeys, AFullFormFieldRefusesWhatDoesNotFit) {
  struct C {
    const char* keys;
    const char* text;
    int start;
    const char* want;
    int bells;
  } cases[] = {
      {"XYZ<Esc>", "abcde", 5, "abcde", 3},
      {"XYZ<Esc>", "abc", 3, "abcXY", 1},
      {"X<Esc>", "abcde", 2, "abcde", 1},
      {"XY<Home>Z<Esc>", "abc", 0, "XYabc", 1},
      {"<C-v>X<Esc>", "abcde", 2, "abXde", 0},
      {"<C-v>XY<Esc>", "abcd", 3, "abcXY", 0},
      {"<C-v>XYZ<Esc>", "abcd", 3, "abcXY", 1},
      {"XY<Esc>", "ab", 2, "abXY", 0},
      {"<A-t><Esc>", "abc", 3, "abc", 1},
      {"<BS>X<Esc>", "abcde", 5, "abcdX", 0},
      // A text that came in longer than the field: no more of it goes out of
      // sight, but it can be written over and shortened.
      {"X<Esc>", "abcdefg", 0, "abcdefg", 1},
      {"<C-v>X<Esc>", "abcdefg", 0, "Xbcdefg", 0},
      {"<Del*3>X<Esc>", "abcdefg", 0, "Xdefg", 0},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " on " + c.text);
    FormEditor f(c.keys);
    f.e.fx.loader().set_byte(ldr::kSectionCodesOn, 0);
    EXPECT_EQ(f.edit(form::one_line_layout(5, 3, 5), c.text, c.start), kEsc);
    EXPECT_EQ(std::string(f.pad.editor.text()), c.want);
    EXPECT_EQ(f.e.cells(3, 5, 5), std::string(c.want).substr(0, 5) + std::string(5 - std::min<size_t>(5, std::string(c.want).size()), '_'));
    EXPECT_EQ(f.e.bells(), c.bells);
  }
}

// A wrapped field holds what its slots show: a character whose word wrap
// would carry a word past the last slot is refused, below the capacity too.
TEST(EditKeys, AWrappedFieldRefusesWhatWouldWrapPastItsLastSlot) {
  // Two rows of 10 cells.
  const form::FieldLayout two_rows{20, 3, 5, 10, 10, 0, 5, 0, 10};
  struct C {
    const char* keys;
    const char* text;
    const char* want;
    int bells;
  } cases[] = {
      // "Xaaaa bbbbb" carries "bbbbb" to the second row, and "dd" past it.
      {"X<Esc>", "aaaa bbbbb cccc dd", "aaaa bbbbb cccc dd", 1},
      {"X<Esc>", "aaaa bbbb cccc dd", "Xaaaa bbbb cccc dd", 0},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " on " + c.text);
    FormEditor f(c.keys);
    f.e.fx.loader().set_byte(ldr::kSectionCodesOn, 0);
    EXPECT_EQ(f.edit(two_rows, c.text, 0), kEsc);
    EXPECT_EQ(std::string(f.pad.editor.text()), c.want);
    EXPECT_EQ(f.e.bells(), c.bells);
  }
}

}  // namespace
}  // namespace te_test
