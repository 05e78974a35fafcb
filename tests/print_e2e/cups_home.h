// A print home whose default CUPS queue "office" is a raw queue of a
// scheduler the test starts, capturing its jobs into a file; the
// installation finds it (lpstat -d) and maps PRN to it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/cups_server.h"

namespace printe2e {

template <class Home>
class WithCups : public Home {
 protected:
  void SetUp() override {
    ASSERT_EQ(cups_.start_error(), "") << "this test needs its own cupsd";
    capture_ = (cups_.dir() / "office.out").string();
    std::string why;
    ASSERT_TRUE(cups_.add_queue("office", capture_, true, why)) << why;
    setenv("CUPS_SERVER", cups_.server().c_str(), 1);
    Home::SetUp();
  }
  void TearDown() override { unsetenv("CUPS_SERVER"); }

  testsupport::CupsServer cups_;
  std::string capture_;
};

}  // namespace printe2e
