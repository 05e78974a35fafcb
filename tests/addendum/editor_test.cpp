// The addendum editor on a pool with no line left: typing into a full line,
// Enter, a new ruler and a tab are refused with the bell and nothing of the
// text is lost.
#include <gtest/gtest.h>

#include "formpad/addendum_editor.h"
#include "tests/addendum/pool_text.h"
#include "tests/field_entry/entry_fixture.h"

namespace addtest {
namespace {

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
    a.init_pool(p.pad);
    LinePool& pool = a.pool();
    fill(pool, 1, {line + "<"});
    while (pool.append(6) != fp::add::kNone) {
    }
    fp::addwin::open(p.pad);
    fp::AddendumEditor ed(p.pad, 1);
    ed.run(pool.head(1), 0, fp::addwin::kFirstRow);
    EXPECT_EQ(dump(pool, 1), c.after);
    EXPECT_GE(p.fx().snap().bells, 1);
    expect_sound(pool);
  }
}

}  // namespace
}  // namespace addtest
