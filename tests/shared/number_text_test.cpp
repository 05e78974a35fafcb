#include <gtest/gtest.h>

#include "shared/number_text.h"
#include "tests/support/runtime_fixture.h"

namespace {

struct ReadCase {
  const char* text;
  int length;  // -1: the text's length
  double value;
  bool k, sign, junk, ok;
};

TEST(ReadNumber, Table) {
  const ReadCase cases[] = {
      {"12.4K", -1, 12400, true, false, false, true},
      {"-7", -1, -7, false, true, false, true},
      {"+3.5", -1, 3.5, false, true, false, true},
      {"  42  ", -1, 42, false, false, false, true},
      {".5", -1, 0.5, false, false, false, true},
      {"5k", -1, 5000, true, false, false, true},
      {"-2.5k", -1, -2500, true, true, false, true},
      {"12a", -1, 12, false, false, true, false},
      // Amounts typed as they print: the value is the amount, the text is
      // not a plain number (it is kept as typed).
      {"1,234", -1, 1234, false, false, false, false},
      {"$1,200.00", -1, 1200, false, false, false, false},
      {"$547.50", -1, 547.5, false, false, false, false},
      {"  $12", -1, 12, false, false, false, false},
      {"-$5", -1, -5, false, true, false, false},
      {"1,234,567.5", -1, 1234567.5, false, false, false, false},
      {"$1,2", -1, 1, false, false, true, false},       // not a thousands group
      {"1,2345", -1, 1, false, false, true, false},     // nor this
      {"12,5", -1, 12, false, false, true, false},
      {"12 34", -1, 12, false, false, true, false},
      {"12  x", 4, 12, false, false, false, false},  // junk beyond the length is not looked at
      {"abc", -1, 0, false, false, false, false},
      {"", -1, 0, false, false, false, true},
      {"0.125", -1, 0.125, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    num::NumberText n;
    std::string_view t(c.text);
    double v = n.read_number(t, c.length < 0 ? static_cast<int>(t.size()) : c.length);
    EXPECT_DOUBLE_EQ(v, c.value);
    EXPECT_EQ(n.k_flag, c.k);
    EXPECT_EQ(n.sign_flag, c.sign);
    EXPECT_EQ(n.junk_flag, c.junk);
    EXPECT_EQ(n.number_ok, c.ok);
  }
}

TEST(ReadNumber, ClearsFlagsOfThePreviousReading) {
  num::NumberText n;
  n.read_number("-5K");
  ASSERT_TRUE(n.k_flag && n.sign_flag);
  n.read_number("x 5");
  EXPECT_FALSE(n.k_flag);
  EXPECT_FALSE(n.sign_flag);
  EXPECT_FALSE(n.number_ok);
}

// Zero texts of the fixture: index 0 "0", 1 "", 2 "NONE", 3 "N/A".
class FormatNumber : public ::testing::Test {
 protected:
  testsupport::RuntimeFixture fx;
  num::NumberText& n = fx.runtime().num;
};

struct FormatCase {
  const char* read_first;  // a text read before formatting (sets the flags), or null
  bool plus_sign;          // caller sets sign_flag itself
  double value;
  int width;
  uint8_t format, kind;
  const char* expected;
  bool overflow;
};

TEST_F(FormatNumber, Table) {
  const FormatCase cases[] = {
      {"12.4K", false, 12400, 6, 0x00, 0x00, "   12K", false},
      {"-7", false, -7, 6, 0x20, 0x00, " -7.00", false},
      {nullptr, false, 1234567, 8, 0x20, 0x00, " 1234567", false},
      {nullptr, false, 123456789, 8, 0x20, 0x00, " 123457K", false},
      {nullptr, false, 0, 8, 0x00, 0x20, "    NONE", false},
      {nullptr, false, 0, 6, 0x20, 0x00, "  0.00", false},
      {nullptr, false, 0, 6, 0x20, 0x10, "", false},
      {nullptr, false, 1234, 4, 0x90, 0x00, "1230", false},
      {nullptr, false, 1234567, 8, 0xA0, 0x00, " 1234600", false},
      {nullptr, false, 3.14159, 7, 0x30, 0x00, "  3.142", false},
      {nullptr, false, -1234, 4, 0x00, 0x00, " -1K", false},
      {nullptr, false, 1e12, 3, 0x00, 0x00, "***", true},
      {nullptr, true, 7, 6, 0x10, 0x00, "  +7.0", false},
      {nullptr, true, 5, 1, 0x00, 0x00, "5", false},   // a plus sign that does not fit is dropped
      {nullptr, true, -5, 1, 0x00, 0x00, "*", true},   // a minus sign never is
      {"12x", false, 12, 6, 0x00, 0x00, "12", false},  // after junk: no padding
      {"-5K", false, -5000, 6, 0x00, 0x00, "   -5K", false},
      {nullptr, false, 0, 3, 0x00, 0x20, "***", true},  // "NONE" does not fit in 3
      // Exact halves round away from zero, as amounts are expected to.
      {nullptr, false, 2.5, 4, 0x00, 0x00, "   3", false},
      {nullptr, false, 0.125, 6, 0x20, 0x00, "  0.13", false},
      {nullptr, false, -0.125, 6, 0x20, 0x00, " -0.13", false},
      {nullptr, false, 1234.5, 6, 0x00, 0x00, "  1235", false},
      {nullptr, false, 2.675, 6, 0x20, 0x00, "  2.68", false},  // a little below the half in binary
      {nullptr, false, 1.005, 6, 0x20, 0x00, "  1.01", false},
      {nullptr, false, 2.674, 6, 0x20, 0x00, "  2.67", false},
      {nullptr, false, 350.5, 6, 0x00, 0x00, "   351", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expected) + " from " + std::to_string(c.value));
    if (c.read_first) n.read_number(c.read_first);
    if (c.plus_sign) n.sign_flag = true;
    char dest[32];
    std::memset(dest, '#', sizeof dest);
    n.format_number(c.value, dest, c.width, c.format, c.kind);
    EXPECT_STREQ(dest, c.expected);
    EXPECT_EQ(n.overflow, c.overflow);
    EXPECT_FALSE(n.k_flag || n.sign_flag || n.junk_flag) << "flags are consumed by formatting";
  }
}

TEST_F(FormatNumber, NeverWritesPastWidthPlusNul) {
  for (double v : {0.0, 1.0, -1.0, 99999999.0, -123456789.0, 1e300, -1e300, 0.5}) {
    for (int width = 0; width <= 10; ++width) {
      for (uint8_t fmt : {0x00, 0x20, 0x80, 0x90, 0xF0}) {
        char dest[16];
        std::memset(dest, '#', sizeof dest);
        n.format_number(v, dest, width, fmt, 0x00);
        EXPECT_LE(std::strlen(dest), static_cast<size_t>(width));
        EXPECT_EQ(dest[width + 1], '#');
      }
    }
  }
}

TEST(FormatNumberWithoutLoader, ZeroIsShownAsNumber) {
  num::NumberText n;
  EXPECT_EQ(n.format(0, 5, 0x10, 0x30), "  0.0");
}

}  // namespace
