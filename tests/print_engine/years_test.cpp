// The year fields of page 1 print the whole year as typed: nothing in front.
#include <gtest/gtest.h>

#include <string>

#include "print/pages/page_map.h"
#include "shared/form_def.h"
#include "shared/number_text.h"
#include "shared/report_file.h"

namespace {

TEST(PageOneYears, PrintAsTyped) {
  form::FormDef def;
  rpt::Report report{def};
  report.allocate_values();
  report.set_value(form::FormDef::first_field(0) + 14, "2005");  // Approximate Year Built
  report.set_value(form::FormDef::first_field(0) + 16, "1998");  // Converted
  num::NumberText num;
  page::FormatEnv env;
  env.num = &num;
  page::PageImage im;
  im.clear();
  std::string fatal;
  ASSERT_TRUE(page::map_page(im, page::page1_map(), def, env, fatal)) << fatal;
  for (const auto& [index, year] : {std::pair{14, "2005"}, {16, "1998"}}) {
    bool found = false;
    for (const page::MapRecord& m : page::page1_map()) {
      if (m.table != 0 || m.index != index) continue;
      found = true;
      const std::string row(im.row_text(m.row));
      EXPECT_EQ(row.substr(static_cast<size_t>(m.scol) - 1, 4), year) << row;  // the row text starts at column 1
      EXPECT_EQ(row.find(std::string("19") + year), std::string::npos) << row;
    }
    EXPECT_TRUE(found) << "field " << index << " is on page 1";
  }
}

}  // namespace
