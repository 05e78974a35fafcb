/*
 * Turns one key typed at a check box or choice group into new values in the field records, and
 * redraws the cells from those values. box_key and choice_key return the field index to go on
 * with: the same index to stay, or the one past the box or whole group. choice_key tries the
 * meanings of a key in a fixed order and works on the group's records through a ChoiceGroup built
 * for that key. The drawing and value helpers are shared with painting, text entry and the field
 * rules.
 */
#include "formpad/screens/marks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "formpad/screens/screen_support.h"
#include "platform/machine.h"

namespace fp {

namespace {

namespace key = scr::key;

using keys::kAltH;
using keys::kCtrlD;
using keys::kCtrlE;
using keys::kCtrlX;

constexpr int kCEmpty = colour::kEmptyCell;  // also the option numbers and the "1" hint
constexpr int kCValue = colour::kValue;
constexpr int kCBlank = colour::kBlank;
using scr::key::kCtrlA, scr::key::kCtrlF, scr::key::kCtrlS;

// The 16-byte key strings of the choices, indexed by group.
constexpr std::array<std::string_view, 15> kChoiceKeys = {
    "YNyn",     "12",        "123",      "1234",    "12345",         "123456", "1234567", "12345678",
    "123456789", "12N",      "1234N",    "1234NUP", " 0123456789A",  "Area",   "A",
};

bool is_choice_kind(uint8_t kind) {
  return kind == form::kChoice || kind == form::kChoiceText || kind == form::kLayoutChoice;
}

// Keys that leave a box as it is.
bool is_box_still_key(uint16_t k) {
  switch (k) {
    case key::kF5: case key::kF7: case key::kF8: case key::kUp: case key::kDown: case key::kLeft:
    case key::kRight: case key::kEnter: case kCtrlF: case key::kCtrlRight: case kCtrlA: case key::kCtrlLeft:
    case kCtrlE: case kCtrlX:
      return true;
  }
  return false;
}

// Position (from 1) of an ordinary key in a key string, 0 when absent.
int position_in(std::string_view keys, uint16_t k) {
  // Codes above 0xFF are turned away before the cast, which would cut them to their low byte:
  // 0x0131 would otherwise pass for '1'.
  if (k == 0 || k > 0xFF) return 0;
  size_t p = keys.find(static_cast<char>(k));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

void show_help_marks(sys::Runtime& rt) { show_help_topic(rt, kHelpMarks); }

// A view of n consecutive records in the table, built for one key and owning none of them. The
// choice record is itself option 1, so option(0) is both the group's head and its first cell, and
// n must be at least 1.
class ChoiceGroup {
 public:
  ChoiceGroup(sys::Runtime& rt, TextEditor& ed, form::FieldRecord* table, int index, int n)
      : rt_(rt), ed_(ed), first_(table + index), n_(n) {}

  form::FieldRecord& option(int i) { return first_[i]; }
  uint8_t kind() const { return first_->field_kind(); }

  // Every option empty; the cells show "_" or, as a hint, the option numbers.
  void clear(bool numbers) {
    // A typed text may stand between the cells as well as on them, so the row is blanked before
    // the cells are drawn, not after.
    if (kind() == form::kChoiceText) blank_row();
    for (int i = 0; i < n_; ++i) {
      set_field_value(option(i), "");
      if (numbers)
        rt_.screen.put_char(option(i).entry_row, option(i).entry_col, static_cast<char>('1' + i), kCEmpty);
      else
        show_mark_cell(rt_, option(i));
    }
  }

  // Option p (from 1) alone holds the mark.
  void select(int p, char mark) {
    // Emptying the whole group first is what keeps the new mark the only one.
    clear(false);
    form::FieldRecord& o = option(p - 1);
    set_field_value(o, std::string_view(&mark, 1));
    show_mark_cell(rt_, o);
  }

  // Option p (from 1) gets "X" besides the marks already there.
  void add(int p) {
    // Read before the mark is stored: when p is 1, the "X" replaces the text in this same value
    // and its length is lost.
    bool had_text = field_value(option(0)).size() > 1;
    set_field_value(option(p - 1), "X");
    if (had_text) blank_row();
    for (int i = 0; i < n_; ++i) show_mark_cell(rt_, option(i));
  }

  // The row of a choice with text, from the first option's column to the last's.
  void blank_row() {
    const form::FieldRecord& a = option(0);
    const form::FieldRecord& b = option(n_ - 1);
    // Options whose last cell lies left of the first have no single stretch to blank. Otherwise
    // both ends count: columns 10 to 14 take 5 blanks.
    if (b.entry_col < a.entry_col) return;
    rt_.screen.put_text(a.entry_row, a.entry_col, std::string(b.entry_col - a.entry_col + 1u, ' '), kCBlank);
  }

  // A text typed over the group's cells, kept in the first option's value.
  void edit_text(form::FieldLayout* layouts, uint16_t first_key) {
    sys::Runtime& rt = rt_;
    // A text and marks in the other options exclude each other. A value of one character in the
    // first option is a mark and is dropped too, while two or more are a text, kept for further
    // editing.
    for (int i = 1; i < n_; ++i) set_field_value(option(i), "");
    form::FieldRecord& c = option(0);
    if (field_value(c).size() < 2) set_field_value(c, "");
    form::FieldLayout line = form::one_line_layout(c.width, c.entry_row, c.entry_col);
    if (layouts) layouts[0] = line;
    switch (first_key) {
      case kCtrlD: case kCtrlS: case key::kF7: case key::kF8: case key::kLeft: case key::kRight:
        break;
      default:
        // The key that opened the editor is part of the typing, so it goes back on the key stack
        // for the editor to read. The keys listed above only open it.
        rt.kb.push_key(first_key);
    }
    ed_.screen_convert(line);
    ed_.init_text(c.value);
    const char* text = ed_.edit_text(0, false);
    set_field_value(c, text ? std::string_view(text) : std::string_view());
    rt.screen.put_text(24, 1, std::string(20, ' '), kCBlank);
    // With the text gone the group is a set of cells again, so its "_" cells come back.
    if (field_value(c).empty()) {
      // The editor's empty cells of the text go with the row.
      rt.screen.put_text(c.entry_row, c.entry_col, std::string(c.width, ' '), kCBlank);
      blank_row();
      for (int i = 0; i < n_; ++i) show_mark_cell(rt, option(i));
    }
  }

 private:
  sys::Runtime& rt_;
  TextEditor& ed_;
  form::FieldRecord* first_;
  int n_;
};

}  // namespace

std::string_view choice_keys(uint8_t group) { return group < kChoiceKeys.size() ? kChoiceKeys[group] : ""; }

int format_colour(uint8_t format) {
  int c = format & 0x0F;
  // Only the low four bits choose the colour: format 0x32 gives 2.
  return c == form::kDefaultFormat ? kCValue : c;
}

int group_records(const form::FieldRecord* table, int index, int limit) {
  // The record at index is counted whatever its kind, so the result is at least 1. The end record
  // is tested before its kind is looked at. A choice followed by three options and a text field
  // gives 4.
  int n = 1;
  while (n < limit && !table[index + n].is_end() && table[index + n].field_kind() == form::kOption) ++n;
  return n;
}

void set_field_value(form::FieldRecord& field, std::string_view text) {
  if (!field.value) return;
  size_t n = std::min<size_t>(text.size(), field.width);
  // Without a zero byte, find gives npos and n stays as it is. The terminator goes to value[n],
  // and n can equal the width, so the buffer needs width + 1 bytes. Width 3 and "HELLO" store
  // "HEL".
  n = std::min(n, text.find('\0'));
  // memmove allows text to overlap the field's own value.
  std::memmove(field.value, text.data(), n);
  field.value[n] = '\0';
}

void show_mark_cell(sys::Runtime& rt, const form::FieldRecord& field) {
  std::string_view v = field_value(field);
  if (v.empty())
    rt.screen.put_char(field.entry_row, field.entry_col, '_', kCEmpty);
  else
    rt.screen.put_char(field.entry_row, field.entry_col, v[0], kCValue);
}

void show_underlined(sys::Runtime& rt, const form::FieldRecord& field) {
  int colour = format_colour(field.format);
  // The underline goes first so that the value overwrites its start: "12" in a width of 5 shows as
  // "12___".
  rt.screen.put_text(field.entry_row, field.entry_col, std::string(field.width, '_'), colour);
  std::string_view v = field_value(field);
  if (!v.empty()) rt.screen.put_text(field.entry_row, field.entry_col, v, colour);
}

int box_key(sys::Runtime& rt, form::FieldRecord& box, int index, uint16_t k) {
  if (k == kAltH) {
    show_help_marks(rt);
    return index;
  }
  if (keys::is_next_field_key(k)) return index + 1;
  // Tested before the printable keys, or '0' would be stored as a mark. Both keys empty the box;
  // they differ only in the cell shown, "_" or the hint "1".
  if (k == ' ' || k == '0') {
    set_field_value(box, "");
    rt.screen.put_char(box.entry_row, box.entry_col, k == ' ' ? '_' : '1', kCEmpty);
    return index;
  }
  if (scr::is_printable(k)) {
    char mark = static_cast<char>(k);
    set_field_value(box, std::string_view(&mark, 1));
    show_mark_cell(rt, box);  // what the value holds, even in a box of no width
    return index + 1;
  }
  if (!is_box_still_key(k)) plat::ring_bell();
  return index;
}

int choice_key(sys::Runtime& rt, TextEditor& ed, form::FieldRecord* table, form::FieldLayout* layouts, int index,
               uint16_t k, int n) {
  form::FieldRecord& first = table[index];
  if (!is_choice_kind(first.field_kind())) return index;
  // Never past the option records that are really there.
  n = std::clamp(n, 1, group_records(table, index));
  ChoiceGroup group(rt, ed, table, index, n);
  const bool layout_choice = first.field_kind() == form::kLayoutChoice;

  if (k == kAltH) {
    show_help_marks(rt);
    return index;
  }
  // The options are records of their own, so going on means stepping over all n: from index 4 with
  // 3 records to 7.
  if (keys::is_next_field_key(k)) return index + n;
  if (k == ' ' || k == '0') {
    group.clear(k == '0');
    return index;
  }
  // Apostrophe, option digit, then any printable character as the mark: ' 2 Z leaves "Z" in option
  // 2 alone. The cursor moves to the option's cell while the mark is awaited.
  if (k == kApostrophe && !layout_choice) {
    uint16_t d = rt.kb.get_key();
    int p = d >= '1' && d <= '9' ? d - '0' : 0;
    if (p < 1 || p > n) return index;
    form::FieldRecord& o = group.option(p - 1);
    rt.screen.set_cursor(o.entry_row, o.entry_col);
    uint16_t m = rt.kb.get_key();
    if (!scr::is_printable(m)) {
      plat::ring_bell();
      return index;
    }
    group.select(p, static_cast<char>(m));
    return index + n;
  }
  // In group 10, "1234N", the key N has position 5 and picks the fifth option. A position beyond n
  // is not taken here, and the key goes on to the tests below.
  if (int p = position_in(choice_keys(first.group), k); p >= 1 && p <= n) {
    group.select(p, 'X');
    return index + n;
  }
  // '#' has position 3 and adds a mark to option 3. The index stays, so further options can be
  // marked one after the other.
  if (int p = position_in(kShiftedDigits, k); p >= 1 && !layout_choice) {
    if (p <= n)
      group.add(p);
    else
      plat::ring_bell();
    return index;
  }
  // For a choice with text, a key not taken above starts or continues the typed text. In the other
  // kinds it empties the group and shows the option numbers.
  if (first.field_kind() == form::kChoiceText) {
    group.edit_text(layouts, k);
    return index;
  }
  group.clear(true);
  plat::ring_bell();
  return index;
}

}  // namespace fp
