// A report typed through every section of the form: each value lands at the
// field number of its screen in the file, and the file formpad writes loads
// back to the same bytes on the next start.
#include <algorithm>
#include <iterator>

#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class FormpadTypedReport : public FormpadHome {};

TEST_F(FormpadTypedReport, ValuesTypedOnEverySectionLoadBackByteForByte) {
  write(home_.tambo_dir() / "ERCCA.FRM", "\"Lender\",10\r\n\"Fee\",12,NUMBER,2\r\n");
  // Each section is opened from the main menu; on section F, PgDn and "N"
  // at the confirmation go on to the next photo page.
  const std::string keys =
      "Alpha<Enter><F1>"
      "B1<F1>"
      "C12<Enter><F1>"
      "DDelta<Enter><F1>"
      "EEcho<Enter><F1>"
      "FFox1<PgDn>NFox2<PgDn>NFox3<F1>"
      "GLender Company<Enter>42.5<snap:g><Enter><F1><F3><Esc>";
  auto run = formpad(keys, {"TYPED.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("g")), "G-1-2") << run.snap("g").screen();

  const std::string file = read(data("TYPED.ECA"));
  const auto values = values_of(file);
  ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
  struct Expected {
    int field;
    std::string value;
  };
  const Expected expected[] = {
      {0, "Alpha"},   {62, "X"},      {96, std::string(13, ' ') + "12"},
      {136, "Delta"}, {171, "Echo"},  {188, "Fox1"},
      {231, "Fox2"},  {274, "Fox3"},  {317, "Lender Com"},  // cut to the custom width
      {318, "       42.50"},
  };
  size_t size = 129;
  for (int n = 0; n < kFields; ++n) size += values[n].size() + 1;
  EXPECT_EQ(file.size(), size);
  for (const Expected& e : expected) EXPECT_EQ(values[e.field], e.value) << "field " << e.field;
  for (int n = 0; n < kFields; ++n) {
    const bool typed = std::any_of(std::begin(expected), std::end(expected), [n](const Expected& e) { return e.field == n; });
    if (!typed && n != 156) {
      EXPECT_EQ(values[n], "") << "field " << n;
    }
  }
  EXPECT_EQ(file.substr(0, 7), std::string("ECA:\0\0\x05", 7));
  EXPECT_EQ(byte_at(file, 18), 'G');
  EXPECT_EQ(byte_at(file, 19), 0);
  EXPECT_EQ(byte_at(file, 20), 1);  // the "Fee" field, left by F1 at the confirmation
  EXPECT_EQ(byte_at(file, 127), reportbytes::checksum_of(values));
  EXPECT_EQ(byte_at(file, 128), 0x1A);

  // Saved on section G, the report opens in the main menu; left from there it
  // is written again with the same values, and the menu names no screen.
  auto again = formpad("<snap:menu><F3><Esc>", {"TYPED.ECA"});
  ASSERT_EQ(again.exit_code, 0) << again.output << again.trail();
  EXPECT_EQ(position_code(again.snap("menu")), "") << again.snap("menu").screen();
  const std::string resaved = read(data("TYPED.ECA"));
  ASSERT_EQ(resaved.size(), file.size());
  EXPECT_EQ(resaved.substr(0, 18), file.substr(0, 18));
  EXPECT_EQ(resaved.substr(21), file.substr(21));
  EXPECT_EQ(resaved.substr(18, 3), std::string("\0\0\xFF", 3));
}

}  // namespace
}  // namespace fpe2e
