/*
 * Checks the built-in form definition: fourteen tables of field records, numbered through from 0
 * to 336, with an end record closing each table. The tests reach a record either by table and
 * index or by its global number, and check that both ways agree. Further tests compare chosen
 * fields with expected values, check how choices and their options follow one another, and keep
 * the layout within a screen of 25 rows and 80 columns. The last one changes custom fields and
 * expects reset to undo it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "shared/form_def.h"
#include "shared/form_layout.h"

namespace {

using form::FieldRecord;
using form::FormDef;

TEST(FormTables, CountsFirstFieldsAndEndRecords) {
  FormDef def;
  int next = 0;
  for (int t = 0; t < form::kTableCount; ++t) {
    SCOPED_TRACE(t);
    // The global numbers have no gaps: a table starts where the sum of the sizes before it ends,
    // so next is both the running total and the expected first field.
    EXPECT_EQ(FormDef::first_field(t), next);
    int count = 0;
    // The walk relies on the end record alone, the way a caller without the table size would, and
    // the result is then compared with the stated size.
    for (const FieldRecord* r = def.table(t); !r->is_end(); ++r) ++count;
    EXPECT_EQ(count, FormDef::table_size(t));
    EXPECT_EQ(static_cast<int>(form::builtin_fields(t).size()), count);
    EXPECT_EQ(def.table(t)[count].kind, form::kEndKind);
    next += count;
  }
  EXPECT_EQ(next, form::kFieldCount);
  // One section letter per table, in table order. Several tables in a row can share a letter, as
  // the first three share A.
  EXPECT_EQ(std::string("AAABCCCCDEFFFG"), [] {
    std::string s;
    for (int t = 0; t < form::kTableCount; ++t) s += FormDef::section(t);
    return s;
  }());
}

// Spot checks across every table: global field number, label, kind, width,
// format, group.
TEST(FormTables, FieldsCarryTheirKindsWidthsDecimalsAndGroups) {
  struct Case {
    int field;
    const char* label;
    uint8_t kind, format, group;
    uint16_t width;
  };
  // Field numbers are written as first field of the table plus index, so 136 + 7 is index 7 of the
  // table that starts at 136.
  const Case cases[] = {
      {0, "Client:", 0, 0x06, 0, 47},
      {2, "Homeowner:", 0, 0x06, 1, 89},
      {8, "Project Name/Phase No.:", 0, 0x06, 2, 82},
      {9, "Property Rights Appraised:", 2, 0x06, 3, 1},
      {12, "", 4, 0x06, 3, 1},
      {13, "", 0, 0x06, 0, 30},
      {17 + 0, "High-rise(elevator)", 1, 0x06, 0, 1},
      {17 + 15, "No. Rented:", 0, 0x06, 0, 8},
      {17 + 18, "Rate the Unit Mix:", 2, 0x06, 3, 1},
      {39 + 6, "Garage", 2, 0x06, 2, 1},
      {39 + 15, "Is the parking space(s)?", 2, 0x06, 1, 1},
      {39 + 16, "", 4, 0x06, 1, 1},
      {62 + 5, "Name and Phone No. of Management Contact:", 0, 0x06, 0, 69},
      {62 + 31, "PMI available?", 2, 0x06, 2, 1},
      {96 + 0, "Present monthly condominium/PUD fee for subject:", 5, 0x06, 0, 15},
      {96 + 13, "Other fees:", 0, 0x06, 1, 192},
      {96 + 17, "Explain response:", 0, 0x06, 2, 278},
      {117 + 10, "Explain any \"Yes\" response(s):", 0, 0x06, 1, 269},
      {128, "If recent sales from the complex are not being used as comparables, explain:", 0, 0x06, 1, 480},
      {129 + 0, "If no comparables are from the complex, note last sale, price and terms:", 0, 0x06, 1, 384},
      {129 + 2, "Certification:", 0, 0x06, 2, 80},
      {136 + 6, "Detail item description", 0, 0x06, 0, 45},
      {136 + 7, "Amount", 5, 0x26, 0, 10},
      {136 + 16, "Invoice Total:", 5, 0x26, 0, 10},
      {136 + 17, "Tax @", 0, 0x06, 0, 5},
      {136 + 18, "Tax @", 5, 0x26, 0, 10},
      {136 + 20, "", 6, 0x26, 0, 10},
      {136 + 26, "", 11, 0x06, 0, 80},
      {136 + 34, "", 11, 0x06, 0, 80},
      {171 + 10, "Property Description (type):", 0, 0x06, 0, 46},
      {188 + 1, "Page Layout:", 8, 0x06, 3, 1},
      {188 + 5, "Photo Size:", 8, 0x06, 1, 1},
      {188 + 7, "Photo 1", 0, 0x06, 0, 24},
      {274 + 42, "", 0, 0x06, 0, 24},
      {317, "", 11, 0x06, 0, 50},
      {336, "", 11, 0x06, 0, 50},
  };
  FormDef def;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const FieldRecord& r = def.field(c.field);
    EXPECT_STREQ(r.label, c.label);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.group, c.group);
    EXPECT_EQ(r.width, c.width);
    // A fresh definition has no value buffers; they appear once a report allocates them.
    EXPECT_EQ(r.value, nullptr);
  }
}

TEST(FormTables, ChoicesAreFollowedByTheirOptions) {
  FormDef def;
  // Walks by global number, since the options of a choice are simply the records that come after
  // it.
  for (int n = 0; n < form::kFieldCount; ++n) {
    const FieldRecord& r = def.field(n);
    const uint8_t k = r.field_kind();
    if (k != form::kChoice && k != form::kLayoutChoice) continue;
    SCOPED_TRACE(n);
    // Field 9 has group 3, so it has four options: itself and fields 10, 11 and 12. Field 13 must
    // then be something else.
    const int options = r.group + 1;  // groups 1-3: two to four options
    ASSERT_GE(options, 2);
    for (int i = 1; i < options; ++i) EXPECT_EQ(def.field(n + i).field_kind(), form::kOption);
    // An extra option here would belong to no choice, because the count comes from the group of
    // the first record.
    EXPECT_NE(def.field(n + options).field_kind(), form::kOption);
  }
}

TEST(FormTables, CustomSectionIsBuiltIn) {
  FormDef def;
  const FieldRecord* t = def.table(form::kCustomTable);
  for (int n = 0; n < form::kCustomFields; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(t[n].label_row, 3 + n);
    EXPECT_EQ(t[n].entry_row, 3 + n);
    // A label of at most 25 characters from column 2 ends in column 26, which leaves column 27
    // blank before the entry. An entry of the built-in width 50 then ends in column 77.
    EXPECT_EQ(t[n].label_col, 2);
    EXPECT_EQ(t[n].entry_col, 28);
    EXPECT_STREQ(t[n].label, "");
  }
  EXPECT_TRUE(t[20].is_end());
}

TEST(FormTables, FieldNumbersMapToTables) {
  EXPECT_EQ(FormDef::table_of(0), 0);
  // 16 and 17 are the two sides of the first table boundary.
  EXPECT_EQ(FormDef::table_of(16), 0);
  EXPECT_EQ(FormDef::table_of(17), 1);
  EXPECT_EQ(FormDef::table_of(128), 6);
  EXPECT_EQ(FormDef::table_of(336), 13);
  EXPECT_EQ(FormDef::table_of(337), -1);
  EXPECT_EQ(FormDef::table_of(-1), -1);
  FormDef def;
  // A number past the last field gives an end record, although table_of answers -1 for it.
  EXPECT_TRUE(def.field(337).is_end());
  EXPECT_EQ(&def.field(128), def.table(6));
}

TEST(FormTables, LayoutHasAPositionForEveryFieldOnTheScreen) {
  for (int t = 0; t < form::kTableCount; ++t) {
    SCOPED_TRACE(t);
    const auto layout = form::screen_layout(t);
    // Layout positions are matched to fields by index, so a size that differs would shift or drop
    // positions.
    ASSERT_EQ(static_cast<int>(layout.size()), FormDef::table_size(t));
    for (const auto& p : layout) {
      EXPECT_LT(p.label_row, 25);
      EXPECT_LT(p.entry_row, 25);
      EXPECT_LT(p.label_col, 80);
      EXPECT_LT(p.entry_col, 80);
    }
  }
}

TEST(FormTables, ResetRestoresTheBuiltInDefinition) {
  FormDef def;
  def.set_custom_label(3, "Pool", 4);
  def.table(form::kCustomTable)[3].width = 7;
  // Custom field 3 is global field 317 + 3 = 320, so the change made through the table shows up
  // under the global number.
  EXPECT_STREQ(def.field(320).label, "Pool");
  def.reset();
  EXPECT_STREQ(def.field(320).label, "");
  EXPECT_EQ(def.field(320).width, 50);
}

}  // namespace
