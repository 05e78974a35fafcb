// The text field editor: a field's text flows over the line slots of its
// layout and is typed with word wrap. One editor serves every text-like
// field of the form (and later the addendum line and prompted inputs).
//
// An edit is screen_convert(layout), init_text(value), edit_text(pos,
// restricted); edit_text pushes the key that ended it back on the keyboard
// and returns the text field buffer (the runtime's 1000-byte msg_buf).
#pragma once
#include <cstdint>
#include <functional>

#include "shared/field_layout.h"
#include "shared/runtime.h"

namespace fp {

enum class EditMode : uint8_t {
  kFormField,   // a field of an entry screen
  kComparable,  // form screens in comparables mode (help page 2)
  kAddendum,    // the addendum editor's line
};

// Keys that reach other parts of formpad. Unset hooks do nothing.
struct EditHooks {
  // Alt-A on a form field: the addendum sections keyed to this field.
  std::function<void()> open_addendum;
  // A printable key typed past a full form field with section_codes_on:
  // returns true when an addendum section took the typing over.
  std::function<bool(uint16_t key)> overflow_to_addendum;
};

class TextEditor {
 public:
  explicit TextEditor(sys::Runtime& rt);
  ~TextEditor();
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  // Builds the line slots of a layout (fatal "SCREEN_CONVERT: Text field too large").
  void screen_convert(const form::FieldLayout& layout);
  // Starts an edit with text (nullptr: empty) and shows it whole
  // (fatal "INIT_TEXT: String too long").
  void init_text(const char* text);
  // Redisplays from the cursor; returns whether the display is complete.
  bool show_from_cursor(bool forced);
  void clear_field();
  // The editing loop. Pushes the key that ended it back on rt.kb and
  // returns the text field buffer.
  char* edit_text(int start_pos, bool restricted);

  int text_pos() const;
  char* text();

  EditMode mode = EditMode::kFormField;
  int help_page = 0;  // Alt-H page of the current screen
  EditHooks hooks;

 private:
  struct State;
  sys::Runtime& rt_;
  State* st_;
};

}  // namespace fp
