// Text-like kinds: numbers formatted and right texts aligned when the field
// is left with Enter, Tab or Shift-Tab, and kept as typed otherwise.
#include <array>
#include <string>

#include "entry_fixture.h"
#include "shared/loader_block.h"

namespace fetest {
namespace {

// A one-field table of the given kind and width at row 20, column 5.
struct OneField {
  // Longer than the fields of ten that the tests build, so that a text too wide for its field can
  // be put in. It starts zero-filled, so a new field is empty.
  std::array<char, 81> buf{};
  form::FieldRecord table[2];
  OneField(uint8_t kind, uint16_t width, uint8_t decimals = 0) {
    table[0].label = "Test:";
    table[0].kind = kind;
    table[0].entry_row = 20;
    table[0].entry_col = 5;
    table[0].width = width;
    // The decimals go in the high half of the byte: 2 becomes 0x20, joined with the default
    // format.
    table[0].format = static_cast<uint8_t>(decimals << 4 | form::kDefaultFormat);
    // The record points into this object's own buffer, so a copy of a OneField would still read
    // and write the original's.
    table[0].value = buf.data();
  }
  form::FieldRecord& f() { return table[0]; }
  std::string val() const { return buf.data(); }
};

// One text as it stands in the field before the entry, the key that ends it, and what is left.
// Where shown is false the screen is not compared.
struct TextCase {
  const char* name;
  uint8_t kind;  // with the zero-text index in the high nibble
  uint8_t decimals;
  const char* typed;
  uint16_t key;
  const char* value;  // afterwards
  bool shown;         // the value written at the field in colour 7
};

// A number is rebuilt with its decimals and pushed right to the width: 250.5 with two decimals
// becomes 250.50 behind four blanks, ten characters in all. Text that does not read as a number,
// such as 12 34, stays as typed, and so does a good number left with Up, Down or F3.
TEST(TextKinds, FormatsOnLeavingWithEnterTabOrShiftTab) {
  // The 2 goes in the high half of kind, giving 0x20, and is joined with the field kind in the
  // rows that use it.
  const uint8_t none = 2 << 4;  // zero text "NONE"
  const TextCase cases[] = {
      {"number, Enter", form::kNumber, 2, "250.5", key::kEnter, "    250.50", true},
      {"number, Tab", form::kNumber, 2, "250.5", key::kTab, "    250.50", true},
      {"number, Shift-Tab", form::kNumber, 2, "250.5", key::kShiftTab, "    250.50", true},
      {"number, Up", form::kNumber, 2, "250.5", key::kUp, "250.5", false},
      {"number, Down", form::kNumber, 2, "250.5", key::kDown, "250.5", false},
      {"number, F3", form::kNumber, 2, "250.5", key::kF3, "250.5", false},
      {"thousands", form::kNumber, 0, "12.4K", key::kEnter, "       12K", true},
      {"no number", form::kNumber, 2, "12abc", key::kEnter, "12abc", false},
      {"junk after the number", form::kNumber, 2, "12 34", key::kEnter, "12 34", false},
      {"thousands, Up", form::kNumber, 0, "-12K", key::kUp, "-12K", false},
      {"empty", form::kNumber, 2, "", key::kEnter, "", false},
      {"blanks", form::kNumber, 2, "   ", key::kEnter, "   ", false},
      {"zero", form::kNumber, 2, "0", key::kEnter, "      0.00", true},
      {"zero text typed", static_cast<uint8_t>(none | form::kNumber), 2, " none ", key::kEnter, "      NONE", true},
      {"zero as a number with a zero text", static_cast<uint8_t>(none | form::kNumber), 2, "0", key::kEnter,
       "      NONE", true},
      {"another word with a zero text", static_cast<uint8_t>(none | form::kNumber), 2, "nine", key::kEnter, "nine",
       false},
      {"too wide", form::kNumber, 2, "123456789012", key::kEnter, "1234567890", false},
      {"adjust without plus_sign", form::kAdjust, 2, "5", key::kEnter, "      5.00", true},
      {"adjust negative", form::kAdjust, 2, "-5", key::kEnter, "     -5.00", true},
      {"right text, Enter", form::kRightText, 0, "abc  ", key::kEnter, "       abc", true},
      {"right text, Tab", form::kRightText, 0, " ab", key::kTab, "        ab", true},
      {"right text, Up", form::kRightText, 0, "abc  ", key::kUp, "abc  ", false},
      {"right text of blanks", form::kRightText, 0, "   ", key::kEnter, "   ", false},
      {"right text, full", form::kRightText, 0, "abcdefghij", key::kEnter, "abcdefghij", true},
      {"text", form::kText, 0, "250.5  ", key::kEnter, "250.5  ", false},
      {"code", form::kCode, 0, "12", key::kEnter, "12", false},
  };
  Pad p;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    OneField one(c.kind, 10, c.decimals);
    // The editor may cut a text longer than the field; the entry must in any case.
    std::snprintf(one.buf.data(), one.buf.size(), "%s", c.typed);
    // Ten '#' wipe out the result of the row before, which may be the same text, so a match must
    // come from this entry.
    p.rt.screen.put_text(20, 5, "##########", 0);
    EXPECT_EQ(p.enter_and_leave(one.f(), c.key), c.key);
    EXPECT_EQ(one.val(), c.value);
    if (c.shown) {
      EXPECT_EQ(p.text_at(20, 5, 10), c.value);
      EXPECT_EQ(p.colour_at(20, 5), kCValue);
    }
    EXPECT_EQ(p.rt.kb.counter(), -1);
    // The flags live in the runtime that the rows share, so one left on after 12.4K could shape
    // the next number.
    EXPECT_FALSE(p.rt.num.k_flag || p.rt.num.sign_flag || p.rt.num.junk_flag) << "no flag left for later";
  }
}

TEST(TextKinds, AdjustTakesItsSignFromPlusSign) {
  testsupport::RuntimeFixture::Options opt;
  // The byte has to be set through the options, since the Pad builds its runtime from them.
  opt.prepare = [](ldr::LoaderSegment& seg) { seg.set_byte(ldr::kPlusSign, 1); };
  Pad p(opt);
  OneField adjust(form::kAdjust, 10, 2);
  std::snprintf(adjust.buf.data(), adjust.buf.size(), "5");
  p.enter_and_leave(adjust.f(), key::kEnter);
  EXPECT_EQ(adjust.val(), "     +5.00");
  // A number field shows no sign of its own.
  OneField number(form::kNumber, 10, 2);
  // Same runtime, with plus_sign still on: the missing plus comes from the kind of the field
  // alone.
  std::snprintf(number.buf.data(), number.buf.size(), "5");
  p.enter_and_leave(number.f(), key::kEnter);
  EXPECT_EQ(number.val(), "      5.00");
}

TEST(TextKinds, EditorStatusIsClearedAndTheFieldLayoutRecordFilled) {
  Pad p;
  p.show(8);
  p.rt.screen.put_text(24, 1, " INSERT  ", 1);
  // Emptied after show(), so that the numbers checked below come from this entry.
  p.pad.screen.layouts[0] = {};
  p.set(7, "100");
  p.enter_and_leave(7, key::kEnter);
  EXPECT_EQ(p.text_at(24, 1, 8), "        ");
  EXPECT_EQ(p.colour_at(24, 1), 11);
  const form::FieldLayout& l = p.pad.screen.layouts[0];
  // The field fits on one row, so all four lengths are its width, 10.
  EXPECT_EQ(l.capacity, 10);
  EXPECT_EQ(l.first_len, 10);
  EXPECT_EQ(l.split_len, 10);
  EXPECT_EQ(l.cont_width, 10);
  EXPECT_EQ(l.row, p.f(7).entry_row);
  EXPECT_EQ(l.col, p.f(7).entry_col);
  EXPECT_EQ(p.val(7), "    100.00");
}

}  // namespace
}  // namespace fetest
