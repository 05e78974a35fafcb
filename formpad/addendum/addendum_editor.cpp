/*
 * Edits one section of the addendum in a window. run() is the key loop: outside block marking,
 * edit_current() lends the current line to the shared TextEditor and stores the result, then the
 * next key is read and act() finds its operation through a key mapping and a function table. The
 * steps share the current line, its column and its window row, and redraw() rebuilds the rows from
 * these. marking_ is 0 while typing, 1 once a begin mark is set and 2 when both marks stand. The
 * section is noted for undo before and after a line's edit.
 */
#include "formpad/addendum/addendum_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "formpad/addendum/addendum_files_ui.h"
#include "formpad/app/formpad_state.h"
#include "formpad/app/safekeeping.h"
#include "formpad/screens/popups.h"
#include "formpad/screens/saved_note.h"
#include "formpad/screens/screen_support.h"
#include "formpad/text_editor/text_editor.h"
#include "platform/machine.h"
#include "shared/field_layout.h"
#include "shared/key_actions.h"

namespace fp {

namespace {

namespace k = scr::key;
using add::kNone;

using k::ctrl, k::kShiftF6;
constexpr int kBorderColour = 1;
constexpr int kTextColour = 7, kFillColour = 6, kBlockColour = 9, kBarColour = 3;
constexpr char kBar = static_cast<char>(179);
constexpr int kCells = add::kLineCapacity;  // 78 cells from column 1

std::string plain_ruler() { return std::string(kCells, add::kMiddleDot); }

}  // namespace

namespace addwin {

// The frame reaches column 79, where draw_row() later writes each line's marker, so the rows have
// to be drawn after this.
void open(scr::Screen& s) {
  s.clear_rect(kFillColour, kRulerRow, 1, kLastRow, 78);
  s.draw_frame(scr::Rect{kTop, 0, kBottom, 79});
  s.put_text(kTop, 34, " ADDENDUM ", kBorderColour);
  s.put_text(kBottom, 26, " <F3>,<ESC> RETURN TO FORM ", kBorderColour);
}

// A row below the last line, with line at kNone, still gets its bar in column 79, since a marker
// of an earlier line may stand there. A null block means no highlight.
void draw_row(scr::Screen& s, const add::LinePool& pool, int row, int section, int16_t line,
              const add::BlockMarks* block) {
  if (line == kNone) {
    s.put_text(row, 1, std::string(kCells, ' '), kFillColour);
    s.put_char(row, 79, kBar, kBarColour);
    return;
  }
  const add::Line& l = pool[line];
  const int len = std::min(l.length(), kCells);
  int from = 0, to = 0;
  // The span is half open: from 3 and to 7 light the cells 3 to 6, which are screen columns 4 to
  // 7.
  const bool lit = block && block->complete() && add::block_span(pool, section, line, *block, from, to);
  for (int c = 0; c < kCells; ++c) {
    if (c < len)
      s.put_char(row, 1 + c, l.text[c], lit && c >= from && c < to ? kBlockColour : kTextColour);
    else
      s.put_char(row, 1 + c, '_', kFillColour);
  }
  const add::Marker m = add::marker_of(l);
  s.put_char(row, 79, m.ch, m.colour);
}

}  // namespace addwin

AddendumEditor::AddendumEditor(Formpad& fp, int section) : fp_(fp), pool_(fp.addendum.pool()), sec_(section) {}

void AddendumEditor::show_top() {
  char remaining[32];
  std::snprintf(remaining, sizeof remaining, "Remaining Lines: %3d", std::max(0, pool_.free_lines()));
  fp_.rt.screen.put_text(addwin::kTop, 54, remaining, kBorderColour);
}

// The ruler in force is the nearest one at or above the current line, or a plain row of dots if
// there is none. It is padded to the full width because tab() takes its columns as text columns.
void AddendumEditor::refresh_ruler() {
  ruler_ = plain_ruler();
  for (int16_t i = cur_; i != kNone; i = pool_[i].prev)
    if (pool_[i].has(add::kRuler)) {
      ruler_ = pool_[i].text;
      ruler_.resize(kCells, add::kMiddleDot);
      break;
    }
  fp_.rt.screen.put_text(addwin::kRulerRow, 1, ruler_, kBorderColour);
}

// The current line keeps its row unless fewer lines lie above it.
void AddendumEditor::fix_row() {
  // redraw() steps up one line for each row above row_, so a row_ too large would take it off the
  // head of the list. With two lines above and row_ at the sixth text row, the current line moves
  // to the third.
  int above = 0;
  for (int16_t i = pool_[cur_].prev; i != kNone && above < addwin::kRows; i = pool_[i].prev) ++above;
  row_ = std::clamp(row_, addwin::kFirstRow, std::min(addwin::kLastRow, addwin::kFirstRow + above));
}

void AddendumEditor::redraw() {
  fix_row();
  int16_t top = cur_;
  for (int r = row_; r > addwin::kFirstRow; --r) top = pool_[top].prev;
  // The marks outlive the marking, so the highlight depends on marking_ and not on the marks
  // alone.
  const add::BlockMarks* block = marking_ == 2 ? &marks_ : nullptr;
  int16_t i = top;
  for (int r = addwin::kFirstRow; r <= addwin::kLastRow; ++r) {
    addwin::draw_row(fp_.rt.screen, pool_, r, sec_, i, block);
    // Past the last line i stays kNone, and the remaining rows come out blank.
    if (i != kNone) i = pool_[i].next;
  }
}

void AddendumEditor::go_line(int16_t line, int col) {
  cur_ = line;
  col_ = std::clamp(col, 0, pool_[cur_].length());
  // On a ruler the cursor may stand behind the text, up to the last cell.
  if (pool_[cur_].has(add::kRuler)) col_ = std::min(col, kCells - 1);
}

// Puts the edited text back into the current line. A ruler is cut at 78 characters and does not
// spill over. Any other text of, say, 80 characters leaves 78 here and 2 on a new line behind it,
// which the re-flow then evens out. On false the line still holds its old text.
bool AddendumEditor::store_text(const char* text) {
  const size_t n = std::strlen(text);
  add::Line& l = pool_[cur_];
  if (n <= static_cast<size_t>(add::kLineCapacity) || l.has(add::kRuler)) {
    l.set_text(std::string_view(text, std::min(n, static_cast<size_t>(add::kLineCapacity))));
    return true;
  }
  // A text longer than a line (a date typed at its end, a character typed
  // into a full line) needs a line for the rest; without one the line stays
  // as it was.
  const int16_t more = pool_.alloc_line();
  if (more == kNone) {
    plat::ring_bell();
    return false;
  }
  l.set_text(std::string_view(text, add::kLineCapacity));
  pool_.insert_after(cur_, more);
  pool_[more].set_text(text + add::kLineCapacity);
  // The rest takes over the paragraph end and the current line gives it up; otherwise the two
  // would count as separate paragraphs.
  pool_[more].line_flags = static_cast<uint8_t>(l.line_flags & ~add::kRuler);
  l.line_flags = static_cast<uint8_t>(l.line_flags & ~add::kEnd);
  pool_.reflow(sec_, cur_, 1, &marks_);
  return true;
}

// Besides a plain end of the edit, the shared editor reports a full line or a paste through its
// addendum fields. Both lead to skip_edit_, so that run() begins its next pass without reading a
// key.
void AddendumEditor::edit_current() {
  TextEditor& ed = fp_.editor;
  const bool ruler = pool_[cur_].has(add::kRuler);
  show_top();
  if (ruler) refresh_ruler();
  fp_.rt.screen.put_text(addwin::kRulerRow, 1, ruler_, kBorderColour);
  ed.addendum.line_full = false;
  ed.addendum.ruler = ruler;
  ed.screen_convert(form::wrapping_layout(kCells, static_cast<uint8_t>(row_), 1, kCells, kCells, 1, kCells));
  ed.init_text(pool_[cur_].text);
  addwin::draw_row(fp_.rt.screen, pool_, row_, sec_, cur_, nullptr);
  const int start = col_;
  // While this is set, commit_typing() can store the text that is still in the shared editor.
  typing_ = true;
  const char* t = ed.edit_text(col_, false);
  typing_ = false;
  // Looked up before store_text(), which may re-flow the line. after_line_full() needs it to place
  // the cursor.
  const bool blank_before = ed.text_pos() > 0 && t[ed.text_pos() - 1] == ' ';
  col_ = ed.text_pos();
  const bool pasted = ed.addendum.has_paste;
  // Cleared before the store, as the early return below would otherwise leave it set for the next
  // edit.
  ed.addendum.has_paste = false;
  if (!store_text(t)) {
    // The typed text is dropped, so the cursor goes back to where the edit began, within the old
    // text.
    col_ = std::min(start, pool_[cur_].length());
    skip_edit_ = ed.addendum.line_full || pasted;
    if (skip_edit_) redraw();
    return;
  }
  if (ed.addendum.line_full) after_line_full(blank_before);
  if (pasted) {
    skip_edit_ = true;
    paste(ed.addendum.paste);
    ed.addendum.paste = plat::PasteText{};
  }
}

// Inserts the text as lines of its own and then lets it flow into its surroundings. Every refusal
// comes before the section is changed, and an empty paste is dropped without a message.
bool AddendumEditor::paste(const plat::PasteText& p) {
  auto refuse = [&](std::string_view why) {
    fp_.editor.show_message(why);
    plat::ring_bell();
    return false;
  };
  if (p.too_long) return refuse("<Paste too long>");
  if (p.text.empty()) return false;
  if (pool_[cur_].has(add::kRuler)) return refuse("<Paste not on a ruler>");
  // Line breaks end paragraphs; the text is cut into lines as a document is.
  std::string text = p.text;
  // lines_of_text() ends a paragraph at CR and skips LF, so without this the paste would lose its
  // line breaks.
  std::replace(text.begin(), text.end(), '\n', '\r');
  std::vector<add::Line> lines;
  add::Cursor at{cur_, col_};
  add::BlockMarks m;
  // Room for the lines, the split line's end and one more for the re-flow.
  if (!add::lines_of_text(text, lines) || pool_.free_lines() < static_cast<int>(lines.size()) + 2 ||
      !add::insert_lines(pool_, sec_, at, lines, m))
    return refuse("<Paste does not fit>");
  // The paste flows together with the text before and after it; the mark
  // at its end follows the re-flow and becomes the cursor.
  const bool ends_paragraph = p.text.back() == '\n';
  // At column 0 insert_lines() has moved the cursor to the first new line. Otherwise the cursor is
  // still on the line in front, and the re-flow has to start there to join the two.
  const int16_t head = at.line == m.begin_line ? m.begin_line : at.line;
  // Both marks sit one behind the last pasted character, so the re-flow carries a single position
  // along.
  add::BlockMarks end{m.end_line, pool_[m.end_line].length(), m.end_line, pool_[m.end_line].length()};
  pool_.reflow(sec_, head, -1, &end);
  if (!ends_paragraph) pool_.reflow(sec_, end.end_line, -1, &end);
  cur_ = end.end_line;
  col_ = std::min(end.end_col, pool_[cur_].length());
  // After a paste that ended its paragraph, typing goes on at the start of the following line, if
  // there is one.
  if (ends_paragraph && pool_[cur_].next != kNone) {
    cur_ = pool_[cur_].next;
    col_ = 0;
  }
  // The cursor's line keeps its window row where it can.
  int above = 0;
  for (int16_t i = pool_[cur_].prev; i != kNone && above < addwin::kRows - 1; i = pool_[i].prev) ++above;
  row_ = std::min(addwin::kFirstRow + above, addwin::kLastRow);
  redraw();
  fp_.editor.show_unmapped_message(p.unmapped);
  return true;
}

// Counts rows from the current line to the pressed one, which relies on row_ being that line's row
// on the screen. A press below the last line is ignored. Text starts in screen column 1, so a
// press in column 9 means text column 8, and one behind the text goes to its end.
void AddendumEditor::click(const plat::MouseReport& press) {
  if (press.row < addwin::kFirstRow || press.row > addwin::kLastRow) return;
  int16_t line = cur_;
  for (int r = row_; r < press.row && line != kNone; ++r) line = pool_[line].next;
  for (int r = row_; r > press.row && line != kNone; --r) line = pool_[line].prev;
  if (line == kNone) return;
  cur_ = line;
  row_ = press.row;
  col_ = std::clamp(press.col - 1, 0, pool_[cur_].length());
}

// typing_ is cleared before the store, so a second call returns true without storing the same text
// again.
bool AddendumEditor::commit_typing() {
  if (!typing_) return true;
  typing_ = false;
  return store_text(fp_.editor.text());
}

// Re-flows a line that typing has filled and works out where the cursor went. When the re-flow
// succeeds, the filled part comes back under a new index, first, and any text carried over stands
// behind it in the old line, was.
void AddendumEditor::after_line_full(bool blank_before) {
  const int16_t was = cur_;
  const int old_col = col_;
  const int16_t first = pool_.reflow(sec_, cur_, 1, &marks_);
  cur_ = first;
  const int len = pool_[cur_].length();
  skip_edit_ = true;
  if (first == was) {
    // No line was free: the line keeps what fits.
    plat::ring_bell();
    col_ = std::min(old_col, len);
    redraw();
    return;
  }
  // The cursor was in the part that stayed on the first line.
  if (old_col <= len) {
    col_ = old_col;
    redraw();
    return;
  }
  // The cursor follows the carried text onto the next line.
  if (pool_[was].prev == first) {
    const bool carried_blank = pool_[was].text[0] == ' ';
    // With old_col 78 and 71 characters kept, the cursor comes to column 7, or to 6 if one of the
    // three conditions below holds.
    int col = old_col - len;
    if (carried_blank || old_col < add::kFlowWidth || blank_before) --col;
    cur_ = was;
    col_ = std::clamp(col, 0, pool_[was].length());
  } else {
    // Nothing was carried (a blank typed at the end): the typing goes on on a new line.
    const int16_t fresh = pool_.alloc_line();
    if (fresh == kNone) {
      col_ = len;
      redraw();
      return;
    }
    pool_.insert_after(first, fresh);
    // The new line takes the flags over, and the first one gives up its kEnd, so both stay in one
    // paragraph.
    pool_[fresh].line_flags = pool_[first].line_flags;
    pool_[first].line_flags = static_cast<uint8_t>(pool_[first].line_flags & ~add::kEnd);
    cur_ = fresh;
    col_ = 0;
  }
  // In the last row the row stays as it is and redraw() scrolls the text up instead.
  if (row_ < addwin::kLastRow) ++row_;
  redraw();
}

// Keys that go to another line by row, page or paragraph, the ends of the section, the mouse press
// and ^B.
bool AddendumEditor::reflow_key(uint16_t key) const {
  switch (key) {
    case k::kUp: case k::kF5: case ctrl('E'): case k::kDown: case k::kF9: case ctrl('X'):
    case k::kPgUp: case ctrl('R'): case k::kPgDn: case ctrl('C'): case k::kCtrlHome: case k::kCtrlEnd:
    case k::kCtrlPgUp: case k::kCtrlPgDn: case ctrl('B'): case k::kMousePress:
      return true;
    default:
      return false;
  }
}

void AddendumEditor::reflow_paragraph() {
  if (pool_[cur_].has(add::kRuler)) return;
  // Taken before the re-flow, which can leave nothing of the current line. It then returns kNone,
  // and the cursor goes on to the line that followed.
  const int16_t next = pool_[cur_].next;
  const int16_t first = pool_.reflow(sec_, cur_, -1, &marks_);
  if (first == kNone) {
    cur_ = next != kNone ? next : pool_.last_line(sec_);
  } else {
    cur_ = first;
  }
  col_ = std::min(col_, pool_[cur_].length());
  redraw();
}

// row is a wish; redraw() corrects it when too few lines lie above. During the loop the shared
// editor is in addendum mode and fp_.addendum.editing points here. Both are put back at the end,
// and the alignment that tab() may have switched on is cleared.
void AddendumEditor::run(int16_t line, int col, int row) {
  cur_ = line;
  col_ = col;
  row_ = row;
  pool_.count_free_lines();
  refresh_ruler();
  const EditMode was = fp_.editor.mode;
  fp_.editor.mode = EditMode::kAddendum;
  fp_.addendum.editing = this;
  redraw();
  history_.start(section_state());
  done_ = false;
  while (!done_) {
    go_line(cur_, col_);
    // The typing on a line and each command are steps of their own.
    history_.note(section_state());
    if (marking_ == 0) {
      edit_current();
      // ^Y empties the line before it deletes it: one step.
      if (fp_.rt.kb.peek_key() != ctrl('Y')) history_.note(section_state());
      if (skip_edit_) {
        skip_edit_ = false;
        continue;
      }
    } else {
      // During marking the line's own edit is left out: the cursor is placed by hand and the keys
      // go straight to act().
      show_top();
      fp_.rt.screen.set_cursor(row_, 1 + col_);
    }
    const uint16_t key = fp_.rt.kb.get_key();
    // Undo is taken ahead of the re-flow, which would otherwise change the text before the state
    // is handed to the history.
    if (key == ctrl('Z')) {
      undo();
      continue;
    }
    // This order matters: a move starts from re-flowed text, whereas after act() the re-flow would
    // strike the line moved to.
    if (marking_ == 0 && reflow_key(key)) reflow_paragraph();
    act(key);
    addendum_edited(fp_);
  }
  fp_.editor.addendum.align = 0;
  fp_.editor.addendum.ruler = false;
  fp_.editor.mode = was;
  fp_.addendum.editing = nullptr;
}

// Packs the section into one string: a length byte, a flags byte and the characters of each line,
// so "AB" takes four bytes. The cursor's line is kept as its position in the section, because
// restore() allocates new lines and the pool indices may differ.
undo::State AddendumEditor::section_state() const {
  undo::State s;
  int n = 0;
  for (int16_t i = pool_.head(sec_); i != kNone; i = pool_[i].next, ++n) {
    const add::Line& l = pool_[i];
    const int len = l.length();
    s.content += static_cast<char>(len);
    s.content += static_cast<char>(l.line_flags);
    s.content.append(l.text, static_cast<size_t>(len));
    if (i == cur_) s.line = n;
  }
  s.col = col_;
  return s;
}

void AddendumEditor::restore(const undo::State& state) {
  // The old lines are released before the new ones are allocated, so that the two need not fit
  // into the pool together. next is read before the line goes.
  for (int16_t i = pool_.head(sec_); i != kNone;) {
    const int16_t next = pool_[i].next;
    pool_.unlink(sec_, i);
    pool_.release_line(i);
    i = next;
  }
  std::vector<std::pair<int16_t, uint8_t>> lines;
  // Each round needs the two leading bytes. A line of two characters then moves at on by 4.
  for (size_t at = 0; at + 2 <= state.content.size();) {
    const size_t len = static_cast<uint8_t>(state.content[at]);
    const auto flags = static_cast<uint8_t>(state.content[at + 1]);
    const int16_t l = pool_.append(sec_);
    if (l == kNone) break;  // the lines were free when the state was taken
    pool_[l].set_text(std::string_view(state.content).substr(at + 2, len));
    lines.emplace_back(l, flags);
    at += 2 + len;
  }
  // An empty state still gives one line, as the editor needs a current line and lines.size() - 1
  // below must not wrap around.
  if (lines.empty()) lines.emplace_back(pool_.append(sec_), uint8_t{0});
  for (const auto& [l, flags] : lines) pool_[l].line_flags = flags;
  const size_t n = std::min(static_cast<size_t>(std::max(state.line, 0)), lines.size() - 1);
  cur_ = lines[n].first;
  col_ = std::min(state.col, pool_[cur_].length());
  // The marks name lines that have just been released.
  marking_ = 0;
  marks_ = add::BlockMarks{};
  pool_.count_free_lines();
  refresh_ruler();
  redraw();
}

void AddendumEditor::undo() {
  const std::optional<undo::State> back = history_.undo(section_state());
  if (!back) {
    plat::ring_bell();
    return;
  }
  restore(*back);
}

// On the first line the key goes to its start instead. row_ may step above the first row for a
// moment; the clamp in redraw() brings it back, and that scrolls the window by one line.
void AddendumEditor::up() {
  if (pool_[cur_].prev == kNone) {
    col_ = 0;
    return;
  }
  go_line(pool_[cur_].prev, col_);
  --row_;
  redraw();
  // The move may have crossed a ruler, which changes the one in force.
  refresh_ruler();
}

// The counterpart of up(): on the last line the cursor goes to the end of the text, and a row_
// past the last row is clamped, which scrolls the window.
void AddendumEditor::down() {
  if (pool_[cur_].next == kNone) {
    col_ = pool_[cur_].length();
    return;
  }
  go_line(pool_[cur_].next, col_);
  ++row_;
  redraw();
  refresh_ruler();
}

namespace {

// What a key does in the addendum editor, outside the line's own edit.
// clang-format off
enum class EdOp : uint8_t {
  // A new value needs an entry at the same place in kEdActions, which is checked when compiling.
  kClick, kUp, kDown, kLeft, kWordLeft, kRight, kWordRight, kHome, kEnd, kPageUp, kPageDown,
  kTop, kBottom, kParagraphUp, kParagraphDown, kIgnore, kSplit, kJoin, kDeleteLine, kTab,
  kLibrary, kSave, kBlock, kSpell, kEscape, kLeave, kNewRuler, kStar, kMark, kZap, kExtract, kBeep,
};

struct EdAction {
  EdOp op;
  bool not_while_marking = false;  // refused with the bell while a block is being marked
};

// Maps a key to its operation without looking at the editor's state. ^Z has no entry because run()
// takes it first, and a key that is not listed gives kBeep.
EdAction classify_key(uint16_t key) {
  switch (key) {
    case k::kMousePress: return {EdOp::kClick};
    case k::kUp: case k::kF5: case ctrl('E'): return {EdOp::kUp};
    case k::kDown: case k::kF9: case ctrl('X'): return {EdOp::kDown};
    case k::kLeft: case ctrl('S'): case k::kF7: return {EdOp::kLeft};
    case ctrl('A'): case k::kCtrlLeft: return {EdOp::kWordLeft};
    case k::kRight: case ctrl('D'): case k::kF8: return {EdOp::kRight};
    case ctrl('F'): case k::kCtrlRight: return {EdOp::kWordRight};
    case k::kHome: return {EdOp::kHome};
    case k::kEnd: return {EdOp::kEnd};
    case k::kPgUp: case ctrl('R'): return {EdOp::kPageUp};
    case k::kPgDn: case ctrl('C'): return {EdOp::kPageDown};
    case k::kCtrlHome: return {EdOp::kTop};
    case k::kCtrlEnd: return {EdOp::kBottom};
    case k::kCtrlPgUp: return {EdOp::kParagraphUp};
    case k::kCtrlPgDn: return {EdOp::kParagraphDown};
    // Outside marking, ^B has done its work by now, since run() re-flows the paragraph before
    // act(). ^N does nothing here.
    case ctrl('B'): case ctrl('N'): return {EdOp::kIgnore};
    case k::kEnter: return {EdOp::kSplit, true};
    // Not flagged, because Keys::join() itself ignores the key during marking, without the bell.
    case k::kDel: case ctrl('G'): case ctrl('T'): return {EdOp::kJoin};
    case ctrl('Y'): return {EdOp::kDeleteLine, true};
    case k::kTab: return {EdOp::kTab, true};
    case k::kF6: case kShiftF6: return {EdOp::kLibrary, true};
    case k::kF2: return {EdOp::kSave};
    case ctrl('K'): return {EdOp::kBlock};
    case k::kEsc: return {EdOp::kEscape};
    case k::kF3: return {EdOp::kLeave};
    default: break;
  }
  if (key == k::alt_letter('K')) return {EdOp::kSpell, true};
  if (key == k::alt_letter('I')) return {EdOp::kNewRuler, true};
  if (key == k::alt_letter('C')) return {EdOp::kStar, true};
  if (key == k::alt_letter('M')) return {EdOp::kMark, true};
  if (key == k::alt_letter('Z')) return {EdOp::kZap};
  if (key == k::alt_letter('X')) return {EdOp::kExtract, true};
  return {EdOp::kBeep};
}

// clang-format on
}  // namespace

// One function per action of the editor's key loop.
struct AddendumEditor::Keys {
  using E = AddendumEditor;
  // True from the first mark on, not just for a complete block.
  static bool marking(const E& e) { return e.marking_ != 0; }
  static int length(const E& e) { return e.pool_[e.cur_].length(); }

  // The window's rows again after the cursor jumped.
  static void rows_again(E& e) {
    e.redraw();
    e.refresh_ruler();
  }
  // The whole window again after a box or another screen covered it.
  static void window_again(E& e) {
    addwin::open(e.fp_.rt.screen);
    e.show_top();
    e.refresh_ruler();
    e.redraw();
  }

  static void click(E& e, uint16_t) { e.click(e.fp_.rt.kb.last_press); }
  static void up(E& e, uint16_t) { e.up(); }
  static void down(E& e, uint16_t) { e.down(); }
  // Unlike up(), this leaves the cursor where it is on the first line.
  static void to_line_end_above(E& e) {
    if (e.pool_[e.cur_].prev == kNone) return;
    e.up();
    e.col_ = e.pool_[e.cur_].length();
  }
  static void to_line_start_below(E& e) {
    if (e.pool_[e.cur_].next == kNone) return;
    e.down();
    e.col_ = 0;
  }
  // While marking, the cursor moves by characters; otherwise to the line
  // before or after, as the words keys always do.
  static void left(E& e, uint16_t) {
    if (marking(e) && e.col_ > 0)
      --e.col_;
    else
      to_line_end_above(e);
  }
  static void word_left(E& e, uint16_t) { to_line_end_above(e); }
  static void right(E& e, uint16_t) {
    if (marking(e) && e.col_ < length(e))
      ++e.col_;
    else
      to_line_start_below(e);
  }
  static void word_right(E& e, uint16_t) { to_line_start_below(e); }
  static void home(E& e, uint16_t) { e.col_ = 0; }
  // On a completely full line the cursor stops at kFlowWidth and does not go behind the last
  // character.
  static void end(E& e, uint16_t) { e.col_ = std::min(length(e), add::kFlowWidth); }
  // Moves by one window height, or less at the ends of the section, and shows the line reached in
  // the first row.
  static void page(E& e, bool back) {
    for (int n = 0; n < addwin::kRows; ++n) {
      const int16_t to = back ? e.pool_[e.cur_].prev : e.pool_[e.cur_].next;
      if (to == kNone) break;
      e.cur_ = to;
    }
    e.go_line(e.cur_, e.col_);
    e.row_ = addwin::kFirstRow;
    rows_again(e);
  }
  static void page_up(E& e, uint16_t) { page(e, true); }
  static void page_down(E& e, uint16_t) { page(e, false); }
  static void top(E& e, uint16_t) {
    e.go_line(e.pool_.head(e.sec_), 0);
    e.row_ = addwin::kFirstRow;
    rows_again(e);
  }
  static void bottom(E& e, uint16_t) {
    // go_line() clips kLineCapacity to the end of the text. In a short section redraw() also pulls
    // the row up.
    e.go_line(e.pool_.last_line(e.sec_), add::kLineCapacity);
    e.row_ = addwin::kLastRow;
    rows_again(e);
  }
  // Paragraph starts: the line after a paragraph end (or the head).
  static bool starts_paragraph(const E& e, int16_t i) {
    return e.pool_[i].prev == kNone || e.pool_[e.pool_[i].prev].has(add::kEnd);
  }
  static void to_paragraph(E& e, int16_t line, int moved_rows) {
    e.row_ += moved_rows;
    e.go_line(line, 0);
    if (e.row_ > addwin::kLastRow) e.row_ = addwin::kLastRow;
    rows_again(e);
  }
  static void paragraph_up(E& e, uint16_t) {
    int16_t i = e.cur_;
    int moved = 0;
    if (starts_paragraph(e, i) && e.pool_[i].prev != kNone) {
      i = e.pool_[i].prev;
      ++moved;
    }
    while (!starts_paragraph(e, i)) {
      i = e.pool_[i].prev;
      ++moved;
    }
    to_paragraph(e, i, -moved);
  }
  // Finds the line that ends the paragraph and takes the one behind it. In the last paragraph
  // there is none, and the cursor goes to the start of the section's last line.
  static void paragraph_down(E& e, uint16_t) {
    int16_t i = e.cur_;
    int moved = 0;
    while (e.pool_[i].next != kNone && !e.pool_[i].has(add::kEnd)) {
      i = e.pool_[i].next;
      ++moved;
    }
    if (e.pool_[i].next != kNone) {
      i = e.pool_[i].next;
      ++moved;
    }
    to_paragraph(e, i, moved);
  }
  static void ignore(E&, uint16_t) {}
  static void split(E& e, uint16_t) { e.split(); }
  static void join(E& e, uint16_t) {
    const int len = length(e);
    // Acts at the end of the text or on an empty line, where deleting means drawing the next line
    // up.
    if (!marking(e) && (len == 0 || e.col_ >= len)) e.join();
  }
  static void delete_line(E& e, uint16_t) { e.delete_line(); }
  static void tab(E& e, uint16_t) { e.tab(); }
  static void library(E& e, uint16_t key) {
    const std::string text = e.fp_.library.addendum_text(e.fp_.rt, e.fp_.screen, e.fp_.st, key,
                                                         e.fp_.addendum.field_key(), 0, addwin::kBottom);
    // insert_text() does not re-flow, so it is done here once the text is in.
    if (!text.empty() && e.insert_text(text)) e.reflow_paragraph();
    window_again(e);
  }
  static void save(E& e, uint16_t) {
    const bool saved = save_report_and_addendum(e.fp_);
    e.fp_.rt.screen.put_text(24, 0, std::string(22, ' '), 11);
    window_again(e);
    // The note waits for a key, so the window is rebuilt before it.
    if (saved) show_saved_until_key(e.fp_.rt, SaveKind::kAsked);
  }
  static void block(E& e, uint16_t) { e.block_command(); }
  // The spelling check of the section.
  static void spell(E& e, uint16_t) {
    e.fp_.spelling.check_section(e.fp_.rt, e.pool_, e.sec_);
    // The line may now be shorter than the cursor's column.
    e.col_ = std::min(e.col_, length(e));
    e.redraw();
    e.fp_.spelling.say_done(e.fp_.rt);
  }
  static void escape(E& e, uint16_t) {
    if (marking(e)) {
      // The marks themselves stay, so ^K H can light a complete block again.
      e.marking_ = 0;
      e.redraw();
    } else {
      e.done_ = true;
    }
  }
  static void leave(E& e, uint16_t) { e.done_ = true; }
  static void new_ruler(E& e, uint16_t) { e.new_ruler(); }
  static void star(E& e, uint16_t) { e.toggle_flag(add::kStar); }
  static void mark(E& e, uint16_t) { e.toggle_flag(add::kMark); }
  static void zap(E& e, uint16_t) { e.zap(); }
  // The section's text of another report: inserted, appended or in its place.
  static void extract(E& e, uint16_t) {
    int16_t line = e.cur_;
    int col = e.col_;
    if (e.fp_.extraction.extract_addendum_section(e.fp_.rt, e.fp_.editor, e.pool_, e.sec_, line, col)) {
      // The marks could name lines that the extracted text has replaced.
      e.marking_ = 0;
      e.marks_ = add::BlockMarks{};
      e.go_line(line, col);
    }
    window_again(e);
  }
  static void beep(E&, uint16_t) { plat::ring_bell(); }
};

namespace {

using EdEntry = scr::ActionEntry<EdOp, void (*)(AddendumEditor&, uint16_t)>;
using EK = AddendumEditor::Keys;
// In the order of EdOp.
constexpr EdEntry kEdActions[] = {
    {EdOp::kClick, EK::click},
    {EdOp::kUp, EK::up},
    {EdOp::kDown, EK::down},
    {EdOp::kLeft, EK::left},
    {EdOp::kWordLeft, EK::word_left},
    {EdOp::kRight, EK::right},
    {EdOp::kWordRight, EK::word_right},
    {EdOp::kHome, EK::home},
    {EdOp::kEnd, EK::end},
    {EdOp::kPageUp, EK::page_up},
    {EdOp::kPageDown, EK::page_down},
    {EdOp::kTop, EK::top},
    {EdOp::kBottom, EK::bottom},
    {EdOp::kParagraphUp, EK::paragraph_up},
    {EdOp::kParagraphDown, EK::paragraph_down},
    {EdOp::kIgnore, EK::ignore},
    {EdOp::kSplit, EK::split},
    {EdOp::kJoin, EK::join},
    {EdOp::kDeleteLine, EK::delete_line},
    {EdOp::kTab, EK::tab},
    {EdOp::kLibrary, EK::library},
    {EdOp::kSave, EK::save},
    {EdOp::kBlock, EK::block},
    {EdOp::kSpell, EK::spell},
    {EdOp::kEscape, EK::escape},
    {EdOp::kLeave, EK::leave},
    {EdOp::kNewRuler, EK::new_ruler},
    {EdOp::kStar, EK::star},
    {EdOp::kMark, EK::mark},
    {EdOp::kZap, EK::zap},
    {EdOp::kExtract, EK::extract},
    {EdOp::kBeep, EK::beep},
};
static_assert(scr::in_action_order(kEdActions, EdOp::kBeep), "one action per EdOp, in the order of EdOp");

}  // namespace

// The refusal sits here, so the handlers of flagged keys need no marking test of their own.
void AddendumEditor::act(uint16_t key) {
  const EdAction a = classify_key(key);
  if (a.not_while_marking && marking_ != 0) {
    plat::ring_bell();
    return;
  }
  scr::action_of(kEdActions, a.op)(*this, key);
}

// The new line is allocated first, so a full pool rings the bell with nothing changed.
void AddendumEditor::split() {
  const int16_t fresh = pool_.alloc_line();
  if (fresh == kNone) {
    plat::ring_bell();
    return;
  }
  add::Line& l = pool_[cur_];
  add::Line& n = pool_[fresh];
  if (l.has(add::kRuler)) {
    // An empty line appears above the ruler and gets kEnd, as a text line before a ruler must end
    // its paragraph. row_ stays, because the new line takes over the ruler's row.
    if (col_ == 0) {
      pool_.link_before(sec_, cur_, fresh);
      n.line_flags = add::kEnd;
      cur_ = fresh;  // the ruler moves down below the new line
      col_ = 0;
      redraw();
      refresh_ruler();
      return;
    }
    pool_.insert_after(cur_, fresh);
    if (n.next != kNone && pool_[n.next].has(add::kRuler)) n.line_flags = add::kEnd;
  } else {
    // Copied before kEnd is set on the front part, so the rear part ends its paragraph exactly if
    // the whole line did. "HELLO WORLD" at column 5 gives "HELLO" with kEnd and " WORLD" with the
    // old flags.
    n.line_flags = l.line_flags;
    l.line_flags |= add::kEnd;
    const int len = l.length();
    const int at = std::min(col_, len);
    n.set_text(l.text + at);
    l.text[at] = '\0';
    // A split at the end of a line with kStar or kMark starts a line without them.
    if (at == len) n.line_flags = static_cast<uint8_t>(n.line_flags & ~(add::kMark | add::kStar));
    pool_.insert_after(cur_, fresh);
  }
  cur_ = fresh;
  col_ = 0;
  if (row_ < addwin::kLastRow) ++row_;
  redraw();
  refresh_ruler();
}

void AddendumEditor::join() {
  add::Line& l = pool_[cur_];
  if (l.has(add::kRuler)) return;
  // Without kEnd the next line belongs to this paragraph, and the re-flow can draw it up. In front
  // of a ruler the flag has to stay.
  if (l.has(add::kEnd) && l.next != kNone && !pool_[l.next].has(add::kRuler))
    l.line_flags = static_cast<uint8_t>(l.line_flags & ~add::kEnd);
  const int16_t first = pool_.reflow(sec_, cur_, 1, &marks_);
  if (first != kNone) cur_ = first;
  col_ = std::min(col_, pool_[cur_].length());
  redraw();
}

void AddendumEditor::delete_line() {
  add::Line& l = pool_[cur_];
  const bool was_ruler = l.has(add::kRuler);
  // The section's sole line is emptied and not released, because the loop needs a current line.
  if (l.prev == kNone && l.next == kNone) {
    l.set_text("");
    l.line_flags = static_cast<uint8_t>(l.line_flags & ~(add::kEnd | add::kMark | add::kStar | add::kRuler));
  } else {
    // The cursor goes to the line below, or to the one above when the last line is deleted.
    const int16_t next = l.next != kNone ? l.next : l.prev;
    pool_.unlink(sec_, cur_);
    pool_.release_line(cur_);
    cur_ = next;
    // The gap has closed, and a text line that now stands before a ruler has to end its paragraph.
    if (pool_[cur_].has(add::kRuler) && pool_[cur_].prev != kNone && !pool_[pool_[cur_].prev].has(add::kRuler))
      pool_[pool_[cur_].prev].line_flags |= add::kEnd;
  }
  col_ = 0;
  if (was_ruler || pool_[cur_].has(add::kRuler)) refresh_ruler();
  redraw();
}

// Puts in blanks up to the next L, R or D of the ruler right of the cursor. From column 5 with a
// stop at 12, seven blanks go in and the text behind the cursor begins at 12. Without a stop, or
// on a ruler, nothing happens.
void AddendumEditor::tab() {
  int stop = -1;
  for (int c = col_ + 1; c < static_cast<int>(ruler_.size()); ++c)
    if (ruler_[static_cast<size_t>(c)] == 'L' || ruler_[static_cast<size_t>(c)] == 'R' ||
        ruler_[static_cast<size_t>(c)] == 'D') {
      stop = c;
      break;
    }
  add::Line& l = pool_[cur_];
  if (stop < 0 || l.has(add::kRuler)) return;
  std::string t = l.text;
  if (col_ > static_cast<int>(t.size())) col_ = static_cast<int>(t.size());
  t.insert(static_cast<size_t>(col_), static_cast<size_t>(stop - col_), ' ');
  // Tested before the line above is touched, so a tab refused here changes nothing.
  if (t.size() > static_cast<size_t>(add::kLineCapacity) && pool_.free_lines() <= 0) {
    plat::ring_bell();
    return;
  }
  // The line above must end its paragraph, or a later re-flow could draw the tabbed text up into
  // it.
  if (l.prev != kNone && !pool_[l.prev].has(add::kRuler)) pool_[l.prev].line_flags |= add::kEnd;
  if (t.size() > static_cast<size_t>(add::kLineCapacity)) {
    // The line grows past its end: the rest is carried on by a re-flow.
    const int16_t more = pool_.alloc_line();
    if (more == kNone) {
      plat::ring_bell();
      return;
    }
    l.set_text(t.substr(0, add::kLineCapacity));
    pool_.insert_after(cur_, more);
    pool_[more].set_text(t.substr(add::kLineCapacity));
    // As in store_text(), the paragraph end moves on to the rest.
    pool_[more].line_flags = l.line_flags;
    l.line_flags = static_cast<uint8_t>(l.line_flags & ~add::kEnd);
    pool_.reflow(sec_, cur_, 1, &marks_);
  } else {
    l.set_text(t);
  }
  // After a re-flow the current line may end before the stop.
  col_ = std::min(stop, pool_[cur_].length());
  const char kind = ruler_[static_cast<size_t>(stop)];
  // Both kinds switch on alignment in the shared editor; decimal is set for D and cleared for R.
  if (kind == 'R' || kind == 'D') {
    fp_.editor.addendum.align = 1;
    fp_.editor.addendum.decimal = kind == 'D';
  }
  redraw();
}

void AddendumEditor::new_ruler() {
  const int16_t r = pool_.insert_ruler(sec_, cur_, plain_ruler());
  // Getting the current line back means that no ruler was inserted.
  if (r == cur_) {
    plat::ring_bell();
    return;
  }
  cur_ = r;
  col_ = 0;
  refresh_ruler();
  redraw();
}

// Works on the whole paragraph, up to its kEnd line or the end of the section. The current line
// decides whether the flag is set or cleared, so a paragraph with mixed flags comes out uniform.
void AddendumEditor::toggle_flag(uint8_t flag) {
  int16_t first = cur_;
  while (pool_[first].prev != kNone && !pool_[pool_[first].prev].has(add::kEnd)) first = pool_[first].prev;
  const bool clear = pool_[cur_].has(flag);
  for (int16_t i = first; i != kNone; i = pool_[i].next) {
    pool_[i].line_flags = clear ? static_cast<uint8_t>(pool_[i].line_flags & ~flag) : pool_[i].line_flags | flag;
    if (pool_[i].has(add::kEnd)) break;
  }
  redraw();
}

void AddendumEditor::zap() {
  // Any answer but 1 leaves text, cursor and marks alone and redraws what the box covered.
  if (zap_popup(fp_.rt, ZapTarget::kAddendum) != 1) {
    addwin::open(fp_.rt.screen);
    refresh_ruler();
    redraw();
    return;
  }
  fp_.addendum.zap_section(fp_.rt, sec_);
  // The old index may no longer belong to the section, so the cursor's line is fetched anew.
  cur_ = pool_.last_line(sec_);
  col_ = 0;
  row_ = addwin::kLastRow;
  marking_ = 0;
  marks_ = add::BlockMarks{};
  addwin::open(fp_.rt.screen);
  refresh_ruler();
  redraw();
}

void AddendumEditor::info_box() {
  scr::Screen& s = fp_.rt.screen;
  const scr::Rect area{9, 13, 15, 67};
  // What lies under the box is saved and put back after one key, which spares a redraw.
  s.save_area(area);
  s.clear_rect(6, 9, 13, 15, 67);
  s.draw_frame(area);
  char text[64];
  std::snprintf(text, sizeof text, "Current Section Uses %d Buffer Lines.", pool_.line_count(sec_));
  s.put_text(10, 15, text, kTextColour);
  s.put_text(13, 15, "This Section will be Printed on Separate Sheet.", kTextColour);
  std::snprintf(text, sizeof text, "Current Section Contains %d Print Lines.", pool_.print_lines(sec_));
  s.put_text(14, 15, text, kTextColour);
  fp_.rt.kb.get_key();
  s.restore_area(area);
}

void AddendumEditor::set_mark(bool begin) {
  const bool ruler = pool_[cur_].has(add::kRuler);
  // A ruler is taken whole or not at all, so its mark is put at 0 or at the line capacity. In a
  // block of several lines, a begin mark at 0 takes the ruler in and one at the capacity leaves it
  // out; for an end mark it is the other way round.
  const int col = ruler && col_ != 0 ? add::kLineCapacity : col_;
  if (begin) {
    marks_.begin_line = cur_;
    marks_.begin_col = col;
    // The first begin mark opens a new block and drops the old end. A later one moves the begin
    // and keeps the end.
    if (marking_ == 0) {
      marking_ = 1;
      marks_.end_line = kNone;
    }
  } else {
    if (marking_ == 0) {
      plat::ring_bell();
      return;
    }
    marks_.end_line = cur_;
    marks_.end_col = col;
    marking_ = 2;
  }
  // The end may have been set above the begin. With one mark missing this changes nothing.
  add::order_marks(pool_, sec_, marks_);
  redraw();
}

void AddendumEditor::block_command() {
  scr::Screen& s = fp_.rt.screen;
  s.put_text(addwin::kTop, 2, "^K ", kBorderColour);
  const uint16_t key = fp_.rt.kb.get_key();
  // ^K B and ^K ^B mean the same: control code 2 becomes 2 + 65 - 1 = 66, the letter B.
  uint16_t letter = key < 32 ? static_cast<uint16_t>(key + 'A' - 1) : upper_key(key);
  if (letter < 256) s.put_char(addwin::kTop, 5, static_cast<char>(letter), kBorderColour);
  add::Cursor at{cur_, col_};
  switch (letter) {
    case 'B':
      set_mark(true);
      break;
    case 'K':
      set_mark(false);
      break;
    case 'H':
      // Hides the block, or shows it again if both marks are still set.
      if (marking_ != 0)
        marking_ = 0;
      else if (marks_.complete())
        marking_ = 2;
      redraw();
      break;
    case 'C': case 'V':
      if (marking_ != 2) {
        plat::ring_bell();
        break;
      }
      // at is a copy of the cursor, so a refusal does not move it. On success marks_ names the new
      // text, which ^K H can then light up.
      if (!(letter == 'C' ? add::copy_block(pool_, sec_, at, marks_) : add::move_block(pool_, sec_, at, marks_))) {
        plat::ring_bell();
        break;
      }
      cur_ = at.line;
      col_ = at.col;
      marking_ = 0;
      redraw();
      break;
    case 'Y':
      if (marking_ != 2) {
        plat::ring_bell();
        break;
      }
      add::delete_block(pool_, sec_, at, marks_);
      cur_ = at.line;
      col_ = at.col;
      marking_ = 0;
      // A ruler may have gone with the block.
      refresh_ruler();
      redraw();
      break;
    case 'W': case 'R': case 'P': case 'J':
      block_file(letter);
      break;
    case '?':
      info_box();
      break;
    default:
      plat::ring_bell();
      break;
  }
  // Four cells of frame line cover the prompt in columns 2 to 4 and the echoed letter in column 5.
  s.put_text(addwin::kTop, 2, std::string(4, static_cast<char>(196)), kBorderColour);
  fix_row();
}

void AddendumEditor::block_file(uint16_t which) {
  add::Cursor at{cur_, col_};
  switch (which) {
    case 'W':
      if (marking_ != 2) {
        plat::ring_bell();
        return;
      }
      write_block_file(fp_.rt, pool_, sec_, marks_);
      marking_ = 0;
      break;
    case 'R':
      // If nothing was read, cursor and marking stay as they are.
      if (read_block_file(fp_.rt, pool_, sec_, at, marks_)) {
        cur_ = at.line;
        col_ = at.col;
        marking_ = 0;
      }
      break;
    case 'P': print_block_file(fp_.rt); break;
    case 'J': delete_block_file(fp_.rt); break;
    default:
      break;
  }
  // The block file commands may have drawn over the window, so it is rebuilt whatever their
  // outcome.
  addwin::open(fp_.rt.screen);
  refresh_ruler();
  redraw();
}

// Inserts the text and puts the cursor behind it: at the end of the last new line or, if that line
// ends a paragraph and another follows, at the start of the next. CR ends a paragraph here, so
// text with bare LFs would run together.
bool AddendumEditor::insert_text(std::string_view text) {
  std::vector<add::Line> lines;
  add::Cursor at{cur_, col_};
  add::BlockMarks m;
  // Room for the lines, the split line's end and one more for the re-flow.
  if (!add::lines_of_text(text, lines) || pool_.free_lines() < static_cast<int>(lines.size()) + 2 ||
      !add::insert_lines(pool_, sec_, at, lines, m)) {
    plat::ring_bell();
    return false;
  }
  cur_ = m.end_line;
  col_ = pool_[cur_].length();
  if (pool_[cur_].has(add::kEnd) && pool_[cur_].next != kNone) {
    cur_ = pool_[cur_].next;
    col_ = 0;
  }
  redraw();
  return true;
}

}  // namespace fp
