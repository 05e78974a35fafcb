// A spelling check of one text (a field's value or an addendum line): the
// text and the checker's answers in, the word to show highlighted and the
// edited text out. No screen, no dictionary: the shell asks the checker
// about each word the session hands it and the user about each word the
// checker does not know.
#pragma once
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace fp::spell {

// A word of the text (code page 437 bytes): where it starts and its length.
struct Word {
  size_t start = 0;
  size_t length = 0;
  bool operator==(const Word&) const = default;
};

// Words that "Ignore all" (or a word added to the personal list) lets pass
// for the rest of a check, in every text the check goes through.
using IgnoredWords = std::set<std::string>;

// Whether a byte is part of a word: letters (those of code page 437 too),
// and an apostrophe between two letters.
bool is_word_byte(unsigned char c);

class Session {
 public:
  Session(std::string text, const IgnoredWords& ignored) : text_(std::move(text)), ignored_(ignored) {}

  // The next word for the checker, from where the check stands; nothing
  // when the text is done. Words with digits, and ignored words, are passed.
  std::optional<Word> next_word();
  // The word's text.
  std::string word_text(const Word& w) const { return text_.substr(w.start, w.length); }

  // Answers for the word next_word gave: the check goes on after it.
  void known();  // the checker knows it
  void skip();   // the user lets it pass this once
  // The word becomes replacement; the check goes on after the replacement.
  // false (nothing changed) when the text would grow beyond limit characters.
  [[nodiscard]] bool replace(std::string_view replacement, size_t limit);

  const std::string& text() const { return text_; }
  bool changed() const { return changed_; }

 private:
  std::string text_;
  const IgnoredWords& ignored_;
  size_t pos_ = 0;
  std::optional<Word> asked_;
  bool changed_ = false;
};

}  // namespace fp::spell
