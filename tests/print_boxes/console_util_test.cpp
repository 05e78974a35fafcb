// Console line input, print at and the text and path utilities.
#include <gtest/gtest.h>

#include "print/console/console_util.h"
#include "tests/print_boxes/box_probe.h"

namespace {

using boxtest::Bench;
using boxtest::row_text;

// The limit of 3 counts characters held, not keys struck. With "abc" in the buffer, d and e each
// ring and are dropped; backspace takes out c, which makes room for f, and Enter ends the input
// with the length as the result.
TEST(ConsoleInput, FullBufferRingsButTakesBackspaceAndEnter) {
  Bench b;
  b.rt().screen.set_cursor(22, 20);
  b.type_text("abcde\bf\r");
  std::string buf;
  EXPECT_EQ(prt::console_input(b.rt(), buf, 3, false, prt::kInputPrintable, 1), 3);
  EXPECT_EQ(buf, "abf");
  EXPECT_EQ(b.display->bells, 2);  // d and e
  // Backspace style 1 leaves an underscore behind, which f then covers.
  EXPECT_EQ(row_text(plat::video(), 22, 20, 3), "abf");
}

// Each row is one class of accepted keys, run on a fresh bench with a limit of 10. A refused key
// rings once and leaves buffer and screen alone, so "a:\.b" in class 1 gives "ab" and 3 bells. Esc
// replaces the text typed so far with the single character 0x1B, though "ab" stays on the screen.
TEST(ConsoleInput, KeysByClass) {
  struct Case {
    const char* name;
    int cls;
    bool upper;
    int style;
    std::string keys;
    std::string result;
    int bells;
    std::string echo;  // on row 0 from column 0
  };
  const Case cases[] = {
      {"esc", 2, false, 0, "ab\x1b", "\x1b", 0, "ab"},
      {"upper", 1, true, 0, "ab1\r", "AB1", 0, "AB1"},
      {"name refuses path characters", 1, false, 0, "a:\\.b\r", "ab", 3, "ab"},
      {"path takes them", 3, false, 0, "a:\\*.?\r", "a:\\*.?", 0, "a:\\*.?"},
      {"names with wildcards", 5, false, 0, "*?:x\r", "*?x", 1, "*?x"},
      {"paths without wildcards", 6, false, 0, "c:\\*x\r", "c:\\x", 1, "c:\\x"},
      {"hidden: no echo, no backspace", 4, false, 0, "pw\bd\r", "pwd", 1, "   "},
      {"backspace style 0", 2, false, 0, "ab\b\r", "a", 0, "a  "},
      {"backspace on empty", 2, false, 0, "\b\r", "", 1, " "},
      {"allowed only", 0, false, 0, "yxnz\r", "yn", 2, "yn"},
  };
  for (const auto& c : cases) {
    Bench b;
    plat::VideoMemory& v = plat::video();
    // The echo column also checks cells that must stay blank, such as the three of the hidden
    // input, so the row has to start out blank.
    for (int col = 0; col < 80; ++col) v.ch(0, col) = ' ';
    b.rt().screen.set_cursor(0, 0);
    b.type_text(c.keys);
    std::string buf;
    // The list "yn" goes to every case, but only class 0 is held to it: the other classes take
    // letters outside it.
    int n = prt::console_input(b.rt(), buf, 10, c.upper, c.cls, c.style, "yn");
    EXPECT_EQ(buf, c.result) << c.name;
    EXPECT_EQ(n, static_cast<int>(c.result.size())) << c.name;
    EXPECT_EQ(b.display->bells, c.bells) << c.name;
    EXPECT_EQ(row_text(plat::video(), 0, 0, static_cast<int>(c.echo.size())), c.echo) << c.name;
  }
}

TEST(ConsoleInput, ExtendedKeysAreRefused) {
  Bench b;
  // Extended keys need type(), because type_text() cuts each key down to one byte.
  b.type({scr::key::kF1, 'a', scr::key::kEnter});
  std::string buf;
  EXPECT_EQ(prt::console_input(b.rt(), buf, 5, false, 2, 0), 1);
  EXPECT_EQ(buf, "a");
  EXPECT_EQ(b.display->bells, 1);
}

TEST(PrintAt, FormatsAtThePosition) {
  Bench b;
  prt::print_at(b.rt(), 3, 10, 8, "[%d-%s]", 42, "x");
  EXPECT_EQ(row_text(plat::video(), 3, 10, 6), "[42-x]");
  // The 8 is an index that the screen turns into an attribute, not the attribute byte itself.
  EXPECT_EQ(plat::video().attr(3, 10), b.rt().screen.attribute(8));
}

TEST(TextUtil, CentreAndRightAlign) {
  // Blanks and tabs at both ends go before the padding is worked out: "ab" in 6 leaves 4, two on
  // each side.
  EXPECT_EQ(prt::centre_text("  ab \t", 6), "  ab  ");
  // An odd blank goes to the right: 3 left over become 1 before and 2 after.
  EXPECT_EQ(prt::centre_text("abc", 6), " abc  ");
  // Text wider than the field is trimmed but not cut.
  EXPECT_EQ(prt::centre_text(" abcdef ", 4), "abcdef");
  EXPECT_EQ(prt::centre_text(" x ", 101), " x ");  // too wide: left alone
  EXPECT_EQ(prt::centre_text("x", 100).size(), 100u);
  EXPECT_EQ(prt::right_align("ab", 5), "   ab");
  EXPECT_EQ(prt::right_align("abcde", 5), "abcde");
  EXPECT_EQ(prt::right_align("abcdef", 5), "abcdef");
}

TEST(TextUtil, FindAndNth) {
  // Positions count from 0, and the last argument asks for a match of case.
  EXPECT_EQ(prt::find_text("Print ERCCA.PAK", "ercca", false), 6);
  EXPECT_EQ(prt::find_text("Print ERCCA.PAK", "ercca", true), -1);
  EXPECT_EQ(prt::find_text("abc", "", true), 0);
  EXPECT_EQ(prt::find_text("ab", "abc", false), -1);
  // Occurrences count from 1: the backslashes stand at 1, 3 and 5, so the second is at 3, and
  // asking for number 0 finds nothing.
  EXPECT_EQ(prt::nth_occurrence("a\\b\\c\\d", '\\', 2), 3);
  EXPECT_EQ(prt::nth_occurrence("a\\b", '\\', 2), -1);
  EXPECT_EQ(prt::nth_occurrence("a\\b", '\\', 0), -1);
}

TEST(PathUtil, BackslashSizeAndSpace) {
  std::string p = "C:\\PAK";
  prt::ensure_trailing_backslash(p);
  EXPECT_EQ(p, "C:\\PAK\\");
  prt::ensure_trailing_backslash(p);
  EXPECT_EQ(p, "C:\\PAK\\");
  // An empty path stays empty; a lone backslash would mean the root directory instead.
  std::string empty;
  prt::ensure_trailing_backslash(empty);
  EXPECT_EQ(empty, "");

  Bench b;
  b.fx.write_file("SIZE.TXT", std::string(1234, 'x'));
  EXPECT_EQ(prt::file_size("C:\\SIZE.TXT"), 1234);
  EXPECT_EQ(prt::file_size("C:\\NONE.TXT"), -1);
  EXPECT_GT(prt::free_space('C'), 0);
  EXPECT_EQ(prt::free_space('Q'), -1);
}

}  // namespace
