// The text field editor's buffer, display, cursor motions and primitives.
#include "formpad/text_editor/text_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "formpad/text_editor/text_editor_state.h"
#include "platform/machine.h"

namespace fp {

using te::CursorLoc;

namespace {
// Cells past a slot's length that the text uses now (a word running past,
// the blank after a full row, the "-" of a split word).
int overflow_cells(const te::Slot& sl, const te::SlotUse& u) {
  int past = std::max(0, u.count - sl.len - (u.hidden_blank ? 1 : 0));
  if (u.hyphen >= 0) past = std::max(past, u.hyphen - sl.len + 1);
  return past;
}
}  // namespace

TextEditor::TextEditor(sys::Runtime& rt, FieldLinks* links) : rt_(rt), links_(links), st_(std::make_unique<State>()) {}
// Defaulted here because State is complete in this file; the unique_ptr member could not destroy
// it from the header, where it is just declared.
TextEditor::~TextEditor() = default;

char* TextEditor::text() {
  // The shared buffer once start-up has allocated it.
  if (rt_.bufs.msg_buf) st_->buf = rt_.bufs.msg_buf;
  return st_->buf;
}

int TextEditor::text_pos() const { return st_->pos; }
bool TextEditor::display_complete() const { return !st_->incomplete; }
uint64_t TextEditor::cells_written() const { return st_->cells_written; }

void TextEditor::init_text(const char* t) {
  const size_t n = t ? std::strlen(t) : 0;
  // 999 characters and the terminator fill the 1000-byte buffer exactly.
  if (n > static_cast<size_t>(kMaxStartText)) rt_.fatal_exit(1, "INIT_TEXT: String too long");
  char* buf = text();
  // memmove because t may point into the same buffer, as when an edit restarts with its own text.
  if (n) std::memmove(buf, t, n);
  buf[n] = '\0';
  State& s = *st_;
  s.pos = 0;
  s.hold.clear();
  show_from_cursor(true);
}

// Lays the text out afresh, then compares the cells of each slot with video memory and writes
// those that differ. Unforced, it gives up once a key is waiting and returns false; incomplete
// then tells the editing loop to finish the display later.
bool TextEditor::show_from_cursor(bool forced) {
  State& s = *st_;
  // Called for its side effect: st_->buf must point to the current buffer before the layout reads
  // it.
  text();
  s.lay_out();
  plat::VideoMemory& v = rt_.screen.video();
  const CursorLoc cur = s.locate(s.pos);
  const int nslots = static_cast<int>(s.slots.size());
  const int n = s.length();
  // The tidx >= 0 test keeps a negative index from matching an unset mark, which is -1.
  auto marked = [&](int tidx) { return tidx >= 0 && (scrap_mark[0] == tidx || scrap_mark[1] == tidx); };
  // A mark after the last character stands on the empty cell there.
  const CursorLoc end_mark = marked(n) ? s.locate(n) : CursorLoc{};
  bool stopped = false;
  for (int si = 0; si < nslots && !stopped; ++si) {
    const te::Slot& sl = s.slots[si];
    const te::SlotUse& u = s.use[si];
    const int now = overflow_cells(sl, u);
    // Covers what an earlier display drew past the slot as well, so leftovers are blanked: with a
    // length of 10, 3 cells drawn past before and 1 now, 13 cells are visited.
    const int total = sl.len + std::max(now, s.over_drawn[si]);
    if (sl.row < 0 || sl.row >= plat::kScreenRows) continue;
    for (int c = 0; c < total; ++c) {
      const int col = sl.col + c;
      if (col >= te::kScreenCols) break;
      char ch;
      int colour;
      if (c < u.count) {
        ch = s.buf[u.first + c];
        colour = marked(u.first + c) ? te::colour::kScrapMark : s.places[static_cast<size_t>(u.first + c)].colour;
      } else if (end_mark.slot == si && end_mark.off == c) {
        ch = '_';
        colour = te::colour::kScrapMark;
      } else if (c == u.hyphen) {
        ch = '-';
        colour = te::colour::kEmpty;
      } else if (c < u.usable) {
        ch = '_';
        colour = te::colour::kEmpty;
      } else {
        ch = ' ';
        colour = te::colour::kBlank;
      }
      const uint8_t attr = rt_.screen.attribute(colour);
      // An unchanged cell skips the keyboard test below too, so a display is interrupted just
      // after a cell was really written.
      if (v.ch(sl.row, col) == static_cast<uint8_t>(ch) && v.attr(sl.row, col) == attr) continue;
      v.ch(sl.row, col) = static_cast<uint8_t>(ch);
      v.attr(sl.row, col) = attr;
      ++s.cells_written;
      // Type-ahead is served before the rest of the field is redrawn.
      const bool past_cursor = si > cur.slot || (si == cur.slot && c >= cur.off);
      if (!forced && past_cursor && rt_.kb.input_available()) {
        stopped = true;
        break;
      }
    }
    // After a stop, old cells past the slot may still be on the screen. Keeping the larger count
    // lets the next display blank them.
    s.over_drawn[si] = stopped ? std::max(s.over_drawn[si], now) : now;
  }
  // The two flags differ: incomplete means the screen lags behind the text, dirty means the layout
  // does. A stopped display still leaves the layout current.
  s.incomplete = stopped;
  s.dirty = false;
  place_cursor();
  return !stopped;
}

// Draws the field as empty but leaves the text buffer alone: Keys::empty and Keys::enter store the
// terminator at its start before calling this. The layout is marked dirty so that the next refresh
// sees the new text.
void TextEditor::clear_field() {
  State& s = *st_;
  plat::VideoMemory& v = rt_.screen.video();
  for (size_t si = 0; si < s.slots.size(); ++si) {
    const te::Slot& sl = s.slots[si];
    if (sl.row < 0 || sl.row >= plat::kScreenRows) continue;
    for (int c = 0; c < sl.len + s.over_drawn[si] && sl.col + c < te::kScreenCols; ++c) {
      const bool inside = c < sl.len;
      v.ch(sl.row, sl.col + c) = inside ? '_' : ' ';
      v.attr(sl.row, sl.col + c) = rt_.screen.attribute(inside ? te::colour::kEmpty : te::colour::kBlank);
      ++s.cells_written;
    }
    s.over_drawn[si] = 0;
  }
  s.hold.clear();
  s.incomplete = false;
  s.pos = 0;
  s.dirty = true;
  if (!s.slots.empty()) rt_.screen.set_cursor(s.slots[0].row, s.slots[0].col);
}

// --- cursor ------------------------------------------------------------------

void TextEditor::State::refresh() {
  if (dirty) lay_out();
  dirty = false;
}

void TextEditor::place_cursor() {
  int row, col;
  cursor_cell(row, col);
  if (!st_->slots.empty()) rt_.screen.set_cursor(row, col);
}

void TextEditor::cursor_cell(int& row, int& col) const {
  // Allowed in a const method because const covers the st_ pointer, not the State behind it; the
  // layout may be rebuilt here.
  st_->refresh();
  st_->cell_of(st_->locate(st_->pos), row, col);
}

void TextEditor::set_text_pos(int pos) {
  st_->pos = std::clamp(pos, 0, st_->length());
  place_cursor();
}

bool TextEditor::next_pos() {
  if (st_->pos >= st_->length()) return false;
  set_text_pos(st_->pos + 1);
  return true;
}

bool TextEditor::prev_pos() {
  if (st_->pos <= 0) return false;
  set_text_pos(st_->pos - 1);
  return true;
}

// Skips the rest of the word, then the blanks: in "ab  cd" position 0 goes to 4, and 4 goes to 6,
// the end of the text.
bool TextEditor::word_right() {
  const char* t = st_->buf;
  const int n = st_->length();
  int p = st_->pos;
  if (p >= n) return false;
  while (p < n && t[p] != ' ') ++p;
  while (p < n && t[p] == ' ') ++p;
  set_text_pos(p);
  return true;
}

// Mirror of word_right, looking at the character before p: in "ab  cd" position 6 goes to 4, and 4
// goes to 0.
bool TextEditor::word_left() {
  const char* t = st_->buf;
  int p = st_->pos;
  if (p <= 0) return false;
  while (p > 0 && t[p - 1] == ' ') --p;
  while (p > 0 && t[p - 1] != ' ') --p;
  set_text_pos(p);
  return true;
}

// Moves to the next (dir 1) or previous (dir -1) screen row at the same
// column, or to the row's end when it is shorter.
bool TextEditor::State::line_move(int dir) {
  // Rows depend on the wrapping, so the target is found by stepping through text positions and
  // asking the layout for each one's cell.
  refresh();
  const int n = length();
  int r0, c0;
  cell_of(locate(pos), r0, c0);
  int target_row = -1;
  int p = pos;
  for (;;) {
    if (dir > 0 ? p >= n : p <= 0) break;
    p += dir;
    int r, c;
    cell_of(locate(p), r, c);
    if (r == r0) continue;
    // The first row that differs from the starting one is the target.
    if (target_row < 0) target_row = r;
    if (r != target_row) {
      p -= dir;  // two rows on: one back
      break;
    }
    if (dir > 0 ? c >= c0 : c <= c0) break;
  }
  // The text ended before another row was reached; pos is unchanged, and the editing loop takes
  // the false as the end of the edit.
  if (target_row < 0) return false;
  pos = p;
  return true;
}

bool TextEditor::line_down() {
  if (!st_->line_move(1)) return false;
  place_cursor();
  return true;
}

bool TextEditor::line_up() {
  if (!st_->line_move(-1)) return false;
  place_cursor();
  return true;
}

void TextEditor::text_start() { set_text_pos(0); }
void TextEditor::text_end() { set_text_pos(st_->length()); }

// --- primitives --------------------------------------------------------------

bool TextEditor::insert_char(int pos, char c) {
  if (pos > kLastInsertPos) {
    plat::ring_bell();
    return false;
  }
  char* t = text();
  int n = st_->length();
  // Making room first keeps the result within the buffer: 999 characters drop to 998 and grow back
  // to 999, plus the terminator.
  if (n > kLastInsertPos) t[--n] = '\0';
  pos = std::clamp(pos, 0, n);
  // The extra byte carries the terminator along. The cursor position is left for the caller to
  // advance.
  std::memmove(t + pos + 1, t + pos, static_cast<size_t>(n - pos + 1));
  t[pos] = c;
  st_->dirty = true;
  return true;
}

bool TextEditor::overwrite_char(int pos, char c) {
  char* t = text();
  // Replacing a character keeps the length, so the insert limit matters just when typing at the
  // end, which falls through to insert_char.
  if (pos >= 0 && pos < st_->length()) {
    t[pos] = c;
    st_->dirty = true;
    return true;
  }
  return insert_char(pos, c);
}

bool TextEditor::delete_at(int pos) {
  char* t = text();
  const int n = st_->length();
  if (pos < 0 || pos >= n) return false;
  std::memmove(t + pos, t + pos + 1, static_cast<size_t>(n - pos));
  st_->dirty = true;
  return true;
}

bool TextEditor::delete_before(int pos) { return pos > 0 && delete_at(pos - 1); }

// Removes the rest of the word and the blanks after it: "ab  cd" at position 1 becomes "acd". On a
// blank, it removes the blanks up to the next word.
void TextEditor::delete_word(int pos) {
  char* t = text();
  const int n = st_->length();
  if (pos < 0 || pos >= n) return;
  int e = pos;
  if (t[e] != ' ')
    while (e < n && t[e] != ' ') ++e;
  while (e < n && t[e] == ' ') ++e;
  std::memmove(t + pos, t + e, static_cast<size_t>(n - e + 1));
  st_->dirty = true;
}

bool TextEditor::insert_text(int pos, const char* s) {
  char* t = text();
  const int n = st_->length();
  const int add = s ? static_cast<int>(std::strlen(s)) : 0;
  // Tested before anything moves, so a refused insertion leaves the text as it was.
  if (n + add > kMaxStartText) return false;
  pos = std::clamp(pos, 0, n);
  std::memmove(t + pos + add, t + pos, static_cast<size_t>(n - pos + 1));
  std::memcpy(t + pos, s, static_cast<size_t>(add));
  st_->dirty = true;
  return true;
}

int TextEditor::insert_date(int pos) {
  if (pos > kLastInsertPos) {
    plat::ring_bell();
    return -1;
  }
  const std::tm now = plat::local_time();
  char year[12];
  std::snprintf(year, sizeof year, "%02d", (now.tm_year + 1900) % 100);
  char date[16];
  // Month and day are padded with a blank: month 3, day 5, year 07 give " 3/ 5/07", eight
  // characters.
  const int dlen = std::snprintf(date, sizeof date, "%2d/%2d/%2s", now.tm_mon + 1, now.tm_mday, year);

  char* t = text();
  const int n = st_->length();
  pos = std::clamp(pos, 0, n);
  // Keep the result within the limit: the end of the text gives way first.
  const int keep_tail = std::max(0, std::min(n - pos, kDateTextLimit - pos - dlen));
  // Near the limit the date itself is cut: at position 995 just 3 of its 8 characters fit before
  // 998.
  const int put = std::min(dlen, kDateTextLimit - pos);
  // The tail must move before the date is copied over its old place; its terminator is written
  // separately, since the tail may have been shortened.
  std::memmove(t + pos + put, t + pos, static_cast<size_t>(keep_tail));
  std::memcpy(t + pos, date, static_cast<size_t>(put));
  t[pos + put + keep_tail] = '\0';
  st_->dirty = true;
  return pos + put;
}

}  // namespace fp
