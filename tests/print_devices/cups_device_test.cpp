// The CUPS printer device against a live scheduler started by the test: a
// job arrives at the queue's backend byte for byte; a stopped queue is not
// ready; a job the backend fails makes the close fail.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/dos/dos_fixture.h"
#include "tests/support/cups_server.h"

namespace {

class CupsDevice : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    ASSERT_EQ(cups_.start_error(), "") << "the test needs its own cupsd";
    setenv("CUPS_SERVER", cups_.server().c_str(), 1);
    std::string why;
    capture_ = base_ + "/office.out";
    ASSERT_TRUE(cups_.add_queue("office", capture_, true, why)) << why;
  }
  void TearDown() override {
    unsetenv("CUPS_SERVER");
    DosTest::TearDown();
  }
  // Writes bytes to PRN through a handle; the result of the close.
  int print(const std::string& bytes) {
    int h = dos::open("PRN", 1);
    if (h < 0) return -2;
    if (dos::write(h, bytes.data(), static_cast<uint16_t>(bytes.size())) != static_cast<int>(bytes.size())) {
      dos::close(h);
      return -3;
    }
    return dos::close(h);
  }

  testsupport::CupsServer cups_;
  std::string capture_;
};

TEST_F(CupsDevice, AJobArrivesByteForByte) {
  std::string bytes = "\x1b" "E" "PAGE 1\r\n\xfb\x00\xff\f";
  bytes.push_back('\0');
  for (const char* mapping : {"cups:office", "cups:"}) {  // the named queue, the default one
    std::error_code ec;
    std::filesystem::remove(capture_, ec);
    dos::map_device("PRN", mapping);
    ASSERT_EQ(print(bytes), 0) << mapping << "\n" << cups_.log();
    EXPECT_EQ(slurp(capture_), bytes) << mapping;
  }
}

TEST_F(CupsDevice, AStoppedOrMissingQueueIsNotReady) {
  std::string why;
  ASSERT_TRUE(cups_.stop_queue("office", why)) << why;
  for (const char* mapping : {"cups:office", "cups:nosuchqueue"}) {
    dos::map_device("PRN", mapping);
    std::vector<dos::CritError> seen;
    dos::set_critical_handler([&](const dos::CritError& e) {
      seen.push_back(e);
      return dos::CritAnswer::kFail;
    });
    EXPECT_EQ(print("x"), -2) << mapping;
    EXPECT_EQ(dos::last_error(), dos::kNotReady) << mapping;
    ASSERT_EQ(seen.size(), 1u) << mapping;
    EXPECT_EQ(seen[0].device, "PRN");
  }
  EXPECT_FALSE(std::filesystem::exists(capture_));
}

TEST_F(CupsDevice, AJobTheBackendFailsFailsTheClose) {
  std::ofstream(capture_ + ".fail") << "";
  dos::map_device("PRN", "cups:office");
  EXPECT_EQ(print("page\f"), -1);
  EXPECT_EQ(dos::last_error(), dos::kWriteFault);
}

}  // namespace
