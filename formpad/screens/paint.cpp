/*
 * Puts an entry screen on the display from its field table, and shows the position code and status
 * word of a field. draw_screen selects the table and layouts into the screen state, clears the
 * display, draws the frame and dividers, and then has paint_screen add the fixed texts, labels and
 * values. paint_screen reads its table from that state, so a screen must be selected before it
 * runs. The kind tests and record counts here also serve field entry and the rules.
 */
#include "formpad/screens/paint.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "formpad/screens/field_entry.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/screen_support.h"
#include "platform/machine.h"

namespace fp {

namespace {

// The fields tied to addendum sections: their status word is "ADDEND".
constexpr std::array<std::string_view, 5> kAddendumCodes = {"C-1-14", "C-1-18", "C-2-11", "C-3-1", "C-4-1"};

scr::Screen& screen_of(sys::Runtime& rt) { return rt.screen; }

// Blanks the cells from col to last_col (inclusive) on a row.
void blank_cells(sys::Runtime& rt, int row, int col, int last_col) {
  if (last_col >= col) screen_of(rt).put_text(row, col, std::string(last_col - col + 1, ' '), colour::kBlank);
}

// A text-like field over its layout: the "_" cells, then the value.
void paint_text_like(TextEditor& editor, std::vector<form::FieldLayout>& layouts, form::FieldRecord& field) {
  if (layouts.empty()) layouts.resize(1);
  form::FieldLayout own = form::one_line_layout(field.width, field.entry_row, field.entry_col);
  // Layout record 0 is a shared slot for one-line fields: each such field overwrites it with its
  // own place and width before it is drawn.
  if (field.group == 0) layouts[0] = own;
  // A group beyond the screen's layouts falls back to one line, so no record past the end is read.
  const form::FieldLayout& layout = field.group < layouts.size() ? layouts[field.group] : own;
  editor.screen_convert(layout);
  editor.init_text(field.value);
}

}  // namespace

bool is_skipped_kind(uint8_t kind) {
  return kind == form::kOption || kind == form::kShown || kind == form::kShown2 || kind == form::kHidden;
}

bool is_text_like_kind(uint8_t kind) {
  return kind == form::kText || kind == form::kNumber || kind == form::kAdjust || kind == form::kCode ||
         kind == form::kRightText;
}

bool is_mark_kind(uint8_t kind) {
  return kind == form::kBox || kind == form::kChoice || kind == form::kChoiceText || kind == form::kLayoutChoice;
}

// The table carries no length; the count relies on its end record.
int count_records(const form::FieldRecord* table) {
  int n = 0;
  while (!table[n].is_end()) ++n;
  return n;
}

int count_fields(const form::FieldRecord* table) {
  // Only skipped records at the end of the table are dropped; those in between still count, so an
  // index below the result may be a skipped kind. Text, shown, number, shown, hidden gives 3.
  int n = count_records(table);
  while (n > 0 && is_skipped_kind(table[n - 1].field_kind())) --n;
  return n;
}

void select_screen(ScreenState& s, form::FormDef& def, TextEditor& ed, int n) {
  const ScreenEntry& e = screen_entry(n);
  s.screen = n;
  s.table = def.table(n);
  // A copy, because painting and entry write into record 0 of these layouts. At least one record
  // is kept so that this slot exists on screens without layouts.
  s.layouts.assign(e.layouts.begin(), e.layouts.end());
  if (s.layouts.empty()) s.layouts.resize(1);
  s.field_count = count_fields(s.table);
  ed.help_page = kHelpFirstScreen + n;
}

void draw_screen(Formpad& fp, int n) {
  scr::Screen& scr = screen_of(fp.rt);
  // Selection comes first: paint_screen takes both the screen number and the table from fp.screen.
  select_screen(fp.screen, fp.def, fp.editor, n);
  const ScreenEntry& e = screen_entry(n);
  scr.clear_screen(colour::kBlank);
  if (!e.frame.none()) scr.draw_frame(scr::Rect{e.frame.top, e.frame.left, e.frame.bottom, e.frame.right});
  for (const Divider& d : e.dividers) scr.draw_divider(scr::Divider{d.row, d.col, 1, d.length});
  paint_screen(fp);
}

void paint_field(Formpad& fp, int index) {
  scr::Screen& scr = screen_of(fp.rt);
  form::FieldRecord* table = fp.screen.table;
  form::FieldRecord& f = table[index];
  switch (f.field_kind()) {
    case form::kBox:
    case form::kChoice:
    case form::kChoiceText:
    case form::kOption:
    case form::kLayoutChoice: {
      std::string_view v = field_value(f);
      if (v.empty()) {
        scr.put_char(f.entry_row, f.entry_col, '_', colour::kEmptyCell);
        break;
      }
      // The whole value is drawn, not just its first character, since a choice may hold a typed
      // text instead of a mark.
      scr.put_text(f.entry_row, f.entry_col, v, colour::kValue);
      if (v.size() > 1 && (f.field_kind() == form::kChoice || f.field_kind() == form::kChoiceText)) {
        // A typed text covers the option cells up to the group's last option.
        int n = group_records(table, index);
        // The blanks start right after the text: 3 characters at column 10 with the last option at
        // column 20 clear columns 13 to 20. A last option on another row is left alone.
        const form::FieldRecord& last = table[index + n - 1];
        if (last.entry_row == f.entry_row)
          blank_cells(fp.rt, f.entry_row, f.entry_col + static_cast<int>(v.size()), last.entry_col);
      }
      break;
    }
    case form::kShown:
    case form::kShown2:
      show_underlined(fp.rt, f);
      break;
    case form::kHidden:
      break;
    case form::kText:
    case form::kNumber:
    case form::kAdjust:
    case form::kCode:
    case form::kRightText: paint_text_like(fp.editor, fp.screen.layouts, f); break;
    default:
      // An unknown kind is reported on the console and the painting goes on with the next record.
      plat::console_write("Error - draw_page/ftype bad.\r\n");
      break;
  }
}

void paint_screen(Formpad& fp) {
  scr::Screen& scr = screen_of(fp.rt);
  const ScreenEntry& e = screen_entry(fp.screen.screen);
  form::FieldRecord* table = fp.screen.table;
  // The cursor stays hidden until the painting is done, when block_cursor is called.
  scr.hide_cursor();
  fp.screen.field_count = count_fields(table);
  // The report's name without its extension, ending at column 79.
  std::string_view name = fp.st.report_name;
  // The name ends at its first dot; without one, npos keeps it whole. "LEASE.RPT" becomes "LEASE"
  // and starts at column 75. Of a name longer than 80 characters the last 80 are kept, so the
  // column cannot go negative.
  name = name.substr(0, name.find('.'));
  if (name.size() > 80) name = name.substr(name.size() - 80);
  if (!name.empty()) scr.put_text(0, 80 - static_cast<int>(name.size()), name, colour::kCurrent);
  for (const FixedText& t : e.texts) scr.put_text(t.row, t.col, t.text ? t.text : "", t.colour);
  // Every record: its label, then its value by kind.
  const int records = count_records(table);
  // This runs over all records, not just field_count, so that shown fields at the end of the table
  // are painted too.
  for (int i = 0; i < records; ++i) {
    form::FieldRecord& f = table[i];
    scr.put_text(f.label_row, f.label_col, f.label ? f.label : "", colour::kLabel);
    paint_field(fp, i);
    const uint8_t kind = f.field_kind();
    // The step is one less than the group because the loop adds the last one: a group of 3 at
    // index 4 sets i to 6, and the next record is 7. The labels of the options are passed over as
    // well.
    if ((kind == form::kChoice || kind == form::kChoiceText) && field_value(f).size() > 1) {
      // The text stands over the options: they are not shown.
      i += group_records(table, i) - 1;
    }
  }
  // Run last, so that whatever a rule shows stands over the painted values.
  after_paint_rules({fp.rt, fp.pool, fp.old, fp.screen, fp.st});
  scr.block_cursor();
}

std::string position_code(char section, int page, int field) {
  return std::string(1, section) + "-" + std::to_string(page) + "-" + std::to_string(field);
}

void show_position_code(sys::Runtime& rt, int screen, int index) {
  const ScreenEntry& e = screen_entry(screen);
  // Pages and fields count from 0 in the tables and from 1 in the code: section C, page 0, index
  // 13 reads "C-1-14".
  std::string code = position_code(e.section, e.page + 1, index + 1);
  // Blanks after the code remove the end of a longer one.
  code.resize(std::max<size_t>(code.size(), 7), ' ');
  // The ten blanks clear columns 0 to 9 and put the code at column 10.
  screen_of(rt).put_text(0, 0, std::string(10, ' ') + code, colour::kLabel);
}

void show_status_word(sys::Runtime& rt, const ScreenState& screen, const Addendum& addendum, int index) {
  const ScreenEntry& e = screen_entry(screen.screen);
  const std::string code = position_code(e.section, e.page + 1, index + 1);
  // The code is checked before the kind, so a field tied to an addendum shows "ADDEND" instead of
  // its kind. Whether the addendum holds text changes only the colour.
  if (std::find(kAddendumCodes.begin(), kAddendumCodes.end(), code) != kAddendumCodes.end()) {
    const bool holds = addendum.holds_text(code);
    screen_of(rt).put_text(24, 74, "ADDEND", holds ? colour::kStatus : colour::kStatusEmpty);
    return;
  }
  // Each word fills six cells, columns 74 to 79, and so covers the one before it completely. Kinds
  // without a word return early and leave those cells as they were.
  const char* word = "";
  switch (screen.table[index].field_kind()) {
    case form::kText: word = " TEXT "; break;
    case form::kBox:
    case form::kChoice:
    case form::kChoiceText:
    case form::kLayoutChoice: word = "CHECK "; break;
    case form::kNumber: word = "NUMBER"; break;
    case form::kAdjust: word = "ADJUST"; break;
    case form::kCode: word = " CODE "; break;
    case form::kRightText: word = " RTEXT"; break;
    default: return;
  }
  screen_of(rt).put_text(24, 74, word, colour::kStatus);
}

}  // namespace fp
