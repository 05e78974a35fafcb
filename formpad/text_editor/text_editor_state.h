// Inside the text field editor: the line slots, where each character of the
// text lands on them, and the editing state. Shared by the editor's files.
#pragma once
#include <cstdint>
#include <vector>

#include "formpad/text_editor/text_editor.h"
#include "formpad/undo/undo_history.h"

namespace fp::te {

inline constexpr int kBufSize = sys::kMsgBufSize;
inline constexpr int kMaxEntries = 11;  // slot pairs of one layout
inline constexpr int kWrapBack = 10;    // how far word wrap looks back for a break
inline constexpr int kWrapSlack = 5;    // cells a typed word may run past the continuation width
inline constexpr int kScreenCols = 80;

namespace colour {
inline constexpr int kStatus = 1;
inline constexpr int kScrapMark = 5;
inline constexpr int kEmpty = 6;   // "_" of an empty cell, the "-" of a split word
inline constexpr int kText = 7;
inline constexpr int kBeyond = 9;  // a cell lost to the split first line's overflow
inline constexpr int kBlank = 11;  // cells outside the field
}  // namespace colour

inline bool is_break(char c) { return c == ' ' || c == '-'; }

using Slot = LineSlotInfo;

// Where one character of the text is shown.
struct Place {
  int slot = -1;  // -1: beyond the last slot, not shown
  int col = 0;
  int colour = colour::kText;
};

// How the text uses one slot.
struct SlotUse {
  int first = 0;    // text index of its first character
  int count = 0;    // characters on it (more than len when they run past its end)
  int usable = 0;   // its length less what the split first line took
  int hyphen = -1;  // offset of the "-" of a split word, -1 none
  bool hidden_blank = false;  // its last character is a blank past the wrap column, not drawn
};

// A word being typed at the end of the text that runs past the end of its
// slot instead of being wrapped at once: text [from, to) on `slot`.
struct Hold {
  int slot = -1;
  int from = 0, to = 0;
  void clear() { slot = -1; }
  bool active() const { return slot >= 0; }
};

struct CursorLoc {
  int slot = -1;  // -1: no slots at all
  int off = 0;    // cells from the slot's column
};

}  // namespace fp::te

namespace fp {

struct TextEditor::State {
  char fallback[te::kBufSize] = {};  // when the shared buffers are not allocated
  char* buf = fallback;

  std::vector<te::Slot> slots;
  int split_first = -1, split_second = -1;  // slot indices of a split first row
  int capacity = 0;
  int wrap_col = 0;

  int pos = 0;
  te::Hold hold;
  std::vector<te::Place> places;  // per text index, from the last lay_out
  std::vector<te::SlotUse> use;   // per slot
  std::vector<int> over_drawn;    // per slot: cells past its length now showing something
  bool incomplete = false;
  bool dirty = false;  // the text changed since the last lay_out
  // The changes of the form field being edited (Ctrl-Z), and the layout of
  // the field they belong to.
  undo::History history;
  form::FieldLayout history_layout{};
  bool history_on = false;
  uint64_t cells_written = 0;

  int length() const;
  int wrap_limit() const { return wrap_col < te::kScreenCols ? wrap_col : te::kScreenCols; }
  // Places every character of the text on the slots.
  void lay_out();
  // Where the cursor stands for a text position (after lay_out).
  te::CursorLoc locate(int text_pos) const;
  void cell_of(const te::CursorLoc& loc, int& row, int& col) const;
  bool beyond_last_slot(int text_pos) const;
  void refresh();  // lay_out when the text changed
  bool clear_stop(int at);  // a ruler's stop back to a middle dot
  // One screen row down (1) or up (-1); false when there is none.
  bool line_move(int dir);
};

}  // namespace fp
