/*
 * Forwards the text editor's requests to the addendum, spelling and library modules of the one
 * Formpad it refers to, passing along the shared runtime, screen or loop state they work on.
 */
#include "formpad/app/field_links.h"

#include "formpad/app/formpad_state.h"

namespace fp {

bool ProgramLinks::take_overflow(uint16_t key) { return fp_.addendum.take_overflow(fp_, key); }

void ProgramLinks::open_addendum() { fp_.addendum.open_from_field(fp_); }

// The check names the field by its label.
bool ProgramLinks::check_spelling(std::string& text, size_t limit) {
  const form::FieldRecord* field = fp_.st.editing;
  // With no field being edited, or a field without a label, the name is empty.
  const std::string where = field && field->label ? field->label : "";
  return fp_.spelling.check_text(fp_.rt, text, limit, where);
}

void ProgramLinks::spelling_done() { fp_.spelling.say_done(fp_.rt); }

bool ProgramLinks::library_sequence_running() const { return fp_.library.sequence_running(); }

FieldLinks::LibraryKey ProgramLinks::document_key(TextEditor& ed, uint16_t key) {
  return fp_.library.document_key(fp_.rt, fp_.screen, fp_.st, ed, key);
}

}  // namespace fp
