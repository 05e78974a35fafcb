// A map of what every entry screen puts where: the cells of each fixed text,
// label, mark cell, value and line slot, and the dividers, worked out from
// the screen tables and the form definition the way painting places them.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formpad/screens/screen_tables.h"
#include "shared/form_def.h"

namespace layout_test {

struct Slot {
  int row = 0, col = 0, len = 0;
};

// The line slots of a layout record: the first entry (split first row, or an
// empty first slot and the whole first line), then pairs of rows at the
// continuation column until the capacity is placed. Empty slots are left
// out. entries receives the number of slot pairs used.
inline std::vector<Slot> convert_layout(const form::FieldLayout& l, int& entries) {
  std::vector<Slot> slots;
  int next_row;
  int placed;
  if (l.split_len < l.first_len) {
    slots.push_back({l.row, l.col, l.split_len});
    slots.push_back({l.row + 1, l.cont_col, l.first_len - l.split_len});
    next_row = l.row + 2;
  } else {
    slots.push_back({l.row, l.col, l.first_len});
    next_row = l.row + 1;
  }
  placed = l.first_len;
  entries = 1;
  while (placed < l.capacity) {
    for (int half = 0; half < 2; ++half) {
      const int len = std::min<int>(l.cont_width, l.capacity - placed);
      if (len > 0) slots.push_back({next_row, l.cont_col, len});
      placed += len;
      ++next_row;
    }
    ++entries;
  }
  return slots;
}

// One thing on a screen and the cells it covers (a run on one row).
struct Item {
  std::string what;
  int row = 0, col = 0, len = 0;
  bool heading = false;  // the form name and title on rows 0 and 1
};

inline bool is_text_like(uint8_t kind) { return kind == 0 || kind == 5 || kind == 9 || kind == 10 || kind == 13; }
inline bool is_mark_kind(uint8_t kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8; }
inline bool can_be_current(uint8_t kind) { return kind != 4 && kind != 6 && kind != 7 && kind != 11; }

inline std::vector<Item> screen_items(int n, const form::FormDef& def) {
  std::vector<Item> items;
  const fp::ScreenEntry& e = fp::screen_entry(n);
  for (const fp::FixedText& t : e.texts)
    items.push_back({std::string("text \"") + t.text + "\"", t.row, t.col, static_cast<int>(std::strlen(t.text)),
                     t.row <= 1});
  const form::FieldRecord* table = def.table(n);
  for (int i = 0; !table[i].is_end(); ++i) {
    const form::FieldRecord& f = table[i];
    const std::string name = "field " + std::to_string(i) + " \"" + f.label + "\"";
    const uint8_t kind = f.field_kind();
    if (kind == form::kHidden) continue;
    if (f.label[0] != '\0')
      items.push_back({name + " label", f.label_row, f.label_col, static_cast<int>(std::strlen(f.label))});
    if (kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8) {
      items.push_back({name + " mark", f.entry_row, f.entry_col, 1});
    } else if (kind == 6 || kind == 7) {
      items.push_back({name + " shown", f.entry_row, f.entry_col, f.width});
    } else if (f.group == 0) {
      items.push_back({name + " value", f.entry_row, f.entry_col, f.width});
    } else if (f.group < e.layouts.size()) {
      int entries = 0;
      for (const Slot& s : convert_layout(e.layouts[f.group], entries))
        items.push_back({name + " slot", s.row, s.col, s.len});
    }
  }
  return items;
}

}  // namespace layout_test
