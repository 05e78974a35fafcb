// The entry screens' layout: every screen shows its fields and fixed texts
// without overlaps, inside its frame, with whole capacities for wrapping
// texts, the rows that Tab relies on, and the labels and texts in order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formpad/screens/screen_tables.h"
#include "formpad/text_editor/text_editor.h"
#include "screen_map.h"
#include "shared/form_def.h"
#include "shared/form_layout.h"
#include "tests/support/runtime_fixture.h"

namespace {

using layout_test::Item;
using layout_test::screen_items;

std::string where(const Item& it) {
  return it.what + " at row " + std::to_string(it.row) + " col " + std::to_string(it.col) + " len " +
         std::to_string(it.len);
}

// The text of a label item ("field 6 \"Amount\" label"), "" for other items.
std::string label_text(const Item& it) {
  const std::string tail = " label";
  if (it.what.size() < tail.size() || it.what.compare(it.what.size() - tail.size(), tail.size(), tail) != 0) return "";
  const size_t open = it.what.find('"'), close = it.what.rfind('"');
  return open < close ? it.what.substr(open + 1, close - open - 1) : "";
}

TEST(ScreenLayout, NothingOverlapsAndEverythingLiesInsideItsFrame) {
  form::FormDef def;
  for (int n = 0; n < fp::kScreenCount; ++n) {
    SCOPED_TRACE("screen " + std::to_string(n));
    const fp::ScreenEntry& e = fp::screen_entry(n);
    ASSERT_EQ(e.frame.left, 0);
    ASSERT_EQ(e.frame.right, 79);
    auto items = screen_items(n, def);
    // While a word is being typed it may run past the end of its row up to
    // the wrap column: nothing else may stand there.
    const form::FieldRecord* table = def.table(n);
    for (int i = 0; !table[i].is_end(); ++i) {
      if (!layout_test::is_text_like(table[i].field_kind()) || table[i].group == 0) continue;
      const form::FieldLayout& l = e.layouts[table[i].group];
      int entries = 0;
      for (const auto& slot : layout_test::convert_layout(l, entries)) {
        const int end = slot.col + slot.len, wrap = l.cont_col + l.cont_width + 5;
        if (wrap > end) items.push_back({"field " + std::to_string(i) + " run-on", slot.row, end, wrap - end});
      }
    }
    std::map<std::pair<int, int>, const Item*> cells;
    for (const Item& it : items) {
      ASSERT_GT(it.len, 0) << where(it);
      if (it.heading) {
        // The form name and title: rows 0 and 1, on the screen; the title may
        // stand on a frame's top line.
        EXPECT_TRUE(it.row == 0 || it.row == 1) << where(it);
        EXPECT_GE(it.col, 0) << where(it);
        EXPECT_LE(it.col + it.len, 80) << where(it);
      } else {
        EXPECT_GT(it.row, e.frame.top) << where(it);
        EXPECT_LT(it.row, e.frame.bottom) << where(it);
        EXPECT_GT(it.col, e.frame.left) << where(it);
        EXPECT_LT(it.col + it.len - 1, e.frame.right) << where(it);
        EXPECT_TRUE(it.row >= 2 && it.row <= 23) << where(it);
      }
      for (int c = it.col; c < it.col + it.len; ++c) {
        auto [pos, fresh] = cells.emplace(std::make_pair(it.row, c), &it);
        // A column heading is the label of every field below it.
        const Item& other = *pos->second;
        const bool shared_heading = label_text(it) != "" && label_text(it) == label_text(other) &&
                                    it.row == other.row && it.col == other.col;
        EXPECT_TRUE(fresh || shared_heading) << where(it) << " overlaps " << where(other);
      }
    }
    // The position code (cols 0-17) and the report name (8 characters
    // ending at column 79) keep clear of the form name on row 0.
    for (const Item& it : items) {
      if (it.row == 0) {
        EXPECT_TRUE(it.col >= 18 && it.col + it.len <= 71) << where(it);
      }
    }
  }
}

// A label and its field read together: the value follows the label on its
// row, or the label is a heading that the value (or a choice's column of
// options) starts under, on a row that holds no value of a text. Fields that wrap are left out: their
// text flows on below. Values keep a blank between them and the frame.
TEST(ScreenLayout, LabelsStandWithTheirFieldsAndValuesClearOfTheFrame) {
  form::FormDef def;
  for (int n = 0; n < fp::kScreenCount; ++n) {
    SCOPED_TRACE("screen " + std::to_string(n));
    const fp::ScreenEntry& e = fp::screen_entry(n);
    const form::FieldRecord* table = def.table(n);
    std::set<int> value_rows;
    for (int i = 0; !table[i].is_end(); ++i)
      if (table[i].field_kind() != form::kHidden) value_rows.insert(table[i].entry_row);
    for (int i = 0; !table[i].is_end(); ++i) {
      const form::FieldRecord& f = table[i];
      const uint8_t kind = f.field_kind();
      if (kind == form::kHidden) continue;
      const std::string name = "field " + std::to_string(i) + " \"" + f.label + "\"";
      const bool wraps = layout_test::is_text_like(kind) && f.group != 0;
      if (!wraps && layout_test::is_text_like(kind)) {
        EXPECT_LE(f.entry_col + f.width, e.frame.right - 1) << name << " runs into the frame";
      }
      if (f.label[0] == '\0' || wraps) continue;
      const int label_end = f.label_col + static_cast<int>(std::strlen(f.label));
      const bool beside = f.label_row == f.entry_row && (f.entry_col >= label_end || f.entry_col < f.label_col);
      // A heading: the value (or a column of options) starts under the label.
      const bool heading = f.label_row < f.entry_row && f.entry_col >= f.label_col && f.entry_col < label_end &&
                           (layout_test::is_mark_kind(kind) || value_rows.count(f.label_row) == 0);
      EXPECT_TRUE(beside || heading) << name << ": label at row " << int(f.label_row) << " col "
                                     << int(f.label_col) << ", value at row " << int(f.entry_row) << " col "
                                     << int(f.entry_col);
    }
  }
}

TEST(ScreenLayout, DividersCrossTheFrameBetweenGroups) {
  form::FormDef def;
  // Screens with divider lines; the others have none.
  const std::map<int, int> expected = {{2, 1}, {3, 2}, {7, 2}, {9, 1}, {10, 1}, {11, 1}, {12, 1}};
  for (int n = 0; n < fp::kScreenCount; ++n) {
    SCOPED_TRACE("screen " + std::to_string(n));
    const fp::ScreenEntry& e = fp::screen_entry(n);
    const auto it = expected.find(n);
    EXPECT_EQ(e.dividers.size(), static_cast<size_t>(it == expected.end() ? 0 : it->second));
    const auto items = screen_items(n, def);
    for (const fp::Divider& d : e.dividers) {
      // From the left side of the frame to its right side, with something on
      // both sides of it and nothing on it.
      EXPECT_EQ(d.col, e.frame.left);
      EXPECT_EQ(d.col + d.length, e.frame.right);
      EXPECT_GT(d.row, e.frame.top + 1);
      EXPECT_LT(d.row, e.frame.bottom - 1);
      bool above = false, below = false;
      for (const Item& i : items) {
        if (i.heading) continue;
        EXPECT_NE(i.row, d.row) << where(i);
        above |= i.row < d.row;
        below |= i.row > d.row;
      }
      EXPECT_TRUE(above && below) << "divider on row " << int(d.row);
    }
  }
}

// Every wrapping text field has a layout record that places its whole
// capacity on screen in at most 11 slot pairs, starting at the field's value
// position; a word typed past a slot end (up to the wrap column) stays inside
// the frame. The editor's own conversion gives the same slots.
TEST(ScreenLayout, WrappingFieldsShowTheirWholeCapacity) {
  form::FormDef def;
  testsupport::RuntimeFixture fx;
  fp::TextEditor editor(fx.runtime());
  int wrapping = 0;
  for (int n = 0; n < fp::kScreenCount; ++n) {
    const fp::ScreenEntry& e = fp::screen_entry(n);
    ASSERT_GE(e.layouts.size(), 1u) << "screen " << n << ": entry 0 is filled at run time";
    std::vector<bool> used(e.layouts.size(), false);
    const form::FieldRecord* table = def.table(n);
    for (int i = 0; !table[i].is_end(); ++i) {
      const form::FieldRecord& f = table[i];
      if (!layout_test::is_text_like(f.field_kind()) || f.group == 0) continue;
      SCOPED_TRACE("screen " + std::to_string(n) + " field " + std::to_string(i) + " " + f.label);
      ++wrapping;
      ASSERT_LT(f.group, e.layouts.size());
      used[f.group] = true;
      const form::FieldLayout& l = e.layouts[f.group];
      EXPECT_EQ(l.capacity, f.width);
      EXPECT_EQ(l.row, f.entry_row);
      EXPECT_EQ(l.col, f.entry_col);
      int entries = 0;
      const auto slots = layout_test::convert_layout(l, entries);
      EXPECT_LE(entries, 11);
      int total = 0;
      for (const auto& s : slots) total += s.len;
      EXPECT_EQ(total, f.width);
      EXPECT_LE(l.cont_col + l.cont_width + 5, e.frame.right);
      EXPECT_LE(l.col + l.first_len, l.cont_col + l.cont_width);

      editor.screen_convert(l);
      const auto got = editor.slots();
      ASSERT_EQ(got.size(), slots.size());
      for (size_t s = 0; s < slots.size(); ++s) {
        EXPECT_EQ(got[s].row, slots[s].row) << "slot " << s;
        EXPECT_EQ(got[s].col, slots[s].col) << "slot " << s;
        EXPECT_EQ(got[s].len, slots[s].len) << "slot " << s;
      }
      // A value that fills the field to its width is on screen to the last
      // character.
      const std::string full(f.width, 'x');
      fx.runtime().screen.clear_screen(11);
      editor.init_text(full.c_str());
      EXPECT_TRUE(editor.display_complete());
      int shown = 0;
      for (const auto& s : slots)
        for (int c = s.col; c < s.col + s.len; ++c) shown += fx.runtime().screen.cell_char(s.row, c) == 'x';
      EXPECT_EQ(shown, f.width);
    }
    for (size_t g = 1; g < used.size(); ++g) EXPECT_TRUE(used[g]) << "screen " << n << " layout " << g << " unused";
  }
  EXPECT_EQ(wrapping, 8);
}

// The fields Tab moves between: those on the same value row that can be current.
std::vector<int> row_mates(const form::FieldRecord* table, int i) {
  std::vector<int> mates;
  for (int j = 0; !table[j].is_end(); ++j)
    if (j != i && table[j].entry_row == table[i].entry_row && layout_test::can_be_current(table[j].field_kind()))
      mates.push_back(j);
  return mates;
}

TEST(ScreenLayout, RowsThatTabReliesOn) {
  form::FormDef def;
  const form::FieldRecord* s0 = def.table(0);
  ASSERT_STREQ(s0[0].label, "Client:");
  ASSERT_STREQ(s0[5].label, "City:");
  ASSERT_STREQ(s0[6].label, "State:");
  ASSERT_STREQ(s0[7].label, "Zip Code:");
  EXPECT_EQ(row_mates(s0, 7), std::vector<int>{6});
  EXPECT_TRUE(row_mates(s0, 0).empty());
  EXPECT_NE(s0[5].entry_row, s0[7].entry_row);
  // A detail line's description and amount share their row; so do the
  // three caption lines of a photo page.
  EXPECT_EQ(row_mates(def.table(8), 6), std::vector<int>{7});
  EXPECT_EQ(row_mates(def.table(10), 7), (std::vector<int>{19, 31}));
}

// Fields are laid out in reading order: a field never starts above the one
// before it, nor left of it on the same row, so that Enter goes the way the
// eye does. The caption lines of a photo page run down in three columns, so
// each column starts again at the top.
TEST(ScreenLayout, FieldsReadInTableOrder) {
  form::FormDef def;
  for (int n = 0; n < fp::kScreenCount; ++n) {
    SCOPED_TRACE("screen " + std::to_string(n));
    const form::FieldRecord* table = def.table(n);
    int last_row = 0, last_col = -1;
    for (int i = 0; !table[i].is_end(); ++i) {
      const form::FieldRecord& f = table[i];
      if (!layout_test::can_be_current(f.field_kind())) continue;
      if (n >= 10 && n <= 12 && (i == 19 || i == 31)) last_row = 0;
      const bool later = f.entry_row > last_row || (f.entry_row == last_row && f.entry_col > last_col);
      EXPECT_TRUE(later) << "field " << i << " \"" << f.label << "\"";
      last_row = f.entry_row;
      last_col = f.entry_col;
    }
  }
}

std::vector<std::string> choice(const char* label, int n) {
  std::vector<std::string> v{label};
  v.resize(n);
  return v;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<std::string> repeat(std::vector<std::string> part, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct ScreenList {
  int screen;
  std::vector<std::string> labels;
  std::vector<std::string> texts;  // besides the form name and the title
  const char* title;
};

std::vector<ScreenList> screen_lists() {
  const std::vector<std::string> yes_no = {"Yes", "No"};
  const std::vector<std::string> photo_labels =
      join({{"Page Title:"}, choice("Page Layout:", 4), choice("Photo Size:", 2), choice("Photo 1", 12),
            choice("Photo 2", 12), choice("Photo 3", 12)});
  const std::vector<std::string> photo_texts = {"1 Photo",  "2 Photos", "3.5 x 5.0 inch photos",
                                                "3 Photos", "4.0 x 6.0 inch photos", "Stationery"};
  return {
      {0,
       join({{"Client:", "Client File No.:", "Homeowner:", "Address:", "Unit No.:", "City:", "State:", "Zip Code:",
              "Project Name/Phase No.:"},
             choice("Property Rights Appraised:", 4),
             {"", "Approximate Year Built:", "Original Use:", "Converted:"}}),
       {"Condominium", "Cooperative", "Fee", "PUD"},
       "**** SUBJECT AND COMPLEX INFORMATION ****"},
      {1,
       join({{"High-rise(elevator)", "Walk-up", "No. of Stories:", "Row or Town House", "Other:", "Other:",
              "No. of Phases:", "No. of Units:", "No. Sold:", "Planned No. Phases:", "No. of Units:", "No. Sold:",
              "Total:", "Completed:", "No. Sold:", "No. Rented:", "Subject Project:", "Subject Phase:"},
             choice("Rate the Unit Mix:", 4)}),
       {"Type:", "If Completed:", "If Incomplete:", "Units in Subject Phase:", "Approx. No. Units for Sale:", "Good",
        "Avg.", "Fair", "Poor"},
       "**** SUBJECT AND COMPLEX INFORMATION ****"},
      {2,
       join({{"Total No. Spaces:", "Ratio:"}, choice("Assigned parking rate availability:", 4), choice("Garage", 3),
             choice("Attached", 3), {"No. of Spaces:", "Unit/Space No(s).:", "Type:"},
             choice("Is the parking space(s)?", 2), choice("If owned, is the parking space deeded separately?", 2),
             choice("Included in the most probable sales price?", 2),
             choice("Has owner(s) leased, rented or otherwise assigned possesion?", 2)}),
       join({{"COMPLEX PARKING:", "per Unit", "Good", "Avg.", "Fair", "Poor", "Type(s):", "Built-in", "Carport",
              "Detached", "Open Lot", "SUBJECT PARKING:", "Assigned", "Owned"},
             repeat(yes_no, 3)}),
       "**** SUBJECT AND COMPLEX INFORMATION ****"},
      {3,
       join({choice("Note Type:", 4), {"Note Type:", "Name and Phone No. of Management Contact:"},
             choice("Quality of management group:", 4),
             choice("Are all common elements completed and dedicated to HA?", 2),
             choice("Control of management formally turned over to elected board?", 2),
             choice("Are officers and directors of HA covered by a fidelity bond?", 2),
             choice("If no, would this affect financing?", 2), choice("Is the complex at least 50% developed?", 2),
             choice("Is the complex at least 70% owner-occupied?", 2), choice("FHA", 3), choice("VA", 3),
             choice("FNMA", 3), choice("PMI available?", 3)}),
       join({{"Developer", "Homeowner's Assoc.", "Mgmt. Agent", "Other", "Superior", "Good", "Adequate",
              "Inadequate"},
             repeat(yes_no, 6),
             {"Is mortgage financing approved for the subject and complex by:"},
             repeat({"Yes", "No", "Pending"}, 4)}),
       "**** MANAGEMENT/FINANCING ****"},
      {4,
       join({{"Present monthly condominium/PUD fee for subject:", "None", "Heat", "Air Conditioning", "Electricity",
              "Gas", "Oil", "Water", "Sewer", "Taxes", "Parking", "Other", "Other", "Other fees:"},
             choice("Compared to listings, monthly charges are:", 3), {"Explain response:"},
             choice("Budget appears:", 3)}),
       {"$", "Note all charges included in the monthly condominium/PUD fee:", "Higher", "Reasonable", "Lower", "High",
        "Adequate", "Inadequate"},
       "**** MARKETABILITY ****"},
      {5,
       join({choice("For-Sale Signs", 2), choice("Purchaser's or Occupant's Age", 2), choice("Pets", 2),
             choice("Leasing or Renting", 2), choice("Sale Subject to Approval", 2),
             {"Explain any \"Yes\" response(s):"}}),
       join({{"Restrictions on:"}, repeat(yes_no, 5)}),
       "**** MARKETABILITY ****"},
      {6,
       {"If recent sales from the complex are not being used as comparables, explain:"},
       {},
       "**** MARKETABILITY ****"},
      {7,
       {"If no comparables are from the complex, note last sale, price and terms:", "Appraiser's Name:",
        "Certification:", "Date:", "Completed:", "Reviewed:", "User:"},
       {"Report Status:"},
       "**** MARKETABILITY ****"},
      {8,
       join({{"Invoice Date:", "Invoice #:", "Order Date:", "Client Reference or Case Number:",
              "Client Purchase Order Number:", "Report Desc.:"},
             repeat({"Detail item description", "Amount"}, 5),
             {"Invoice Total:", "Tax @", "Tax @", "Less Amount Paid:", "", "Federal ID:", "Terms:", "Remark 1:",
              "Remark 2:", "Borrower:"},
             repeat({""}, 9)}),
       {"%", "Amount Due:"},
       "*** Invoice ***"},
      {9,
       {"Date:", "Attention:", "Client Name:", "Client Addr:", "Client Add2:", "Client CSZ:", "Salutation:",
        "Closing:", "Signature:", "Initials:", "Property Description (type):", "Firm Name:", "Firm Type:",
        "Firm Addr:", "Firm Add2:", "Firm CSZ:", "Firm Phone:"},
       {"LETTER OF TRANSMITTAL", "STATIONERY HEADING & FOOTING TEXT"},
       "*** LETTER OF TRANSMITTAL ***"},
      {10, photo_labels, photo_texts, "*** EXTRA PHOTO PAGES ***"},
      {11, photo_labels, photo_texts, "*** EXTRA PHOTO PAGES ***"},
      {12, photo_labels, photo_texts, "*** EXTRA PHOTO PAGES ***"},
      {13, repeat({""}, 20), {}, "*** CUSTOM ***"},
  };
}

TEST(ScreenLayout, EachScreenShowsItsLabelsTitleAndTextsInOrder) {
  form::FormDef def;
  const auto lists = screen_lists();
  ASSERT_EQ(lists.size(), static_cast<size_t>(fp::kScreenCount));
  const char sections[] = "AAABCCCCDEFFFG";
  for (const ScreenList& s : lists) {
    SCOPED_TRACE("screen " + std::to_string(s.screen));
    const fp::ScreenEntry& e = fp::screen_entry(s.screen);
    EXPECT_EQ(e.section, sections[s.screen]);
    EXPECT_EQ(e.section, form::kTables[s.screen].section);
    EXPECT_STREQ(e.title, s.title);

    std::vector<std::string> labels;
    const form::FieldRecord* table = def.table(s.screen);
    for (int i = 0; !table[i].is_end(); ++i) labels.push_back(table[i].label);
    EXPECT_EQ(labels, s.labels);
    EXPECT_EQ(static_cast<int>(labels.size()), form::kTables[s.screen].count);
    EXPECT_EQ(static_cast<int>(form::screen_layout(s.screen).size()), form::kTables[s.screen].count);

    ASSERT_GE(e.texts.size(), 2u);
    EXPECT_EQ(e.texts[0].row, 0);
    EXPECT_EQ(e.texts[0].col, 24);
    EXPECT_STREQ(e.texts[0].text, "ERC CONDOMINIUM ADDENDUM (ERCCA)");
    EXPECT_EQ(e.texts[0].colour, 0);
    EXPECT_EQ(e.texts[1].row, 1);
    EXPECT_STREQ(e.texts[1].text, s.title);
    EXPECT_EQ(e.texts[1].colour, 0);
    std::vector<std::string> texts;
    for (size_t t = 2; t < e.texts.size(); ++t) texts.push_back(e.texts[t].text);
    EXPECT_EQ(texts, s.texts);
  }
}

TEST(ScreenLayout, FramesAndPages) {
  // Frame rows of each screen (columns 0-79 throughout) and its page.
  const int frames[fp::kScreenCount][2] = {{2, 23}, {3, 22}, {3, 22}, {2, 23}, {1, 23}, {4, 19}, {5, 19},
                                            {3, 23}, {1, 23}, {2, 23}, {1, 23}, {1, 23}, {1, 23}, {2, 23}};
  const int pages[fp::kScreenCount] = {0, 1, 2, 0, 0, 1, 2, 3, 0, 0, 0, 1, 2, 0};
  for (int n = 0; n < fp::kScreenCount; ++n) {
    const fp::ScreenEntry& e = fp::screen_entry(n);
    EXPECT_EQ(e.frame.top, frames[n][0]) << n;
    EXPECT_EQ(e.frame.bottom, frames[n][1]) << n;
    EXPECT_EQ(e.page, pages[n]) << n;
  }
  const std::map<char, std::pair<int, int>> sections = {{'A', {0, 3}}, {'B', {3, 1}}, {'C', {4, 4}}, {'D', {8, 1}},
                                                        {'E', {9, 1}}, {'F', {10, 3}}, {'G', {13, 1}}};
  for (const auto& [letter, first_and_count] : sections) {
    EXPECT_EQ(fp::first_screen(letter), first_and_count.first) << letter;
    EXPECT_EQ(fp::screen_pages(letter), first_and_count.second) << letter;
  }
  EXPECT_EQ(fp::first_screen('H'), -1);
  EXPECT_EQ(fp::screen_pages('H'), 0);
}

// The custom section keeps its fixed places: label at column 2 and value at
// column 28 of row 3 + n, whatever the definition file names.
TEST(ScreenLayout, CustomFieldsKeepTheirPlaces) {
  form::FormDef def;
  const form::FieldRecord* t = def.table(form::kCustomTable);
  for (int n = 0; n < form::kCustomFields; ++n) {
    EXPECT_EQ(t[n].label_row, 3 + n);
    EXPECT_EQ(t[n].entry_row, 3 + n);
    EXPECT_EQ(t[n].label_col, 2);
    EXPECT_EQ(t[n].entry_col, 28);
  }
}

}  // namespace
