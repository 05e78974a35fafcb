// Alt-K: the spelling check of a form field, of an addendum section, or
// (from the main menu) of every text field and addendum section of the
// report. Each word the dictionary does not know is shown highlighted in
// its text with up to five suggestions; the user replaces it, skips it,
// ignores it for the rest of the check or adds it to the personal word
// list. Nothing changes without the user's choice.
#pragma once
#include <string>

#include "formpad/spelling/spell_checker.h"
#include "formpad/spelling/spell_session.h"

namespace sys {
class Runtime;
}
namespace form {
class FormDef;
}
namespace fp {

namespace add {
class LinePool;
}

class Spelling {
 public:
  // The text of a field being edited (at most limit characters); true when
  // a word was replaced.
  bool check_text(sys::Runtime& rt, std::string& text, size_t limit, const std::string& where);
  // Every line of an addendum section; true when a word was replaced.
  bool check_section(sys::Runtime& rt, add::LinePool& pool, int section);
  // Every text field of the report, screen by screen, then every addendum section.
  void check_report(sys::Runtime& rt, form::FormDef& def, add::LinePool& pool);
  // After a check that ran, once the screen shows its result: "Spelling
  // checked" or "Spelling corrected" in the status area until the next key.
  void say_done(sys::Runtime& rt);

 private:
  enum class Outcome : uint8_t { kDone, kStopped };
  // Loads the checker on the first check; says why when it cannot.
  bool ready(sys::Runtime& rt);
  Outcome check(sys::Runtime& rt, std::string& text, size_t limit, const std::string& where, bool& changed);
  bool section_lines(sys::Runtime& rt, add::LinePool& pool, int section, bool& stopped);

  spell::Checker checker_;
  spell::IgnoredWords ignored_;  // for the check that runs
  bool tried_ = false;
  bool ran_ = false, corrected_ = false;  // the last check
  std::string why_;
};

}  // namespace fp
