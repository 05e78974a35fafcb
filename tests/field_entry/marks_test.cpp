// Boxes and choice groups: every key of a box, every kind of key on a
// choice, the apostrophe mark, the shifted digits and the old value.
#include <string>
#include <vector>

#include "entry_fixture.h"

namespace fetest {
namespace {

// Feeds mark_key one key at a time on a Pad and compares the returned field index, the stored
// marks, the screen cells and the bell count with fixed expectations. Table rows share one Pad, so
// a row first resets the values, overpaints the cells with '#' and empties the bell count. Keys
// that a call reads beyond its first must be on the key stack before the call. The later tests
// build a field table by hand, check what Pad::current saves, and follow a key through enter_field
// and the help screen.
constexpr int kBoxScreen = 1, kBox = 0;                  // "High-rise(elevator)"
// The group fills fields 9 to 12. Leaving it forwards gives 9 + 4 = 13, the first field after it.
constexpr int kChoiceScreen = 0, kChoice = 9, kFour = 4;  // "Property Rights Appraised:", 4 options
constexpr uint16_t kAltH = 0x2300, kCtrlA = 1, kCtrlE = 5, kCtrlF = 6, kCtrlX = 24;

// A row with cell 0 expects the '#' painted beforehand to survive. Its colour is then not compared
// and is just left at 0.
struct BoxCase {
  uint16_t key;
  const char* before;
  const char* after;
  int step;      // next index - box index
  char cell;     // the cell afterwards, 0: not drawn
  int colour;
  int bells;
};

TEST(Box, EveryKindOfKey) {
  // A printable character is stored as typed, so 'y' does not become 'X'. Blank and '0' both empty
  // the box and stay on it, but blank draws '_' while '0' draws the option number '1'.
  const BoxCase cases[] = {
      {'X', "", "X", 1, 'X', kCValue, 0},
      {'y', "", "y", 1, 'y', kCValue, 0},
      {'~', "X", "~", 1, '~', kCValue, 0},
      {' ', "X", "", 0, '_', kCEmpty, 0},
      {'0', "X", "", 0, '1', kCEmpty, 0},
      {key::kEnter, "X", "X", 1, 0, 0, 0},
      {key::kDown, "X", "X", 1, 0, 0, 0},
      {kCtrlX, "", "", 1, 0, 0, 0},
      {key::kF9, "X", "X", 1, 0, 0, 0},
      {key::kUp, "X", "X", 0, 0, 0, 0},
      {key::kF5, "X", "X", 0, 0, 0, 0},
      {key::kF7, "X", "X", 0, 0, 0, 0},
      {key::kF8, "X", "X", 0, 0, 0, 0},
      {key::kLeft, "X", "X", 0, 0, 0, 0},
      {key::kRight, "X", "X", 0, 0, 0, 0},
      {kCtrlF, "X", "X", 0, 0, 0, 0},
      {key::kCtrlRight, "X", "X", 0, 0, 0, 0},
      {kCtrlA, "X", "X", 0, 0, 0, 0},
      {key::kCtrlLeft, "X", "X", 0, 0, 0, 0},
      {kCtrlE, "X", "X", 0, 0, 0, 0},
      {key::kDel, "X", "X", 0, 0, 0, 1},
      {key::kBackspace, "X", "X", 0, 0, 0, 1},
      {key::kEsc, "", "", 0, 0, 0, 1},
      {0x80, "X", "X", 0, 0, 0, 1},
  };
  Pad p;
  p.show(kBoxScreen);
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << c.key);
    p.set(kBox, c.before);
    // No row expects '#' as drawn output, so finding it afterwards proves the key left the cell
    // alone.
    p.rt.screen.put_char(p.f(kBox).entry_row, p.f(kBox).entry_col, '#', 0);
    // Reading the count resets it, so the check below sees just the bells of this key.
    p.bells();
    EXPECT_EQ(p.mark(kBox, c.key, 1), kBox + c.step);
    EXPECT_EQ(p.val(kBox), c.after);
    EXPECT_EQ(p.bells(), c.bells);
    if (c.cell) {
      EXPECT_EQ(p.cell_of(kBox), c.cell);
      EXPECT_EQ(p.colour_of(kBox), c.colour);
    } else {
      EXPECT_EQ(p.cell_of(kBox), '#');
    }
  }
}

// A four-option choice before and after one key: the marks as a text of
// four cells ("_" empty), what the cells show, and the keys read after it.
struct ChoiceCase {
  const char* name;
  std::vector<uint16_t> keys;  // the key, then the keys it reads
  const char* before;
  const char* after;
  const char* cells;           // shown afterwards; "" for not drawn
  // Marked cells are compared with kCValue instead, and rows with empty cells skip the colour
  // check.
  int cell_colour;             // of the cells not marked
  int step;
  int bells;
};

// A filled value is appended whole, so the text lines up with the cells only while marks are
// single characters.
std::string marks(Pad& p, int first, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += p.val(first + i).empty() ? "_" : p.val(first + i);
  return s;
}

TEST(Choice, EveryKindOfKey) {
  // Plain and shifted digits differ past the last option: '5' wipes the marks and shows 1234,
  // while '%' changes nothing; both ring. Within range, '1' turns "__X_" into "X___" and moves on,
  // but '!' gives "X_X_" and stays.
  const ChoiceCase cases[] = {
      {"first key", {'1'}, "__X_", "X___", "X___", kCEmpty, kFour, 0},
      {"last key", {'4'}, "X___", "___X", "___X", kCEmpty, kFour, 0},
      {"digit past the options", {'5'}, "X___", "____", "1234", kCEmpty, 0, 1},
      {"letter", {'a'}, "_X__", "____", "1234", kCEmpty, 0, 1},
      {"blank", {' '}, "_X_X", "____", "____", kCEmpty, 0, 0},
      {"zero", {'0'}, "_X_X", "____", "1234", kCEmpty, 0, 0},
      {"shifted 1 keeps the others", {'!'}, "__X_", "X_X_", "X_X_", kCEmpty, 0, 0},
      {"shifted 4", {'$'}, "____", "___X", "___X", kCEmpty, 0, 0},
      {"shifted 5 past the options", {'%'}, "_X__", "_X__", "", 0, 0, 1},
      {"shifted 0 past the options", {')'}, "_X__", "_X__", "", 0, 0, 1},
      {"Enter", {key::kEnter}, "_X__", "_X__", "", 0, kFour, 0},
      {"Down", {key::kDown}, "_X__", "_X__", "", 0, kFour, 0},
      {"Ctrl-X", {kCtrlX}, "_X__", "_X__", "", 0, kFour, 0},
      {"F9", {key::kF9}, "_X__", "_X__", "", 0, kFour, 0},
      {"apostrophe, option, mark", {'\'', '2', '?'}, "X___", "_?__", "_?__", kCEmpty, kFour, 0},
      {"apostrophe, option 0", {'\'', '0'}, "X___", "X___", "", 0, 0, 0},
      {"apostrophe, option past the group", {'\'', '5'}, "X___", "X___", "", 0, 0, 0},
      {"apostrophe, letter", {'\'', 'b'}, "X___", "X___", "", 0, 0, 0},
      {"apostrophe, option, unprintable mark", {'\'', '3', key::kF1}, "X___", "X___", "", 0, 0, 1},
  };
  Pad p;
  p.show(kChoiceScreen);
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < kFour; ++i) {
      p.set(kChoice + i, c.before[i] == '_' ? "" : std::string(1, c.before[i]));
      p.rt.screen.put_char(p.f(kChoice + i).entry_row, p.f(kChoice + i).entry_col, '#', 0);
    }
    // Keys left over from a failed row would otherwise be read by this one and upset the counter
    // check.
    p.rt.kb.clear_keys();
    // The keys form a stack, so they are pushed last to first: for apostrophe, '2', '?' the '?'
    // goes in first and '2' is read first. The loop stops before keys[0], which is handed to
    // mark_key directly.
    for (size_t k = c.keys.size(); k-- > 1;) p.rt.kb.push_key(c.keys[k]);
    p.bells();
    EXPECT_EQ(p.mark(kChoice, c.keys[0], kFour), kChoice + c.step);
    EXPECT_EQ(marks(p, kChoice, kFour), c.after);
    // A counter of -1 means that no key is waiting.
    EXPECT_EQ(p.rt.kb.counter(), -1) << "every key it reads is read";
    EXPECT_EQ(p.bells(), c.bells);
    std::string shown;
    for (int i = 0; i < kFour; ++i) shown += p.cell_of(kChoice + i);
    if (*c.cells) {
      EXPECT_EQ(shown, c.cells);
      for (int i = 0; i < kFour; ++i)
        EXPECT_EQ(p.colour_of(kChoice + i), c.after[i] == '_' ? c.cell_colour : kCValue) << "cell " << i;
    } else {
      EXPECT_EQ(shown, "####");
    }
  }
}

TEST(Choice, ShiftedDigitsMarkSeveralOptions) {
  Pad p;
  p.show(kChoiceScreen);
  EXPECT_EQ(p.mark(kChoice, '!', kFour), kChoice);
  EXPECT_EQ(p.mark(kChoice, '@', kFour), kChoice);
  EXPECT_EQ(marks(p, kChoice, kFour), "XX__");
  // A key of the key string then leaves one mark.
  EXPECT_EQ(p.mark(kChoice, '3', kFour), kChoice + kFour);
  EXPECT_EQ(marks(p, kChoice, kFour), "__X_");
}

TEST(Choice, OptionCountNeverReachesPastTheGroup) {
  Pad p;
  p.show(kChoiceScreen);
  // Field 13 directly follows the group, so it would be the first to be wiped if the count of 9
  // were believed.
  p.set(13, "text after the group");
  // Asked for more options than the group has: only its own four change.
  EXPECT_EQ(p.mark(kChoice, '0', 9), kChoice);
  EXPECT_EQ(p.val(13), "text after the group");
  // A count of 0 still works on the whole group: option 1 is marked and the answer is 9 + 4 = 13.
  EXPECT_EQ(p.mark(kChoice, '1', 0), kChoice + kFour);
  EXPECT_EQ(marks(p, kChoice, kFour), "X___");
}

TEST(Choice, LayoutChoiceTakesNoShiftedDigitOrApostrophe) {
  Pad p;
  p.show(10);  // "Page Layout:" layout choice of 4 at fields 1-4
  ASSERT_EQ(p.f(1).field_kind(), form::kLayoutChoice);
  for (uint16_t k : {uint16_t('!'), uint16_t('\'')}) {
    // The mark is set again for both keys, so that its clearing shows each time.
    p.set(2, "X");
    p.bells();
    EXPECT_EQ(p.mark(1, k, 4), 1);
    EXPECT_EQ(marks(p, 1, 4), "____");
    EXPECT_EQ(p.cell_of(1), '1');
    EXPECT_EQ(p.cell_of(4), '4');
    EXPECT_EQ(p.bells(), 1);
  }
  // A plain digit still works here: option 2 is marked and the answer is 1 + 4 = 5, just past the
  // group.
  EXPECT_EQ(p.mark(1, '2', 4), 5);
  EXPECT_EQ(marks(p, 1, 4), "_X__");
}

// A choice with text: a key outside the key strings starts a text typed
// over the group's cells, kept in the first option.
TEST(Choice, TextOverTheOptions) {
  Pad p;
  p.show(kChoiceScreen);
  // Four buffers of 21 bytes: the text width of 20 and a terminator. The records point into this
  // vector, so it must outlive their use and not be resized.
  std::vector<char> bufs(4 * 21, '\0');
  form::FieldRecord table[5];
  for (int i = 0; i < 4; ++i) {
    table[i].kind = i == 0 ? form::kChoiceText : form::kOption;
    table[i].entry_row = 20;
    // The cells stand at columns 10, 15, 20 and 25, so a text of width 20 from column 10 runs over
    // all of them.
    table[i].entry_col = static_cast<uint8_t>(10 + 5 * i);
    table[i].width = i == 0 ? 20 : 1;
    table[i].format = form::kDefaultFormat;
    table[i].group = 3;
    table[i].value = bufs.data() + 21 * i;
  }
  // A mark in the third option shows that starting a text clears the other options.
  fp::set_field_value(table[2], "X");
  // The text edit reads on until a key ends it, so that key must be waiting before the call.
  p.rt.kb.push_key(key::kEnter);
  EXPECT_EQ(fp::mark_key(p.pad.rt, p.pad.editor, table, p.pad.screen.layouts.data(), 0, 'a', 4), 0);
  EXPECT_EQ(std::string(table[0].value), "a");
  EXPECT_EQ(std::string(table[2].value), "");
  EXPECT_EQ(p.rt.kb.get_key(), key::kEnter) << "the key that ended the text is handed on";

  // A blank clears the text and shows the cells again, the row between
  // them blanked.
  EXPECT_EQ(fp::mark_key(p.pad.rt, p.pad.editor, table, nullptr, 0, ' ', 4), 0);
  EXPECT_EQ(std::string(table[0].value), "");
  // Sixteen characters reach from column 10 to the last cell at 25, with four blanks between
  // neighbouring cells.
  EXPECT_EQ(p.text_at(20, 10, 16), "_    _    _    _");
}

TEST(OldValue, KeepsOneHundredCharactersAndTheOptionMarks) {
  Pad p;
  p.show(6);  // one text of 480
  std::string long_text(150, 'a');
  // The 'z' is the hundredth character, so a cut one character too early would lose it.
  long_text[99] = 'z';
  p.set(0, long_text);
  p.current(0);
  EXPECT_EQ(std::string(p.pad.old.text.data()), long_text.substr(0, 100));

  p.show(kChoiceScreen);
  p.set(kChoice + 1, "X");
  p.set(kChoice + 3, "?");
  p.current(kChoice);
  EXPECT_EQ(std::string(p.pad.old.text.data()), "");
  // Unmarked options are kept as zero bytes, so both strings need an explicit length of 4;
  // otherwise they would end at the first byte.
  EXPECT_EQ(std::string(p.pad.old.marks.data(), 4), std::string("\0X\0?", 4));
  // A text field keeps no marks.
  p.current(13);
  // The marks saved for the choice must be gone, or they would pass for old marks of the text
  // field.
  EXPECT_EQ(std::string(p.pad.old.marks.data(), 4), std::string(4, '\0'));
}

TEST(EnterField, MarksReadOneKeyAtTheirCell) {
  Pad p;
  p.show(kChoiceScreen);
  p.rt.kb.push_key('2');
  EXPECT_EQ(
      fp::enter_field(p.pad.rt, p.pad.editor, p.pad.screen, p.pad.st, &p.f(kChoice), p.pad.screen.layouts.data(), true),
      '2');
  int row, col;
  // Reading the key leaves the cursor on the cell of the first option.
  p.rt.screen.get_position(row, col);
  EXPECT_EQ(row, p.f(kChoice).entry_row);
  EXPECT_EQ(col, p.f(kChoice).entry_col);
  EXPECT_EQ(p.rt.kb.counter(), -1);
}

TEST(Box, AltHShowsTheMarksHelpAndStays) {
  testsupport::RuntimeFixture::Options opt;
  // The script takes its snapshot while the help is up, then Esc closes it so that mark_key can
  // return.
  opt.script = "<snap:help><Esc>";
  Pad p(opt);
  p.show(kBoxScreen);
  // Two help pages; page 0 starts with "MARKS", page 1 with "OTHER".
  auto page = [](const std::string& word) {
    // A page is 8 leading bytes, left zero here, and 2000 pairs of character and attribute. The
    // word goes into the character bytes only: 'M' at 8, 'A' at 10.
    std::string pg(4008, '\0');
    for (int i = 8; i < 4008; i += 2) pg[i] = ' ', pg[i + 1] = 1;
    for (size_t i = 0; i < word.size(); ++i) pg[8 + 2 * i] = word[i];
    return pg;
  };
  // The second page starts at byte 4008. Its different first word would expose help opened at the
  // wrong page.
  p.fx().write_file("FORM.HLP", page("MARKS") + page("OTHER"));
  p.set(kBox, "X");
  p.rt.screen.put_text(10, 0, "before", 4);
  EXPECT_EQ(p.mark(kBox, kAltH, 1), kBox);
  EXPECT_EQ(p.val(kBox), "X");
  EXPECT_EQ(p.text_at(10, 0, 6), "before") << "the screen comes back";
  p.bells();
  // Without this flag the test would pass even if no snapshot named "help" had been taken.
  bool found = false;
  for (const plat::Snapshot& s : plat::read_snapshots(p.fx().temp_dir() + "/snapshots.txt"))
    if (s.label == "help") {
      found = true;
      EXPECT_EQ(s.row(0), "MARKS");
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace fetest
