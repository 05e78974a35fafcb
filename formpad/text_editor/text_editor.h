// The text field editor: a field's text flows over the line slots of its
// layout and is typed with word wrap. One editor serves every text-like
// field of the form, the addendum editor's line and prompted inputs.
//
// An edit is screen_convert(layout), init_text(value), edit_text(pos,
// restricted); edit_text pushes the key that ended it back on the keyboard
// and returns the text field buffer (the runtime's 1000-byte msg_buf).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "shared/field_layout.h"
#include "shared/runtime.h"

namespace fp {

class TextEditor;

// What the edit of a form field reaches beyond its text: the addendum
// writer (Alt-A, typing past a full field), the spelling check of the field
// (Alt-K) and the document library's keys (F6, Shift-F6, Alt-F6). The
// program gives its form fields' editor one; an editor without one (the
// calculator's line, a question's answer) has none of these.
class FieldLinks {
 public:
  // What the editor does with a key after the library saw it.
  enum class LibraryKey : uint8_t {
    kGoOn,     // the key acts as usual
    kUsed,     // the key is used up; the edit goes on
    kEndEdit,  // the edit ends with F6 handed back to the form screen
  };
  // A character typed past the field's last slot: true when the addendum
  // section of the field took it.
  virtual bool take_overflow(uint16_t key) = 0;
  // The addendum writer, from the field.
  virtual void open_addendum() = 0;
  // The spelling check of the field's text (at most limit characters); true
  // when a word was replaced.
  virtual bool check_spelling(std::string& text, size_t limit) = 0;
  // Says the check's result once the field shows it.
  virtual void spelling_done() = 0;
  // True while a document key sequence runs: every key goes to document_key.
  [[nodiscard]] virtual bool library_sequence_running() const = 0;
  [[nodiscard]] virtual LibraryKey document_key(TextEditor& ed, uint16_t key) = 0;

 protected:
  ~FieldLinks() = default;
};

enum class EditMode : uint8_t {
  kFormField,   // a field of an entry screen
  kComparable,  // form screens in comparables mode (help page 2)
  kAddendum,    // the addendum editor's line
};

// The addendum editor's side of an edit in addendum mode.
struct AddendumLine {
  static constexpr int kCapacity = 78;  // cells of an addendum line
  bool ruler = false;      // the line is a ruler: only L, D and R are typed, over the stops
  int align = 0;           // a right or decimal alignment runs while positive
  bool decimal = false;    // the running alignment is a decimal one
  // Set when typing filled the line: the edit then ends without handing a key back.
  bool line_full = false;
  // A paste on the line: the edit ends without handing a key back and the
  // addendum editor inserts it (it may be many lines).
  bool has_paste = false;
  plat::PasteText paste;
};


// One screen line over which the text flows.
struct LineSlotInfo {
  int row = 0, col = 0, len = 0;
};

class TextEditor {
 public:
  // Longest text an edit starts with, and the editing limits of the buffer.
  static constexpr int kMaxStartText = 999;
  static constexpr int kLastInsertPos = 997;
  static constexpr int kDateTextLimit = 998;

  // The form field keys that open the addendum sections, the spelling
  // check and the document library go through links; an editor without
  // links ignores them or rings the bell.
  explicit TextEditor(sys::Runtime& rt, FieldLinks* links = nullptr);
  ~TextEditor();
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  // Builds the line slots of a layout (fatal "SCREEN_CONVERT: Text field too large").
  void screen_convert(const form::FieldLayout& layout);
  // The layout of the last screen_convert (an edit that opened another one
  // inside it, such as the addendum editor, puts its own back with it).
  const form::FieldLayout& layout() const { return layout_; }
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

  // A form field's undo history (Ctrl-Z) starts afresh with the text as it
  // is now: the field editor calls it when a field becomes current. An
  // edit of another field's layout starts one too.
  void start_history();

  // --- cursor motions: move text_pos and the screen cursor, false at an end ---
  void set_text_pos(int pos);
  bool next_pos();
  bool prev_pos();
  bool word_right();
  bool word_left();
  bool line_down();
  bool line_up();
  void text_start();
  void text_end();

  // --- primitives on the text (positions index the text field buffer) ---
  // Refused with a beep beyond kLastInsertPos; a text of more than
  // kLastInsertPos characters loses its last character first.
  bool insert_char(int pos, char c);
  bool overwrite_char(int pos, char c);
  bool delete_at(int pos);
  bool delete_before(int pos);
  void delete_word(int pos);
  // Only when the result fits in the buffer.
  bool insert_text(int pos, const char* s);
  // Pasted text at the cursor, as typing would put it (insert or overtype),
  // line breaks as blanks; refused whole, with a message, when a character
  // could not be typed here or the text does not fit. The one way a paste
  // enters a field.
  bool paste(const plat::PasteText& p, bool restricted);
  // Moves the cursor to the text position shown at a screen cell (the end of
  // the text on a row after it); false when the field does not show the cell.
  bool move_to_cell(int row, int col);
  // Today's date "%2d/%2d/%2s"; -1 (and a beep) beyond kLastInsertPos,
  // otherwise the position after the date.
  int insert_date(int pos);

  // The line slots of the current layout, in order (empty slots left out).
  std::vector<LineSlotInfo> slots() const;
  // Screen cell of the cursor (the cell after the last slot when the cursor
  // lies beyond it).
  void cursor_cell(int& row, int& col) const;
  bool display_complete() const;
  // Screen cells written by the display so far (figures for tests and benchmarks).
  uint64_t cells_written() const;

  EditMode mode = EditMode::kFormField;
  // Code page 437 letters beyond ASCII are typed (a text); false: they ring
  // the bell (number and code fields).
  bool accented_letters = true;
  int help_page = 0;  // Alt-H page of the current screen
  AddendumLine addendum;
  // Text positions of the two scrap marks (-1: not set); the display shows
  // the character under a mark in colour 5 ("_" at the end of the text).
  int scrap_mark[2] = {-1, -1};
  // A paste's message on the status row (row 24 from column 50; in the
  // addendum editor on its bottom border, from column 55), 22 cells wide;
  // the next key or paste puts the cells back as they were.
  void show_message(std::string_view text);
  // After a paste with characters that had no close form: how many became "?".
  void show_unmapped_message(int unmapped);
  void clear_message();

 // The editing loop's actions, one function per key action (text_editor_keys.cpp).
  struct Keys;

 private:
  struct State;
  void place_cursor();
  void show_status();
  // Addendum mode: "Column: %2d" on the window's top border, the alignment word on its bottom border.
  void show_addendum_status();
  void end_alignment();
  // A character typed during an alignment; false when the alignment ended instead.
  bool align_type(char c);
  bool align_undo();
  bool ruler_type(char c);
  void show_ruler();
  sys::Runtime& rt_;
  FieldLinks* links_;
  bool message_shown_ = false;
  int message_col_ = 0;
  std::array<uint8_t, 44> under_message_{};  // the cells the message covers
  form::FieldLayout layout_{};
  std::unique_ptr<State> st_;
};

}  // namespace fp
