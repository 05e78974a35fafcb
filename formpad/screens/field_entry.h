// Field entry: how a value is typed into a field of each kind, the marks of
// boxes and choice groups, the old value kept when a field becomes current,
// and the form's own rules run when a field is left.
#pragma once
#include <cstdint>

#include "formpad/app/formpad_state.h"
#include "shared/field_layout.h"
#include "shared/form_def.h"

namespace fp {

// Enters the field. Text-like kinds (text, number, adjust, code, right text)
// run the text field editor over the field's layout record (layout 0 is
// filled for one-line fields), from text position 0 when first_key is set
// (the field has just become current), otherwise from screen.text_start;
// the editor's last position is left in screen.text_start. Numbers are
// formatted and right texts aligned when the key is Enter, Tab or
// Shift-Tab; the text, cut to the width, becomes the value. Boxes and
// choices put the cursor on their cell and read one key.
// Returns the key that left the field; for text-like kinds that key is also
// still on the key stack (the field editor takes it off).
uint16_t enter_field(sys::Runtime& rt, TextEditor& ed, ScreenState& screen, LoopState& st, form::FieldRecord* field,
                     form::FieldLayout* layouts, bool first_key);
// A key on the box or choice group at index (option_count records; 0 or
// less: counted from the table); returns the next field index: index to
// stay, the field after the box or the group to go on.
int mark_key(sys::Runtime& rt, TextEditor& ed, form::FieldRecord* table, form::FieldLayout* layouts, int index,
             uint16_t key, int option_count);
// Runs the rules that apply to the field just left (fp.st.cur_field on the
// screen fp.st.cur_section / fp.st.cur_page, table fp.screen.table) after
// emptying the buffer pool; returns the next field index. -2 asks the field
// editor to leave the screen upwards; answers below -2 or above the field
// count are not taken.
int field_rules(Formpad& fp, int next, uint16_t key);
// What the rules work with: the runtime, the buffer pool, the value the
// field held when it became current and the shown screen.
struct RuleServices {
  sys::Runtime& rt;
  BufferPool& pool;
  const OldValue& old;
  const ScreenState& screen;
  const LoopState& st;
};
// Remembers the value (first 100 characters) and a choice's option marks of
// the field at index.
void keep_old_value(OldValue& old, form::FieldRecord* table, int index);
// The rules run before a field becomes current and after a screen is
// painted (empty tables in this form).
int before_field_rules(const RuleServices& svc, int next, uint16_t key);
void after_paint_rules(const RuleServices& svc);

}  // namespace fp
