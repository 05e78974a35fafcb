// The calculator through the loader: Alt-= on a field, the total taken into
// the field at its cursor with F3 or nothing taken with Esc, and the report
// saved with what the field then holds.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class CalculatorE2e : public FormpadHome {};

TEST_F(CalculatorE2e, TotalGoesIntoTheFieldAtItsCursor) {
  struct Case {
    const char* what;
    const char* keys;
    const char* value;  // field A-1-1 (the first value of the file)
  };
  const Case cases[] = {
      {"F3 after \"Price \"", "Price <A-=>((120+150)/2)x200<Enter><snap:calc><F3><snap:back>!<Enter>", "Price 27000!"},
      {"F3 on an empty field", "<A-=>1.5+2.25<F3>", "3.75"},
      {"Esc takes nothing", "Price <A-=>2+2<Enter><Esc><snap:back>!<Enter>", "Price !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(data("CALC.ECA"));
    auto run = formpad(std::string(c.keys) + "<F1><F3><Esc>", {"CALC.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    const auto values = values_of(read(data("CALC.ECA")));
    ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
    EXPECT_EQ(values[0], c.value);
    if (run.has_snap("calc")) {
      const plat::Snapshot& s = run.snap("calc");
      EXPECT_TRUE(s.contains("TOV CALCULATOR")) << s.screen();
      EXPECT_EQ(s.text(10, 25, 10), "     27000") << s.screen();
    }
    if (run.has_snap("back")) {
      const plat::Snapshot& s = run.snap("back");
      EXPECT_FALSE(s.contains("TOV CALCULATOR")) << s.screen();
      EXPECT_EQ(position_code(s), "A-1-1") << s.screen();
    }
  }
}

}  // namespace
}  // namespace fpe2e
