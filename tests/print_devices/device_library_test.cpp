// The programs link no printing library: cairo, fontconfig, libjpeg and CUPS
// come with the print device library, loaded when a program first prints to
// a PDF file or a CUPS queue.
#include <gtest/gtest.h>

#include <string>

#include "platform/print_device_library.h"
#include "tests/support/host_command.h"

namespace {

TEST(PrintDeviceLibrary, OnlyTheLibraryNeedsThePrintingLibraries) {
  const std::string bin = SUITE_BIN_DIR;
  for (const char* program : {"tambo", "selector", "formpad", "vantex", "docout", "sheets"}) {
    SCOPED_TRACE(program);
    bool ok = false;
    const std::string needed = testsupport::command_output("readelf -d '" + bin + "/" + program + "'", &ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
    for (const char* lib : {"libcairo", "libfontconfig", "libjpeg", "libcups"})
      EXPECT_EQ(needed.find(lib), std::string::npos) << lib;
  }
  bool ok = false;
  const std::string needed =
      testsupport::command_output("readelf -d '" + bin + "/" + plat::kPrintDeviceLibraryFile + "'", &ok);
  ASSERT_TRUE(ok);
  for (const char* lib : {"libcairo", "libjpeg", "libcups"}) EXPECT_NE(needed.find(lib), std::string::npos) << lib;
}

}  // namespace
