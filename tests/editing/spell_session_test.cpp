// The spelling session as data: a text and a checker's known words in, the
// words shown to the user (where they are) and the text after the user's
// answers out; and the text conversion for the checker.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "formpad/spelling/spell_checker.h"
#include "formpad/spelling/spell_session.h"

namespace {

using fp::spell::Session;
using fp::spell::Word;

// The words a checker knows (everything else is unknown).
const std::set<std::string> kKnown = {"the", "The", "house", "is", "red", "a", "it's", "garage", "and", "Caf\x82"};

struct Case {
  const char* what;
  std::string text;
  std::vector<std::string> answers;  // per unknown word: "skip", "ignore", "stop", or "=replacement"
  std::string want_text;
  std::vector<std::string> asked;    // "word@start" of each word shown
  size_t limit = 200;
};

// Runs a check as the shell does and returns the words shown.
std::vector<std::string> run(Session& s, const std::vector<std::string>& answers, fp::spell::IgnoredWords& ignored,
                             size_t limit) {
  std::vector<std::string> asked;
  size_t next = 0;
  while (auto w = s.next_word()) {
    const std::string word = s.word_text(*w);
    if (kKnown.count(word)) {
      s.known();
      continue;
    }
    asked.push_back(word + "@" + std::to_string(w->start));
    const std::string a = next < answers.size() ? answers[next++] : "skip";
    if (a == "stop") break;
    if (a == "ignore") ignored.insert(word);
    if (a[0] == '=') {
      if (!s.replace(a.substr(1), limit)) s.skip();
    } else {
      s.skip();
    }
  }
  return asked;
}

TEST(SpellSession, UnknownWordsAreShownAndNothingChangesWithoutAChoice) {
  const Case cases[] = {
      {"all known", "The house is red", {}, "The house is red", {}},
      {"a word replaced", "The hosue is red", {"=house"}, "The house is red", {"hosue@4"}},
      {"skipped", "The hosue is red", {"skip"}, "The hosue is red", {"hosue@4"}},
      {"ignore all lets later ones pass", "hosue and hosue", {"ignore"}, "hosue and hosue", {"hosue@0"}},
      {"skip asks again", "hosue and hosue", {"skip", "=house"}, "hosue and house", {"hosue@0", "hosue@10"}},
      {"the check goes on after a replacement", "teh garrage", {"=the", "=garage"}, "the garage",
       {"teh@0", "garrage@4"}},
      {"a replacement longer than the field allows is refused", "teh garage", {"=thethethe"}, "teh garage",
       {"teh@0"}, 12},
      {"stop keeps what was done", "teh hosue redd", {"=the", "stop"}, "the hosue redd", {"teh@0", "hosue@4"}},
      {"words with digits are passed", "Unit 12B a 3rd", {}, "Unit 12B a 3rd", {"Unit@0"}},
      {"an apostrophe inside a word", "it's 'redd'", {"=red"}, "it's 'red'", {"redd@6"}},
      {"punctuation around words", "(hosue), red!", {"=house"}, "(house), red!", {"hosue@1"}},
      {"code page letters are letters", "Caf\x82 Soci\x82t\x82", {}, "Caf\x82 Soci\x82t\x82", {"Soci\x82t\x82@5"}},
      {"an empty text", "", {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fp::spell::IgnoredWords ignored;
    Session s(c.text, ignored);
    const auto asked = run(s, c.answers, ignored, c.limit);
    EXPECT_EQ(s.text(), c.want_text);
    EXPECT_EQ(s.changed(), c.want_text != c.text);
    EXPECT_EQ(asked, c.asked);
  }
}

// Ignored words of one text pass in the next text of the same check.
TEST(SpellSession, IgnoredWordsLastForTheWholeCheck) {
  fp::spell::IgnoredWords ignored;
  Session first("Smyth and a hosue", ignored);
  EXPECT_EQ(run(first, {"ignore", "skip"}, ignored, 100), (std::vector<std::string>{"Smyth@0", "hosue@12"}));
  Session second("Smyth hosue", ignored);
  EXPECT_EQ(run(second, {"skip"}, ignored, 100), (std::vector<std::string>{"hosue@6"}));
}

TEST(SpellText, CodePageAndTheDictionarysEncoding) {
  struct Conv {
    std::string cp437;
    bool latin1;
    std::string dictionary;
  };
  const Conv cases[] = {
      {"house", false, "house"},
      {"Caf\x82", false, "Caf\xc3\xa9"},
      {"Caf\x82", true, "Caf\xe9"},
      {"Pe\xa4" "a", false, "Pe\xc3\xb1" "a"},
      {"\xe1", true, "\xdf"},  // sharp s
  };
  for (const Conv& c : cases) {
    SCOPED_TRACE(c.dictionary);
    EXPECT_EQ(fp::spell::cp437_to_dictionary(c.cp437, c.latin1), c.dictionary);
    EXPECT_EQ(fp::spell::dictionary_to_cp437(c.dictionary, c.latin1), c.cp437);
  }
  // A suggestion with a character the code page lacks is no suggestion.
  EXPECT_EQ(fp::spell::dictionary_to_cp437("\xc5\x93uvre", false), "");  // oe ligature
  // Box-drawing bytes have no Latin-1 form.
  EXPECT_EQ(fp::spell::cp437_to_dictionary("a\xc4", true), "");
}

}  // namespace
