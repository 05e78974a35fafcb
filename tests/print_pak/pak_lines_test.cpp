// The PAK line reader and token reader, one line at a time.
#include <gtest/gtest.h>

#include <string>

#include "print/pak/pak_parser.h"

namespace {

// Carries the outcome out of read_one(), where the source and the reader are locals.
struct LineResult {
  bool ok = false;
  pak::Line line;
  pak::Failure failure;
};

// Reads just the first line of the text. A new reader for each call keeps an earlier failure or
// line count out of the next case. The failure is taken over on success too, so look at ok first.
LineResult read_one(const std::string& text, pak::ModifierLimits limits = {5, 3}, bool keep_type = true) {
  pak::TextBytes src(text);
  pak::Reader r(src, "T.PAK", limits);
  LineResult res;
  res.ok = r.read_line(res.line, keep_type);
  res.failure = r.failure();
  return res;
}

// Builds a string from byte values. Going through static_cast allows values above 127, such as
// 0xFF, which a braced list of char would refuse as narrowing.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

struct KeptCase {
  const char* name;
  std::string line;
  std::string kept;  // with the type letter
};

// What a zero leaves behind depends on the line: X stores 0xFF for it, C and P store nothing. A
// number keeps its low byte, so 321 becomes 321 - 256 = 65. In C 1A the A is accepted as a hex
// digit, but without H or 0x the value is read as decimal and ends at 1.
TEST(PakLine, KeptTextByLineType) {
  const KeptCase cases[] = {
      {"version", "V 071387", "V071387"},
      {"title keeps inner blanks", "T  Page one  of  two", "TPage one  of  two"},
      {"hidden title", "H Cover", "HCover"},
      {"free text", "{ anything goes", "{anything goes"},
      {"end of block", "*", "*"},
      {"label cut at blank", ": LABEL rest", ":LABEL"},
      {"goto label", "G   LOOP", "GLOOP"},
      {"loop label after tab", "L\tAGAIN x", "LAGAIN"},
      {"text command", "B   copy a b", "Bcopy a b"},
      {"tabs become blanks, trailing ones go", "S echo\tx \t ", "Secho x"},
      {"device colon dropped", "D LPT1:", "DLPT1"},
      {"device colon kept when not last", "D C:\\OUT.PRN", "DC:\\OUT.PRN"},
      {"only a lone last colon goes", "D A:B:", "DA:B:"},
      {"X zero and done", "X 0 \"done\"", "X" + bytes({0xFF}) + "done"},
      {"C 27, 0 and E", "C 27 0 \"E\"", "C" + bytes({27}) + "E"},
      {"P zero adds nothing", "P 3 0", "P" + bytes({3})},
      {"hex with H and with X", "C 2FH 0x20 1bh 0X1B", "C" + bytes({47, 32, 27, 27})},
      {"decimal stops at a non-digit", "C 1A", "C" + bytes({1})},
      {"low byte of a number", "C 321", "C" + bytes({321 & 0xFF})},
      {"character and string tokens", "C 'x' \"a\"\"b\" ' '", "Cxa\"b "},
      {"I joins strings with DEL", "I \"Y\" \"A:FILE.DAT\" \"HAVE\"", "IY\x7F" "A:FILE.DAT\x7FHAVE"},
      {"I without tokens", "I", "I"},
      {"J without tokens", "J   ", "J"},
      {"J keeps an empty string", "J \"N\" \"\" \"==\"", "JN\x7F\x7F=="},
      {"A of eight bytes", "A 1 2 3 4 5 6 7", "A" + bytes({1, 2, 3, 4, 5, 6, 7})},
  };
  for (const auto& c : cases) {
    LineResult r = read_one(c.line);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.failure.message();
    EXPECT_EQ(r.line.type, c.line[0]) << c.name;
    EXPECT_EQ(r.line.text, c.kept) << c.name;
  }
}

// With keep_type off the letter is left out of the text and is found in the type of the line
// alone.
TEST(PakLine, TypeLetterOnlyWhenAskedFor) {
  LineResult r = read_one("B copy", {}, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.line.text, "copy");
  r = read_one("*", {}, true);
  EXPECT_EQ(r.line.text, "*");
}

struct ErrorCase {
  const char* name;
  std::string line;
  int number;
};

// Whatever touches the type letter is read as a modifier, which is why :LOOP and *** fail as
// modifiers. A mask digit must be below its limit, so {5, 3} allows 0 to 4 and 0 to 2. The length
// is taken before trailing blanks are dropped: B x and 118 blanks make 121 characters.
TEST(PakLine, ErrorsByLine) {
  const ErrorCase cases[] = {
      {"letter starts no token", "C A5", pak::kSyntaxBad},
      {"bad character in a number", "C 12G", pak::kSyntaxBad},
      {"number glued to a quote", "C 27\"E\"", pak::kSyntaxBad},
      {"open quote at end", "C '", pak::kPrematureEol},
      {"character without closing quote", "C 'ab'", pak::kSyntaxBad},
      {"character at the end without closing", "C 'a", pak::kSyntaxBad},
      {"string not closed", "C \"abc", pak::kPrematureEol},
      {"number in an I line", "I \"Y\" 5", pak::kTokenConflict},
      {"character in a J line", "J 'a'", pak::kTokenConflict},
      {"eleven numbers", "N 1 2 3 4 5 6 7 8 9 10 11", pak::kTooManyNumbers},
      {"modifier on an N line", "N1 2 3 4 5", pak::kModifierInvalid},
      {"modifier on a title", "T1 Title", pak::kModifierInvalid},
      {"modifier on a label", ":LOOP", pak::kModifierInvalid},
      {"stars run together", "***", pak::kModifierInvalid},
      {"first mask out of range", "P5 1 0", pak::kModifierRange},
      {"second mask out of range", "P1,3 1 0", pak::kModifierRange},
      {"121 characters", "B " + std::string(119, 'x'), pak::kLineTooLong},
      {"long only by trailing blanks", "B x" + std::string(118, ' '), pak::kLineTooLong},
  };
  for (const auto& c : cases) {
    LineResult r = read_one(c.line);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.failure.number, c.number) << c.name << ": " << r.failure.message();
    EXPECT_EQ(r.failure.line, 1) << c.name;
    EXPECT_EQ(r.failure.file, "T.PAK") << c.name;
  }
}

// B, a blank and 118 x make exactly 120. The blank is not kept, so the text has 1 + 118 = 119
// characters.
TEST(PakLine, HundredAndTwentyCharactersAreAllowed) {
  LineResult r = read_one("B " + std::string(118, 'x'));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.line.text.size(), 119u);
  // The line end is not a character of the line.
  r = read_one("B " + std::string(118, 'x') + "\r\n");
  EXPECT_TRUE(r.ok);
}

// This failure carries number 0, so the number cannot serve as the test for success; the result of
// read_line() has to.
TEST(PakLine, RLineIsFatalWithItsOwnMessage) {
  LineResult r = read_one("R DRAW.EXE");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure.number, 0);
  EXPECT_EQ(r.failure.message(), "R line not allowed in non-paging/expando PAK files");
}

// Digit d sets bit d of its mask. P13,2 gives 0x02 + 0x08 = 0x0A for the first mask and 0x04 for
// the second. A comma or a slash parts the two, and the first may be empty.
TEST(PakLine, ModifierMasks) {
  struct Case {
    std::string line;
    pak::ModifierLimits limits;
    uint8_t m1, m2;
  };
  const Case cases[] = {
      {"P13,2 1 0", {5, 3}, 0x0A, 0x04},
      {"P4 1 0", {5, 3}, 0x10, 0},    // 0x10 < 32
      {"B,1 x", {0, 2}, 0, 0x02},     // empty first field
      {"{0/0 note", {1, 1}, 0x01, 0x01},
      {"C7 1", {8, 0}, 0x80, 0},      // eight names take every digit
  };
  for (const auto& c : cases) {
    LineResult r = read_one(c.line, c.limits);
    ASSERT_TRUE(r.ok) << c.line << ": " << r.failure.message();
    EXPECT_TRUE(r.line.has_modifiers) << c.line;
    EXPECT_EQ(r.line.mask1, c.m1) << c.line;
    EXPECT_EQ(r.line.mask2, c.m2) << c.line;
  }
  // The modifier text is blanked before the argument is read.
  LineResult r = read_one("P13,2 1 0");
  EXPECT_EQ(r.line.text, "P" + bytes({1}));
  // With no names at all, only an empty mask passes.
  EXPECT_EQ(read_one("P1 1", {0, 0}).failure.number, pak::kModifierRange);
}

// The numbers are kept in the reader, not in the line, so they must be read before the next
// read_line(). Both 65535 and 0FFFFH wrap to -1 in 16 bits. numbers_read tells how many belong to
// the line: 3 for the second one, since the 9 behind the string is not reached, and 0 for a bare
// N.
TEST(PakLine, NumberLines) {
  pak::TextBytes src("N 1 2 3 4 5\nN 65535 0FFFFH 7 \"x\" 9\nN\n");
  pak::Reader r(src, "T.PAK");
  pak::Line l;
  ASSERT_TRUE(r.read_line(l));
  EXPECT_EQ(l.numbers_read, 5);
  EXPECT_EQ(r.numbers()[4], 5);
  ASSERT_TRUE(r.read_line(l));
  EXPECT_EQ(l.numbers_read, 3);  // the list ends at the string
  EXPECT_EQ(r.numbers()[0], -1);  // a 16-bit number
  EXPECT_EQ(r.numbers()[1], -1);
  EXPECT_EQ(r.numbers()[2], 7);
  ASSERT_TRUE(r.read_line(l));
  EXPECT_EQ(l.numbers_read, 0);
}

// A line that does not begin with a known capital type letter or sign is a comment; a small v or a
// leading blank is enough. The seven skipped lines, the empty one among them, still count, so
// error messages give the true line: T stands on 8. At the end read_line() returns false with
// failed() unset, which sets it apart from an error.
TEST(PakLine, CommentLinesAreSkippedButCounted) {
  pak::TextBytes src("Q quiet\n leading blank\nv 071387\nFonts\n5 lines\n\nmixed\nT Title\n");
  pak::Reader r(src, "T.PAK");
  pak::Line l;
  ASSERT_TRUE(r.read_line(l));
  EXPECT_EQ(l.type, 'T');
  EXPECT_EQ(r.line_number(), 8);
  EXPECT_FALSE(r.read_line(l));
  EXPECT_EQ(l.type, pak::kEndOfFile);
  EXPECT_FALSE(r.failed());
}

// The text of a number token is its decimal value before the cut to 16 bits: 2FH gives 47, and
// 99999 stays 99999 while the number wraps to 99999 - 2 * 65536 = -31073.
TEST(PakToken, Kinds) {
  struct Case {
    const char* text;
    int kind;
    int16_t number;
    std::string token_text;
  };
  const Case cases[] = {
      {"  47", pak::kNumber, 47, "47"},
      {"2FH", pak::kNumber, 47, "47"},
      {"0x20", pak::kNumber, 32, "32"},
      {"99999", pak::kNumber, static_cast<int16_t>(99999 - 65536), "99999"},
      {"'q'", pak::kCharacter, 0, "q"},
      {"\"say \"\"hi\"\"\"", pak::kString, 0, "say \"hi\""},
      {"   ", pak::kNoToken, 0, ""},
  };
  for (const auto& c : cases) {
    size_t pos = 0;
    pak::Token t;
    int err = 0;
    EXPECT_EQ(pak::read_token(c.text, pos, t, err), c.kind) << c.text;
    EXPECT_EQ(err, 0) << c.text;
    // The number is compared for number tokens alone; the 0 in the other rows is just a filler.
    if (c.kind == pak::kNumber) {
      EXPECT_EQ(t.number, c.number) << c.text;
    }
    EXPECT_EQ(t.text, c.token_text) << c.text;
  }
}

// The loop leaves at any result not above 0, so the check of k is what shows that the line was
// used up and no error cut it short.
TEST(PakToken, PositionMovesBehindEachToken) {
  std::string line = "1 'a' \"b c\" 2";
  size_t pos = 0;
  pak::Token t;
  int err = 0;
  std::vector<int> kinds;
  int k;
  while ((k = pak::read_token(line, pos, t, err)) > 0) kinds.push_back(k);
  EXPECT_EQ(k, pak::kNoToken);
  EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 1}));
}

// The length 25 is given because the text holds a NUL, where a plain literal would end. The e
// behind that NUL is lost with the rest of its line, and B g is never reached behind Ctrl-Z.
TEST(PakSource, TextModeLines) {
  // CR LF is a line end, a lone CR a blank, Ctrl-Z ends the text, NUL ends a line.
  pak::TextBytes src(std::string("B a\r\nB b\rc\nB d\0e\nB f\x1A" "B g\n", 25));
  pak::Reader r(src, "T.PAK");
  pak::Line l;
  std::vector<std::string> got;
  while (r.read_line(l)) got.push_back(l.text);
  EXPECT_FALSE(r.failed());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b c", "d", "f"}));
}

// 300 characters and the line feed make 301 = 126 + 126 + 49. The line feed arrives in the last
// chunk, so a chunk without one means that the line goes on.
TEST(PakSource, LongLinesComeIn126ByteChunks) {
  pak::TextBytes src(std::string(300, 'x') + "\n");
  std::string chunk;
  ASSERT_TRUE(src.next_chunk(chunk));
  EXPECT_EQ(chunk.size(), 126u);
  ASSERT_TRUE(src.next_chunk(chunk));
  EXPECT_EQ(chunk.size(), 126u);
  ASSERT_TRUE(src.next_chunk(chunk));
  EXPECT_EQ(chunk, std::string(48, 'x') + "\n");
  EXPECT_FALSE(src.next_chunk(chunk));
}

// The version line has to be read first. Skipping 2 sections passes two lines with a star, so T
// name comes next and T D is passed over. With no star left the skip returns 1 instead of 0.
TEST(PakReader, SkipToSection) {
  pak::TextBytes src("V 071387\nN 1 2 3 4\n*\nT D\n*\nT name\n");
  pak::Reader r(src, "velm.pcd");
  ASSERT_TRUE(r.check_version());
  EXPECT_EQ(r.skip_to_section(2), 0);
  pak::Line l;
  ASSERT_TRUE(r.read_line(l));
  EXPECT_EQ(l.text, "name");
  EXPECT_EQ(r.skip_to_section(1), 1);
}

// The call uses up the line it reports: after H the second call finds the end and gives 0. The
// comment in front is skipped as in read_line().
TEST(PakReader, NextLineType) {
  pak::TextBytes src("  comment\nH hidden\n");
  pak::Reader r(src, "T.PAK");
  EXPECT_EQ(r.next_line_type(), 'H');
  EXPECT_EQ(r.next_line_type(), 0);
}

}  // namespace
