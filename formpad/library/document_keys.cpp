/*
 * Steps the document key sequence of a form field as a state machine and keeps the number list
 * typed on the way. doc_key reads the step held in KeyState, moves it on and answers with a Reply,
 * which the caller carries out before it feeds the next key. The list works out its chosen number
 * again from the text after an accepted change; doc_key sets it to -1 itself for a save without a
 * number.
 */
#include "formpad/library/document_keys.h"

#include <algorithm>

#include "platform/digits.h"
#include "shared/keyboard.h"

namespace fp::docs {

namespace k = scr::key;

bool NumberList::add(char c) {
  const bool digit = scr::is_digit(c);
  if ((!digit && c != ',') || text.size() >= static_cast<size_t>(kListMax)) return false;
  text.push_back(c);
  const size_t comma = text.rfind(',');
  const std::string_view last = std::string_view(text).substr(comma == std::string::npos ? 0 : comma + 1);
  // The character is appended first and taken back if the last number grew too high: after "51" a
  // 3 would make 513 and is refused. Right after a comma the last part is empty and passes.
  if (!last.empty() && !plat::read_decimal(last, kHighestNumber)) {
    text.pop_back();
    return false;
  }
  const std::vector<int> n = numbers();
  chosen = static_cast<int16_t>(n.empty() ? 0 : n.front());
  return true;
}

bool NumberList::backspace() {
  if (text.empty()) return false;
  text.pop_back();
  const std::vector<int> n = numbers();
  chosen = static_cast<int16_t>(n.empty() ? 0 : n.front());
  return true;
}

void NumberList::clear() {
  text.clear();
  chosen = 0;
}

std::vector<int> NumberList::numbers() const {
  std::vector<int> out;
  // The bound takes in text.size() so that the part after the last comma is read too; "3,,7" gives
  // 3 and 7, the empty part yielding nothing.
  for (size_t at = 0; at <= text.size();) {
    const size_t comma = std::min(text.find(',', at), text.size());
    if (const auto n = plat::read_decimal(std::string_view(text).substr(at, comma - at)))
      out.push_back(static_cast<int>(*n));
    at = comma + 1;
  }
  return out;
}

bool is_mark_motion_key(uint16_t key) {
  switch (key) {
    case k::kF5: case k::kF7: case k::kF8: case k::kF9: case k::kUp: case k::kDown: case k::kLeft:
    case k::kRight: case k::kCtrlLeft: case k::kCtrlRight:
      return true;
    default:
      return key == k::kCtrlS || key == k::kCtrlD || key == k::kCtrlA || key == k::kCtrlF || key == k::kCtrlE ||
             key == k::kCtrlX;
  }
}

namespace {
using scr::is_digit;

Reply cancel(KeyState& s) {
  Reply r;
  r.result = Result::kCancel;
  // Only the step is reset: the caller still needs the count of typed characters to take them out
  // of the field.
  r.drop_marks = s.mark[0] >= 0 || s.mark[1] >= 0;
  s.step = Step::kIdle;
  return r;
}

Reply finish(KeyState& s, Result result) {
  Reply r;
  r.result = result;
  s.save = result == Result::kSave;
  s.step = Step::kIdle;
  return r;
}

// A digit or comma for the number list: typed when the list takes it.
Reply list_key(NumberList& list, uint16_t key) {
  Reply r;
  // A refused key is used up as well, so it beeps but does not reach the field.
  r.result = Result::kIgnore;
  if (list.add(static_cast<char>(key))) r.type = static_cast<char>(key);
  else r.beep = true;
  return r;
}

Reply list_backspace(NumberList& list) {
  Reply r;
  r.result = Result::kIgnore;
  if (list.backspace()) r.untype = true;
  else r.beep = true;
  return r;
}
}  // namespace

Reply doc_key(KeyState& s, NumberList& list, uint16_t key, int cursor) {
  Reply r;
  switch (s.step) {
    case Step::kIdle:
      if (key == k::kF6 || key == kShiftF6) {
        // A new sequence starts from a fresh state, so no marks or typed count of an earlier one
        // carry over.
        s = KeyState{};
        s.kind = key == k::kF6 ? Kind::kDocuments : Kind::kScraps;
        s.step = Step::kStarted;
        list.clear();
        r.result = Result::kIgnore;
        r.type = '~';
        r.show_status = true;
      } else if (key == kAltF6) {
        s = KeyState{};
        s.kind = Kind::kScraps;
        s.step = Step::kMarking;
        s.mark[0] = cursor;
        list.clear();
        r.result = Result::kIgnore;
        r.set_mark = 0;
        r.show_status = true;
      }
      return r;
    case Step::kStarted:
      // Only documents have a save mode behind a second F6; after Shift-F6 this key cancels.
      if (key == k::kF6 && s.kind == Kind::kDocuments) {
        s.step = Step::kSaveMode;
        r.result = Result::kIgnore;
        r.type = '~';
        return r;
      }
      if (is_digit(key)) {
        r = list_key(list, key);
        if (r.type) s.step = Step::kNumber;
        return r;
      }
      // Enter with no number leaves the list empty, which the caller takes as a wish to choose in
      // the browser.
      if (key == k::kEnter) return finish(s, Result::kInsert);
      return cancel(s);
    case Step::kNumber:
      if (is_digit(key) || key == ',') return list_key(list, key);
      if (key == k::kBackspace) return list_backspace(list);
      if (key == k::kEnter) return finish(s, Result::kInsert);
      return cancel(s);
    case Step::kSaveMode:
      if (key == k::kF6) {
        // A third F6 drops the numbers typed so far and saves as a new document.
        list.clear();
        list.chosen = -1;
        return finish(s, Result::kSave);
      }
      if (is_digit(key) || key == ',') return list_key(list, key);
      if (key == k::kBackspace) return list_backspace(list);
      if (key == k::kEnter) {
        if (list.empty()) list.chosen = -1;
        return finish(s, Result::kSave);
      }
      return cancel(s);
    case Step::kMarking:
      if (is_mark_motion_key(key)) return r;  // the cursor moves
      if (key == kAltF6) {
        s.mark[1] = cursor;
        s.step = Step::kMarked;
        r.result = Result::kIgnore;
        r.set_mark = 1;
        return r;
      }
      // Any other key ends the marking and acts as usual.
      r.drop_marks = true;
      s.step = Step::kIdle;
      return r;
    case Step::kMarked:
      // One scrap is saved under one number, so a comma is not taken here and cancels.
      if (is_digit(key)) return list_key(list, key);
      if (key == k::kBackspace) return list_backspace(list);
      if (key == k::kEnter) {
        if (list.empty()) list.chosen = -1;
        return finish(s, Result::kSave);
      }
      return cancel(s);
  }
  return r;
}

}  // namespace fp::docs
