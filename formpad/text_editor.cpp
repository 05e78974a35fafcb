// Stand-in until the text field editor lands: keeps the text, edits nothing.
#include "formpad/text_editor.h"

#include <cstdio>
#include <cstring>

namespace fp {

struct TextEditor::State {
  form::FieldLayout layout;
  int pos = 0;
};

TextEditor::TextEditor(sys::Runtime& rt) : rt_(rt), st_(new State) {}
TextEditor::~TextEditor() { delete st_; }

void TextEditor::screen_convert(const form::FieldLayout& layout) { st_->layout = layout; }
void TextEditor::init_text(const char* t) {
  // Cuts the text to the buffer's size, terminator included; a null pointer gives an empty text.
  if (rt_.bufs.msg_buf) std::snprintf(rt_.bufs.msg_buf, sys::kMsgBufSize, "%s", t ? t : "");
  st_->pos = 0;
}
bool TextEditor::show_from_cursor(bool) { return true; }
void TextEditor::clear_field() {}
char* TextEditor::edit_text(int, bool) {
  // Waits for a key and puts it back, so the caller reads the same key as the one that ended the
  // edit.
  rt_.kb.push_key(rt_.kb.get_key());
  return rt_.bufs.msg_buf;
}
int TextEditor::text_pos() const { return st_->pos; }
char* TextEditor::text() { return rt_.bufs.msg_buf; }

}  // namespace fp
