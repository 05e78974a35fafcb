#include "formpad/app/report_claim.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "formpad/app/safekeeping.h"
#include "formpad/app/startup.h"
#include "platform/dos.h"
#include "platform/fd.h"

namespace fp {

ReportClaim claim_report(Formpad& fp) {
  release_report(fp);
  const std::string file = beside_report(fp, ".claim");
  if (file.empty()) return ReportClaim::kUnsupported;
  plat::UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!fd.valid()) return ReportClaim::kUnsupported;
  if (const plat::LockTry lock = plat::try_lock_byte(fd.get(), 0); lock != plat::LockTry::kTaken)
    return lock == plat::LockTry::kHeldElsewhere ? ReportClaim::kInUse : ReportClaim::kUnsupported;
  fp.st.claim_fd = std::move(fd);
  // The mark DOS workstations see, on a shared drive. A mark nobody's lock
  // backs was left by a program that did not end properly: free, unless
  // DOS or Windows workstations share the drive (their claims are marks).
  const std::string path = report_path(fp);
  uint8_t attr = 0;
  if (dos::is_remote(dos::drive_of(path)) && dos::get_attributes(path, attr) == 0) {
    if (attr & dos::kHidden) {
      if (dos::marks_count_without_lock(dos::drive_of(path))) {
        release_report(fp);
        return ReportClaim::kInUse;
      }
      fp.st.claim_marked = true;  // taken over, and cleared on release
    } else if (dos::set_attributes(path, static_cast<uint8_t>(attr | dos::kHidden)) == 0) {
      fp.st.claim_marked = true;
    }
  }
  return ReportClaim::kTaken;
}

void release_report(Formpad& fp) {
  if (fp.st.claim_marked) {
    const std::string path = report_path(fp);
    uint8_t attr = 0;
    if (dos::get_attributes(path, attr) == 0 && (attr & dos::kHidden))
      (void)dos::set_attributes(path, static_cast<uint8_t>(attr & ~dos::kHidden));
    fp.st.claim_marked = false;
  }
  fp.st.claim_fd.reset();
}

}  // namespace fp
