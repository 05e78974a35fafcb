// The document and scrap libraries as the rest of formpad sees them: the
// document keys typed in a form field, and F6 handed back to the form screen.
#pragma once
#include <cstdint>

namespace fp {

struct Formpad;

class Library {
 public:
  // F6, Shift-F6 or Alt-F6 typed in a form text field.
  void document_key(Formpad& fp, uint16_t key);
  // F6 on the field at index of the current screen; returns the field to
  // go on with.
  [[nodiscard]] int field_documents(Formpad& fp, int index);
};

}  // namespace fp
