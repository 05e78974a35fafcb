// The form's field rules: run when a field is left, they skip fields that do
// not apply, clear answers that a choice makes void and recompute the
// invoice. Each entry of a rule table names a screen (section letter, page
// from 0) and a range of fields on it.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "formpad/app/buffer_pool.h"
#include "formpad/screens/field_entry.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"

namespace fp {

namespace {

namespace key = scr::key;

constexpr size_t kNumberText = 80;

struct RuleContext {
  const RuleServices& svc;
  form::FieldRecord* table;
  int records;     // field records of the shown screen
  int left;        // the field just left
  uint16_t key;
};

using Rule = int (*)(RuleContext&, int next);

struct RuleEntry {
  char section;
  uint8_t page;
  uint8_t first;
  uint8_t last;
  Rule rule;
};

bool forward(const RuleContext& c, int next) {
  return next > c.left && c.key != key::kTab && c.key != key::kShiftTab;
}

std::string_view value_of(const RuleContext& c, int i) {
  return i < c.records ? field_value(c.table[i]) : std::string_view();
}

bool empty(const RuleContext& c, int i) { return value_of(c, i).empty(); }

// The field just left still holds what it held when it became current.
bool unchanged(const RuleContext& c) {
  std::string_view v = value_of(c, c.left).substr(0, c.svc.old.text.size() - 1);
  return v == std::string_view(c.svc.old.text.data());
}

double number_of(RuleContext& c, int i) {
  if (i >= c.records) return 0;
  return c.svc.rt.num.read_number(value_of(c, i), c.table[i].width);
}

// A computed number into field i, shown at once.
void put_number(RuleContext& c, int i, double value) {
  if (i >= c.records) return;
  form::FieldRecord& f = c.table[i];
  char* text = c.svc.pool.get_buf(kNumberText);
  if (!text) return;
  num::NumberText& num = c.svc.rt.num;
  // The flags of the last number read belong to what was typed there, not
  // to this result.
  num.k_flag = num.sign_flag = num.junk_flag = false;
  int width = std::min<int>(f.width, kNumberText - 1);
  num.format_number(value, text, width, f.format, f.kind);
  set_field_value(f, text);
  c.svc.pool.release(text);
  show_underlined(c.svc.rt, f);
}

void clear_and_show(RuleContext& c, int first, int last) {
  for (int i = first; i <= last && i < c.records; ++i) {
    set_field_value(c.table[i], "");
    show_underlined(c.svc.rt, c.table[i]);
  }
}

// Invoice fields (screen D-1).
constexpr int kFirstAmount = 7, kLastAmount = 15, kInvoiceTotal = 16, kTaxRate = 17, kTax = 18, kPaid = 19,
              kAmountDue = 20;

void compute_tax(RuleContext& c) {
  put_number(c, kTax, number_of(c, kTaxRate) / 100 * number_of(c, kInvoiceTotal));
}

void compute_amount_due(RuleContext& c) {
  put_number(c, kAmountDue, number_of(c, kInvoiceTotal) + number_of(c, kTax) - number_of(c, kPaid));
}

// "Assigned" of "Is the parking space(s)?" voids "Owned" and whether it is
// deeded separately.
int parking_space_assigned(RuleContext& c, int next) {
  if (!forward(c, next) || value_of(c, c.left) != "X") return next;
  if (!unchanged(c)) clear_and_show(c, 16, 18);
  return 19;
}

// No "Other:" building type: its text is skipped when empty.
int other_building_type(RuleContext& c, int next) {
  if (forward(c, next) && empty(c, c.left) && empty(c, 5)) return next + 1;
  return next;
}

// Neither the fourth note type nor a note type text: skip the text.
int other_note_type(RuleContext& c, int next) {
  if (forward(c, next) && empty(c, 3) && empty(c, 4)) return 5;
  return next;
}

// "None" of the monthly charges voids the ten charge boxes.
int no_charges(RuleContext& c, int next) {
  std::string_view v = value_of(c, c.left);
  if (!forward(c, next) || (v != "X" && v != "x")) return next;
  if (!unchanged(c)) clear_and_show(c, 2, 11);
  return 13;
}

// An empty detail line (description and amount) ends the detail lines.
int empty_detail_line(RuleContext& c, int next) {
  if (forward(c, next) && empty(c, c.left) && empty(c, c.left + 1)) return kInvoiceTotal;
  return next;
}

int invoice_total(RuleContext& c, int next) {
  if (unchanged(c)) return next;
  double sum = 0;
  for (int i = kFirstAmount; i <= kLastAmount; i += 2) sum += number_of(c, i);
  put_number(c, kInvoiceTotal, sum);
  compute_tax(c);
  compute_amount_due(c);
  return next;
}

int tax(RuleContext& c, int next) {
  if (!unchanged(c)) compute_tax(c);
  return next;
}

int amount_due(RuleContext& c, int next) {
  if (!unchanged(c)) compute_amount_due(c);
  return next;
}

// The rules of this form, in the order they run.
constexpr RuleEntry kFieldRules[] = {
    {'A', 2, 15, 15, parking_space_assigned},
    {'A', 1, 4, 4, other_building_type},
    {'B', 0, 0, 0, other_note_type},
    {'C', 0, 1, 1, no_charges},
    {'D', 0, 7, 7, invoice_total},
    {'D', 0, 9, 9, invoice_total},
    {'D', 0, 11, 11, invoice_total},
    {'D', 0, 13, 13, invoice_total},
    {'D', 0, 15, 15, invoice_total},
    {'D', 0, 6, 6, empty_detail_line},
    {'D', 0, 8, 8, empty_detail_line},
    {'D', 0, 10, 10, empty_detail_line},
    {'D', 0, 12, 12, empty_detail_line},
    {'D', 0, 14, 14, empty_detail_line},
    {'D', 0, 16, 17, tax},
    {'D', 0, 15, 19, amount_due},
};
// Run before a field is entered and after a screen is painted: none here.
constexpr std::array<RuleEntry, 0> kBeforeFieldRules{};
constexpr std::array<RuleEntry, 0> kAfterPaintRules{};

bool on_shown_screen(const LoopState& st, const RuleEntry& e) {
  return st.cur_section == static_cast<uint8_t>(e.section) && st.cur_page == e.page;
}

// Runs the entries that apply to field `at`, each taking the index the one
// before gave; answers below -2 or above the field count are not taken.
int run_rules(const RuleServices& svc, std::span<const RuleEntry> rules, int at, int next, uint16_t k) {
  if (!svc.screen.table) return next;
  RuleContext c{svc, svc.screen.table, count_records(svc.screen.table), at, k};
  const int field_count = svc.screen.field_count > 0 ? svc.screen.field_count : count_fields(c.table);
  if (at < 0 || at >= c.records) return next;
  for (const RuleEntry& e : rules) {
    if (!on_shown_screen(svc.st, e) || at < e.first || at > e.last) continue;
    svc.pool.reset();  // each rule starts with the whole pool
    int answer = e.rule(c, next);
    if (answer >= -2 && answer <= field_count) next = answer;
  }
  return next;
}

}  // namespace

int field_rules(Formpad& fp, int next, uint16_t key) {
  if (!fp.pool.attached_to(fp.rt.bufs.work_buf)) install_buffer_pool(fp);
  return run_rules(RuleServices{fp.rt, fp.pool, fp.old, fp.screen, fp.st}, kFieldRules, fp.st.cur_field, next, key);
}

int before_field_rules(const RuleServices& svc, int next, uint16_t key) {
  return run_rules(svc, kBeforeFieldRules, next, next, key);
}

void after_paint_rules(const RuleServices& svc) {
  if (!svc.screen.table) return;
  RuleContext c{svc, svc.screen.table, count_records(svc.screen.table), -1, 0};
  for (const RuleEntry& e : kAfterPaintRules)
    if (on_shown_screen(svc.st, e)) e.rule(c, 0);
}

}  // namespace fp
