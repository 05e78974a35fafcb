/*
 * Checks the keyboard's key source and the helpers for single characters and short texts.
 * Pushed-back keys form a stack that get_key empties before it turns to the BIOS keys, which the
 * fixture plays from a script, so a test that needs typed keys sets the script first. Tests that
 * only push, peek and count use a bare Keyboard, while those that read keys, ring the bell or
 * print go through the fixture's runtime.
 */
#include <gtest/gtest.h>

#include "shared/keyboard.h"
#include "tests/support/runtime_fixture.h"

namespace {

using testsupport::RuntimeFixture;

TEST(PushBack, ListComesOutInListOrder) {
  RuntimeFixture fx;
  scr::Keyboard& kb = fx.runtime().kb;
  const uint16_t keys[] = {1, 2, 3, 0};
  // The answer is the index of the top entry, not a count. The closing 0 is not pushed, and the
  // list goes in from its end: 3 at index 0, 2 at 1, 1 at 2.
  EXPECT_EQ(kb.push_keys(keys), 2);
  EXPECT_EQ(kb.peek_key(), 1);
  EXPECT_EQ(kb.get_key(), 1);
  EXPECT_EQ(kb.get_key(), 2);
  EXPECT_EQ(kb.get_key(), 3);
  // -1 means empty; peek_key then answers 0 instead of waiting.
  EXPECT_EQ(kb.counter(), -1);
  EXPECT_EQ(kb.peek_key(), 0);
}

TEST(PushBack, FullStackRefusesKeys) {
  scr::Keyboard kb;
  // push_key answers 0 for a key taken and 1 for a key refused.
  for (int i = 0; i < scr::kPushBackMax; ++i) ASSERT_EQ(kb.push_key(static_cast<uint16_t>(100 + i)), 0);
  EXPECT_EQ(kb.push_key(7), 1);
  EXPECT_EQ(kb.counter(), scr::kPushBackMax - 1);
  EXPECT_EQ(kb.peek_key(), 100 + scr::kPushBackMax - 1);  // unchanged by the refused push
  kb.clear_keys();
  EXPECT_EQ(kb.counter(), -1);
}

TEST(PushBack, ListStopsSilentlyWhenFull) {
  scr::Keyboard kb;
  for (int i = 0; i < scr::kPushBackMax - 2; ++i) kb.push_key(9);
  const uint16_t keys[] = {'a', 'b', 'c', 'd', 0};
  // Two of the four keys are lost, yet the answer is just the top index of a full stack. A caller
  // can't tell a list that fitted exactly from one that was cut.
  EXPECT_EQ(kb.push_keys(keys), scr::kPushBackMax - 1);
  // Pushed from the last: d and c made it, so c comes first.
  EXPECT_EQ(kb.peek_key(), 'c');
}

TEST(PushBack, TextComesOutInOrder) {
  RuntimeFixture fx;
  scr::Keyboard& kb = fx.runtime().kb;
  kb.push_text("OK\r");
  EXPECT_EQ(kb.get_key(), 'O');
  EXPECT_EQ(kb.get_key(), 'K');
  EXPECT_EQ(kb.get_key(), '\r');
}

TEST(GetKey, StackFirstThenBios) {
  RuntimeFixture::Options o;
  o.script = "a<F3><Up>";
  RuntimeFixture fx(o);
  scr::Keyboard& kb = fx.runtime().kb;
  kb.push_key('z');
  EXPECT_EQ(kb.get_key(), 'z');
  EXPECT_EQ(kb.get_key(), 'a');
  EXPECT_EQ(kb.get_key(), scr::key::kF3);
  EXPECT_EQ(kb.get_key(), scr::key::kUp);
  // Reading past the end of the script throws, so one read too many fails the test instead of
  // hanging it.
  EXPECT_THROW(kb.get_key(), testsupport::OutOfKeys);
}

TEST(GetKey, PendingPrintScreenRunsInTheWaitLoop) {
  RuntimeFixture::Options o;
  o.script = "x";
  RuntimeFixture fx(o);
  scr::Keyboard& kb = fx.runtime().kb;
  int printed = 0;
  kb.print_screen_service = [&] { ++printed; };
  // The flag is raised before any key is read; get_key must run the service once and lower the
  // flag before it returns the x.
  plat::machine().print_screen_pending = 1;
  EXPECT_EQ(kb.get_key(), 'x');
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(plat::machine().print_screen_pending, 0);
}

TEST(GetKey, PrintScreenPressSendsTheScreenToPrnBeforeTheNextKey) {
  RuntimeFixture::Options o;
  o.script = "<PrtSc>x";
  RuntimeFixture fx(o);
  const std::string prn = fx.temp_dir() + "/prn.out";
  dos::map_device("PRN", "file:" + prn);
  sys::Runtime& rt = fx.runtime();
  rt.screen.clear_screen(11);
  rt.screen.put_text(0, 0, "ERCCA", 0);
  rt.screen.put_text(24, 78, "Z", 0);
  EXPECT_EQ(rt.kb.get_key(), 'x');
  dos::unmap_all_devices();
  // Trailing blanks of a row are not printed: row 0 gives five letters, rows 1 to 23 give bare
  // line ends, and row 24 keeps its 78 blanks because a Z follows them.
  std::string want = "ERCCA\r\n";
  for (int r = 1; r < 24; ++r) want += "\r\n";
  want += std::string(78, ' ') + "Z\r\n";
  EXPECT_EQ(testsupport::read_host_file(prn), want);
}

TEST(KeySet, UpperCasesAndRingsForOthers) {
  RuntimeFixture fx;
  scr::Keyboard& kb = fx.runtime().kb;
  // A snapshot counts the bells since the one before it, so this one starts the count at zero.
  fx.snap("before");
  kb.push_text("xqa");
  // x and q are not in the set and ring once each; the a is raised to A and accepted.
  EXPECT_EQ(kb.get_key_from_set("AR\r", true), 'A');
  EXPECT_EQ(fx.snap("after").bells, 2);
  // Without the upper flag a small letter is just another key.
  kb.push_text("aR");
  EXPECT_EQ(kb.get_key_from_set("AR\r", false), 'R');
  EXPECT_EQ(fx.snap("lower").bells, 1);
}

TEST(KeySet, ExtendedKeyMatchesScanCodePlus0x80) {
  RuntimeFixture fx;
  scr::Keyboard& kb = fx.runtime().kb;
  kb.push_key(scr::key::kF3);
  // F3 has scan code 0x3D, and 0x3D + 0x80 = 0xBD. The answer is that byte as a positive number,
  // not the key code that was pushed.
  EXPECT_EQ(kb.get_key_from_set("\xBD\r", true), 0xBD);
}

TEST(TimedWait, WaitsTheTimeAndKeepsLaterKeys) {
  RuntimeFixture::Options o;
  o.script = "k";
  RuntimeFixture fx(o);
  plat::Clock& clock = *plat::machine().clock;
  int64_t start = clock.monotonic_ms();
  EXPECT_EQ(fx.runtime().kb.timed_wait(3), 0);
  EXPECT_GE(clock.monotonic_ms() - start, 3000);
  // Nobody typed during the wait: the script's key is still to come.
  EXPECT_EQ(fx.runtime().kb.get_key(), 'k');
}

TEST(AltLetter, ScanCodes) {
  // The scan code sits in the high byte over a zero low byte, the same for small and capital
  // letters. Anything but a letter gives 0.
  const std::pair<char, uint16_t> cases[] = {{'Q', 0x1000}, {'p', 0x1900}, {'A', 0x1E00}, {'L', 0x2600},
                                             {'Z', 0x2C00}, {'M', 0x3200}, {'1', 0}};
  for (auto [c, code] : cases) EXPECT_EQ(scr::key::alt_letter(c), code) << c;
}

TEST(CharClasses, Table) {
  EXPECT_EQ(scr::upper('a'), 'A');
  EXPECT_EQ(scr::upper('{'), '{');
  EXPECT_EQ(scr::upper('\x82'), '\x82');  // code page 437 letters stay
  EXPECT_EQ(scr::lower('Z'), 'z');
  EXPECT_EQ(scr::lower('@'), '@');
  EXPECT_TRUE(scr::equal_no_case("create", "CREATE"));
  EXPECT_TRUE(scr::equal_no_case("Hot_Box", "HOT_BOX"));
  EXPECT_FALSE(scr::equal_no_case("creat", "create"));
  EXPECT_FALSE(scr::equal_no_case("\x82", "\x90"));  // only the 7-bit letters fold
  struct C { int c; bool printable, letter, digit, seven, white; };
  // The carriage return is 7-bit but not white, though strip_trailing below still removes it.
  const C cases[] = {{' ', true, false, false, true, true},   {'~', true, false, false, true, false},
                     {127, false, false, false, true, false}, {'\t', false, false, false, true, true},
                     {'\n', false, false, false, true, true}, {'\r', false, false, false, true, false},
                     {'5', true, false, true, true, false},   {'q', true, true, false, true, false},
                     {0x82, false, false, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(scr::is_printable(c.c), c.printable);
    EXPECT_EQ(scr::is_letter(c.c), c.letter);
    EXPECT_EQ(scr::is_digit(c.c), c.digit);
    EXPECT_EQ(scr::is_7bit(c.c), c.seven);
    EXPECT_EQ(scr::is_white(c.c), c.white);
  }
  EXPECT_STREQ(scr::skip_white(" \t\nA b"), "A b");
  char s[] = "NAME \t\r\n";
  scr::strip_trailing(s);
  EXPECT_STREQ(s, "NAME");
  EXPECT_EQ(scr::strip_trailing(std::string_view("x y  \r\n")), "x y");
  char f[] = "SMITH.ECA.BAK";
  // The cut is at the first point, so both extensions go.
  scr::cut_at_point(f);
  EXPECT_STREQ(f, "SMITH");
}

}  // namespace
