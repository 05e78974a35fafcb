// The text field editor as a user meets it: formpad started by the loader,
// text typed with word wrap into the wrapping "Homeowner:" field of the
// first entry screen, saved, and shown the same when the report is opened
// again.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "tests/formpad_e2e/formpad_home.h"
#include "tests/support/suite_run.h"

namespace {

// Rows 5 and 6 of the first screen: the field's first row from column 13
// (61 cells), its second from column 2 (28 cells).
std::string first_row(const plat::Snapshot& s) { return s.text(5, 13, 61); }
std::string second_row(const plat::Snapshot& s) { return s.text(6, 2, 28); }

TEST(TextEditorE2e, WrappedTextIsSavedAndShownAgain) {
  const std::string owner = "Robert and Mary Johnson, trustees of the Johnson Family Trusts of 1990";
  testsupport::SuiteHome home;
  auto run = home.run("N" "SMITH<Enter>" "<Down><Down>" + owner + "<snap:typed><Down><snap:left><F3><Enter><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& typed = run.snap("typed");
  // "Trusts" does not fit the first row and goes on to the second.
  EXPECT_EQ(first_row(typed), "Robert and Mary Johnson, trustees of the Johnson Family _____");
  EXPECT_EQ(second_row(typed), "Trusts of 1990______________");
  EXPECT_EQ(fpe2e::position_code(run.snap("left")), "A-1-4") << run.snap("left").screen();

  const auto values = fpe2e::values_of(testsupport::SuiteHome::read_file(home.data_file("SMITH.ECA")));
  ASSERT_GT(values.size(), 2u);
  EXPECT_EQ(values[2], owner);

  auto again = home.run("<snap:reload><F3><Enter><Esc>", {fpe2e::kFormpad, "SMITH.ECA"});
  ASSERT_EQ(again.exit_code, 0) << again.output << again.trail();
  EXPECT_EQ(first_row(again.snap("reload")), first_row(typed)) << again.snap("reload").screen();
  EXPECT_EQ(second_row(again.snap("reload")), second_row(typed));
}

// A word typed on past the end of the first row stays there until its
// blank, then moves to the second row.
TEST(TextEditorE2e, WordRunsPastTheRowWhileTypedThenWraps) {
  const std::string start = std::string(55, 'x') + " ";  // 5 cells left on the first row
  testsupport::SuiteHome home;
  auto run = home.run("N" "SMITH<Enter>" "<Down><Down>" + start + "Johnsons<snap:running> <snap:wrapped><F3><Enter><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("running").text(5, 13, 64), start + "Johnsons");
  EXPECT_EQ(first_row(run.snap("wrapped")), start + "_____");
  EXPECT_EQ(second_row(run.snap("wrapped")).substr(0, 10), "Johnsons _");
}

// A full field keeps its text: typed in front of a 42-character client name
// in the 47-character "Client:" field, "LEBLANC" loses its last two letters,
// each refused with the bell, and nothing of the name is pushed out.
// Typed on past the full "Homeowner:" field, every character that does not
// fit its rows is refused, and the field keeps what it shows.
TEST(TextEditorE2e, AFullFieldKeepsItsText) {
  const std::string name = "Müller & Peña Relocation, Société Générale";
  const std::string sentence =
      "Robert and Mary Johnson, trustees of the Johnson Family Trusts of 1990, and their heirs and assigns forever";
  testsupport::SuiteHome home;
  auto run = home.run("N" "SMITH<Enter>" + name + "<Home>LEBLANC<snap:client><Down><Down>" + sentence +
                      "<snap:owner><Down><F3><Enter><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("client").bells, 2);
  const auto values = fpe2e::values_of(testsupport::SuiteHome::read_file(home.data_file("SMITH.ECA")));
  ASSERT_GT(values.size(), 2u);
  EXPECT_EQ(plat::cp437_to_utf8(values[0]), "LEBLA" + name);
  // The owner field took as much of the sentence as its rows show.
  const std::string& owner = values[2];
  ASSERT_GT(owner.size(), 80u);
  EXPECT_EQ(owner, sentence.substr(0, owner.size()));
  EXPECT_EQ(run.snap("owner").bells, static_cast<int>(sentence.size() - owner.size()));
  EXPECT_EQ(first_row(run.snap("owner")) + " " + second_row(run.snap("owner")).substr(0, owner.size() - 56),
            owner.substr(0, 56) + "_____ " + owner.substr(56));
}

}  // namespace
