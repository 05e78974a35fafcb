// Blocks: copy, move and delete as pool states before and after, block
// file bytes written and read back, and the file chooser's rules.
#include <gtest/gtest.h>

#include "formpad/addendum/addendum_blocks.h"
#include "formpad/addendum/addendum_files_ui.h"
#include "tests/addendum/pool_text.h"

namespace addtest {
namespace {

using fp::add::BlockMarks;
using fp::add::Cursor;

// Positions in the section turned into pool indices.
int16_t at(const LinePool& p, int s, int pos) {
  // Follows next from the head pos times with no check for the end of the chain, so pos must be
  // below the section's line count; 0 gives the head itself.
  int16_t i = p.head(s);
  while (pos-- > 0) i = p[i].next;
  return i;
}

// Line counts from the top of the section and col from 0. The end spot of a block is inclusive:
// {0, 5} to {0, 9} of "0123456789abc" is "56789".
struct Spot {
  int line, col;
};

enum class Op { kCopy, kMove, kDelete };

TEST(Blocks, Table) {
  struct Case {
    const char* name;
    Op op;
    Lines before;
    Spot begin, end, cursor;
    bool done;
    Lines after;
  };
  // In the split case the block is "bbb" and "ccc", and the cursor at column 3 cuts "xxxyyy<" into
  // "xxx" and "yyy<". The pieces go in between, and "ccc" gains a paragraph end it did not have in
  // the source, which keeps it apart from "yyy". The move in front of its own line works alike:
  // "a", then "def<", then the rest "bc <". Refused rows repeat before as after, so a refusal that
  // had already changed the text would fail.
  const Case cases[] = {
      {"a one-line block copies exactly its characters", Op::kCopy, {"0123456789abc<", ""}, {0, 5}, {0, 9}, {1, 0},
       true, {"0123456789abc<", "56789<", ""}},
      {"a copy into the block itself is refused", Op::kCopy, {"aaa bbb", "ccc<"}, {0, 2}, {1, 1}, {0, 5}, false,
       {"aaa bbb", "ccc<"}},
      {"a copy inside a line splits it", Op::kCopy, {"aaa bbb", "ccc ddd<", "xxxyyy<"}, {0, 4}, {1, 2}, {2, 3}, true,
       {"aaa bbb", "ccc ddd<", "xxx", "bbb", "ccc<", "yyy<"}},
      {"a block that spans a ruler", Op::kCopy, {"aaa<", "R:L..", "bbb<"}, {0, 0}, {2, 2}, {2, 3}, true,
       {"aaa<", "R:L..", "bbb<", "aaa<", "R:L..", "bbb<"}},
      {"a move takes the text away from its place", Op::kMove, {"one two<", "three<"}, {0, 4}, {0, 6}, {1, 5},
       true, {"one <", "three<", "two<"}},
      {"a block moved into itself is refused", Op::kMove, {"one two<", "three<"}, {0, 0}, {1, 2}, {0, 5}, false,
       {"one two<", "three<"}},
      {"a move in front of its own line", Op::kMove, {"abc def<"}, {0, 4}, {0, 6}, {0, 1}, true,
       {"a", "def<", "bc <"}},
      {"delete inside one line", Op::kDelete, {"abc def ghi<"}, {0, 4}, {0, 6}, {0, 0}, true, {"abc  ghi<"}},
      {"delete over lines joins what is left", Op::kDelete, {"aaa bbb", "ccc", "ddd eee<", "fff<"}, {0, 4}, {2, 3},
       {1, 1}, true, {"aaa eee<", "fff<"}},
      {"delete of everything leaves one empty line", Op::kDelete, {"aaa", "bbb<"}, {0, 0}, {1, 2}, {1, 0}, true,
       {""}},
      {"a ruler that ends up after text ends its paragraph", Op::kDelete, {"aaa", "bbb", "R:L..", "ccc<"}, {1, 0},
       {1, 2}, {0, 0}, true, {"aaa<", "R:L..", "ccc<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinePool pool;
    fill(pool, 3, c.before);
    // Marks and cursor hold pool indices, not positions, so they can be worked out only after fill
    // has handed out the lines.
    BlockMarks m{at(pool, 3, c.begin.line), c.begin.col, at(pool, 3, c.end.line), c.end.col};
    Cursor cur{at(pool, 3, c.cursor.line), c.cursor.col};
    // The result of delete_block is not taken, so this stays true for the delete rows, which all
    // expect true.
    bool done = true;
    switch (c.op) {
      case Op::kCopy: done = fp::add::copy_block(pool, 3, cur, m); break;
      case Op::kMove: done = fp::add::move_block(pool, 3, cur, m); break;
      case Op::kDelete: fp::add::delete_block(pool, 3, cur, m); break;
    }
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(dump(pool, 3), c.after);
    expect_sound(pool);
    // A delete can remove the line the cursor was on: in "delete over lines" it starts on "ccc",
    // which is gone afterwards.
    EXPECT_GE(fp::add::index_in(pool, 3, cur.line), 0) << "the cursor stays on a line of the section";
  }
}

// Section 6 takes up the spare lines until two are free. The block alone would fit in them, but
// the split would not, so the copy has to be refused before it touches a link.
TEST(Blocks, RefusedWhenThePoolIsShort) {
  LinePool pool;
  fill(pool, 0, {"aaa", "bbb<", "xxxyyy<"});
  while (pool.free_lines() > 2) (void)pool.append(6);
  BlockMarks m{at(pool, 0, 0), 0, at(pool, 0, 1), 2};
  Cursor cur{at(pool, 0, 2), 3};  // splitting needs a third line
  EXPECT_FALSE(fp::add::copy_block(pool, 0, cur, m));
  EXPECT_EQ(dump(pool, 0), (Lines{"aaa", "bbb<", "xxxyyy<"}));
  expect_sound(pool);
  std::vector<fp::add::Line> lines;
  ASSERT_TRUE(fp::add::lines_of_text("one\r\ntwo\r\nthree", lines));
  EXPECT_FALSE(fp::add::insert_lines(pool, 0, cur, lines, m));
  EXPECT_EQ(dump(pool, 0), (Lines{"aaa", "bbb<", "xxxyyy<"}));
  expect_sound(pool);
}

TEST(BlockFiles, WrittenAndReadBackWithTheSameTextAndParagraphEnds) {
  LinePool pool;
  fill(pool, 2, {"First para line one", "line two<", "Second para<", "third xx yy<"});
  // Column 6 is the "p" of "para" and column 7 the second "x" of "third xx", so both ends cut into
  // a line.
  const BlockMarks m{at(pool, 2, 0), 6, at(pool, 2, 3), 7};
  const auto bytes = fp::add::block_file_bytes(pool, 2, m);
  // A line without a paragraph end is joined to the next by a blank; one with it ends in CR LF.
  // The last piece stops short of its line's end and gets neither.
  const std::string body = "para line one line two\r\nSecond para\r\nthird xx";
  // The lengths are given because a plain C string would stop at the first zero byte.
  const std::string whole_file = std::string("\xFF\x01\x01\x00", 4) + body + std::string("\0\x1A", 2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), whole_file);

  std::string text;
  ASSERT_TRUE(fp::add::block_file_text(bytes, text));
  EXPECT_EQ(text, body);
  LinePool into;
  fill(into, 0, {""});
  std::vector<fp::add::Line> lines;
  ASSERT_TRUE(fp::add::lines_of_text(text, lines));
  Cursor cur{into.head(0), 0};
  BlockMarks got;
  ASSERT_TRUE(fp::add::insert_lines(into, 0, cur, lines, got));
  // The break after "one" was not written, so the first paragraph comes back as one line. The
  // empty line that held the cursor now follows the inserted text.
  EXPECT_EQ(dump(into, 0), (Lines{"para line one line two<", "Second para<", "third xx", ""}));
  EXPECT_EQ(got.begin_line, into.head(0));
  expect_sound(into);

  // A block that reaches the end of its text ends with its paragraph end.
  const BlockMarks whole{at(pool, 2, 2), 0, at(pool, 2, 2), 10};
  const auto b2 = fp::add::block_file_bytes(pool, 2, whole);
  // Past the 4 header bytes: 11 characters, CR LF, the zero and 0x1A make 15.
  EXPECT_EQ(std::string(b2.begin() + 4, b2.end()), std::string("Second para\r\n\0\x1A", 15));

  // Long text is cut into lines of 77 at most; a file not begun with 511 is not read.
  ASSERT_TRUE(fp::add::lines_of_text(std::string(200, 'x'), lines));
  // 77 + 77 + 46 characters; the three lines left from the earlier call are replaced, not added
  // to.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].length(), 77);
  // The first word is 512 here, low byte first; the next file starts with 511 but ends inside the
  // header.
  EXPECT_FALSE(fp::add::block_file_text({0x00, 0x02, 0x01, 0x00, 'a'}, text));
  EXPECT_FALSE(fp::add::block_file_text({0xFF, 0x01}, text));
}

TEST(FileChooser, NamesAndPaths) {
  const std::string pattern = "C:\\TAMBO\\DOCS\\*.ECD";
  struct PathCase {
    const char* typed;
    const char* want;
  };
  // A bare name takes the folder of the pattern, and a path that ends in a backslash gets "*" for
  // its name. The extension .XD is kept, while .TXT gives way to .ECD.
  for (const PathCase& c : {PathCase{"NOTES", "C:\\TAMBO\\DOCS\\NOTES.ECD"},
                            PathCase{"NOTES.TXT", "C:\\TAMBO\\DOCS\\NOTES.ECD"},
                            PathCase{"NOTES.XD", "C:\\TAMBO\\DOCS\\NOTES.XD"},
                            PathCase{"C:\\OTHER\\*", "C:\\OTHER\\*.ECD"},
                            PathCase{"C:\\OTHER\\", "C:\\OTHER\\*.ECD"},
                            PathCase{"D:\\X\\B1.ECD", "D:\\X\\B1.ECD"}}) {
    EXPECT_EQ(fp::chooser::build_path(c.typed, pattern), c.want) << c.typed;
  }
  struct KeyCase {
    const char* name;
    char c;
    bool plain;
    bool ok;
  };
  // Each row asks whether c may follow the name typed so far. Eight characters before the dot and
  // three after are the limit, and a second dot is refused. Drive, backslash and "*" pass only
  // where plain is false, and even there a name of 20 characters takes no more.
  for (const KeyCase& c : {KeyCase{"ABCDEFGH", 'I', true, false}, KeyCase{"ABCDEFGH", '.', true, true},
                           KeyCase{"AB.CDE", 'F', true, false}, KeyCase{"AB", '-', true, false},
                           KeyCase{"C", ':', true, false}, KeyCase{"C", ':', false, true},
                           KeyCase{"C:", '\\', false, true}, KeyCase{"C:\\", '*', false, true},
                           KeyCase{"AB.C", '.', true, false}, KeyCase{"ABCDEFGHIJKLMNOPQRST", 'A', false, false}}) {
    EXPECT_EQ(fp::chooser::accepts(c.name, c.c, c.plain), c.ok) << c.name << " + " << c.c;
  }
  EXPECT_FALSE(fp::chooser::listable("SCRAP.ECD"));
  EXPECT_FALSE(fp::chooser::listable("scrap.ecd"));
  EXPECT_FALSE(fp::chooser::listable("C-1-14.ECD"));
  EXPECT_TRUE(fp::chooser::listable("NOTES1.ECD"));
}

}  // namespace
}  // namespace addtest
