// The calculator through the loader: Alt-= on a field, the total taken into
// the field at its cursor with F3 or nothing taken with Esc, and the report
// saved with what the field then holds.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class CalculatorE2e : public FormpadHome {
 protected:
  // A new report typed with keys, then saved from the main menu: the run and its values.
  testsupport::SuiteRun typed(const std::string& keys, std::vector<std::string>& values) {
    fs::remove(data("CALC.ECA"));
    auto run = formpad(keys + "<F1><F3><Esc>", {"CALC.ECA"});
    values = values_of(read(data("CALC.ECA")));
    return run;
  }
};

// The total goes into the field at its cursor with F3, nothing with Esc; its
// decimals are the operands' largest count, and a quotient's those it needs
// (four at most) or the number field's own.
TEST_F(CalculatorE2e, TotalGoesIntoTheFieldAtItsCursor) {
  struct Case {
    const char* what;
    const char* keys;
    int value;          // the report value that receives the total
    const char* want;
  };
  // PgDn asks "Are these OK" on the new screen, where Down goes to its first field.
  constexpr int kClient = 0, kRatio = 40, kInvoiceTotal = 152;
  const Case cases[] = {
      {"F3 after \"Price \"", "Price <A-=>((120+150)/2)x200<Enter><snap:calc><F3><snap:back>!<Enter>", kClient,
       "Price 27000!"},
      {"F3 on an empty field", "<A-=>1.5+2.25<F3>", kClient, "3.75"},
      {"Esc takes nothing", "Price <A-=>2+2<Enter><Esc><snap:back>!<Enter>", kClient, "Price !"},
      {"three decimals of an operand", "<A-=>1.125+1<F3><Enter>", kClient, "2.125"},
      {"eight decimals at most", "<A-=>0.123456789+1<F3><Enter>", kClient, "1.12345679"},
      {"a quotient into the text field Ratio", "<PgDn><PgDn><Down><Down><A-=>36/24<F3><Enter>", kRatio, "1.5"},
      {"four decimals at most", "<PgDn><PgDn><Down><Down><A-=>1/3<F3><Enter>", kRatio, "0.3333"},
      {"a quotient into a two-decimal field", "<F1>D<Down><Down><Down><Down><Down><Down><Down><A-=>36/24<F3><Enter>",
       kInvoiceTotal, "      1.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> values;
    auto run = typed(c.keys, values);
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
    EXPECT_EQ(values[static_cast<size_t>(c.value)], c.want);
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
