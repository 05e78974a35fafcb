#include "formpad/screens/field_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formpad/app/safekeeping.h"
#include "formpad/screens/field_entry.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/popups.h"
#include "formpad/screens/saved_note.h"
#include "formpad/screens/screen_support.h"

namespace fp {

namespace {

namespace key = scr::key;

bool is_previous_key(uint16_t k) { return k == keys::kCtrlE || k == key::kF5 || k == key::kUp; }
bool is_stay_key(uint16_t k) { return k == keys::kCtrlD || k == key::kF8 || k == key::kRight; }
bool is_leave_key(uint16_t k) {
  return k == key::kF1 || k == key::kShiftF1 || k == key::kF3 || k == key::kPgUp || k == key::kPgDn ||
         k == key::kF10 || k == keys::kAltZ;
}
// Keys of companions and documents this form does not offer.
bool is_ignored_key(uint16_t k) {
  if (k == keys::kAltC || k == keys::kAltE || k == keys::kAltI || k == keys::kAltR || k == keys::kAltM ||
      k == keys::kAltO)
    return true;
  return (k >= key::kCtrlF1 && k <= keys::kCtrlF6) || (k >= key::kAlt1 && k <= keys::kAlt6);
}
// Keys after which the screen is left without the confirmation.
bool leaves_unasked(uint16_t k) {
  return k == key::kF1 || k == key::kShiftF1 || k == key::kF4 || k == keys::kUpPast || k == key::kPgUp ||
         k == key::kPgDn || k == kAltP;
}

int previous_field(const form::FieldRecord* table, int index) {
  int i = index - 1;
  while (i >= 0 && is_skipped_kind(table[i].field_kind())) --i;
  return i;
}

// The screen's section letter.
char section_of(const LoopState& st) { return st.cur_section; }

}  // namespace

int same_row_field(const form::FieldRecord* table, int index, bool forwards) {
  const int records = count_records(table);
  if (records == 0 || index < 0 || index >= records) return index;
  const uint8_t row = table[index].entry_row;
  int i = index;
  for (int step = 1; step < records; ++step) {
    i = forwards ? (i + 1) % records : (i + records - 1) % records;
    if (table[i].entry_row == row && !is_skipped_kind(table[i].field_kind())) return i;
  }
  return index;
}

int leave_confirmation(Formpad& fp, uint16_t& k) {
  sys::Runtime& rt = fp.rt;
  LoopState& st = fp.st;
  const int stay = std::max<int>(st.cur_field, 0);
  // Esc was pressed: leave without saving, or stay.
  if (k == key::kF3 && !st.save_on_exit) {
    if (exit_without_saving_popup(fp) == 1) return -1;
    st.save_on_exit = 1;
    return stay;
  }
  // Alt-Z: only after the ZAP question.
  if (k == keys::kAltZ) return zap_popup(fp.rt) == 1 ? -1 : stay;
  // Any other key: ask until an answer comes.
  const int count = fp.screen.field_count;
  int next = -2;
  bool saved = false;
  while (next == -2) {
    rt.screen.put_text(24, 0, k == key::kF3 ? "Are you sure <Y/N>? Y" : "Are these OK <Y/N>? Y", colour::kCurrent);
    rt.screen.set_cursor(24, 20);
    // A save here, or the automatic save of a screen that opens at this
    // question, says so until the answer.
    if (saved || st.autosaved) show_saved_until_key(fp.rt, saved ? SaveKind::kAsked : SaveKind::kAutomatic);
    saved = st.autosaved = false;
    uint16_t a = upper_key(rt.kb.get_key());
    if (a == key::kEnter) a = 'Y';
    if (a == 'Y') {
      next = -1;
    } else if (a == 'N' || keys::is_next_field_key(a)) {
      next = 0;
    } else if (is_previous_key(a)) {
      next = std::max(count - 1, 0);
    } else if (a == key::kF1 || a == key::kShiftF1 || a == key::kF3 || a == key::kPgUp || a == key::kPgDn) {
      k = a;
      next = -1;
    } else if (a == key::kF10) {
      k = key::kEsc;
      next = -1;
    } else if (is_first_group(a) || (a != 0 && a == section_of(fp.st))) {
      k = a;
      next = -1;
    } else if (a >= '0' && a <= '9') {
      next = (a - '0') * count / 10;
    } else if (a == key::kF2) {
      saved = save_report_and_addendum(fp);
    } else if (a == keys::kAltH) {
      show_help_topic(fp.rt, kHelpConfirm);
    }
  }
  clear_prompt_row(fp.rt);
  return next;
}

namespace {

// What a key that ended a field's entry does on the screen.
enum class FieldAction : uint8_t {
  kNext, kPrevious, kTab, kShiftTab, kStay, kEsc, kLeave, kPrint, kF4, kSave,
  kExtract, kDocuments, kCalculator, kIgnore, kMark, kClick, kNone,
};

FieldAction classify_field_key(uint16_t k, uint8_t kind) {
  if (keys::is_next_field_key(k)) return FieldAction::kNext;
  if (is_previous_key(k)) return FieldAction::kPrevious;
  if (k == key::kTab) return FieldAction::kTab;
  if (k == key::kShiftTab) return FieldAction::kShiftTab;
  if (is_stay_key(k)) return FieldAction::kStay;
  if (k == key::kEsc) return FieldAction::kEsc;
  if (is_leave_key(k)) return FieldAction::kLeave;
  if (k == kAltP) return FieldAction::kPrint;
  if (k == key::kF4) return FieldAction::kF4;
  if (k == key::kF2) return FieldAction::kSave;
  if (k == keys::kAltX) return FieldAction::kExtract;
  if (k == key::kF6) return FieldAction::kDocuments;
  if (k == key::kAltEquals) return FieldAction::kCalculator;
  if (is_ignored_key(k)) return FieldAction::kIgnore;
  if (k == key::kMousePress) return FieldAction::kClick;
  if (is_mark_kind(kind)) return FieldAction::kMark;
  return FieldAction::kNone;
}

struct FieldKeyContext {
  Formpad& fp;
  form::FieldRecord* table;
  form::FieldRecord& field;
  int records;
  int index;       // the field whose entry ended
  bool from_menu;
  uint16_t& key;   // the key, which an action may change
};

// Each action answers the field to go on with (-1: leave the screen).
int next_field(FieldKeyContext& c) {
  const int next = is_mark_kind(c.field.field_kind())
                       ? mark_key(c.fp.rt, c.fp.editor, c.table, c.fp.screen.layouts.data(), c.index, c.key, 0)
                       : c.index + 1;
  return next == c.index ? c.index + 1 : next;
}
int previous(FieldKeyContext& c) {
  const int next = previous_field(c.table, c.index);
  if (next >= 0) return next;
  c.key = keys::kUpPast;
  return -1;
}
int tab(FieldKeyContext& c) { return same_row_field(c.table, c.index, true); }
int shift_tab(FieldKeyContext& c) { return same_row_field(c.table, c.index, false); }
// The text editor goes on where it stopped (fp.screen.text_start).
int stay(FieldKeyContext& c) { return c.index; }
int esc(FieldKeyContext& c) {
  c.fp.st.save_on_exit = 0;
  c.key = key::kF3;
  return -1;
}
int leave(FieldKeyContext&) { return -1; }
// Print: saved and handed over as from the main menu, back to this field.
int print(FieldKeyContext& c) {
  c.fp.st.save_on_exit = 1;
  c.fp.st.print_from_screen = true;
  return -1;
}
int f4(FieldKeyContext& c) { return c.from_menu ? -1 : c.index; }
int save(FieldKeyContext& c) {
  const bool saved = save_report_and_addendum(c.fp);
  clear_prompt_row(c.fp.rt);
  if (saved) show_saved_until_key(c.fp.rt, SaveKind::kAsked);
  return c.index;
}
int extract(FieldKeyContext& c) {
  c.fp.extraction.extract_section(c.fp);
  return c.index;
}
int documents(FieldKeyContext& c) {
  const int d = c.fp.library.field_documents(c.fp, c.index);
  return d >= 0 && d < c.records ? d : c.index;
}
// The total goes in where the field's edit stopped; a number field's own
// decimals are those a quotient keeps.
int calculator(FieldKeyContext& c) {
  std::string text(field_value(c.field));
  int pos = c.fp.screen.text_start;
  const uint8_t kind = c.field.field_kind();
  const bool number = kind == form::kNumber || kind == form::kAdjust;
  const int decimals = number && c.field.decimals() >= 1 && c.field.decimals() <= 8 ? c.field.decimals() : -1;
  if (c.fp.calculator.run(c.fp.rt, c.fp.editor, text, pos, decimals)) {
    set_field_value(c.field, text);
    c.fp.screen.text_start = std::min<int>(pos, c.field.width);
  }
  return c.index;
}
// The field is entered again.
int ignore(FieldKeyContext& c) { return c.index; }
// A mouse press: the field under it (its entry cells or its label) becomes
// current; elsewhere the field stays current.
int click(FieldKeyContext& c) {
  const plat::MouseReport& at = c.fp.rt.kb.last_press;
  for (int i = 0; i < c.records; ++i) {
    const form::FieldRecord& f = c.table[i];
    if (is_skipped_kind(f.field_kind())) continue;
    const int label_len = f.label ? static_cast<int>(std::strlen(f.label)) : 0;
    const bool on_entry = at.row == f.entry_row && at.col >= f.entry_col && at.col < f.entry_col + std::max<int>(f.width, 1);
    const bool on_label = label_len > 0 && at.row == f.label_row && at.col >= f.label_col && at.col < f.label_col + label_len;
    if (on_entry || on_label) return i;
  }
  return c.index;
}
int mark(FieldKeyContext& c) {
  return mark_key(c.fp.rt, c.fp.editor, c.table, c.fp.screen.layouts.data(), c.index, c.key, 0);
}

using FieldKeyAction = int (*)(FieldKeyContext&);
struct FieldActionEntry {
  FieldAction action;
  FieldKeyAction run;
};
// In the order of FieldAction.
constexpr FieldActionEntry kFieldActions[] = {
    {FieldAction::kNext, next_field},      {FieldAction::kPrevious, previous},
    {FieldAction::kTab, tab},              {FieldAction::kShiftTab, shift_tab},
    {FieldAction::kStay, stay},            {FieldAction::kEsc, esc},
    {FieldAction::kLeave, leave},          {FieldAction::kPrint, print},
    {FieldAction::kF4, f4},                {FieldAction::kSave, save},
    {FieldAction::kExtract, extract},      {FieldAction::kDocuments, documents},
    {FieldAction::kCalculator, calculator}, {FieldAction::kIgnore, ignore},
    {FieldAction::kMark, mark},            {FieldAction::kClick, click},
    {FieldAction::kNone, ignore},
};
constexpr bool field_actions_in_order() {
  for (size_t i = 0; i < std::size(kFieldActions); ++i)
    if (static_cast<size_t>(kFieldActions[i].action) != i) return false;
  return std::size(kFieldActions) == static_cast<size_t>(FieldAction::kNone) + 1;
}
static_assert(field_actions_in_order(), "one action per FieldAction, in its order");

FieldKeyAction field_action(FieldAction a) { return kFieldActions[static_cast<size_t>(a)].run; }

}  // namespace

uint16_t field_editor(Formpad& fp, bool from_menu) {
  sys::Runtime& rt = fp.rt;
  LoopState& st = fp.st;
  ScreenState& s = fp.screen;
  form::FieldRecord* table = s.table;
  const int records = count_records(table);

  // The first field: a resumed one, the one to return to, or the first.
  int index;
  if (st.resume_field != -1) {
    index = st.resume_field;
    st.resume_field = -1;
  } else if (st.cur_field == -1 || st.return_field == -1) {
    index = 0;
  } else {
    index = st.return_field;
    st.return_field = -1;
  }
  // A position from an old file or another screen stays on this screen.
  index = std::clamp(index, 0, std::max(s.field_count - 1, 0));
  st.cur_field = -1;
  uint16_t k = 0;
  bool mark_text_shown = false;  // a box or choice may have left a text on row 24

  while (index != -1) {
    // Fields that cannot be current are passed over.
    while (index < records && is_skipped_kind(table[index].field_kind())) ++index;
    // Past the last record the screen is left with the key as it is; the
    // position code names the end record, so row 0 says where the user is
    // even on a screen without a field that can be current.
    if (index >= records) {
      show_position_code(fp.rt, fp.screen.screen, records);
      index = -1;
    } else {
      show_position_code(fp.rt, fp.screen.screen, index);
      // A field that becomes current: its old value, the text from its start.
      if (mark_text_shown) clear_prompt_row(fp.rt);
      bool first_entry = false;
      if (index != st.cur_field) {
        int ruled_before = before_field_rules({fp.rt, fp.pool, fp.old, fp.screen, fp.st}, index, k);
        if (ruled_before >= 0 && ruled_before < s.field_count && ruled_before != index) {
          index = ruled_before;
          continue;
        }
        keep_old_value(fp.old, table, index);
        st.entered_value = table[index].value ? table[index].value : "";
        s.text_start = 0;
        first_entry = true;
        st.cur_field = static_cast<int16_t>(index);
      }
      form::FieldRecord& field = table[index];
      const uint8_t kind = field.field_kind();
      // The current label, the status word and "MENU".
      rt.screen.put_text(field.label_row, field.label_col, field.label ? field.label : "", colour::kCurrent);
      show_status_word(fp.rt, fp.screen, fp.addendum, index);
      if (from_menu) rt.screen.put_text(24, 10, "MENU", colour::kStatus);
      // An automatic save on the way to this screen says so until the user's
      // first key (a key the program stacked goes to the question first).
      if (st.autosaved && rt.kb.counter() < 0) {
        st.autosaved = false;
        rt.screen.set_cursor(field.entry_row, field.entry_col);
        show_saved_until_key(fp.rt, SaveKind::kAutomatic);
      }
      // The entry ends with a key; a text's key is still on the key stack.
      k = enter_field(fp.rt, fp.editor, fp.screen, fp.st, &field, s.layouts.data(), first_entry);
      {
        // A change is kept in the recovery copy as the field is left.
        const std::string_view now = field.value ? field.value : "";
        const bool changed = now != st.entered_value;
        if (changed) st.entered_value = now;
        field_left(fp, changed);
      }
      if (is_text_like_kind(kind) && rt.kb.counter() >= 0 && rt.kb.peek_key() == k) rt.kb.get_key();
      mark_text_shown = is_mark_kind(kind);
      // What the key does.
      FieldKeyContext c{fp, table, field, records, index, from_menu, k};
      int next = field_action(classify_field_key(k, kind))(c);
      if (next != index) {
        // The libraries claimed on this field are given back.
        fp.library.leave_field(fp.rt);
        // The label goes back to its own colour.
        rt.screen.put_text(field.label_row, field.label_col, field.label ? field.label : "", colour::kLabel);
        // The rules of the field just left; -2 leaves the screen upwards.
        int ruled = field_rules(fp, next, k);
        if (ruled == -2) {
          next = -1;
          k = keys::kUpPast;
        } else if (ruled >= -1 && ruled <= s.field_count) {
          next = ruled;
        }
      }
      index = next;
    }
    // Leaving the screen asks first, except after the keys that page or go to the menu.
    if (index == -1 && !leaves_unasked(k)) index = leave_confirmation(fp, k);
  }
  return k;
}

}  // namespace fp
