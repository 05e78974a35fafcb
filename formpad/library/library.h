// The document and scrap libraries as the rest of formpad sees them: the
// document keys typed in a form field, F6 handed back to the form screen
// (placing documents into the fields, saving a field group as a document),
// and the release of the libraries when the cursor leaves a field.
#pragma once
#include <cstdint>
#include <string>

#include "formpad/library/library_browser.h"
#include "formpad/text_editor/text_editor.h"

namespace sys {
class Runtime;
}

namespace fp {

struct Formpad;
struct LoopState;
struct ScreenState;

class Library {
 public:
  // What the text field editor does with a key after the library saw it.
  using KeyAction = FieldLinks::LibraryKey;
  // True while a document key sequence runs: every key goes to document_key.
  [[nodiscard]] bool sequence_running() const { return state.keys.active(); }
  // F6, Shift-F6 or Alt-F6 typed in a form text field, or any key while a
  // sequence runs, with the editor of the field.
  [[nodiscard]] KeyAction document_key(sys::Runtime& rt, const ScreenState& screen, const LoopState& st, TextEditor& ed,
                                       uint16_t key);
  // F6 on the field at index of the current screen; returns the field to
  // go on with.
  [[nodiscard]] int field_documents(Formpad& fp, int index);
  // The cursor left the field: its libraries are released.
  void leave_field(sys::Runtime& rt);
  // F6 (documents of the library of field_key) or Shift-F6 (scraps) in the
  // addendum editor, whose window has its left edge at column left and its
  // bottom row at bottom: the user types a number list on the bottom row (or
  // chooses in the browser); returns the first texts of the documents listed,
  // one blank before each after the first, to go in at the editor's cursor.
  // Empty when the user pressed Esc, or when the library is missing (which
  // "No Documents Available" says until a key is pressed).
  [[nodiscard]] std::string addendum_text(sys::Runtime& rt, const ScreenState& screen, const LoopState& st,
                                          uint16_t key, const std::string& field_key, int left, int bottom);

  LibraryState state;

 private:
  enum class Request : uint8_t { kNone, kInsert, kSave };
  Request request_ = Request::kNone;
  int cursor_ = 0;  // text position where the sequence ended
};

}  // namespace fp
