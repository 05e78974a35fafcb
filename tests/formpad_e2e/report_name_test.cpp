// Names on formpad's and vantex's command line that are no report names:
// a path out of the reports' folder or a device. Nothing is read or written
// under such a name; the file selector comes next.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class CommandLineName : public FormpadHome {};

TEST_F(CommandLineName, OnlyReportNamesAreOpened) {
  const fs::path help = home_.tambo_dir() / "FORM.HLP";
  const std::string help_bytes = read(help);
  ASSERT_FALSE(help_bytes.empty());
  struct Case {
    const char* program;
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {kFormpad, "..\\FORM.HLP", "A report name may hold letters and digits only."},
      {kFormpad, "C:\\TAMBO\\FORM.HLP", "A report name may hold letters and digits only."},
      {kFormpad, "PRN", "PRN is the name of a DOS device; choose another name."},
      {kFormpad, "NUL.ECA", "NUL is the name of a DOS device; choose another name."},
      {"C:\\TAMBO\\VANTEX.EXE", "PRN", "PRN is the name of a DOS device; choose another name."},
      {"C:\\TAMBO\\VANTEX.EXE", "..\\FORM.HLP", "A report name may hold letters and digits only."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.name);
    auto run = home_.run("<snap:refused><Enter><snap:next><Esc>", {c.program, c.name});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const plat::Snapshot& s = run.snap("refused");
    EXPECT_EQ(s.row(21), std::string("Not a report name: ") + c.name) << s.screen();
    EXPECT_EQ(s.row(22), c.why) << s.screen();
    EXPECT_EQ(read(help), help_bytes);
    EXPECT_FALSE(fs::exists(data("PRINTER.PRN")));
  }
}

}  // namespace
}  // namespace fpe2e
