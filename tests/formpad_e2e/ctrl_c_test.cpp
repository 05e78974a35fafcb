// Ctrl-C never ends formpad: its handler stays in place however often it runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>

#include "formpad/app/startup.h"

namespace {

TEST(FormpadCtrlC, IsIgnoredEveryTime) {
  fp::install_ctrl_c_handler();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(std::raise(SIGINT), 0);
  struct sigaction now {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_NE(now.sa_handler, SIG_DFL);
  fp::restore_ctrl_c_handler();
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
