#include "tambo/sample_report.h"

#include <string_view>

#include "shared/form_def.h"
#include "shared/loader_block.h"
#include "shared/number_text.h"
#include "shared/report_file.h"
#include "tambo/config.h"

namespace tambo {

namespace {

struct SampleValue {
  int table;                // entry screen, from 0
  std::string_view label;   // the field's label on that screen
  int occurrence;           // 0 for the first field of that label
  std::string_view value;
};

// A mark ("X") in a box or a choice's option goes into the record of that
// option: the choice record holds option 1, the records after it the others.
struct SampleMark {
  int table;
  std::string_view choice_label;
  int option;  // from 1
};

constexpr SampleValue kValues[] = {
    {0, "Client:", 0, kSampleClient},
    {0, "Client File No.:", 0, "RS-2026-0412"},
    {0, "Homeowner:", 0, "Margaret and Daniel Whitfield"},
    {0, "Address:", 0, "1250 Lakeshore Drive"},
    {0, "Unit No.:", 0, "14B"},
    {0, "City:", 0, "Cleveland"},
    {0, "State:", 0, "OH"},
    {0, "Zip Code:", 0, "44114"},
    {0, "Project Name/Phase No.:", 0, "Harbor Pointe Condominiums, Phase II"},
    {0, "Approximate Year Built:", 0, "1988"},
    {0, "Original Use:", 0, "Condominium"},
    {1, "No. of Stories:", 0, "12"},
    {1, "No. of Phases:", 0, "2"},
    {1, "No. of Units:", 0, "96"},
    {1, "No. Sold:", 0, "90"},
    {1, "Total:", 0, "96"},
    {1, "Completed:", 0, "96"},
    {1, "No. Rented:", 0, "11"},
    {2, "Total No. Spaces:", 0, "140"},
    {2, "Ratio:", 0, "1.46"},
    {2, "No. of Spaces:", 0, "1"},
    {2, "Unit/Space No(s).:", 0, "G-14"},
    {2, "Type:", 0, "Underground, assigned"},
    {3, "Note Type:", 1, "Fixed rate"},
    {3, "Name and Phone No. of Management Contact:", 0, "Lakeview Property Management, (216) 555-0147"},
};

constexpr SampleMark kMarks[] = {
    {0, "Property Rights Appraised:", 1},
    {1, "High-rise(elevator)", 1},
    {1, "Rate the Unit Mix:", 2},
    {2, "Garage", 1},
    {3, "Quality of management group:", 2},
    {3, "FNMA", 1},
};

// Field number (across all tables) of the n-th field labelled so on a screen.
int field_number(const form::FormDef& def, int table, std::string_view label, int occurrence) {
  const form::FieldRecord* r = def.table(table);
  for (int i = 0; !r[i].is_end(); ++i) {
    if (label == r[i].label && occurrence-- == 0) return form::FormDef::first_field(table) + i;
  }
  return -1;
}

}  // namespace

std::vector<uint8_t> sample_report_image() {
  form::FormDef def;
  rpt::Report report(def);
  report.allocate_values();
  // Zero texts of the default installation for the shown number fields.
  std::vector<uint8_t> segment(4096, 0);
  ldr::LoaderSegment seg(segment.data());
  fill_block(Config{}, seg);
  num::NumberText num;
  num.loader = &seg;
  report.clear_all(num);
  for (const SampleValue& v : kValues) {
    int n = field_number(def, v.table, v.label, v.occurrence);
    if (n >= 0) report.set_value(n, v.value);
  }
  for (const SampleMark& m : kMarks) {
    int n = field_number(def, m.table, m.choice_label, 0);
    if (n >= 0) report.set_value(n + m.option - 1, "X");
  }
  // Opens at the first field of the first screen.
  report.resume = rpt::ResumeState{'A', 0, 255};
  return report.image();
}

}  // namespace tambo
