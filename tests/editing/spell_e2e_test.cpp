// The spelling check with hunspell's American English dictionary: the
// checker itself, and Alt-K through the loader in a field, in the main menu
// (every field and addendum section) and in the addendum editor.
#include <algorithm>
#include <fstream>

#include "formpad/spelling/spell_checker.h"
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

constexpr const char* kDictionary = "/usr/share/hunspell/en_US";

// The number key that picks a suggestion for word ("?" when hunspell does not offer it).
std::string key_for(const std::string& word, const std::string& want) {
  fp::spell::Checker c;
  std::string why;
  if (!c.load(kDictionary, "", why)) return "?";
  const auto s = c.suggest(word);
  const auto at = std::find(s.begin(), s.end(), want);
  return at == s.end() ? "?" : std::string(1, static_cast<char>('1' + (at - s.begin())));
}

TEST(SpellChecker, KnowsSuggestsAndLearns) {
  const fs::path dir = fs::temp_directory_path() / ("spell" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string words = (dir / "words.txt").string();
  fp::spell::Checker missing;
  std::string why;
  EXPECT_FALSE(missing.load((dir / "none").string(), words, why));
  EXPECT_NE(why.find("no dictionary"), std::string::npos) << why;

  fp::spell::Checker c;
  ASSERT_TRUE(c.load(kDictionary, words, why)) << why;
  EXPECT_TRUE(c.known("house"));
  EXPECT_FALSE(c.known("hosue"));
  const auto s = c.suggest("hosue");
  EXPECT_LE(s.size(), fp::spell::Checker::kSuggestions);
  EXPECT_NE(std::find(s.begin(), s.end(), "house"), s.end());
  EXPECT_FALSE(c.known("Tamboville"));
  ASSERT_TRUE(c.add("Tamboville"));
  EXPECT_TRUE(c.known("Tamboville"));
  EXPECT_EQ(testsupport::SuiteHome::read_file(words), "Tamboville\n");
  fp::spell::Checker again;
  ASSERT_TRUE(again.load(kDictionary, words, why));
  EXPECT_TRUE(again.known("Tamboville"));
  fs::remove_all(dir);
}

class SpellE2e : public FormpadHome {};

// Alt-K in a field shows the unknown word highlighted in its text with the
// suggestions; a number replaces it, and the field is saved so.
TEST_F(SpellE2e, ASpellCheckInAFieldReplacesAWord) {
  const std::string pick = key_for("hosue", "house");
  ASSERT_NE(pick, "?");
  auto run = formpad("The hosue is red<A-k><snap:asked>" + pick + "<snap:done><Enter><F1><F3><Esc>", {"SPELL.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& asked = run.snap("asked");
  EXPECT_TRUE(asked.contains("SPELLING")) << asked.screen();
  EXPECT_TRUE(asked.contains("Client:")) << asked.screen();
  // The text with the word in the highlight colour, the suggestions below.
  EXPECT_EQ(asked.text(8, 12, 16), "The hosue is red") << asked.screen();
  EXPECT_EQ(asked.attr(8, 16), asked.attr(8, 20));
  EXPECT_NE(asked.attr(8, 16), asked.attr(8, 12));
  EXPECT_EQ(asked.text(9 + (pick[0] - '0'), 12, 8), pick + "  house") << asked.screen();
  EXPECT_TRUE(asked.contains("1-5 Replace  S Skip  I Ignore all  A Add  Esc Stop"));
  const plat::Snapshot& done = run.snap("done");
  EXPECT_FALSE(done.contains("SPELLING")) << done.screen();
  EXPECT_EQ(done.text(3, 10, 16), "The house is red") << done.screen();
  EXPECT_EQ(done.text(24, 50, 22), "Spelling corrected    ");
  EXPECT_EQ(values_of(read(data("SPELL.ECA")))[0], "The house is red");
}

// From the main menu every text field and addendum section is checked in
// turn; Skip, Ignore all and Add change nothing, Add puts the word on the
// personal list beside the configuration.
TEST_F(SpellE2e, TheMainMenuChecksEveryFieldAndSection) {
  const std::string pick = key_for("teh", "the");
  ASSERT_NE(pick, "?");
  const std::string keys =
      "Tamboville hosue<Enter>hosue Lane<F1><A-a><Down><Enter>A teh fee.<F3><Esc>"
      "<A-k><snap:first>A<snap:second>I<snap:third>" + pick + "<snap:done><F3><Esc>";
  auto run = formpad(keys, {"SPELL.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(run.snap("first").contains("A-1-1  Client:")) << run.snap("first").screen();
  EXPECT_EQ(run.snap("first").text(8, 12, 16), "Tamboville hosue");
  EXPECT_TRUE(run.snap("second").contains("A-1-1  Client:"));
  EXPECT_EQ(run.snap("second").attr(8, 23), run.snap("second").attr(8, 26)) << "hosue highlighted";
  // Ignored in the first field, "hosue" passes in the second; the addendum is next.
  EXPECT_TRUE(run.snap("third").contains("Addendum: C. Other fees")) << run.snap("third").screen();
  EXPECT_EQ(run.snap("done").text(24, 50, 22), "Spelling corrected    ");
  const auto values = values_of(read(data("SPELL.ECA")));
  EXPECT_EQ(values[0], "Tamboville hosue");
  EXPECT_EQ(values[1], "hosue Lane");
  EXPECT_EQ(read(home_.config_file().parent_path() / "words.txt"), "Tamboville\n");
  EXPECT_NE(read(home_.tambo_dir() / "ADDENDA" / "SPELL.ECA").find("A the fee."), std::string::npos);
}

// In the addendum editor Alt-K checks the open section; Esc stops the check
// and leaves the text as it is.
TEST_F(SpellE2e, TheAddendumEditorChecksItsSection) {
  auto run = formpad("<F1><A-a><Down><Enter>A hosue fee.<A-k><snap:asked><Esc><snap:stopped>x<F3><Esc><F3><Esc>",
                     {"SPELL.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(run.snap("asked").contains("Addendum: C. Other fees")) << run.snap("asked").screen();
  EXPECT_EQ(run.snap("asked").text(8, 12, 12), "A hosue fee.");
  EXPECT_FALSE(run.snap("stopped").contains("SPELLING"));
  EXPECT_EQ(run.snap("stopped").text(14, 1, 12), "A hosue fee.");
  EXPECT_EQ(run.snap("stopped").text(24, 50, 22), "Spelling checked      ");
}

}  // namespace
}  // namespace fpe2e
