// The addendum editor on a pool with no line left: typing into a full line,
// Enter, a new ruler and a tab are refused with the bell and nothing of the
// text is lost.
#include <gtest/gtest.h>

#include "formpad/addendum/addendum_editor.h"
#include "tests/addendum/pool_text.h"
#include "tests/field_entry/entry_fixture.h"

namespace addtest {
namespace {

// The editor on section 1 with the lines given, run over the keys (which
// end by leaving it); the section's lines afterwards.
struct EditorRun {
  explicit EditorRun(const std::string& keys) : p(options(keys)) {}
  static testsupport::RuntimeFixture::Options options(const std::string& keys) {
    testsupport::RuntimeFixture::Options o;
    o.script = keys;
    return o;
  }
  Lines edit(const Lines& lines, int at_line, int col) {
    p.rt.allocate_shared_buffers();
    p.pad.addendum.init_pool();
    LinePool& pool = p.pad.addendum.pool();
    const auto idx = fill(pool, 1, lines);
    for (int s = 0; s < fp::add::kSectionCount; ++s)
      if (pool.head(s) == fp::add::kNone) (void)pool.append(s);
    fp::addwin::open(p.pad.rt.screen);
    fp::AddendumEditor ed(p.pad, 1);
    ed.run(idx[static_cast<size_t>(at_line)], col, fp::addwin::kFirstRow + at_line);
    expect_sound(pool);
    return dump(pool, 1);
  }
  fetest::Pad p;
};

TEST(AddendumEditor, Keys) {
  struct Case {
    const char* keys;
    Lines before;
    int line, col;
    Lines after;
  };
  const Case cases[] = {
      // Typing past the end carries the last word on; the cursor follows it.
      {" bcdefghij<F3>", {std::string(70, 'a') + "<"}, 0, 70, {std::string(70, 'a'), "bcdefghij<"}},
      {" x<F3>", {std::string(77, 'a') + "<"}, 0, 77, {std::string(77, 'a'), "x<"}},
      {"<Enter><F3>", {"M:marked para<"}, 0, 12, {"M:marked para<", "<"}},
      {"<Enter><F3>", {"M:marked para<"}, 0, 6, {"M:marked<", "M: para<"}},
      {"<Del><F3>", {"first para<", "second<"}, 0, 10, {"first para second<"}},
      {"<C-y><F3>", {"MS:only line<"}, 0, 0, {""}},
      {"<C-y><F3>", {"one", "two<"}, 0, 0, {"two<"}},
      {"<A-m><F3>", {"a", "b<", "c<"}, 0, 0, {"M:a", "M:b<", "c<"}},
      {"<A-c><A-c><F3>", {"a", "b<"}, 1, 0, {"a", "b<"}},
      {"<A-i><F3>", {"text<"}, 0, 0, {"R:" + std::string(78, '.'), "text<"}},
      {"<Tab>123<F3>", {"R:" + std::string(10, '.') + "R", "ab<"}, 1, 2, {"R:" + std::string(10, '.') + "R", "ab     123<"}},
      {"<Tab>12.5<F3>", {"R:" + std::string(10, '.') + "D", "ab<"}, 1, 2, {"R:" + std::string(10, '.') + "D", "ab      12.5<"}},
      {"<Tab>7<F3>", {"R:" + std::string(10, '.') + "D", "ab<"}, 1, 2, {"R:" + std::string(10, '.') + "D", "ab       7<"}},
      // Esc with a block shown only hides it; the second leaves.
      {"<C-k>b<End><C-k>k<Esc><Esc>", {"keep<"}, 0, 0, {"keep<"}},
      {"<C-k>b<End><C-k>k<C-k>y<F3>", {"gone", "kept<"}, 0, 0, {"kept<"}},
      {"<C-k>b<Enter><Tab><C-y><Esc><Esc>", {"text<"}, 0, 0, {"text<"}},
      {"<C-k>?<snap:info>x<F3>", {"abc<"}, 0, 0, {"abc<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorRun r(c.keys);
    EXPECT_EQ(r.edit(c.before, c.line, c.col), c.after);
  }
}

TEST(AddendumEditor, InfoBoxNamesTheSeparateSheet) {
  EditorRun r("<C-k>?<snap:info>x<F3>");
  r.edit({"abc<", "R:L..", "def<"}, 0, 0);
  plat::Snapshot s;
  for (const plat::Snapshot& one : plat::read_snapshots(r.p.fx().temp_dir() + "/snapshots.txt"))
    if (one.label == "info") s = one;
  EXPECT_EQ(s.text(10, 15, 36), "Current Section Uses 3 Buffer Lines.");
  EXPECT_EQ(s.text(13, 15, 47), "This Section will be Printed on Separate Sheet.");
  EXPECT_EQ(s.text(14, 15, 39), "Current Section Contains 2 Print Lines.");
}

TEST(AddendumEditor, TheLastFreeLineRefusesWithoutLosingText) {
  const std::string line = std::string(40, 'a') + " " + std::string(36, 'b');  // 77 characters
  struct Case {
    const char* keys;
    Lines after;
  };
  const Case cases[] = {
      // The 78th character fits; the 79th is refused, the line's end stays.
      {"<Home><Right>XY<F3>", {"a" + std::string("X") + line.substr(1) + "<"}},
      {"<Enter><F3>", {line + "<"}},
      {"<A-i><F3>", {line + "<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testsupport::RuntimeFixture::Options o;
    o.script = c.keys;
    fetest::Pad p(o);
    p.rt.allocate_shared_buffers();
    fp::Addendum& a = p.pad.addendum;
    a.init_pool();
    LinePool& pool = a.pool();
    fill(pool, 1, {line + "<"});
    while (pool.append(6) != fp::add::kNone) {
    }
    fp::addwin::open(p.pad.rt.screen);
    fp::AddendumEditor ed(p.pad, 1);
    ed.run(pool.head(1), 0, fp::addwin::kFirstRow);
    EXPECT_EQ(dump(pool, 1), c.after);
    EXPECT_GE(p.fx().snap().bells, 1);
    expect_sound(pool);
  }
}

}  // namespace
}  // namespace addtest
