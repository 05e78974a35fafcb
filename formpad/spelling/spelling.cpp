// The spelling check's screen: one window over the form for each word the
// dictionary does not know, the word highlighted in its text, the
// suggestions numbered, the answer read as one key.
#include "formpad/spelling/spelling.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "formpad/addendum/addendum_lines.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/saved_note.h"
#include "formpad/screens/screen_tables.h"
#include "platform/machine.h"
#include "platform/session_env.h"
#include "shared/form_def.h"
#include "shared/runtime.h"

namespace fp {

namespace {

namespace key = scr::key;

constexpr int kTop = 4, kLeft = 10, kBottom = 16, kRight = 69;
constexpr scr::Rect kArea{kTop, kLeft, kBottom + 1, kRight + 1};  // with the shadow
constexpr int kTextCol = kLeft + 2;
// 69 - 10 - 3 = 56 cells, columns 12 to 67, which leaves a blank column inside each border.
constexpr int kWidth = kRight - kLeft - 3;  // cells of a text line inside the box
constexpr int kBoxColour = 10, kWordColour = 9;
constexpr const char* kKeysLine = "1-5 Replace  S Skip  I Ignore all  A Add  Esc Stop";
constexpr const char* kDefaultDictionary = "/usr/share/hunspell/en_US";

enum class Choice : uint8_t { kReplace, kSkip, kIgnoreAll, kAdd, kStop };

struct Answer {
  Choice choice = Choice::kSkip;
  size_t suggestion = 0;  // for kReplace
};

// The window for one unknown word: where it is, the text around it with the
// word highlighted, the suggestions; the answer as one key.
Answer ask(sys::Runtime& rt, const std::string& where, const std::string& text, const spell::Word& w,
           const std::vector<std::string>& suggestions) {
  scr::Screen& screen = rt.screen;
  screen.save_area(kArea);
  screen.open_window(kLeft, kTop, kRight, kBottom, "SPELLING", kBoxColour);
  // The title takes the first row inside the box.
  screen.put_text_cut(kTop + 2, kTextCol, where, kBoxColour, kWidth);
  // As much of the text as the line holds, the word in the middle of it.
  size_t from = 0;
  if (text.size() > static_cast<size_t>(kWidth)) {
    // The inner min keeps the unsigned subtraction from wrapping when the word is longer than the
    // line; room is then 0 and the word starts the line.
    const size_t room = static_cast<size_t>(kWidth) - std::min(w.length, static_cast<size_t>(kWidth));
    // In a text of 100 with a 6-letter word at 50, room is 50 and from is 25, so cells 25 to 30
    // show the word. For a 5-letter word at 95, from would be 70 and is pulled back to 44, so that
    // the line stays full.
    from = w.start > room / 2 ? w.start - room / 2 : 0;
    from = std::min(from, text.size() - static_cast<size_t>(kWidth));
  }
  const size_t to = std::min(text.size(), from + static_cast<size_t>(kWidth));
  const int row = kTop + 4;
  // Clips a word longer than the line at the right edge. Since from never exceeds w.start, the
  // three pieces below join without a gap.
  const size_t word_end = std::min(w.start + w.length, to);
  screen.put_text(row, kTextCol, text.substr(from, w.start - from), kBoxColour);
  screen.put_text(row, kTextCol + static_cast<int>(w.start - from), text.substr(w.start, word_end - w.start),
                  kWordColour);
  screen.put_text(row, kTextCol + static_cast<int>(word_end - from), text.substr(word_end, to - word_end),
                  kBoxColour);
  if (suggestions.empty()) screen.put_text(kTop + 6, kTextCol, "No suggestions", kBoxColour);
  // Five suggestions fill rows 10 to 14 and the keys line takes row 15, so raising
  // Checker::kSuggestions needs a taller box and more digit keys.
  for (size_t i = 0; i < suggestions.size(); ++i)
    screen.put_text_cut(kTop + 6 + static_cast<int>(i), kTextCol,
                        std::string(1, static_cast<char>('1' + i)) + "  " + suggestions[i], kBoxColour, kWidth);
  screen.put_text(kBottom - 1, kTextCol, kKeysLine, kBoxColour);
  screen.set_cursor(row, kTextCol + static_cast<int>(w.start - from));
  Answer a;
  for (;;) {
    const uint16_t k = scr::upper_key(rt.kb.get_key());
    // Only digits that have a suggestion count: with two of them, 3 rings the bell. This keeps the
    // index in range for check.
    if (k >= '1' && k < '1' + suggestions.size()) {
      a = {Choice::kReplace, static_cast<size_t>(k - '1')};
    } else if (k == 'S') {
      a = {Choice::kSkip};
    } else if (k == 'I') {
      a = {Choice::kIgnoreAll};
    } else if (k == 'A') {
      a = {Choice::kAdd};
    } else if (k == key::kEsc) {
      a = {Choice::kStop};
    } else {
      plat::ring_bell();
      continue;
    }
    break;
  }
  screen.restore_area(kArea);
  return a;
}

// A variable that is set but empty is treated like one that is not set.
std::string setting(const char* name, const std::string& otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? v : otherwise;
}

}  // namespace

bool Spelling::ready(sys::Runtime& rt) {
  // Cleared before loading, so say_done stays silent if the checker turns out to be unavailable.
  ran_ = false;
  // Loading is tried once per object; after a failure the stored reason is shown again at each
  // check without a new attempt.
  if (!tried_) {
    tried_ = true;
    const std::string dictionary = setting(plat::env::kDictionary, kDefaultDictionary);
    if (!checker_.load(dictionary, setting(plat::env::kWordList, ""), why_)) why_ = "Spelling check: " + why_;
  }
  if (checker_.loaded()) return true;
  rt.screen.message_line(why_.substr(0, 75), rt.kb);
  return false;
}

// Runs one text through a session and asks the user about each unknown word. The caller's text is
// written only if something was replaced, and changed is only ever set, so the caller must start
// it at false. Stopping keeps the replacements made so far.
Spelling::Outcome Spelling::check(sys::Runtime& rt, std::string& text, size_t limit, const std::string& where,
                                  bool& changed) {
  spell::Session s(text, ignored_);
  Outcome outcome = Outcome::kDone;
  while (outcome == Outcome::kDone) {
    const std::optional<spell::Word> w = s.next_word();
    if (!w) break;
    const std::string word = s.word_text(*w);
    if (checker_.known(word)) {
      s.known();
      continue;
    }
    // Fetched once per word and reused if the window opens again after a refused replacement.
    const std::vector<std::string> suggestions = checker_.suggest(word);
    for (bool answered = false; !answered;) {
      const Answer a = ask(rt, where, s.text(), *w, suggestions);
      answered = true;
      switch (a.choice) {
        case Choice::kReplace:
          // A replacement the text has no room for is refused.
          if (!s.replace(suggestions[a.suggestion], limit)) {
            plat::ring_bell();
            // A refused replace leaves the session as it was, so the same word and position can be
            // asked about again.
            answered = false;
          }
          break;
        case Choice::kSkip:
          s.skip();
          break;
        case Choice::kAdd:
          if (!checker_.add(word)) plat::ring_bell();  // known for this run all the same
          [[fallthrough]];
        case Choice::kIgnoreAll:
          // The session holds a reference to this set, so later occurrences in the same text are
          // passed too.
          ignored_.insert(word);
          s.skip();
          break;
        case Choice::kStop:
          outcome = Outcome::kStopped;
          break;
      }
    }
  }
  if (s.changed()) {
    text = s.text();
    changed = true;
  }
  return outcome;
}

bool Spelling::check_text(sys::Runtime& rt, std::string& text, size_t limit, const std::string& where) {
  if (!ready(rt)) return false;
  // "Ignore all" lasts for one check, so each public check starts with an empty set.
  ignored_.clear();
  bool changed = false;
  // The outcome is not needed here: with a single text, stopping and finishing both end the check.
  check(rt, text, limit, where, changed);
  ran_ = true;
  corrected_ = changed;
  return changed;
}

// Follows the section's linked lines by index and passes over rulers. Each line is edited as a
// copy and written back only if it changed, also when the user stopped in that line, because
// stopped is tested only before the next one.
bool Spelling::section_lines(sys::Runtime& rt, add::LinePool& pool, int section, bool& stopped) {
  const std::string where = std::string("Addendum: ") + (add::kSections[static_cast<size_t>(section)].title + 3);
  bool changed = false;
  for (int16_t i = pool.head(section); i != add::kNone && !stopped; i = pool[i].next) {
    if (pool[i].has(add::kRuler)) continue;
    std::string text = pool[i].text;
    bool line_changed = false;
    stopped = check(rt, text, add::kLineCapacity, where, line_changed) == Outcome::kStopped;
    if (line_changed) {
      pool[i].set_text(text);
      changed = true;
    }
  }
  return changed;
}

bool Spelling::check_section(sys::Runtime& rt, add::LinePool& pool, int section) {
  if (!ready(rt)) return false;
  ignored_.clear();
  bool stopped = false;
  const bool changed = section_lines(rt, pool, section, stopped);
  ran_ = true;
  corrected_ = changed;
  return changed;
}

void Spelling::check_report(sys::Runtime& rt, form::FormDef& def, add::LinePool& pool) {
  if (!ready(rt)) return;
  // Cleared once for the whole report, so a word ignored on one screen is also passed on later
  // screens and in the addendum.
  ignored_.clear();
  bool stopped = false, changed = false;
  for (int n = 0; n < kScreenCount && !stopped; ++n) {
    const ScreenEntry& screen = screen_entry(n);
    form::FieldRecord* table = def.table(n);
    const int records = count_records(table);
    for (int i = 0; i < records && !stopped; ++i) {
      form::FieldRecord& field = table[i];
      const uint8_t kind = field.field_kind();
      // Other field kinds and empty values are never shown to the checker.
      if ((kind != form::kText && kind != form::kRightText) || field_value(field).empty()) continue;
      std::string text(field_value(field));
      const std::string where =
          position_code(screen.section, screen.page + 1, i + 1) + "  " + (field.label ? field.label : "");
      bool field_changed = false;
      stopped = check(rt, text, field.width, where, field_changed) == Outcome::kStopped;
      if (field_changed) {
        set_field_value(field, text);
        changed = true;
      }
    }
  }
  // The call must stand left of ||: the other way round, the first change would short-circuit it
  // and leave the remaining sections unchecked.
  for (int s = 0; s < add::kSectionCount && !stopped; ++s) changed = section_lines(rt, pool, s, stopped) || changed;
  ran_ = true;
  corrected_ = changed;
}

void Spelling::say_done(sys::Runtime& rt) {
  if (!ran_) return;
  // Cleared so that one check gives one note, however often this is called.
  ran_ = false;
  show_note_until_key(rt, corrected_ ? "Spelling corrected" : "Spelling checked");
}

}  // namespace fp
