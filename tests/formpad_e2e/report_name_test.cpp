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

// A report name without its extension, as a DOS command line gives it, is
// a report of this form: saved as SMITH.ECA, which the selector lists, and
// an existing report is opened rather than started anew.
TEST_F(CommandLineName, ANameWithoutExtensionTakesTheFormsExtension) {
  auto run = home_.run("Jones<F1><F3><snap:selector><Esc>", {std::string(kFormpad) + " smith"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(fs::exists(data("SMITH"))) << "a file the selector does not list";
  ASSERT_TRUE(fs::exists(data("SMITH.ECA")));
  EXPECT_EQ(values_of(read(data("SMITH.ECA")))[0], "Jones");
  EXPECT_TRUE(run.snap("selector").contains("SMITH")) << run.snap("selector").screen();

  const std::string sample = read(data("SAMPLE.ECA"));
  ASSERT_FALSE(values_of(sample)[0].empty());
  auto again = home_.run("<F1><F3><Esc>", {kFormpad, "SAMPLE"});
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(values_of(read(data("SAMPLE.ECA")))[0], values_of(sample)[0]);
  EXPECT_FALSE(fs::exists(data("SAMPLE")));
}

}  // namespace
}  // namespace fpe2e
