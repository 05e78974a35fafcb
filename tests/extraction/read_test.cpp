// The other report of an extraction: its path from the name typed, and the
// whole-file read that decides whether anything is copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formpad/extraction/extraction.h"
#include "shared/form_def.h"
#include "tests/report/report_bytes.h"
#include "tests/support/runtime_fixture.h"

namespace {

using fp::extract::read_whole_report;
using fp::extract::report_path_of;

TEST(ExtractionNames, PathOfTheNameTyped) {
  struct Case {
    const char* typed;
    const char* path;
  };
  // What is typed overrides only its own part of the default path: "B:JUNE" changes the drive and
  // keeps the folder, while a typed folder replaces the default one altogether. The extension is
  // replaced by ECA, blanks around the name go and its case stays. The dot in "\OLD.REPORTS\"
  // belongs to a folder and must not be taken for the start of an extension.
  const Case cases[] = {
      {"JUNE", "C:\\TAMBO\\DATA\\JUNE.ECA"},
      {"  june  ", "C:\\TAMBO\\DATA\\june.ECA"},
      {"JUNE.OLD", "C:\\TAMBO\\DATA\\JUNE.ECA"},
      {"B:JUNE", "B:\\TAMBO\\DATA\\JUNE.ECA"},
      {"D:\\ARCHIVE\\JUNE", "D:\\ARCHIVE\\JUNE.ECA"},
      {"\\OLD.REPORTS\\JUNE.ECA", "\\OLD.REPORTS\\JUNE.ECA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(report_path_of(c.typed, "ECA", "C:\\TAMBO\\DATA\\"), c.path);
  }
}

TEST(ExtractionRead, WholeFilesOfThisFormOnly) {
  testsupport::RuntimeFixture fx;
  form::FormDef def;
  const auto v5 = reportbytes::numbered_values(337);
  // The prefix "f" keeps these values apart from the version 5 ones, which start with "v".
  const auto v4 = reportbytes::numbered_values(317, "f");
  auto file_case = [](uint8_t version, const std::vector<std::string>& values) {
    reportbytes::FileCase f;
    f.version = version;
    f.values = values;
    return f;
  };
  const reportbytes::FileCase good5 = file_case(5, v5);
  const reportbytes::FileCase good4 = file_case(4, v4);
  reportbytes::FileCase other_form = good5;
  // The length is given because the tag includes its NUL; without it the string would end after
  // the colon.
  other_form.tag = std::string("ECB:\0", 5);
  const reportbytes::FileCase version2 = file_case(2, v4);
  reportbytes::FileCase no_ctrl_z = good5;
  no_ctrl_z.ctrl_z = false;
  const std::string whole5 = reportbytes::file_of(good5);
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  // The cuts end the file at different depths: just before the value "v110", one byte short of the
  // end, and after the first 128 bytes. The NUL in the search text makes it match the end of a
  // value too.
  const Case cases[] = {
      {"version 5", whole5, true},
      {"version 4", reportbytes::file_of(good4), true},
      {"another form", reportbytes::file_of(other_form), false},
      {"version 2", reportbytes::file_of(version2), false},
      {"no Ctrl-Z", reportbytes::file_of(no_ctrl_z), false},
      {"cut inside section C", whole5.substr(0, whole5.find(std::string("v110\0", 5))), false},
      {"cut before the last field's NUL", whole5.substr(0, whole5.size() - 1), false},
      {"header only", whole5.substr(0, 128), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx.write_file("OTHER.ECA", c.bytes);
    // A marker from before the read: a refused file must leave the caller's vector as it was, not
    // emptied or partly filled.
    std::vector<std::string> values{"left alone"};
    EXPECT_EQ(read_whole_report(def, "C:\\OTHER.ECA", values), c.ok);
    if (!c.ok) {
      EXPECT_EQ(values, std::vector<std::string>{"left alone"});
      continue;
    }
    ASSERT_EQ(values.size(), 337u);
    // Fields 0 to 316 come from the version 4 file and 317 to 336, twenty of them, must be there
    // but empty.
    for (int n = 0; n < 337; ++n) {
      // Version 4 had no custom section: its fields come out empty.
      const std::string& from = std::string(c.what) == "version 4" ? (n < 317 ? v4[n] : std::string()) : v5[n];
      // Values longer than their field are expected cut to its width.
      EXPECT_EQ(values[n], from.substr(0, def.field(n).width)) << n;
    }
    // Reading must not alter the other report.
    EXPECT_EQ(fx.read_file("OTHER.ECA"), c.bytes);
  }
  std::vector<std::string> none;
  EXPECT_FALSE(read_whole_report(def, "C:\\MISSING.ECA", none));
}

}  // namespace
