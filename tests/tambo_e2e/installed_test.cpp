// The suite as a packager installs it (cmake --install under a prefix): the
// loader finds the programs, the shipped data and the help file there, with
// no source or build tree in sight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/runtime_fixture.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;

TEST(InstalledSuite, RunsFromItsPrefix) {
  testsupport::TempDir prefix_dir;
  const fs::path prefix = fs::path(prefix_dir.path()) / "usr";
  const std::string install = std::string("'") + SUITE_CMAKE_COMMAND + "' --install '" + SUITE_BUILD_DIR +
                              "' --prefix '" + prefix.string() + "' > '" + prefix_dir.path() + "/install.log' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << testsupport::SuiteHome::read_file(prefix_dir.path() + "/install.log");
  for (const char* f : {"bin/tambo", "libexec/tambo/formpad", "libexec/tambo/vantex", "libexec/tambo/selector",
                        "libexec/tambo/docout", "lib/tambo/libtambo-print.so", "share/tambo/data/FORM.HLP",
                        "share/tambo/data/files/PAK/velm.pcd", "share/man/man1/tambo.1"})
    EXPECT_TRUE(fs::exists(prefix / f)) << f;

  testsupport::SuiteHome::Options options;
  options.bin_dir = (prefix / "bin").string();
  testsupport::SuiteHome home(options);
  auto first = home.run("<Esc>");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_TRUE(fs::exists(home.tambo_dir() / "FORM.HLP"));
  EXPECT_TRUE(fs::exists(home.tambo_dir() / "PAK" / "VELM.PCD"));
  const std::string launcher = testsupport::SuiteHome::read_file(home.tambo_dir() / "FORMPAD.EXE");
  EXPECT_NE(launcher.find((fs::canonical(prefix) / "libexec/tambo/formpad").string()), std::string::npos) << launcher;

  auto run = home.run("<snap:form><F1><F3><Esc>", {"C:\\TAMBO\\FORMPAD.EXE", "SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(testsupport::position_code(run.snap("form")), "A-1-1") << run.snap("form").screen();
  EXPECT_TRUE(fs::exists(home.data_file("SMITH.ECA")));
  // The print program finds the print device library of the installation:
  // configuration 5 prints the sample report to a PDF file.
  auto pdf = home.run("", {"--print", "SAMPLE", "--item", "A", "--printer", "5"});
  ASSERT_EQ(pdf.exit_code, 0) << pdf.output;
  EXPECT_EQ(pdf.output.rfind("Printed ", 0), 0u) << pdf.output;
  EXPECT_EQ(testsupport::SuiteHome::read_file(home.tambo_dir() / "PDF" / "SAMPLE.PDF").rfind("%PDF-", 0), 0u);
}

}  // namespace
