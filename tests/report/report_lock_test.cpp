// The report and its addendum as one version between formpad's save and a
// print job's reading: the locks on the report's claim file.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/fd.h"
#include "shared/report_lock.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

class ReportLock : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::unmap_all_drives();
    dos::map_drive('C', dir_.path());
    fs::create_directories(dir_.path() + "/DATA");
  }
  void TearDown() override { dos::unmap_all_drives(); }
  std::string claim() const { return dir_.path() + "/DATA/.SMITH.ECA.claim"; }
  static constexpr const char* kReport = "C:\\DATA\\SMITH.ECA";

  testsupport::TempDir dir_;
};

TEST_F(ReportLock, ClaimFileAndTheFormpadThatHoldsIt) {
  EXPECT_EQ(rpt::claim_file(kReport), claim());
  EXPECT_FALSE(rpt::held_by_formpad(kReport));  // never opened: no claim file
  std::ofstream(claim()).put('\0');
  EXPECT_FALSE(rpt::held_by_formpad(kReport));
  // formpad's claim: the first byte, on a descriptor of its own.
  plat::UniqueFd formpad(::open(claim().c_str(), O_RDWR));
  ASSERT_EQ(plat::try_lock_byte(formpad.get(), 0), plat::LockTry::kTaken);
  EXPECT_TRUE(rpt::held_by_formpad(kReport));
  // A print job's read does not wait for the claim itself.
  const rpt::PairLock read(kReport, rpt::PairLock::Mode::kRead);
  EXPECT_TRUE(read.held());
  formpad.reset();
  EXPECT_FALSE(rpt::held_by_formpad(kReport));
}

TEST_F(ReportLock, ReadsShareTheLockAndASaveWaitsForThem) {
  std::ofstream(claim()).put('\0');
  {
    const rpt::PairLock save(kReport, rpt::PairLock::Mode::kWrite);
    ASSERT_TRUE(save.held());
    // A print job that starts during the save waits, then goes on unlocked.
    const rpt::PairLock read(kReport, rpt::PairLock::Mode::kRead);
    EXPECT_FALSE(read.held());
  }
  const rpt::PairLock one(kReport, rpt::PairLock::Mode::kRead);
  const rpt::PairLock two(kReport, rpt::PairLock::Mode::kRead);
  EXPECT_TRUE(one.held());
  EXPECT_TRUE(two.held());
}

}  // namespace
