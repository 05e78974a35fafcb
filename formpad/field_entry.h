// Field entry: how a value is typed into a field of each kind, the marks of
// boxes and choice groups, the old value kept when a field becomes current,
// and the form's own rules run when a field is left.
#pragma once
#include <cstdint>

#include "formpad/formpad_state.h"
#include "shared/field_layout.h"
#include "shared/form_def.h"

namespace fp {

// Enters the field (text-like kinds through the text field editor, marks
// directly). Returns the key that left it; for text-like kinds that key is
// also back on the key stack.
uint16_t enter_field(Formpad& fp, form::FieldRecord* field, form::FieldLayout* layouts, bool first_key);
// A key on a box or choice group at index; returns the next field index.
int mark_key(Formpad& fp, form::FieldRecord* table, form::FieldLayout* layouts, int index, uint16_t key,
             int option_count);
// Runs the rules that apply to the field just left (fp.st.cur_field on the
// shown screen); returns the next field index.
int field_rules(Formpad& fp, int next, uint16_t key);
// Remembers the value (and a choice's option marks) of the field at index.
void keep_old_value(Formpad& fp, form::FieldRecord* table, int index);
// The before-field and after-paint hooks (empty tables in this form).
int before_field_hooks(Formpad& fp, int next, uint16_t key);
void after_paint_hooks(Formpad& fp);

}  // namespace fp
