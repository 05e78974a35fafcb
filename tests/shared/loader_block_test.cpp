// Names the loader block derives from a report name: companion extensions and
// the defaults report.
#include <gtest/gtest.h>

#include "shared/loader_block.h"

TEST(LoaderBlock, CompanionExtensionReplacesLastLetter) {
  EXPECT_EQ(ldr::companion_extension("ECA", 'K'), "ECK");
  EXPECT_EQ(ldr::companion_extension("ECA", '!'), "EC!");
}

TEST(LoaderBlock, DefaultsReportNeedsAllEightLetters) {
  EXPECT_TRUE(ldr::is_defaults_report("defaults"));
  EXPECT_TRUE(ldr::is_defaults_report("DEFAULTS.ECA"));
  EXPECT_FALSE(ldr::is_defaults_report("DEFAULT1"));
}
