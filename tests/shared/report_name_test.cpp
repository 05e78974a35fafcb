// The one rule for report names: which names may name a report file.
#include <gtest/gtest.h>

#include "shared/report_name.h"

namespace {

// An empty problem text means the name is accepted; the extension may be left out.
TEST(ReportName, OnlyPlainNamesInTheReportsFolders) {
  struct Case {
    const char* name;
    const char* problem;  // "" for a report name
  };
  // Bad characters are reported before length: DATA/SMITH has ten characters ahead of the point,
  // yet the message is about letters and digits. A name with nothing before the point counts as
  // empty, and a point with nothing after it is a bad character. The length message also covers an
  // extension of more than three letters.
  const Case cases[] = {
      {"SMITH.ECA", ""},
      {"smith.eca", ""},
      {"SMITH", ""},
      {"DEFAULTS.ECA", ""},
      {"A1234567.ECA", ""},
      {"", "A report name needs at least one letter or digit."},
      {".ECA", "A report name needs at least one letter or digit."},
      {"..\\FORM.HLP", "A report name may hold letters and digits only."},
      {"C:\\TAMBO\\FORM.HLP", "A report name may hold letters and digits only."},
      {"DATA/SMITH.ECA", "A report name may hold letters and digits only."},
      {"SMITH.ECA.BAK", "A report name may hold letters and digits only."},
      {"SMITH.", "A report name may hold letters and digits only."},
      {"SM ITH.ECA", "A report name may hold letters and digits only."},
      {"M\xc3\xbcLLER.ECA", "A report name may hold letters and digits only."},  // UTF-8
      {"M\x81LLER.ECA", "A report name may hold letters and digits only."},      // code page 437
      {"ABCDEFGHI.ECA", "A report name has at most 8 characters."},
      {"SMITH.ECAX", "A report name has at most 8 characters."},
      {"PRN", "PRN is the name of a DOS device; choose another name."},
      {"nul.eca", "NUL is the name of a DOS device; choose another name."},
      {"Com1.ECA", "COM1 is the name of a DOS device; choose another name."},
      {"LPT9", "LPT9 is the name of a DOS device; choose another name."},
      {"AUX.ECA", "AUX is the name of a DOS device; choose another name."},
      {"CON", "CON is the name of a DOS device; choose another name."},
      {"COM10.ECA", ""},
      {"LPT0", ""},
  };
  // Device names match in either case and with an extension, and the message shows them in
  // capitals without it. COM10 and LPT0 pass, as the match is on the whole name.
  for (const Case& c : cases) EXPECT_EQ(rpt::report_name_problem(c.name), c.problem) << c.name;
}

}  // namespace
