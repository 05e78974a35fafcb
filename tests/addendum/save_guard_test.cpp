// The addendum file takes the report's own name; where both would lie in
// one folder, a save of the addendum leaves the report alone.
#include <gtest/gtest.h>

#include "formpad/addendum/addendum_file.h"
#include "platform/dos.h"
#include "tests/field_entry/entry_fixture.h"

namespace addtest {
namespace {

TEST(AddendumSave, NeverWritesOverOrDeletesAReport) {
  for (bool with_text : {true, false}) {
    SCOPED_TRACE(with_text ? "text to save" : "nothing to save");
    fetest::Pad p;
    // Every path entry of this fixture names the root: the two files collide.
    ASSERT_EQ(fp::add::addendum_write_path(p.rt, "TEST.ECA"), p.rt.report_path("TEST.ECA"));
    ASSERT_EQ(p.pad.report.save(p.rt.report_path("TEST.ECA"), p.rt), 0);
    const auto before = dos::read_file("C:\\TEST.ECA");
    ASSERT_TRUE(before);
    p.pad.addendum.init_pool();
    auto& pool = p.pad.addendum.pool();
    for (int s = 0; s < fp::add::kSectionCount; ++s) (void)pool.append(s);
    if (with_text) pool[pool.head(1)].set_text("Text of my own");
    p.pad.addendum.save(p.pad.rt, p.pad.st.report_name);
    const auto after = dos::read_file("C:\\TEST.ECA");
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *before);
  }
}

}  // namespace
}  // namespace addtest
