// Print Screen through the loader: a press in the key script sends the
// screen's 25 text lines to the PRN device the configuration names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/suite_run.h"

namespace {

TEST(PrintScreen, APressSendsTheScreenToPrn) {
  testsupport::SuiteHome home;
  ASSERT_EQ(home.run("<Esc>").exit_code, 0);  // provisions the default installation
  const std::string prn = (home.home() / "prn.out").string();
  ASSERT_TRUE(home.set_config("PRN", "file:" + prn));
  ASSERT_TRUE(home.set_config("LPT1", "file:" + prn));
  auto run = home.run("<snap:shown><PrtSc><Esc>");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const plat::Snapshot& shown = run.snap("shown");
  const std::string printed = testsupport::SuiteHome::read_file(prn);
  // 25 lines, each ended by CR LF: the screen's text without trailing blanks,
  // in code page 437 (the snapshot shows the same as UTF-8).
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = printed.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(plat::cp437_to_utf8(printed.substr(at, end - at)));
  ASSERT_EQ(lines.size(), 25u) << printed;
  for (int r = 0; r < 25; ++r) EXPECT_EQ(lines[r], shown.row(r)) << "row " << r;
  EXPECT_GE(shown.find_row("SAMPLE.ECA"), 0) << shown.screen();
}

}  // namespace
