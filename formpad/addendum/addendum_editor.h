// The addendum editor: a full-width word processor in rows 12-24 working on
// the lines of one addendum section. The line under the cursor is edited
// by the text field editor in addendum mode; moving between lines,
// splitting, joining, re-flow, rulers and tabs, paragraph marks and blocks
// are done here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "formpad/addendum/addendum_blocks.h"
#include "formpad/undo/undo_history.h"
#include "platform/input.h"

namespace scr {
class Screen;
}

namespace fp {

struct Formpad;

namespace addwin {
inline constexpr int kTop = 12, kRulerRow = 13, kFirstRow = 14, kLastRow = 23, kBottom = 24;
inline constexpr int kRows = kLastRow - kFirstRow + 1;
// Draws the window's frame and border texts (the inside is cleared).
void open(scr::Screen& s);
// One line's row: text in colour 7 (the block part in colour 9), "_" up to
// column 78, the marker at column 79; a row without a line is blank.
void draw_row(scr::Screen& s, const add::LinePool& pool, int row, int section, int16_t line,
              const add::BlockMarks* block);
}  // namespace addwin

class AddendumEditor {
 public:
  AddendumEditor(Formpad& fp, int section);
  AddendumEditor(const AddendumEditor&) = delete;
  AddendumEditor& operator=(const AddendumEditor&) = delete;

  // The editor loop from a line, a column and a window row, until the user
  // leaves with Esc or F3.
  void run(int16_t line, int col, int row);

  // The document library's way in (F6, Shift-F6): inserts text at the
  // cursor as new lines (CR ends a paragraph, LF is skipped), the paragraph
  // is then re-flowed and the window redrawn. false, with the text as it
  // was, when the pool has too few lines.
  [[nodiscard]] bool insert_text(std::string_view text);
  // Pasted text at the cursor: it flows into the paragraph, each line break
  // ends a paragraph; the cursor ends after it. Refused whole, with a
  // message, when the section's pool has too few lines or the cursor is on
  // a ruler. The one way a paste enters a section.
  bool paste(const plat::PasteText& p);

  // The current line's text as typed so far goes into the line (a hang-up
  // ends the program in the middle of the line's edit). False when the rest
  // of a text longer than a line found no free line.
  [[nodiscard]] bool commit_typing();

  int section() const { return sec_; }
  int16_t line() const { return cur_; }
  int col() const { return col_; }

  // The key loop's actions, one function per key action.
  struct Keys;

 private:
  void show_top();
  void refresh_ruler();
  void redraw();
  void fix_row();
  void edit_current();
  void after_line_full(bool blank_before);
  bool reflow_key(uint16_t k) const;
  void reflow_paragraph();
  void act(uint16_t k);
  void go_line(int16_t line, int col);
  void up();
  void down();
  void split();
  void join();
  void delete_line();
  void tab();
  void new_ruler();
  void toggle_flag(uint8_t flag);
  void zap();
  void info_box();
  void block_command();
  void set_mark(bool begin);
  void block_file(uint16_t which);
  void click(const plat::MouseReport& press);
  [[nodiscard]] bool store_text(const char* text);
  // Undo (Ctrl-Z): the section's lines and the cursor as a state of the
  // history, and the section put back as a state was.
  undo::State section_state() const;
  void restore(const undo::State& state);
  void undo();

  Formpad& fp_;
  add::LinePool& pool_;
  int sec_;
  int16_t cur_ = add::kNone;
  int col_ = 0;
  int row_ = addwin::kFirstRow;
  std::string ruler_;
  add::BlockMarks marks_;
  int marking_ = 0;  // 0 no block shown, 1 marking, 2 shown
  bool done_ = false;
  bool skip_edit_ = false;
  bool typing_ = false;  // the text editor holds the current line's text
  undo::History history_;  // the section's changes since the editor opened
};

}  // namespace fp
