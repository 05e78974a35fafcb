// Page 1 of the shipped sample report through item A of the shipped PAK
// folder, on each shipped printer, byte for byte against its golden file.
#include <gtest/gtest.h>

#include "tests/print_engine/engine_fixture.h"

namespace {

struct Golden {
  int config;
  const char* file;
};

TEST(GoldenOutput, SampleReportPageOneOnEveryShippedPrinter) {
  const Golden cases[] = {
      {1, "page1_text.prn"},   // plain text printer on PRN
      {2, "page1_pcl.prn"},    // HP LaserJet (PCL 5) on LPT1
      {3, "page1_escp.prn"},   // Epson ESC/P on LPT1
  };
  for (const Golden& c : cases) {
    enginetest::Engine e;
    e.use_config(c.config);
    ASSERT_EQ(e.print(e.item_a()), 0);
    const std::string golden = std::string(SUITE_SOURCE_DIR) + "/tests/print_engine/golden/" + c.file;
    if (std::getenv("UPDATE_GOLDEN")) testsupport::write_host_file(golden, e.printed());
    EXPECT_EQ(e.printed(), testsupport::read_host_file(golden)) << c.file;
  }
}

TEST(GoldenOutput, TheFilePrinterAppendsEveryRunToItsFile) {
  enginetest::Engine e;
  e.use_config(4);  // "File": plain text into PRINTOUT
  ASSERT_EQ(e.print(e.item_a()), 0);
  const std::string once = e.fx.read_file("PRINTOUT");
  const std::string golden =
      testsupport::read_host_file(std::string(SUITE_SOURCE_DIR) + "/tests/print_engine/golden/page1_text.prn");
  // The same text as the plain text printer, with lines ended by a line
  // feed alone: neither has control codes around it.
  std::string text;
  for (char c : golden)
    if (c != '\r') text += c;
  EXPECT_EQ(once, text);
  ASSERT_EQ(e.print(e.item_a()), 0);
  EXPECT_EQ(e.fx.read_file("PRINTOUT"), once + once);
}

}  // namespace
