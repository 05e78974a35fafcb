// The spelling checker: hunspell with a dictionary and the user's personal
// word list. The library is loaded on first use (dlopen), so that a formpad
// that never checks spelling neither loads it nor grows by it. Words go in
// and come out in code page 437; the checker works in the dictionary's
// encoding (UTF-8 or ISO 8859-1).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace fp::spell {

class Checker {
 public:
  // At most this many suggestions are asked for a word.
  static constexpr size_t kSuggestions = 5;

  Checker();
  ~Checker();
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // Loads hunspell and the dictionary (a path without ".aff"/".dic", or
  // with ".dic"), then the personal word list (one word a line, UTF-8;
  // missing is fine). false, with why, when it cannot.
  [[nodiscard]] bool load(const std::string& dictionary, const std::string& word_list, std::string& why);
  bool loaded() const;

  bool known(const std::string& cp437_word);
  // Up to kSuggestions, in the checker's order; those without a code page
  // 437 form are left out.
  std::vector<std::string> suggest(const std::string& cp437_word);
  // Adds the word to the checker and to the end of the personal word list;
  // false when the list cannot be written (the word is known for this run).
  [[nodiscard]] bool add(const std::string& cp437_word);

 private:
  struct Library;
  std::unique_ptr<Library> lib_;
  std::string word_list_;
  std::string words_;  // the personal word list's lines
};

// Text conversion between code page 437 and the dictionary's encoding
// (latin1 false: UTF-8). A character that has no form in the target gives
// an empty result.
std::string cp437_to_dictionary(const std::string& cp437, bool latin1);
std::string dictionary_to_cp437(const std::string& text, bool latin1);

}  // namespace fp::spell
