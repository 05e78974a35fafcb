// The suite from an empty home folder: the first run provisions the default
// installation and shows the selector; a new report opens in formpad and F3
// comes back to the selector with the report listed.
#include <gtest/gtest.h>

#include "tests/support/suite_run.h"

namespace {

TEST(FirstRun, NewReportOpensInFormpadAndF3ReturnsToTheSelector) {
  testsupport::SuiteHome home;
  auto run = home.run("<snap:selector>N" "SMITH<Enter>" "<snap:formpad><F3>Y<snap:back><Esc>");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.snap("selector").program, "selector");
  EXPECT_EQ(run.snap("formpad").program, "formpad");
  EXPECT_EQ(run.snap("formpad").text(0, 75, 5), "SMITH") << run.snap("formpad").screen();
  EXPECT_TRUE(run.snap("back").contains("SMITH.ECA")) << run.snap("back").screen();
  EXPECT_TRUE(std::filesystem::exists(home.data_file("SMITH.ECA")));
  EXPECT_TRUE(std::filesystem::exists(home.config_file()));
}

// The shipped map file gives every screen that shows it this build's release
// version (the main menu's frame, the print menu's frame).
TEST(FirstRun, ScreensShowThisBuildsReleaseVersion) {
  testsupport::SuiteHome home;
  auto run = home.run("N" "VER<Enter>" "<F1><snap:menu><A-p><snap:print><F3>Y" "<F3>Y<Esc>");
  EXPECT_EQ(run.exit_code, 0) << run.output << run.trail();
  const std::string version = SUITE_RELEASE_VERSION;
  const auto& menu = run.snap("menu");
  EXPECT_EQ(menu.text(20, 61 - static_cast<int>(version.size()), static_cast<int>(version.size())), version)
      << menu.screen();
  EXPECT_FALSE(menu.contains("??"));
  // The print menu has it at the right of its top frame.
  const std::string top = run.snap("print").row(0);
  EXPECT_EQ(top.substr(top.size() - version.size() - 3, version.size()), version) << run.snap("print").screen();
  EXPECT_TRUE(std::filesystem::exists(home.tambo_dir() / "ECA_MAP.FMI"));
}

}  // namespace
