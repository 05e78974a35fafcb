// Field entry as a user meets it: keys typed into formpad through the
// loader, the screen it shows and the report file it saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/form_def.h"
#include "tests/support/suite_run.h"

namespace {

using testsupport::report_values;

// Field i of entry screen t, numbered across the whole form.
int field(int t, int i) { return form::FormDef::first_field(t) + i; }

// The text the snapshot shows at a field's value position.
std::string shown(const plat::Snapshot& s, int t, int i, int len) {
  form::FormDef def;
  const form::FieldRecord& f = def.table(t)[i];
  return s.text(f.entry_row, f.entry_col, len);
}

// The position code of the current field, shown after ten blanks on row 0.
std::string code(const plat::Snapshot& s) {
  std::string row = s.row(0);
  if (row.size() <= 10) return "";
  return row.substr(10, row.find(' ', 10) - 10);
}

constexpr int kInvoice = 8;

TEST(EntryE2e, InvoiceTotalsComputeThemselvesAndAreSaved) {
  testsupport::SuiteHome home;
  // A new report, the main menu, section D; six fields on to the detail
  // lines; two lines and an empty one (which jumps to "Invoice Total:"); a
  // tax rate; an amount paid left upwards (kept as typed), then with Enter.
  auto run = home.run("N" "INV<Enter>" "<F1>" "D" "<Enter*6>"
                      "Appraisal<Enter>" "100<Enter>" "Review<Enter>" "250.5<Enter>"
                      "<Enter><snap:jumped>"
                      "<Enter>" "6<Enter>" "<Enter>" "50<Up><snap:up>" "<Enter><Enter>" "<snap:invoice>"
                      "<F3>Y" "<snap:back><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& jumped = run.snap("jumped");
  EXPECT_EQ(code(jumped), "D-1-17") << jumped.screen();
  const plat::Snapshot& up = run.snap("up");
  EXPECT_EQ(shown(up, kInvoice, 19, 10), "50________") << up.screen();
  EXPECT_EQ(shown(up, kInvoice, 20, 10), "    321.53");
  const plat::Snapshot& inv = run.snap("invoice");
  EXPECT_EQ(shown(inv, kInvoice, 7, 10), "    100.00") << inv.screen();
  EXPECT_EQ(shown(inv, kInvoice, 9, 10), "    250.50");
  EXPECT_EQ(shown(inv, kInvoice, 16, 10), "    350.50");
  EXPECT_EQ(shown(inv, kInvoice, 18, 10), "     21.03");
  EXPECT_EQ(shown(inv, kInvoice, 19, 10), "     50.00");
  EXPECT_EQ(shown(inv, kInvoice, 20, 10), "    321.53");

  const auto values = report_values(testsupport::SuiteHome::read_file(home.data_file("INV.ECA")));
  ASSERT_EQ(values.size(), static_cast<size_t>(form::kFieldCount));
  const std::vector<std::pair<int, std::string>> expected = {
      {6, "Appraisal"},   {7, "    100.00"}, {8, "Review"}, {9, "    250.50"}, {10, ""}, {11, ""},
      {16, "    350.50"}, {17, "6"},         {18, "     21.03"}, {19, "     50.00"}, {20, "    321.53"},
  };
  for (const auto& [i, v] : expected) EXPECT_EQ(values[field(kInvoice, i)], v) << "field " << i;
}

TEST(EntryE2e, ParkingSpaceChoiceClearsTheOwnedAnswers) {
  testsupport::SuiteHome home;
  // Screen A-3 by PgDn twice (each answered "N" at the confirmation, which
  // stays on field 0), on to "Is the parking space(s)?" (field 15); a
  // letter there rings the bell and shows the option numbers; "2"
  // (Owned) moves to the deeded question, where "1" answers yes; back up
  // and "1" (Assigned) clears both and jumps to field 19.
  auto run = home.run("N" "PARK<Enter>" "<PgDn>N" "<PgDn>N" "<Enter*8>" "<snap:at15>"
                      "a<snap:letter>" "2<snap:owned>" "1<snap:deeded>" "<Up><Up>" "1<snap:assigned>"
                      "<F3>Y" "<snap:back><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(code(run.snap("at15")), "A-3-16") << run.snap("at15").screen();
  const plat::Snapshot& letter = run.snap("letter");
  EXPECT_EQ(code(letter), "A-3-16");
  EXPECT_EQ(letter.bells, 1);
  EXPECT_EQ(shown(letter, 2, 15, 1) + shown(letter, 2, 16, 1), "12") << letter.screen();
  EXPECT_EQ(code(run.snap("owned")), "A-3-18") << run.snap("owned").screen();
  EXPECT_EQ(code(run.snap("assigned")), "A-3-20") << run.snap("assigned").screen();
  const plat::Snapshot& deeded = run.snap("deeded");
  EXPECT_EQ(shown(deeded, 2, 16, 1), "X");
  EXPECT_EQ(shown(deeded, 2, 17, 1), "X");
  const plat::Snapshot& assigned = run.snap("assigned");
  EXPECT_EQ(shown(assigned, 2, 15, 1), "X");
  EXPECT_EQ(shown(assigned, 2, 16, 1), "_");
  EXPECT_EQ(shown(assigned, 2, 17, 1), "_");

  const auto values = report_values(testsupport::SuiteHome::read_file(home.data_file("PARK.ECA")));
  ASSERT_EQ(values.size(), static_cast<size_t>(form::kFieldCount));
  EXPECT_EQ(values[field(2, 15)], "X");
  for (int i : {16, 17, 18}) EXPECT_EQ(values[field(2, i)], "") << i;
}

TEST(EntryE2e, WholeYearsAndAccentedLettersAreKept) {
  testsupport::SuiteHome home;
  // Client typed in UTF-8 with accented letters; on to "Approximate Year
  // Built:" (field 14) and "Converted:" (16), typed as whole years; then a
  // number field on C-1, where an accented letter rings the bell.
  auto run = home.run("N" "ACC<Enter>" "Café Müller, Señor Groß<Enter>" "<Enter*10><snap:year>"
                      "2005<Enter>" "<Enter>" "1998<Enter><snap:years>"
                      "<F1>C" "1é5<snap:number>" "<Enter>" "<F3>Y" "<snap:back><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(code(run.snap("year")), "A-1-15") << run.snap("year").screen();
  const plat::Snapshot& years = run.snap("years");
  // The years stand alone after their labels, with no fixed "19" in front.
  EXPECT_EQ(years.text(19, 2, 31), "Approximate Year Built: 2005___") << years.screen();
  EXPECT_EQ(years.text(21, 2, 17), "Converted: 1998__");
  EXPECT_EQ(shown(years, 0, 0, 24), "Café Müller, Señor Groß_");
  const plat::Snapshot& number = run.snap("number");
  EXPECT_EQ(number.bells, 1) << number.screen();
  EXPECT_EQ(shown(number, 4, 0, 3), "15_");

  const auto values = report_values(testsupport::SuiteHome::read_file(home.data_file("ACC.ECA")));
  ASSERT_EQ(values.size(), static_cast<size_t>(form::kFieldCount));
  // Code page 437 bytes, as the DOS workstations read them.
  EXPECT_EQ(values[field(0, 0)], "Caf\x82 M\x81ller, Se\xA4or Gro\xE1");
  EXPECT_EQ(values[field(0, 14)], "2005");
  EXPECT_EQ(values[field(0, 16)], "1998");
  EXPECT_EQ(values[field(4, 0)].find_first_not_of(' '), values[field(4, 0)].find("15"));

  // Opened again, the name shows as typed.
  auto again = home.run("<F1>A<snap:a1><F3>Y<Esc>", {"C:\\TAMBO\\FORMPAD.EXE", "ACC.ECA"});
  EXPECT_EQ(shown(again.snap("a1"), 0, 0, 23), "Café Müller, Señor Groß") << again.snap("a1").screen();
}

}  // namespace
