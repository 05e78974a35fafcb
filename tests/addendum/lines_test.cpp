// The line pool: allocation, the free count, first text lines, print
// lines, rulers and re-flow, each as pool states before and after.
#include <gtest/gtest.h>

#include "tests/addendum/pool_text.h"

namespace addtest {
namespace {

using fp::add::BlockMarks;
using fp::add::kNone;

const std::string a77(77, 'a');
// Without a blank to break at, a line this long splits in the table below into a77 and a single
// "a".
const std::string a78(78, 'a');

// Sixteen words "abcd" with blanks between them: 79 characters cut to 78.
std::string words16() {
  std::string s;
  // The result keeps all 79 characters, and the cases cut it with substr(0, 78), which turns the
  // last word into "abc". The fifteen whole words before it take 15 * 4 + 14 = 74 characters,
  // hence the 74 in the expected lines.
  for (int i = 0; i < 16; ++i) s += i ? " abcd" : "abcd";
  return s;
}

TEST(Reflow, Table) {
  struct Case {
    const char* name;
    Lines before;
    int line;   // position in the section of the line re-flowed
    // The cases pass 1 to re-flow a single line and -1 to go on to the paragraph end; "next para<"
    // stays untouched under -1.
    int count;
    Lines after;
    int first;  // position of the returned line afterwards
  };
  const std::string w = words16();
  const Case cases[] = {
      {"78 characters without a blank: 77 and 1", {a78 + "<"}, 0, 1, {a77, "a<"}, 0},
      {"one word joined with a short line", {"word", "short<"}, 0, -1, {"word short<"}, 0},
      {"a hyphen joins without a blank", {"self-", "made<"}, 0, -1, {"self-made<"}, 0},
      {"a paragraph gathered up to its end", {"aaa", "bbb ccc", "ddd<", "next para<"}, 0, -1,
       {"aaa bbb ccc ddd<", "next para<"}, 0},
      {"an over-long line carries its last word",
       {w.substr(0, 78) + "<"}, 0, 1, {w.substr(0, 74), "abc<"}, 0},
      {"the carried word takes up a short line after it",
       {w.substr(0, 78), "xy<"}, 0, 1, {w.substr(0, 74), "abc xy<"}, 0},
      {"a blank typed at column 77 carries nothing", {a77 + " <"}, 0, 1, {a77 + "<"}, 0},
      {"an empty line inside a paragraph goes", {"aaa", "", "bbb<"}, 0, -1, {"aaa bbb<"}, 0},
      {"an empty first line goes, the next is returned", {"", "bbb<"}, 0, -1, {"bbb<"}, 0},
      {"an empty line with a paragraph end stays", {"aaa<", "<", "bbb<"}, 1, -1, {"aaa<", "<", "bbb<"}, 1},
      {"nothing is pulled from a ruler", {"aaa", "R:L....", "bbb<"}, 0, -1, {"aaa", "R:L....", "bbb<"}, 0},
      {"a ruler is returned unchanged", {"R:L....", "bbb<"}, 0, -1, {"R:L....", "bbb<"}, 0},
      {"a word longer than the room stays", {std::string(70, 'a'), "bbbbbbbbbb cc<"}, 0, 1,
       {std::string(70, 'a'), "bbbbbbbbbb cc<"}, 0},
      {"words that fit are pulled, the rest stays", {std::string(70, 'a'), "bb cc dddddddd<"}, 0, 1,
       {std::string(70, 'a') + " bb cc", "dddddddd<"}, 0},
      {"count 1 stops after one line", {"aa", "bb", "cc", "dd<"}, 0, 1, {"aa bb cc dd<"}, 0},
      {"flags of a split line stay on both parts", {"M:" + a78 + "<"}, 0, 1, {"M:" + a77, "M:a<"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinePool pool;
    const auto idx = fill(pool, 1, c.before);
    const int16_t first = pool.reflow(1, idx[static_cast<size_t>(c.line)], c.count, nullptr);
    EXPECT_EQ(dump(pool, 1), c.after);
    // The expected index is found by walking the chain after the call, since re-flow may drop the
    // line it was given. With {"", "bbb<"} the first line goes, so position 0 is then the line
    // that was second.
    int16_t want = pool.head(1);
    for (int i = 0; i < c.first; ++i) want = pool[want].next;
    EXPECT_EQ(first, want);
    expect_sound(pool);
  }
}

TEST(Reflow, BlockMarksFollowTheText) {
  struct Case {
    Lines before;
    // Columns count from 0 and the end column is the last marked character. In the first case
    // "ccc" covers 4 to 6 of its line; "aaa" and a joining blank put 4 characters before it,
    // giving 8 to 10.
    BlockMarks marks;  // lines as positions in the section
    BlockMarks want;
  };
  const Case cases[] = {
      // "ccc" pulled up onto the first line.
      {{"aaa", "bbb ccc<"}, {1, 4, 1, 6}, {0, 8, 0, 10}},
      // Marks behind what was pulled shift left on their own line.
      {{std::string(70, 'a'), "bb cc dddd<"}, {1, 6, 1, 9}, {1, 0, 1, 3}},
      // A mark on an emptied line that goes moves to the line that took its text.
      {{"aaa", "", "bbb<"}, {1, 0, 2, 2}, {0, 4, 0, 6}},
  };
  for (const Case& c : cases) {
    LinePool pool;
    const auto idx = fill(pool, 2, c.before);
    // reflow takes marks as pool indices, so the positions of the table are translated here and
    // translated back by pos below.
    BlockMarks m{idx[static_cast<size_t>(c.marks.begin_line)], c.marks.begin_col,
                 idx[static_cast<size_t>(c.marks.end_line)], c.marks.end_col};
    pool.reflow(2, idx[0], -1, &m);
    auto pos = [&](int16_t line) {
      int n = 0;
      for (int16_t i = pool.head(2); i != kNone; i = pool[i].next, ++n)
        if (i == line) return n;
      // No case expects -1, so a mark left on a line that is no longer in the section fails the
      // test.
      return -1;
    };
    EXPECT_EQ(pos(m.begin_line), c.want.begin_line);
    EXPECT_EQ(m.begin_col, c.want.begin_col);
    EXPECT_EQ(pos(m.end_line), c.want.end_line);
    EXPECT_EQ(m.end_col, c.want.end_col);
  }
}

TEST(Reflow, FullPoolCutsTheLineAndLosesNothingElse) {
  LinePool pool;
  const auto idx = fill(pool, 0, {a78 + "<"});
  // All sections draw on one pool, so filling section 6 leaves no line for the second part of the
  // split in section 0. The 78 characters and the paragraph end then stay on the one line.
  while (pool.append(6) != kNone) {
  }
  EXPECT_EQ(pool.reflow(0, idx[0], 1, nullptr), idx[0]);
  EXPECT_EQ(dump(pool, 0), Lines{a78 + "<"});
}

TEST(Pool, AllocationSkipsLinesFreedJustNow) {
  LinePool pool;
  EXPECT_EQ(pool.alloc_line(), 0);
  EXPECT_EQ(pool.alloc_line(), 1);
  pool.release_line(0);
  EXPECT_EQ(pool.alloc_line(), 2);
  EXPECT_EQ(pool.free_lines(), fp::add::kPoolSize - 2);
}

TEST(Pool, FreeCountAfterTheEditorsWork) {
  LinePool pool;
  for (int s = 0; s < fp::add::kSectionCount; ++s) fill(pool, s, {""});
  // This appends to the empty line already in section 3, making 7 + 2 = 9 lines in use. The single
  // empty line of each other section has no prev or next, just like a free line, and the recount
  // must still take it as used.
  fill(pool, 3, {"text", "more<"});
  pool.count_free_lines();
  EXPECT_EQ(pool.free_lines(), fp::add::kPoolSize - 9);
  expect_sound(pool);
}

TEST(Pool, FirstTextLine) {
  struct Case {
    Lines lines;
    // With 0, a section holding just rulers and default text gets a new empty line, which is
    // returned; with 1 the section stays as it is and kNone comes back.
    int skip;
    int want;  // position, -1 none
    // The added line also puts a paragraph end on the line before it, so "R:L.." becomes "R:L..<".
    Lines after;
  };
  const Case cases[] = {
      {{"R:L..", "D:def<", "mine<"}, 0, 2, {"R:L..", "D:def<", "mine<"}},
      {{"R:L..", "D:def<", "mine<"}, 1, 2, {"R:L..", "D:def<", "mine<"}},
      {{"D:def1", "D:def2<", "R:L..", "mine<"}, 1, 3, {"D:def1", "D:def2<", "R:L..", "mine<"}},
      {{"D:def1", "D:def2<"}, 0, 2, {"D:def1", "D:def2<", ""}},
      {{"D:def1", "D:def2<"}, 1, -1, {"D:def1", "D:def2<"}},
      {{"R:L.."}, 0, 1, {"R:L..<", ""}},
      {{""}, 0, 0, {""}},
  };
  for (const Case& c : cases) {
    LinePool pool;
    fill(pool, 4, c.lines);
    const int16_t got = pool.first_text_line(4, c.skip);
    int16_t want = kNone;
    if (c.want >= 0) {
      // This walk has to follow the call: for {"R:L.."} position 1 does not exist until
      // first_text_line has appended it.
      want = pool.head(4);
      for (int i = 0; i < c.want; ++i) want = pool[want].next;
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(dump(pool, 4), c.after);
    expect_sound(pool);
  }
}

TEST(Pool, PrintLinesAndRulers) {
  struct Case {
    Lines lines;
    int want;
  };
  // Rulers and empty lines at the end do not count, but an empty line between text lines does, so
  // "aaa<", "", "bbb<" gives 3.
  const Case cases[] = {
      {{""}, 0},
      {{"R:L..", "aaa", "", ""}, 1},
      {{"aaa<", "", "bbb<"}, 3},
      {{"R:L..", ""}, 0},
  };
  for (const Case& c : cases) {
    LinePool pool;
    fill(pool, 0, c.lines);
    EXPECT_EQ(pool.print_lines(0), c.want);
  }

  LinePool pool;
  const auto idx = fill(pool, 5, {"aaa", "bbb<"});
  // The ruler goes in before the given line, and the text line ahead of it gains a paragraph end:
  // "aaa" becomes "aaa<".
  const int16_t r = pool.insert_ruler(5, idx[1], dots("L...R"));
  EXPECT_EQ(dump(pool, 5), (Lines{"aaa<", "R:L...R", "bbb<"}));
  EXPECT_EQ(pool.insert_ruler(5, r, dots("D....")), pool.head(5) == r ? r : pool[r].prev);
  EXPECT_EQ(dump(pool, 5), (Lines{"aaa<", "R:D....", "R:L...R", "bbb<"}));
  // Inserting before the first line has no earlier line to link from, so the section's head itself
  // must move to the new ruler.
  const int16_t h = pool.insert_ruler(5, pool.head(5), dots("L"));
  EXPECT_EQ(pool.head(5), h);
  expect_sound(pool);
}

}  // namespace
}  // namespace addtest
