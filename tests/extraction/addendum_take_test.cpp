// A section's addendum text taken from another report's addendum file:
// inserted at the cursor, appended or replacing the section, all or nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formpad/addendum/addendum_file.h"
#include "formpad/extraction/extraction.h"

namespace {

using fp::add::kEnd;
using fp::add::kNone;
using fp::extract::Take;

constexpr int kSection = 2;

// Fills a section with lines of text, each a paragraph of its own when
// marked with a trailing '<'.
void fill(fp::add::LinePool& pool, int section, const std::vector<std::string>& lines) {
  for (const std::string& t : lines) {
    const int16_t i = pool.append(section);
    // ASSERT_NE returns from fill alone, so when it fails the calling test runs on with the lines
    // added so far.
    ASSERT_NE(i, kNone);
    // "second<" is stored as "second" with kEnd set. The empty test comes first because back() on
    // an empty string is undefined.
    const bool end = !t.empty() && t.back() == '<';
    pool[i].set_text(end ? t.substr(0, t.size() - 1) : t);
    pool[i].line_flags = end ? kEnd : 0;
  }
}

// The section's lines as "text" or "text<" for a paragraph end.
std::vector<std::string> lines_of(const fp::add::LinePool& pool, int section) {
  std::vector<std::string> out;
  // Lines are chained by pool index through next, so the walk gives the section's order wherever
  // in the pool its lines sit.
  for (int16_t i = pool.head(section); i != kNone; i = pool[i].next)
    out.push_back(std::string(pool[i].text) + (pool[i].has(kEnd) ? "<" : ""));
  return out;
}

int16_t nth_line(const fp::add::LinePool& pool, int section, int n) {
  // n counts from 0, so 0 gives the head; a count past the last line gives kNone.
  int16_t i = pool.head(section);
  while (n-- > 0 && i != kNone) i = pool[i].next;
  return i;
}

// An addendum file whose section holds the lines.
fp::add::Bytes other_file(const std::vector<std::string>& lines) {
  auto pool = std::make_unique<fp::add::LinePool>();
  fill(*pool, kSection, lines);
  // Sections still without a line get an empty one. kSection has its head from fill already, even
  // for {""}, which leaves it a single line without text.
  for (int s = 0; s < fp::add::kSectionCount; ++s)
    if (pool->head(s) == kNone) (void)pool->append(s);
  bool counted = false;
  return fp::add::addendum_image(*pool, counted);
}

TEST(ExtractionAddendum, InsertAppendAndReplace) {
  struct Case {
    const char* what;
    Take how;
    // Both count from 0. Column 6 of "First line of mine" lies just after "First ", so the insert
    // cuts the line there; column 6 of "second" is its end, so that insert cuts nothing.
    int line, col;  // the cursor: line of the section, column
    std::vector<std::string> after;
    int line_after;  // the line to go on from
  };
  const std::vector<std::string> mine = {"First line of mine", "second<"};
  const std::vector<std::string> theirs = {"Other one", "other two<"};
  const Case cases[] = {
      {"R replaces the section", Take::kReplace, 1, 3, {"Other one", "other two<"}, 0},
      {"A adds after the last line", Take::kAppend, 0, 5, {"First line of mine", "second<", "Other one", "other two<"}, 0},
      {"I in the middle of a line splits it", Take::kInsert, 0, 6,
       {"First ", "Other one", "other two<", "line of mine", "second<"}, 0},
      {"I at the end of a line", Take::kInsert, 1, 6, {"First line of mine", "second<", "Other one", "other two<"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pool = std::make_unique<fp::add::LinePool>();
    fill(*pool, kSection, mine);
    const int free_before = pool->free_lines();
    // A pool index, not a line number: the call may move it to another line, as the replace case
    // expects.
    int16_t line = nth_line(*pool, kSection, c.line);
    int col = c.col;
    ASSERT_TRUE(fp::extract::take_addendum_section(*pool, kSection, other_file(theirs), c.how, line, col));
    EXPECT_EQ(lines_of(*pool, kSection), c.after);
    EXPECT_EQ(line, nth_line(*pool, kSection, c.line_after));
    // The pool must shrink by just the lines the section gained. The split insert goes from 2
    // lines to 5 and uses 3, two taken and one for the cut-off rest; replacing 2 by 2 uses none,
    // so the old lines have to go back to the pool.
    EXPECT_EQ(pool->free_lines(), free_before - (static_cast<int>(c.after.size()) - static_cast<int>(mine.size())));
  }
}

TEST(ExtractionAddendum, NothingChangesWhenNotAllCanBeTaken) {
  const std::vector<std::string> mine = {"Mine<"};
  fp::add::Bytes cut = other_file({"Other one", "other two<"});
  cut.resize(cut.size() / 2);
  fp::add::Bytes bad_version = other_file({"Other<"});
  bad_version[0] = 9;
  struct Case {
    const char* what;
    fp::add::Bytes file;
    Take how;
    // "Mine" takes one line and the filler kPoolSize - 3, so at most two are left for the three
    // lines to be taken.
    int fill_pool;  // lines used elsewhere first
  };
  const Case cases[] = {
      {"a cut file", cut, Take::kReplace, 0},
      {"an unknown version", bad_version, Take::kAppend, 0},
      {"no text in the other section", other_file({""}), Take::kInsert, 0},
      {"too few free lines", other_file({"a", "b", "c<"}), Take::kAppend, fp::add::kPoolSize - 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pool = std::make_unique<fp::add::LinePool>();
    fill(*pool, kSection, mine);
    // The filler goes into section 0, so the comparison of kSection below does not see it.
    for (int i = 0; i < c.fill_pool; ++i) (void)pool->append(0);
    int16_t line = pool->head(kSection);
    int col = 2;
    EXPECT_FALSE(fp::extract::take_addendum_section(*pool, kSection, c.file, c.how, line, col));
    // The section and the cursor must both be as before, so a caller can go on editing after a
    // refusal without looking up its line again.
    EXPECT_EQ(lines_of(*pool, kSection), mine);
    EXPECT_EQ(line, pool->head(kSection));
    EXPECT_EQ(col, 2);
  }
}

}  // namespace
