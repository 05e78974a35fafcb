#include "shared/report_lock.h"

#include <fcntl.h>
#include <time.h>

#include "platform/dos.h"

namespace rpt {

namespace {

constexpr off_t kClaimByte = 0;
constexpr off_t kPairByte = 1;

// The claim file, opened only when it is there: a report no formpad has had
// open has no claim file, and no lock to take.
// A reader needs only read access (a print run of another user of the
// folder may have no more).
plat::UniqueFd open_claim_file(std::string_view report_dos_path, bool for_writing) {
  const std::string file = claim_file(report_dos_path);
  if (file.empty()) return plat::UniqueFd();
  return plat::UniqueFd(::open(file.c_str(), (for_writing ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW));
}

}  // namespace

std::string claim_file(std::string_view report_dos_path) {
  const auto host = dos::host_path(report_dos_path, false);
  if (!host) return "";
  const size_t slash = host->find_last_of('/');
  return host->substr(0, slash + 1) + "." + host->substr(slash + 1) + ".claim";
}

bool held_by_formpad(std::string_view report_dos_path) {
  const plat::UniqueFd fd = open_claim_file(report_dos_path, false);
  return plat::byte_locked_elsewhere(fd.get(), kClaimByte);
}

PairLock::PairLock(std::string_view report_dos_path, Mode mode)
    : fd_(open_claim_file(report_dos_path, mode == Mode::kWrite)) {
  if (!fd_.valid()) return;
  const struct timespec pause = {0, 10 * 1000 * 1000};
  for (int waited = 0; waited <= kPairWaitMs; waited += 10) {
    const plat::LockTry got = plat::try_lock_byte(fd_.get(), kPairByte, mode == Mode::kRead);
    if (got == plat::LockTry::kTaken) {
      held_ = true;
      return;
    }
    if (got == plat::LockTry::kUnsupported) return;
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace rpt
