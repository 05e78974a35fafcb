// The form page on plain paper: the values exactly where the page map puts
// them, and around them the form's title, its sections, a label beside
// every value (shortened where the room the map leaves is small, or set on
// the free row above), check boxes and rules.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "print/pages/work_file.h"
#include "print/sheets/sheet_common.h"
#include "shared/form_def.h"

namespace sheet {

namespace {

// The labels of the mapped fields, from the entry screens: before the
// value (a text field's label, a choice's question) and after a check box
// (its option), each with a shorter form for tight rows.
struct LabelDef {
  int table;
  int index;
  const char* before;
  const char* before_short;
  const char* after;
  const char* after_short;
};

using wrk::A1;
using wrk::A2;
using wrk::A3;
using wrk::B;
using wrk::C1;
using wrk::C2;
using wrk::C3;
using wrk::C4;

constexpr LabelDef kLabels[] = {
    {A1, 0, "Client:", "Client:", "", ""},
    {A1, 1, "Client File No.:", "File:", "", ""},
    {A1, 2, "Homeowner:", "Owner:", "", ""},
    {A1, 3, "Address:", "Addr.:", "", ""},
    {A1, 4, "Unit No.:", "Unit:", "", ""},
    {A1, 5, "City:", "City:", "", ""},
    {A1, 6, "State:", "St.:", "", ""},
    {A1, 7, "Zip Code:", "Zip:", "", ""},
    {A1, 8, "Project Name/Phase No.:", "Project:", "", ""},
    {A1, 9, "Property Rights Appraised:", "Rights:", "Condominium", "Condo"},
    {A1, 10, "", "", "Cooperative", "Co-op"},
    {A1, 11, "", "", "Fee", "Fee"},
    {A1, 12, "", "", "PUD", "PUD"},
    {A1, 14, "Approximate Year Built:", "Year Built:", "", ""},
    {A1, 15, "Original Use:", "Use:", "", ""},
    {A1, 16, "Converted:", "Conv.:", "", ""},
    {A2, 0, "Type:", "Type:", "High-rise(elevator)", "High-rise"},
    {A2, 1, "", "", "Walk-up", "Walk-up"},
    {A2, 2, "No. of Stories:", "Stories:", "", ""},
    {A2, 3, "", "", "Row or Town House", "Row/Town"},
    {A2, 4, "", "", "Other:", "Other:"},
    {A2, 6, "If Completed:   No. of Phases:", "If Completed: Phases:", "", ""},
    {A2, 7, "No. of Units:", "Units:", "", ""},
    {A2, 8, "No. Sold:", "Sold:", "", ""},
    {A2, 9, "If Incomplete:   Planned No. Phases:", "If Incomplete: Planned Phases:", "", ""},
    {A2, 10, "No. of Units:", "Units:", "", ""},
    {A2, 11, "No. Sold:", "Sold:", "", ""},
    {A2, 12, "Units in Subject Phase:   Total:", "Subject Phase: Total:", "", ""},
    {A2, 13, "Completed:", "Compl.:", "", ""},
    {A2, 14, "No. Sold:", "Sold:", "", ""},
    {A2, 15, "No. Rented:", "Rented:", "", ""},
    {A2, 16, "Approx. No. Units for Sale:   Subject Project:", "Units for Sale: Project:", "", ""},
    {A2, 17, "Subject Phase:", "Phase:", "", ""},
    {A2, 18, "Rate the Unit Mix:", "Unit Mix:", "Good", "Good"},
    {A2, 19, "", "", "Avg.", "Avg."},
    {A2, 20, "", "", "Fair", "Fair"},
    {A2, 21, "", "", "Poor", "Poor"},
    {A3, 0, "COMPLEX PARKING:   Total No. Spaces:", "Parking: Spaces:", "", ""},
    {A3, 1, "Ratio:", "Ratio:", "per Unit", "per Unit"},
    {A3, 2, "Assigned parking rate availability:", "Assigned parking:", "Good", "Good"},
    {A3, 3, "", "", "Avg.", "Avg."},
    {A3, 4, "", "", "Fair", "Fair"},
    {A3, 5, "", "", "Poor", "Poor"},
    {A3, 6, "Type(s):", "Type(s):", "Garage", "Garage"},
    {A3, 7, "", "", "Built-in", "Blt-in"},
    {A3, 8, "", "", "Carport", "Carport"},
    {A3, 9, "", "", "Attached", "Attach."},
    {A3, 10, "", "", "Detached", "Detach."},
    {A3, 11, "", "", "Open Lot", "Open Lot"},
    {A3, 12, "SUBJECT PARKING:   No. of Spaces:", "Spaces:", "", ""},
    {A3, 13, "Unit/Space No(s).:", "Space No.:", "", ""},
    {A3, 14, "Type:", "Type:", "", ""},
    {A3, 15, "Is the parking space(s)?", "Parking space(s):", "Assigned", "Assigned"},
    {A3, 16, "", "", "Owned", "Owned"},
    {A3, 17, "If owned, is the parking space deeded separately?", "Deeded separately?", "Yes", "Yes"},
    {A3, 18, "", "", "No", "No"},
    {A3, 19, "Included in the most probable sales price?", "In sales price?", "Yes", "Yes"},
    {A3, 20, "", "", "No", "No"},
    {A3, 21, "Has owner(s) leased, rented or otherwise assigned possession?", "Leased or assigned?", "Yes", "Yes"},
    {A3, 22, "", "", "No", "No"},
    {B, 0, "Note Type:", "Type:", "Developer", "Developer"},
    {B, 1, "", "", "Homeowner's Assoc.", "HOA"},
    {B, 2, "", "", "Mgmt. Agent", "Agent"},
    {B, 3, "", "", "Other", "Other"},
    {B, 5, "Name and Phone No. of Management Contact:", "Management Contact:", "", ""},
    {B, 6, "Quality of management group:", "Management:", "Superior", "Sup."},
    {B, 7, "", "", "Good", "Good"},
    {B, 8, "", "", "Adequate", "Adeq."},
    {B, 9, "", "", "Inadequate", "Inadeq."},
    {B, 10, "Are all common elements completed and dedicated to HA?", "Common elements dedicated?", "Yes", "Yes"},
    {B, 11, "", "", "No", "No"},
    {B, 12, "Control of management formally turned over to elected board?", "Control turned over?", "Yes", "Yes"},
    {B, 13, "", "", "No", "No"},
    {B, 14, "Are officers and directors of HA covered by a fidelity bond?", "Fidelity bond?", "Yes", "Yes"},
    {B, 15, "", "", "No", "No"},
    {B, 16, "If no, would this affect financing?", "Affects financing?", "Yes", "Yes"},
    {B, 17, "", "", "No", "No"},
    {B, 18, "Is the complex at least 50% developed?", "50% developed?", "Yes", "Yes"},
    {B, 19, "", "", "No", "No"},
    {B, 20, "Is the complex at least 70% owner-occupied?", "70% owner-occupied?", "Yes", "Yes"},
    {B, 21, "", "", "No", "No"},
    {B, 22, "Is mortgage financing approved for the subject and complex by:   FHA", "Financing approved by:  FHA",
     "Yes", "Yes"},
    {B, 23, "", "", "No", "No"},
    {B, 24, "", "", "Pending", "Pend."},
    {B, 25, "VA", "VA", "Yes", "Yes"},
    {B, 26, "", "", "No", "No"},
    {B, 27, "", "", "Pending", "Pend."},
    {B, 28, "FNMA", "FNMA", "Yes", "Yes"},
    {B, 29, "", "", "No", "No"},
    {B, 30, "", "", "Pending", "Pend."},
    {B, 31, "PMI available?", "PMI?", "Yes", "Yes"},
    {B, 32, "", "", "No", "No"},
    {B, 33, "", "", "Pending", "Pend."},
    {C1, 0, "Present monthly condominium/PUD fee for subject:  $", "Monthly fee: $", "", ""},
    {C1, 1, "Note all charges included in the monthly condominium/PUD fee:", "Included in fee:", "None", "None"},
    {C1, 2, "", "", "Heat", "Heat"},
    {C1, 3, "", "", "Air Conditioning", "A/C"},
    {C1, 4, "", "", "Electricity", "Elec."},
    {C1, 5, "", "", "Gas", "Gas"},
    {C1, 6, "", "", "Oil", "Oil"},
    {C1, 7, "", "", "Water", "Water"},
    {C1, 8, "", "", "Sewer", "Sewer"},
    {C1, 9, "", "", "Taxes", "Taxes"},
    {C1, 10, "", "", "Parking", "Park."},
    {C1, 11, "", "", "Other", "Other"},
    {C1, 13, "Other fees:", "Other fees:", "", ""},
    {C1, 14, "Compared to listings, monthly charges are:", "Charges vs. listings:", "Higher", "Higher"},
    {C1, 15, "", "", "Reasonable", "Reason."},
    {C1, 16, "", "", "Lower", "Lower"},
    {C1, 17, "Explain response:", "Explain:", "", ""},
    {C1, 18, "Budget appears:", "Budget:", "High", "High"},
    {C1, 19, "", "", "Adequate", "Adeq."},
    {C1, 20, "", "", "Inadequate", "Inadeq."},
    {C2, 0, "For-Sale Signs", "For-Sale Signs", "Yes", "Yes"},
    {C2, 1, "", "", "No", "No"},
    {C2, 2, "Purchaser's or Occupant's Age", "Purchaser's Age", "Yes", "Yes"},
    {C2, 3, "", "", "No", "No"},
    {C2, 4, "Pets", "Pets", "Yes", "Yes"},
    {C2, 5, "", "", "No", "No"},
    {C2, 6, "Leasing or Renting", "Leasing", "Yes", "Yes"},
    {C2, 7, "", "", "No", "No"},
    {C2, 8, "Sale Subject to Approval", "Sale Approval", "Yes", "Yes"},
    {C2, 9, "", "", "No", "No"},
    {C2, 10, "Explain any \"Yes\" response(s):", "Explain \"Yes\":", "", ""},
    {C3, 0, "If recent sales from the complex are not being used as comparables, explain:", "Comparables:", "", ""},
    {C4, 0, "If no comparables are from the complex, note last sale, price and terms:", "Last sale:", "", ""},
    {C4, 1, "Appraiser's Name:", "Appraiser:", "", ""},
    {C4, 2, "Certification:", "Certif.:", "", ""},
    {C4, 3, "Date:", "Date:", "", ""},
};

const LabelDef* label_of(int table, int index) {
  for (const LabelDef& l : kLabels)
    if (l.table == table && l.index == index) return &l;
  return nullptr;
}

// One mapped field on a row: where its value goes and what labels it has.
struct Slot {
  int scol, ecol;  // the value's cells
  bool box;        // a check box
  const LabelDef* label;
  double left, right;  // what it occupies (a box with its frame or brackets)
};

// Rows of the map with the fields on them; continuation rows count as used.
std::map<int, std::vector<Slot>> rows_of_map(std::span<const page::MapRecord> map, bool cells) {
  std::map<int, std::vector<Slot>> rows;
  for (size_t i = 0; i < map.size() && map[i].format != page::kEndOfMap; ++i) {
    const page::MapRecord& m = map[i];
    // Image column 1 is the first printed column, the model's column 0.
    const int scol = m.scol - 1, ecol = m.ecol - 1;
    Slot s{scol, ecol, false, nullptr, double(scol), double(ecol + 1)};
    if (m.format != page::kContinuation) {
      s.label = label_of(m.table, m.index);
      s.box = m.format == page::kCheckBox && m.scol == m.ecol;
    }
    if (s.box) {
      s.left = cells ? scol - 1 : scol - 0.45;
      s.right = cells ? ecol + 2 : ecol + 1.45;
    }
    rows[m.row].push_back(s);
  }
  for (auto& [r, v] : rows) std::sort(v.begin(), v.end(), [](const Slot& a, const Slot& b) { return a.scol < b.scol; });
  return rows;
}

struct Placed {
  std::string before, after;
  bool before_above = false;  // the label goes on the free row above
};

// A label cut to the room and ended by a point ("Stories:" -> "Sto."); ""
// when not two letters of it fit.
std::string abbreviated(std::string_view label, double room, Kind kind) {
  std::string s(label);
  if (text_width(s, Style::kLabel, kind) <= room) return s;
  if (!s.empty() && s.back() == ':' && text_width(s.substr(0, s.size() - 1), Style::kLabel, kind) <= room)
    return s.substr(0, s.size() - 1);
  // A cut that would save no more than the last letter ("Rati.") reads
  // worse than the whole word; the measure is generous, so the word takes
  // a part of the room between the label and the value it names.
  const std::string whole = !s.empty() && s.back() == ':' ? s.substr(0, s.size() - 1) : s;
  if (!cell_kind(kind) && whole.find(' ') == std::string::npos &&
      text_width(whole.substr(0, whole.size() - 1) + ".", Style::kLabel, kind) <= room &&
      text_width(whole, Style::kLabel, kind) <= room + 0.5)
    return whole;
  while (!s.empty() && text_width(s + ".", Style::kLabel, kind) > room) s.pop_back();
  while (!s.empty() && !std::isalnum(static_cast<unsigned char>(s.back()))) s.pop_back();
  // Cut after a consonant, as abbreviations are ("Stori." -> "Stor.").
  auto vowel = [](char c) { return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos; };
  while (s.size() > 3 && vowel(s.back()) && std::isalpha(static_cast<unsigned char>(s[s.size() - 2]))) s.pop_back();
  const size_t letters = static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }));
  return letters < 3 ? "" : s + ".";
}

// Splits the room of a gap between the after-label of the slot on its left
// and the before-label of the slot on its right.
void share_gap(double room, const LabelDef* left, const LabelDef* right, Placed* pl, Placed* pr, bool above_free,
               Kind kind) {
  const Style st = Style::kLabel;
  auto w = [&](const char* t) { return t && *t ? text_width(t, st, kind) : 0.0; };
  const char* a_long = left ? left->after : "";
  const char* a_short = left ? left->after_short : "";
  const char* b_long = right ? right->before : "";
  const char* b_short = right ? right->before_short : "";
  const double sep = cell_kind(kind) ? 1 : 1.2;
  auto fits = [&](const char* a, const char* b) {
    const double need = w(a) + w(b) + ((w(a) > 0 && w(b) > 0) ? sep : 0);
    return need <= room;
  };
  const std::pair<const char*, const char*> tries[] = {
      {a_long, b_long}, {a_short, b_long}, {a_long, b_short}, {a_short, b_short}};
  for (const auto& [a, b] : tries) {
    if (fits(a, b)) {
      if (pl) pl->after = a;
      if (pr) pr->before = b;
      return;
    }
  }
  // Not both: the before-label goes above when that row is free, else both
  // are cut to what the room holds.
  if (pr && *b_long && above_free) {
    pr->before = b_long;
    pr->before_above = true;
    if (pl) pl->after = abbreviated(w(a_long) <= room ? a_long : a_short, room, kind);
    return;
  }
  const double half = room / 2;
  std::string a = abbreviated(a_short, *b_short ? std::max(half, room - w(b_short) - sep) : room, kind);
  std::string b = abbreviated(b_short, room - (a.empty() ? 0 : text_width(a, st, kind) + sep), kind);
  if (pl) pl->after = a;
  if (pr) pr->before = b;
}

// The page row of a map row.
double prow(int map_row) { return map_row + kFormShift - 1.0; }

}  // namespace

Sheet form_page(const Input& in, Kind kind) {
  Sheet sheet;
  Page p;
  const bool cells = cell_kind(kind);
  if (!in.def) return sheet;
  // The values, as the page map formats and places them.
  page::PageImage image;
  image.clear();
  std::string fatal;
  const auto map = page::page1_map();
  page::map_page(image, map, *in.def, in.env, fatal);
  for (int r = 1; r < page::kRows; ++r) {
    const auto& row = image.cells[static_cast<size_t>(r)];
    int c = 1;
    while (c <= page::kPrintCols) {
      if (row[static_cast<size_t>(c)] == ' ' || row[static_cast<size_t>(c)] == '\n' ||
          row[static_cast<size_t>(c)] == '\0') {
        ++c;
        continue;
      }
      int e = c;
      std::string run;
      while (
          e <= page::kPrintCols && row[static_cast<size_t>(e)] != '\n' && row[static_cast<size_t>(e)] != '\0' &&
          !(row[static_cast<size_t>(e)] == ' ' && (e + 1 > page::kPrintCols || row[static_cast<size_t>(e + 1)] == ' ')))
        run += row[static_cast<size_t>(e++)];
      while (!run.empty() && run.back() == ' ') run.pop_back();
      p.texts.push_back({prow(r), double(c - 1), run, Style::kGrid, Align::kLeft});
      c = e;
    }
  }
  // The rows of the map and the rows it leaves free.
  const auto rows = rows_of_map(map, cells);
  // In cells the row between A's heading and the map's first row is free
  // too (the PDF draws the heading band there).
  auto free_row = [&](int r) { return (r >= 1 || (cells && r == 0)) && !rows.count(r); };
  const double row_start = cells ? 0 : -13.5, row_end = cells ? kCols : kCols + 13;
  const double gap_min = cells ? 1 : 0.8;  // between a label and the value it names
  for (const auto& [r, slots] : rows) {
    std::vector<Placed> placed(slots.size());
    for (size_t i = 0; i <= slots.size(); ++i) {
      const Slot* left = i > 0 ? &slots[i - 1] : nullptr;
      const Slot* right = i < slots.size() ? &slots[i] : nullptr;
      const double from = left ? left->right + gap_min : row_start;
      const double to = right ? right->left - gap_min : row_end;
      share_gap(to - from, left ? left->label : nullptr, right ? right->label : nullptr,
                left ? &placed[i - 1] : nullptr, right ? &placed[i] : nullptr, free_row(r - 1), kind);
    }
    for (size_t i = 0; i < slots.size(); ++i) {
      const Slot& s = slots[i];
      const Placed& pl = placed[i];
      if (!pl.before.empty()) {
        if (pl.before_above)
          add_text(p, prow(r - 1), s.scol, pl.before, Style::kLabel, Align::kLeft);
        else
          add_text(p, prow(r), s.left - gap_min, pl.before, Style::kLabel, Align::kRight);
      }
      if (!pl.after.empty()) add_text(p, prow(r), s.right + gap_min, pl.after, Style::kLabel, Align::kLeft);
      if (s.box) {
        if (cells) {
          add_text(p, prow(r), s.scol - 1, "[", Style::kLabel, Align::kLeft);
          add_text(p, prow(r), s.scol + 1, "]", Style::kLabel, Align::kLeft);
        } else {
          p.frames.push_back({prow(r) + 0.12, s.scol - 0.35, 0.8, 1.7, 0.5, -1, true});
        }
      } else if (!cells && s.label) {
        // A fill-in line under the value.
        p.rules.push_back({prow(r) + 1, double(s.scol), prow(r) + 1, double(s.ecol + 1), 0.25, false});
      } else if (!cells && !s.label) {
        p.rules.push_back({prow(r) + 1, double(s.scol), prow(r) + 1, double(s.ecol + 1), 0.25, false});
      }
    }
  }
  // Title, sections, rules.
  const std::string title = "ERC CONDOMINIUM ADDENDUM (ERCCA)";
  struct SectionRows {
    const char* letter;
    const char* title;
    int first, last;  // map rows
  };
  const SectionRows sections[] = {
      {"A", "A. SUBJECT AND COMPLEX INFORMATION", 1, 21},
      {"B", "B. MANAGEMENT/FINANCING", 22, 34},
      {"C", "C. MARKETABILITY", 37, 74},
  };
  if (cells) {
    add_text(p, 0, kCols / 2.0, title, Style::kTitle, Align::kCentre);
    add_text(p, 1, 0, "A. SUBJECT AND COMPLEX INFORMATION", Style::kHeading, Align::kLeft);
    add_rule(p, kind, 1, 36, kCols, 0, false);
    add_rule(p, kind, prow(35), 0, kCols, 0, false);
    add_text(p, prow(36), 0, "C. MARKETABILITY", Style::kHeading, Align::kLeft);
    add_rule(p, kind, prow(36), 18, kCols, 0, false);
    add_rule(p, kind, prow(48), 0, kCols, 0, false);
    add_text(p, prow(49), 1, "Restrictions on:", Style::kLabel, Align::kLeft);
    add_rule(p, kind, prow(69), 0, kCols, 0, false);
    for (const SectionRows& s : sections)
      add_text(p, prow(s.first), 99, std::string(s.letter) + ".", Style::kHeading, Align::kLeft);
    add_rule(p, kind, 79, 0, kCols, 0, true);
    add_text(p, 80, 0, "A. Subject and Complex Information   B. Management/Financing   C. Marketability", Style::kSmall,
             Align::kLeft);
  } else {
    add_text(p, 0.6, kCols / 2.0, title, Style::kTitle, Align::kCentre);
    const double left = -14, right = kCols + 14;
    for (const SectionRows& s : sections) {
      const double top = s.first == 1 ? 1.75 : prow(s.first);
      // A ends where B begins; the others on the free row under them.
      const double bottom = prow(s.last) + (s.first == 1 ? 1.0 : 1.15);
      p.frames.push_back({top, left, bottom - top, right - left, 0.8, -1, true});
    }
    // A heading band for A and C on the rows free above them; B's heading
    // in the margin beside its first rows.
    p.frames.push_back({1.75, -14, 1.15, kCols + 28, 0.8, 0.85, true});
    add_text(p, 1.95, -13, "A. SUBJECT AND COMPLEX INFORMATION", Style::kHeading, Align::kLeft);
    p.frames.push_back({prow(36), -14, 1.0, kCols + 28, 0.8, 0.85, true});
    add_text(p, prow(36), -13, "C. MARKETABILITY", Style::kHeading, Align::kLeft);
    add_text(p, prow(22), kCols + 13.2, "B. MANAGEMENT/", Style::kHeading, Align::kRight);
    add_text(p, prow(23), kCols + 13.2, "FINANCING", Style::kHeading, Align::kRight);
    add_text(p, prow(49), 1, "Restrictions on:", Style::kHeading, Align::kLeft);
    p.rules.push_back({prow(48) + 0.5, -14, prow(48) + 0.5, kCols + 14, 0.4, false});
    p.rules.push_back({prow(69) + 0.5, -14, prow(69) + 0.5, kCols + 14, 0.4, false});
  }
  const std::string file_no = value_of(in, wrk::A1, 1);
  std::string foot = "Report " + in.report_name;
  if (!file_no.empty()) foot += "   Client File No. " + file_no;
  add_text(p, cells ? 81 : 81.5, kCols + (cells ? 0 : 14), foot, Style::kSmall, Align::kRight);
  sheet.pages.push_back(std::move(p));
  return sheet;
}

}  // namespace sheet
