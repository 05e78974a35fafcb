// A report and its addendum file as one version between the two programs
// that may use them at once (formpad on one terminal, the print program on
// another, or a queue pass from cron): formpad writes the pair under a write
// lock on one byte of the report's claim file (".NAME.claim" beside the
// report, whose first byte formpad's claim locks), a print job reads the
// pair under a read lock on the same byte. Each side waits at most
// kPairWaitMs for the other; a folder without locks, or a side that does not
// let go, leaves the work to go on unlocked.
#pragma once
#include <string>
#include <string_view>

#include "platform/fd.h"

namespace rpt {

inline constexpr int kPairWaitMs = 2000;

// The claim file beside a report: its host path ("" when the DOS path names
// no host file).
std::string claim_file(std::string_view report_dos_path);

// Whether a running formpad has the report open (holds its claim).
[[nodiscard]] bool held_by_formpad(std::string_view report_dos_path);

class PairLock {
 public:
  enum class Mode { kWrite, kRead };
  PairLock(std::string_view report_dos_path, Mode mode);
  PairLock(const PairLock&) = delete;
  PairLock& operator=(const PairLock&) = delete;
  // Whether the lock was taken (false: the work goes on unlocked).
  bool held() const { return held_; }

 private:
  plat::UniqueFd fd_;  // the lock goes with the descriptor
  bool held_ = false;
};

}  // namespace rpt
