// The form definition: the fourteen field tables of the entry screens (one
// per screen, each ended by a record of kind 0xFE) that both programs share,
// with the twenty custom fields of section G. The tables are also the order
// of the values in the report data file.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace form {

// Low nibble of a field record's kind.
enum Kind : uint8_t {
  kText = 0,
  kBox = 1,          // HOT_BOX
  kChoice = 2,
  kChoiceText = 3,
  kOption = 4,       // continuation of a 2, 3 or 8
  kNumber = 5,       // NUMBER
  kShown = 6,
  kShown2 = 7,
  kLayoutChoice = 8,
  kAdjust = 9,
  kCode = 10,
  kHidden = 11,
  kRightText = 13,   // RIGHTTEXT
};
inline constexpr uint8_t kEndKind = 0xFE;
inline constexpr uint8_t kDefaultFormat = 6;

// One field of the form. value points at the field's value buffer of
// width + 1 bytes once a report owns the values (rpt::Report), nullptr before.
struct FieldRecord {
  uint8_t label_row = 0;
  uint8_t label_col = 0;
  const char* label = "";
  uint8_t kind = kEndKind;   // low nibble kind, high nibble zero-text index
  uint8_t entry_row = 0;
  uint8_t entry_col = 0;
  uint16_t width = 0;
  uint8_t format = 0;        // low nibble display attribute, high nibble decimals
  uint8_t group = 0;         // layout record of a text field / key string of a choice
  char* value = nullptr;

  uint8_t field_kind() const { return kind & 0x0F; }
  uint8_t zero_index() const { return kind >> 4; }
  uint8_t decimals() const { return format >> 4; }
  bool is_end() const { return kind == kEndKind; }
};

inline constexpr int kTableCount = 14;
inline constexpr int kFieldCount = 337;
inline constexpr int kCustomTable = 13;
inline constexpr int kCustomFields = 20;
inline constexpr int kCustomLabelMax = 25;

// Section letter, field count and number of the first field of every table
// (fields are numbered from 0 across all tables).
struct TableInfo {
  char section;
  int count;
  int first;
};
extern const std::array<TableInfo, kTableCount> kTables;

// Built-in contents of one field (positions come from form_layout).
struct FieldDef {
  const char* label;
  uint8_t kind;
  uint16_t width;
  uint8_t format;
  uint8_t group;
};
// The built-in fields of table t, in order, without the end record.
std::span<const FieldDef> builtin_fields(int table);

// The form definition of one running program. Not copyable: records point at
// label texts it owns.
class FormDef {
 public:
  FormDef();  // the built-in tables with the positions of form_layout
  FormDef(const FormDef&) = delete;
  FormDef& operator=(const FormDef&) = delete;

  // Table t (0-13): its first record; the table ends with a record of kind 0xFE.
  FieldRecord* table(int t) { return tables_[t].data(); }
  const FieldRecord* table(int t) const { return tables_[t].data(); }
  // Number of field records of table t (without the end record).
  static int table_size(int t) { return kTables[t].count; }
  static int first_field(int t) { return kTables[t].first; }
  static char section(int t) { return kTables[t].section; }
  // Field n counted across all tables (0-336).
  FieldRecord& field(int n);
  const FieldRecord& field(int n) const;
  // Table holding field n, -1 when out of range.
  static int table_of(int n);

  // Restores the built-in definition (labels, kinds, widths, formats,
  // positions); value pointers are cleared.
  void reset();

  // A label text for custom field n, at most 25 characters (owned here).
  void set_custom_label(int n, const char* text, size_t length);

 private:
  std::array<std::vector<FieldRecord>, kTableCount> tables_;
  std::array<std::array<char, kCustomLabelMax + 1>, kCustomFields> custom_labels_{};
};

}  // namespace form
