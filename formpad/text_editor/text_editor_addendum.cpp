// The text field editor in the addendum editor's window: the column and
// alignment display on its borders, right and decimal alignment, and ruler
// lines typed in place.
#include <cstdio>
#include <cstring>

#include "formpad/text_editor/text_editor_state.h"
#include "platform/machine.h"

namespace fp {

namespace {
constexpr int kTopBorder = 12, kRulerRow = 13, kBottomBorder = 24;
constexpr int kColumnCol = 5;     // "Column: %2d" from the window's left edge
constexpr int kAlignCol = 79 - 9;  // the alignment word, 9 cells from the right edge
constexpr int kBorderColour = 3;
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kMiddleDot = static_cast<char>(249);
}  // namespace

void TextEditor::show_addendum_status() {
  char column[16];
  std::snprintf(column, sizeof column, "Column: %2d", st_->pos);
  rt_.screen.put_text(kTopBorder, kColumnCol, column, te::colour::kStatus);
  if (addendum.align > 0)
    rt_.screen.put_text(kBottomBorder, kAlignCol, addendum.decimal ? "Decimal" : "Right", te::colour::kStatus);
}

void TextEditor::end_alignment() {
  if (addendum.align <= 0) return;
  addendum.align = 0;
  rt_.screen.put_text(kBottomBorder, kAlignCol, std::string(7, kHorizontal), kBorderColour);
}

bool TextEditor::align_type(char c) {
  State& s = *st_;
  char* t = text();
  const int n = s.length();
  const int gap = s.pos - addendum.align;  // the blank the text grows into
  if ((addendum.decimal && c == '.') || gap < 0 || gap >= n || t[gap] != ' ') {
    end_alignment();
    return false;
  }
  // Take the blank out and put the character just before the cursor: the
  // text between moves one cell left, the cursor stays.
  std::memmove(t + gap, t + gap + 1, static_cast<size_t>(s.pos - 1 - gap));
  t[s.pos - 1] = c;
  ++addendum.align;
  s.dirty = true;
  return true;
}

bool TextEditor::align_undo() {
  State& s = *st_;
  char* t = text();
  if (addendum.align <= 1 || s.pos < addendum.align) return false;
  const int gap = s.pos - (addendum.align - 1);
  std::memmove(t + gap + 1, t + gap, static_cast<size_t>(s.pos - 1 - gap));
  t[gap] = ' ';
  --addendum.align;
  s.dirty = true;
  return true;
}

bool TextEditor::ruler_type(char c) {
  const char u = scr::upper(c);
  if (u != 'L' && u != 'D' && u != 'R') return false;
  if (st_->pos >= AddendumLine::kCapacity) return false;
  if (!overwrite_char(st_->pos, u)) return false;
  ++st_->pos;
  show_ruler();
  return true;
}

void TextEditor::show_ruler() {
  rt_.screen.put_text_cut(kRulerRow, 1, text(), te::colour::kStatus, AddendumLine::kCapacity);
}

// A stop of a ruler is cleared, not deleted.
bool TextEditor::State::clear_stop(int at) {
  if (at < 0 || at >= length()) return false;
  buf[at] = kMiddleDot;
  dirty = true;
  return true;
}

}  // namespace fp
