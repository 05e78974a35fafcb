// The form's field rules, run when a field is left, and the buffer pool
// they take their scratch texts from.
#include <string>
#include <vector>

#include "entry_fixture.h"
#include "formpad/app/buffer_pool.h"

namespace fetest {
namespace {

constexpr int kParkingScreen = 2, kAssigned = 15, kOwned = 16, kDeededYes = 17, kDeededNo = 18, kIncluded = 19;

TEST(ParkingSpace, OwnedMovesToTheDeededQuestion) {
  Pad p;
  p.show(kParkingScreen);
  p.set(kAssigned, "X");
  p.current(kAssigned);
  int next = p.mark(kAssigned, '2', 2);
  EXPECT_EQ(next, kDeededYes);
  EXPECT_EQ(p.leave(kAssigned, next, '2'), kDeededYes);
  EXPECT_EQ(p.val(kAssigned), "");
  EXPECT_EQ(p.val(kOwned), "X");
}

TEST(ParkingSpace, AssignedClearsOwnedAndTheDeededAnswersOnlyWhenChanged) {
  Pad p;
  p.show(kParkingScreen);
  p.set(kOwned, "X");
  p.set(kDeededYes, "X");
  p.current(kAssigned);
  int next = p.mark(kAssigned, '1', 2);
  EXPECT_EQ(p.leave(kAssigned, next, '1'), kIncluded);
  EXPECT_EQ(p.val(kAssigned), "X");
  for (int i : {kOwned, kDeededYes, kDeededNo}) {
    EXPECT_EQ(p.val(i), "") << i;
    EXPECT_EQ(p.cell_of(i), '_') << i;
    EXPECT_EQ(p.colour_of(i), kCValue) << i;
  }
  // Left again unchanged: the jump without clearing.
  p.set(kDeededNo, "X");
  p.current(kAssigned);
  next = p.mark(kAssigned, key::kEnter, 2);
  EXPECT_EQ(next, kDeededYes);
  EXPECT_EQ(p.leave(kAssigned, next, key::kEnter), kIncluded);
  EXPECT_EQ(p.val(kDeededNo), "X");
}

// One rule left one way: the values on the screen before, the field left,
// the index the field editor worked out and the key; the rules' answer.
struct RuleCase {
  const char* name;
  int screen;
  std::vector<std::pair<int, const char*>> values;
  int left;
  int next;
  uint16_t key;
  int answer;
};

TEST(FieldRules, SkipsWhenForwardAndTheConditionHolds) {
  const RuleCase cases[] = {
      // "Is the parking space(s)?" left backwards or by Tab: no jump.
      {"assigned, Up", 2, {{15, "X"}}, 15, 14, key::kUp, 14},
      {"assigned, Tab", 2, {{15, "X"}}, 15, 17, key::kTab, 17},
      {"assigned mark other than X", 2, {{15, "x"}}, 15, 17, key::kEnter, 17},
      // "Other:" box of the building type.
      {"other box and text empty", 1, {}, 4, 5, key::kEnter, 6},
      {"other box empty, text filled", 1, {{5, "Duplex"}}, 4, 5, key::kEnter, 5},
      {"other box marked", 1, {{4, "X"}}, 4, 5, key::kEnter, 5},
      {"other box, Shift-Tab", 1, {}, 4, 2, key::kShiftTab, 2},
      {"other box, Up", 1, {}, 4, 3, key::kUp, 3},
      // "Note Type:" choice.
      {"note type, fourth and text empty", 3, {{1, "X"}}, 0, 4, key::kEnter, 5},
      {"note type, fourth marked", 3, {{3, "X"}}, 0, 4, key::kEnter, 4},
      {"note type, text filled", 3, {{4, "Balloon"}}, 0, 4, key::kEnter, 4},
      {"note type, Tab", 3, {}, 0, 4, key::kTab, 4},
      // Detail lines of the invoice.
      {"empty detail line", 8, {}, 6, 7, key::kEnter, 16},
      {"last empty detail line", 8, {}, 14, 15, key::kDown, 16},
      {"description only", 8, {{8, "Review"}}, 8, 9, key::kEnter, 9},
      {"amount only", 8, {{11, "5"}}, 10, 11, key::kEnter, 11},
      {"empty detail line, Up", 8, {}, 6, 5, key::kUp, 5},
      {"empty detail line, Tab", 8, {}, 6, 7, key::kTab, 7},
      // A field without a rule, and the same field number on another screen.
      {"no rule", 8, {}, 5, 6, key::kEnter, 6},
      {"other screen", 0, {}, 6, 7, key::kEnter, 7},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pad p;
    p.show(c.screen);
    for (auto [i, v] : c.values) p.set(i, v);
    p.current(c.left);
    EXPECT_EQ(p.leave(c.left, c.next, c.key), c.answer);
  }
}

TEST(FieldRules, NoChargesClearsTheTenBoxesOnlyWhenChanged) {
  for (const char* mark : {"X", "x"}) {
    SCOPED_TRACE(mark);
    Pad p;
    p.show(4);
    for (int i = 2; i <= 11; ++i) p.set(i, "X");
    p.set(12, "Cable");
    p.current(1);
    p.set(1, mark);
    EXPECT_EQ(p.leave(1, 2, key::kEnter), 13);
    for (int i = 2; i <= 11; ++i) {
      EXPECT_EQ(p.val(i), "") << i;
      EXPECT_EQ(p.cell_of(i), '_') << i;
    }
    EXPECT_EQ(p.val(12), "Cable");
    // Unchanged: straight to "Other fees:", the boxes as they are.
    p.set(3, "X");
    p.current(1);
    EXPECT_EQ(p.leave(1, 2, key::kEnter), 13);
    EXPECT_EQ(p.val(3), "X");
  }
  Pad p;
  p.show(4);
  p.set(2, "X");
  p.current(1);
  EXPECT_EQ(p.leave(1, 2, key::kEnter), 2) << "None not marked";
  EXPECT_EQ(p.val(2), "X");
}

TEST(FieldRules, AnswersBeyondTheFieldCountAreNotTaken) {
  Pad p;
  p.show(8);
  p.pad.screen.field_count = 10;  // "Invoice Total:" lies beyond
  p.current(6);
  EXPECT_EQ(p.leave(6, 7, key::kEnter), 7);
  p.pad.screen.field_count = 16;  // the end of the screen is still an answer
  EXPECT_EQ(p.leave(6, 7, key::kEnter), 16);
}

// Screen D-1: amounts 7, 9, 11, 13, 15; total 16; rate 17; tax 18; paid 19;
// amount due 20.
class Invoice : public ::testing::Test {
 protected:
  void SetUp() override { p.show(8); }
  // Types value into field i (entered and left with Enter) and runs the rules.
  void type(int i, const char* value) {
    p.current(i);
    p.set(i, value);
    p.enter_and_leave(i, key::kEnter);
    p.leave(i, i + 1, key::kEnter);
  }
  Pad p;
};

TEST_F(Invoice, TotalTaxAndAmountDue) {
  type(7, "100");
  EXPECT_EQ(p.val(16), "    100.00");
  type(9, "250.5");
  EXPECT_EQ(p.val(9), "    250.50");
  EXPECT_EQ(p.val(16), "    350.50");
  EXPECT_EQ(p.text_at(p.f(16).entry_row, p.f(16).entry_col, 10), "    350.50");
  type(17, "6");
  EXPECT_EQ(p.val(18), "     21.03");
  EXPECT_EQ(p.val(20), "    371.53");
  type(19, "50");
  EXPECT_EQ(p.val(20), "    321.53");
  EXPECT_EQ(p.text_at(p.f(20).entry_row, p.f(20).entry_col, 10), "    321.53");
  EXPECT_EQ(p.colour_of(20), kCValue);
  // A changed amount carries through the tax to the amount due.
  type(11, "49.5");
  EXPECT_EQ(p.val(16), "    400.00");
  EXPECT_EQ(p.val(18), "     24.00");
  EXPECT_EQ(p.val(20), "    374.00");
}

TEST_F(Invoice, UnchangedAmountComputesNothing) {
  p.set(7, "    100.00");
  p.current(7);
  p.enter_and_leave(7, key::kEnter);
  p.leave(7, 8, key::kEnter);
  EXPECT_EQ(p.val(16), "");
}

TEST_F(Invoice, TypedFlagsDoNotShapeTheTotal) {
  // The last amount read is written in thousands with a sign; the total is
  // still the plain sum.
  p.set(7, "100");
  type(15, "+1K");
  EXPECT_EQ(p.val(16), "   1100.00");
}

TEST_F(Invoice, AmountsTypedWithDollarAndThousandsCount) {
  // "$1,200.00" stays as typed and counts as 1200, not as 1.
  type(7, "$1,200.00");
  EXPECT_EQ(p.val(7), "$1,200.00");
  EXPECT_EQ(p.val(16), "   1200.00");
  type(9, "547.50");
  EXPECT_EQ(p.val(16), "   1747.50");
}

TEST_F(Invoice, RulesWorkWithTheWholePoolInUse) {
  fp::install_buffer_pool(p.pad);
  ASSERT_NE(p.pad.pool.get_buf(sys::kWorkBufSize), nullptr);
  type(7, "100");
  EXPECT_EQ(p.val(16), "    100.00");
}

TEST(BufferPool, HandsOutAndReleases) {
  Pad p;
  fp::install_buffer_pool(p.pad);
  fp::BufferPool& pool = p.pad.pool;
  char* a = pool.get_buf(100);
  char* b = pool.get_buf(50);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0], '\0');
  EXPECT_EQ(b, a + 100);
  EXPECT_EQ(pool.bytes_free(), sys::kWorkBufSize - 150u);
  char outside[4];
  pool.release(outside);
  EXPECT_EQ(pool.bytes_free(), sys::kWorkBufSize - 150u);
  pool.release(a);  // b goes with it
  EXPECT_EQ(pool.bytes_free(), static_cast<size_t>(sys::kWorkBufSize));
  pool.release(a);  // no longer handed out
  EXPECT_EQ(pool.bytes_free(), static_cast<size_t>(sys::kWorkBufSize));
}

TEST(BufferPool, ExactlyTheFreeBytesFit) {
  Pad p;
  fp::install_buffer_pool(p.pad);
  ASSERT_NE(p.pad.pool.get_buf(sys::kWorkBufSize - 80), nullptr);
  EXPECT_NE(p.pad.pool.get_buf(80), nullptr);
  EXPECT_EQ(p.pad.pool.bytes_free(), 0u);
}

TEST(BufferPool, ExhaustedSavesTheReportAndEndsWithCode8) {
  Pad p;
  fp::install_buffer_pool(p.pad);
  p.pad.report.set_value(0, "Client typed before");
  ASSERT_NE(p.pad.pool.get_buf(sys::kWorkBufSize - 79), nullptr);
  try {
    p.pad.pool.get_buf(80);
    FAIL() << "get_buf came back";
  } catch (const testsupport::ProgramExit& e) {
    EXPECT_EQ(e.code, 8);
    EXPECT_EQ(e.message, "\a\r\nBuffer allocation error.\r\nget_buf()=79, size=80\n");
  }
  fp::Formpad again(p.rt);
  EXPECT_TRUE(again.report.load("C:\\TEST.ECA"));
  EXPECT_EQ(again.report.value(0), "Client typed before");
}

}  // namespace
}  // namespace fetest
