/*
 * Builds the field tables from the built-in definitions and the screen positions, and finds
 * records by a field number that runs across all tables. The constructor and reset share one path,
 * which also clears custom labels and value pointers, so both must be set again after a reset.
 */
#include "shared/form_def.h"

#include <algorithm>
#include <cstring>

#include "shared/form_layout.h"

namespace form {

FormDef::FormDef() { reset(); }

void FormDef::reset() {
  for (auto& label : custom_labels_) label.fill('\0');
  for (int t = 0; t < kTableCount; ++t) {
    const auto defs = builtin_fields(t);
    const auto positions = screen_layout(t);
    auto& records = tables_[t];
    records.assign(defs.size() + 1, FieldRecord{});
    for (size_t i = 0; i < defs.size(); ++i) {
      FieldRecord& r = records[i];
      const FieldDef& s = defs[i];
      r.label = s.label;
      r.kind = s.kind;
      r.width = s.width;
      r.format = s.format;
      r.group = s.group;
      if (i < positions.size()) {
        r.label_row = positions[i].label_row;
        r.label_col = positions[i].label_col;
        r.entry_row = positions[i].entry_row;
        r.entry_col = positions[i].entry_col;
      }
    }
    records.back().kind = kEndKind;  // the end record
  }
}

int FormDef::table_of(int n) {
  if (n < 0 || n >= kFieldCount) return -1;
  // Searching down from the last table works only while the first numbers ascend and table 0
  // starts at 0.
  int t = kTableCount - 1;
  while (kTables[t].first > n) --t;
  return t;
}

// A field number out of range names an end record of no table.
FieldRecord& FormDef::field(int n) {
  static FieldRecord none;
  const int t = table_of(n);
  // Cleared on each such call, so nothing written through an earlier reference remains.
  if (t < 0) return none = FieldRecord{};
  return tables_[t][n - kTables[t].first];
}

const FieldRecord& FormDef::field(int n) const {
  static const FieldRecord none;
  const int t = table_of(n);
  if (t < 0) return none;
  return tables_[t][n - kTables[t].first];
}

void FormDef::set_custom_label(int n, const char* text, size_t length) {
  if (n < 0 || n >= kCustomFields) return;
  auto& label = custom_labels_[n];
  // The array has one byte more than kCustomLabelMax, which leaves room for the closing NUL.
  const size_t kept = std::min<size_t>(length, kCustomLabelMax);
  std::memcpy(label.data(), text, kept);
  label[kept] = '\0';
  tables_[kCustomTable][n].label = label.data();
}

}  // namespace form
