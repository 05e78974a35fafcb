// The small tools for files and numbers: the owning stream, whole-file
// reads, a path's drive and the digit readers.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "dos_fixture.h"
#include "platform/digits.h"
#include "platform/result.h"
#include "platform/stream.h"

namespace {

using FileToolsTest = DosTest;

// Checks the small helpers that other code relies on to tell "nothing" from "failed". The digit
// readers give a number only when the whole text is one within its limit, a result keeps a value
// apart from a reason, and a stream reports at its close what buffering had hidden. The file
// readers and drive functions then run on the fixture's directories, through host paths as well as
// DOS paths.
TEST(Digits, ReadWholeTextsOnly) {
  // The largest 64-bit value serves as "no limit". It must itself be readable, while one more,
  // 18446744073709551616, must be refused instead of wrapping round to 0.
  constexpr uint64_t kAny = std::numeric_limits<uint64_t>::max();
  const struct Case {
    const char* text;
    unsigned base;
    uint64_t max;
    std::optional<uint64_t> want;
  } cases[] = {
      {"0", 10, kAny, 0},
      {"512", 10, 512, 512},
      {"513", 10, 512, std::nullopt},
      {"007", 10, kAny, 7},
      {"18446744073709551615", 10, kAny, kAny},
      {"18446744073709551616", 10, kAny, std::nullopt},
      {"", 10, kAny, std::nullopt},
      {"-1", 10, kAny, std::nullopt},
      {"+1", 10, kAny, std::nullopt},
      {" 1", 10, kAny, std::nullopt},
      {"1 ", 10, kAny, std::nullopt},
      {"1a", 10, kAny, std::nullopt},
      {"ff", 16, 255, 255},
      {"FF", 16, 255, 255},
      {"100", 16, 255, std::nullopt},
      {"7", 16, 5, std::nullopt},
      {"0x1F", 16, kAny, std::nullopt},
      {"c0ffee", 16, kAny, 0xC0FFEE},
      {"g", 16, kAny, std::nullopt},
      {"ffffffffffffffff", 16, kAny, kAny},
      {"10000000000000000", 16, kAny, std::nullopt},
  };
  // The limit is inclusive: 512 passes with a limit of 512 and 513 does not. Signs, blanks and a
  // 0x prefix are refused, not skipped, but leading zeros are fine.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
    EXPECT_EQ(plat::read_digits(c.text, c.base, c.max), c.want);
  }
  EXPECT_EQ(plat::read_decimal("42"), 42u);
  EXPECT_EQ(plat::read_hex("42"), 0x42u);
}

TEST(Digits, SingleDigits) {
  // Covers the codes 0 to 126. A bound of c <= 127 would never end where char is signed, as no
  // value could exceed it. Characters that are not digits give a negative result.
  for (char c = 0; c < 127; ++c) {
    const bool dec = c >= '0' && c <= '9';
    const bool hex = dec || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    EXPECT_EQ(plat::decimal_digit(c) >= 0, dec) << int(c);
    EXPECT_EQ(plat::hex_digit(c) >= 0, hex) << int(c);
  }
  EXPECT_EQ(plat::decimal_digit('7'), 7);
  EXPECT_EQ(plat::hex_digit('b'), 11);
  EXPECT_EQ(plat::hex_digit('F'), 15);
}

TEST(Result, AValueAndAFailureOfTheSameTypeStayApart) {
  const plat::Result<std::string> value(std::string("Disk full"));
  // Both objects are made from the same text, so the type of the text cannot tell them apart; the
  // failure wrapper does.
  const plat::Result<std::string> failed = plat::failure("Disk full");
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "Disk full");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.why(), "Disk full");
  EXPECT_EQ(failed.value_or("none"), "none");
  // Only the second of the two is a failure: a default-made Done means success.
  const plat::Done done, refused = plat::failure(std::string("read-only"));
  EXPECT_TRUE(done);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.why(), "read-only");
}

TEST(OwnedStream, CloseTellsAWriteThatDidNotReachTheFile) {
  plat::Stream full(std::fopen("/dev/full", "w"));
  ASSERT_TRUE(full);
  // This lands in the stream's buffer and seems to succeed; /dev/full refuses the bytes only when
  // the close writes them out.
  std::fputs("lost", full.get());
  EXPECT_FALSE(full.close());
  // Even a failed close gives up the file, so it cannot be closed twice.
  EXPECT_FALSE(full);
  EXPECT_TRUE(full.close());  // nothing left to close

  plat::Stream null(std::fopen("/dev/null", "w"));
  ASSERT_TRUE(null);
  std::fputs("kept", null.get());
  EXPECT_TRUE(null.close());
}

TEST_F(FileToolsTest, WholeFileReadsTellAnEmptyFileFromOneThatCannotBeRead) {
  put("EMPTY.TXT", "");
  // The literal is split because the hex escape would otherwise take the b as a further digit. The
  // length is given so that the expected five bytes are explicit.
  put("TEXT.TXT", std::string("a\r\n\x1A"
                              "b",
                              5));
  fs::create_directories(host("SUB"));

  const auto text = plat::read_host_text(host("TEXT.TXT"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, std::string("a\r\n\x1A"
                               "b",
                               5));  // bytes as they are
  const auto empty = plat::read_host_file(host("EMPTY.TXT"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(plat::read_host_file(host("MISSING.TXT")));
  EXPECT_FALSE(plat::read_host_file(host("SUB")));  // opens, but reading fails

  // The DOS reader finds the file by a name in lower case and returns all five bytes: CR LF is not
  // shortened, and the byte 0x1A, the DOS end-of-file mark, does not stop it.
  const auto dos_text = dos::read_file("c:\\text.txt");
  ASSERT_TRUE(dos_text);
  EXPECT_EQ(dos_text->size(), 5u);
  const auto dos_empty = dos::read_file("EMPTY.TXT");
  ASSERT_TRUE(dos_empty);
  EXPECT_TRUE(dos_empty->empty());
  EXPECT_FALSE(dos::read_file("C:\\MISSING.TXT"));
  EXPECT_EQ(dos::last_error(), dos::kFileNotFound);
}

TEST_F(FileToolsTest, DriveOfAPath) {
  fs::create_directories(base_ + "/D");
  // The drive must be mapped before it can be made the current one further down.
  dos::map_drive('D', base_ + "/D");
  const struct Case {
    const char* path;
    char drive;
  } cases[] = {
      {"C:\\TAMBO\\X.ECA", 'C'}, {"d:x.eca", 'D'}, {"D:", 'D'}, {"\\TAMBO\\X.ECA", 'C'}, {"X.ECA", 'C'}, {"", 'C'},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::drive_of(c.path), c.drive) << c.path;
  ASSERT_TRUE(dos::set_current_drive('D'));
  // The same bare name gave C in the table, so a path without a letter follows the current drive
  // at the time of the call.
  EXPECT_EQ(dos::drive_of("X.ECA"), 'D');
  EXPECT_TRUE(dos::names_drive("C:"));
  EXPECT_FALSE(dos::names_drive("C"));
  EXPECT_FALSE(dos::names_drive("\\C:"));
}

}  // namespace
