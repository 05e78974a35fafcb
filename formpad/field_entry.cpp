// Stand-in until field entry lands.
#include "formpad/field_entry.h"

namespace fp {

// Blocks for one key and returns it; the field and its layouts are not touched.
uint16_t enter_field(Formpad& fp, form::FieldRecord*, form::FieldLayout*, bool) { return fp.rt.kb.get_key(); }
int mark_key(Formpad&, form::FieldRecord*, form::FieldLayout*, int index, uint16_t, int) { return index; }
// Passes the proposed index straight back, so the caller's move stands.
int field_rules(Formpad&, int next, uint16_t) { return next; }
void keep_old_value(Formpad&, form::FieldRecord*, int) {}
int before_field_hooks(Formpad&, int next, uint16_t) { return next; }
void after_paint_hooks(Formpad&) {}

}  // namespace fp
