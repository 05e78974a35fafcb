/*
 * Steps through one text and hands out the words worth checking, one at a time. pos_ marks where
 * the search goes on, and asked_ holds the word that awaits an answer; replace works only while it
 * is set.
 */
#include "formpad/spelling/spell_session.h"

#include <algorithm>

#include "shared/keyboard.h"

namespace fp::spell {

namespace {
bool is_letter_byte(unsigned char c) { return scr::is_letter(c) || scr::is_cp437_letter(c); }
}  // namespace

bool is_word_byte(unsigned char c) { return is_letter_byte(c) || c == '\''; }

std::optional<Word> Session::next_word() {
  asked_.reset();
  const size_t n = text_.size();
  while (pos_ < n) {
    // A token runs over letters, digits and apostrophes.
    while (pos_ < n && !is_letter_byte(static_cast<unsigned char>(text_[pos_])) && !scr::is_digit(text_[pos_])) ++pos_;
    if (pos_ >= n) break;
    size_t end = pos_;
    bool digit = false;
    while (end < n) {
      const auto c = static_cast<unsigned char>(text_[end]);
      if (scr::is_digit(c)) {
        digit = true;
      } else if (c == '\'') {
        // Inside a word only ("it's"), not as a quote around it.
        if (end + 1 >= n || !is_letter_byte(static_cast<unsigned char>(text_[end + 1]))) break;
      } else if (!is_letter_byte(c)) {
        break;
      }
      ++end;
    }
    const Word w{pos_, end - pos_};
    // Moved on before the filter below, so a passed token such as "12B" is not found again.
    pos_ = end;
    if (digit || ignored_.count(word_text(w)) != 0) continue;
    asked_ = w;
    return w;
  }
  return std::nullopt;
}

void Session::known() { asked_.reset(); }

void Session::skip() { asked_.reset(); }

bool Session::replace(std::string_view replacement, size_t limit) {
  if (!asked_) return false;
  const Word w = *asked_;
  // The length after the change counts: 20 characters with a 3-letter word replaced by 5 letters
  // need a limit of at least 22.
  if (text_.size() - w.length + replacement.size() > limit) return false;
  text_.replace(w.start, w.length, replacement);
  // Resumes behind the new text, so the replacement is not checked itself.
  pos_ = w.start + replacement.size();
  changed_ = true;
  asked_.reset();
  return true;
}

}  // namespace fp::spell
