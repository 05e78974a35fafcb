// Entering one field: text-like kinds through the text field editor with
// the number and right-text formats applied on leaving, marks read as one
// key; and the old value kept when a field becomes current.
#include "formpad/screens/field_entry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_support.h"
#include "shared/loader_block.h"

namespace fp {

namespace {

namespace key = scr::key;

constexpr int kCValue = colour::kValue;
constexpr int kCBlank = colour::kBlank;
constexpr int kOldValueMax = 100;

// Formats apply only when the field is left towards another field by
// Enter, Tab or Shift-Tab.
bool formats_on(uint16_t k) { return k == key::kEnter || k == key::kTab || k == key::kShiftTab; }

std::string_view skip_blanks(std::string_view s) {
  size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string_view() : s.substr(p);
}

// The typed text is the zero text of the field's zero-text index.
bool zero_text_typed(sys::Runtime& rt, const form::FieldRecord& field, std::string_view text) {
  std::string zero = rt.seg().zero_screen_text(field.zero_index());
  std::string_view typed = scr::strip_trailing(skip_blanks(text));
  return scr::equal_no_case(typed, scr::strip_trailing(skip_blanks(zero)));
}

// Number and adjust: a text holding a number is written again by the number
// formatting. text is the editor's buffer (room for any field width).
void format_number_text(sys::Runtime& rt, const form::FieldRecord& field, char* text, uint16_t ending_key) {
  num::NumberText& num = rt.num;
  const int width = field.width;
  double value = num.read_number(std::string_view(text), width);
  bool holds_number = num.number_ok && std::strpbrk(text, "0123456789") != nullptr;
  if (value == 0 && zero_text_typed(rt, field, text)) holds_number = true;
  if (!holds_number || !formats_on(ending_key)) {
    // What this text set is not for the next number formatted elsewhere.
    num.k_flag = num.sign_flag = num.junk_flag = false;
    return;
  }
  if (field.field_kind() == form::kAdjust) num.sign_flag = rt.seg().byte(ldr::kPlusSign) != 0;
  num.format_number(value, text, width, field.format, field.kind);
  rt.screen.put_text(field.entry_row, field.entry_col, text, kCValue);
}

// Right text: moved to the right end of the field.
void align_right_text(sys::Runtime& rt, const form::FieldRecord& field, char* text, uint16_t ending_key) {
  if (!formats_on(ending_key)) return;
  std::string_view kept = scr::strip_trailing(std::string_view(text));
  if (kept.find_first_not_of(' ') == std::string_view::npos) return;
  std::string aligned = std::string(field.width - std::min<size_t>(kept.size(), field.width), ' ') +
                        std::string(kept.substr(0, field.width));
  std::memcpy(text, aligned.c_str(), aligned.size() + 1);
  rt.screen.put_text(field.entry_row, field.entry_col, text, kCValue);
}

uint16_t enter_text_like(sys::Runtime& rt, TextEditor& ed, ScreenState& screen, LoopState& st, form::FieldRecord& field,
                         form::FieldLayout* layouts, bool first_key) {
  // A one-line field describes itself in layout record 0.
  form::FieldLayout own = form::one_line_layout(field.width, field.entry_row, field.entry_col);
  const form::FieldLayout* layout = &own;
  if (layouts) {
    // The shown screen's records are checked against their count; a field
    // naming a record the screen lacks is edited as one line.
    bool has_record = layouts != screen.layouts.data() || field.group < screen.layouts.size();
    if (field.group == 0) layouts[0] = own;
    if (has_record) layout = &layouts[field.group];
  }
  ed.screen_convert(*layout);
  ed.init_text(field.value);
  // A field that becomes current starts its undo history.
  if (first_key) ed.start_history();
  // The typing, from the start or from where the last edit of this field stopped.
  const uint8_t kind = field.field_kind();
  ed.accented_letters = kind == form::kText || kind == form::kRightText;
  st.editing = &field;
  char* text = ed.edit_text(first_key ? 0 : screen.text_start, false);
  st.editing = nullptr;
  ed.accented_letters = true;
  screen.text_start = ed.text_pos();
  const size_t cut = std::min<size_t>(field.width, sys::kMsgBufSize - 1);
  if (std::strlen(text) > cut) text[cut] = '\0';
  uint16_t ending_key = rt.kb.peek_key();
  // The editor's status text goes.
  rt.screen.put_text(24, 1, std::string(8, ' '), kCBlank);
  // The formats of the kind, then the text becomes the value.
  switch (field.field_kind()) {
    case form::kNumber:
    case form::kAdjust: format_number_text(rt, field, text, ending_key); break;
    case form::kRightText: align_right_text(rt, field, text, ending_key); break;
  }
  set_field_value(field, text);
  return ending_key;
}

}  // namespace

uint16_t enter_field(sys::Runtime& rt, TextEditor& ed, ScreenState& screen, LoopState& st, form::FieldRecord* field,
                     form::FieldLayout* layouts, bool first_key) {
  if (is_text_like_kind(field->field_kind())) return enter_text_like(rt, ed, screen, st, *field, layouts, first_key);
  // Marks: the cursor on the (first) cell and one key (or a mouse press,
  // which the field editor takes to the field under it).
  rt.screen.set_cursor(field->entry_row, field->entry_col);
  for (;;) {
    const uint16_t k = rt.kb.get_key_or_press();
    if (k != scr::key::kMousePress || rt.kb.last_press.button == plat::MouseReport::kLeft) return k;
  }
}

int mark_key(sys::Runtime& rt, TextEditor& ed, form::FieldRecord* table, form::FieldLayout* layouts, int index,
             uint16_t key, int option_count) {
  form::FieldRecord& field = table[index];
  if (field.field_kind() == form::kBox) return box_key(rt, field, index, key);
  if (is_mark_kind(field.field_kind())) {
    if (option_count <= 0) option_count = group_records(table, index);
    return choice_key(rt, ed, table, layouts, index, key, option_count);
  }
  return index;
}

void keep_old_value(OldValue& old, form::FieldRecord* table, int index) {
  old = OldValue{};
  const form::FieldRecord& field = table[index];
  std::string_view v = field_value(field).substr(0, kOldValueMax);
  std::memcpy(old.text.data(), v.data(), v.size());
  const uint8_t kind = field.field_kind();
  if (is_mark_kind(kind) && kind != form::kBox) {
    int n = group_records(table, index, static_cast<int>(old.marks.size()));
    for (int i = 0; i < n; ++i) {
      std::string_view m = field_value(table[index + i]);
      old.marks[i] = m.empty() ? '\0' : m[0];
    }
  }
}

}  // namespace fp
