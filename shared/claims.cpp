// Claims on shared library files of a network drive.
//
// Older workstations see a claim as the hidden attribute of the file. Here
// each claim is also held by an open-file-description lock on one byte of
// the file far beyond its data, taken on a descriptor the program keeps
// open: the kernel drops it when the claim is released or the program ends,
// however it ends. A hidden mark without such a lock behind it is left over
// from a program that did not end properly; it counts as free unless the
// drive is shared with DOS or Windows workstations, whose claims are such
// marks (dos::marks_count_without_lock).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "platform/dos.h"
#include "shared/runtime.h"

namespace sys {

namespace {
// Beyond any library's data and apart from the byte the DOS layer uses for
// its share modes.
constexpr off_t kClaimLockOffset = (off_t{1} << 62) + 16;
constexpr int kOpenTries = 10;
constexpr int kOpenMode = 2 | 0x10;  // read/write, deny all: one check at a time

using Lock = plat::LockTry;

Lock take_claim_lock(int fd) { return plat::try_lock_byte(fd, kClaimLockOffset); }

plat::UniqueFd open_lock_fd(std::string_view dos_path) {
  auto host = dos::host_path(dos_path, true);
  if (!host) return plat::UniqueFd();
  return plat::UniqueFd(::open(host->c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
}

std::string claim_key(std::string_view path) {
  auto full = dos::full_path(path);
  return full ? *full : std::string(path);
}
}  // namespace

struct Runtime::ClaimLocks {
  std::map<std::string, plat::UniqueFd> held;  // canonical DOS path -> descriptor holding the lock
};

void Runtime::DropClaimLocks::operator()(ClaimLocks* c) const { delete c; }

bool Runtime::network_drive(char letter) {
  if (dos_major_version < 3) return false;
  letter = scr::upper(letter);
  if (!dos::is_remote(letter)) return false;
  critical_error = 0;
  std::string name;
  const std::string dir = std::string(1, letter) + ":";
  dos::Handle h(dos::create_temp(dir, name));
  if (!h.valid()) return dos::last_error() == dos::kAccessDenied && critical_error == 0;
  bool locked = dos::lock_region(h.get(), 0, 1) == 0;
  if (locked) dos::unlock_region(h.get(), 0, 1);
  h.reset();
  dos::remove(name);
  return locked;
}

bool Runtime::network_path(std::string_view dos_path) { return network_drive(dos::drive_of(dos_path)); }

namespace {
// The check of a claim or a release: the file opened, denying all sharing.
// Returns the handle, or none with answer set to what the caller answers.
dos::Handle open_for_check(Runtime& rt, std::string_view path, bool& answer) {
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    rt.critical_error = 0;
    dos::set_last_error(0);
    dos::Handle h(dos::open(path, kOpenMode));
    if (h.valid()) {
      if (rt.critical_error) {
        answer = false;
        return {};
      }
      return h;
    }
    const uint16_t e = dos::last_error();
    if (rt.critical_error) {
      answer = false;
      return {};
    }
    if (e == dos::kFileNotFound || e == dos::kPathNotFound) {
      answer = false;
      return {};
    }
    if (e == dos::kAccessDenied) {
      // A read-only library cannot be claimed; anyone may read it. Otherwise
      // another program is checking it this very moment: try again.
      uint8_t attr = 0;
      if (dos::get_attributes(path, attr) == 0 && (attr & dos::kReadOnly)) {
        answer = true;
        return {};
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  answer = false;
  return {};
}

// The start of a claim and of a release: an old DOS or a local drive answers
// at once (whether the file is there); on a network drive the library is
// opened for the check. Returns the handle, or none with answer set.
dos::Handle start_check(Runtime& rt, std::string_view path, bool& answer) {
  if (rt.dos_major_version < 3) {
    answer = true;
    return {};
  }
  if (!rt.network_path(path)) {
    uint8_t attr = 0;
    answer = dos::get_attributes(path, attr) == 0;
    return {};
  }
  return open_for_check(rt, path, answer);
}
}  // namespace

bool Runtime::claim_file(std::string_view path) {
  bool answer = false;
  dos::Handle h = start_check(*this, path, answer);
  if (!h.valid()) return answer;

  plat::UniqueFd fd = open_lock_fd(path);
  const Lock lock = take_claim_lock(fd.get());
  if (lock == Lock::kHeldElsewhere) return false;  // a live claim, perhaps our own
  if (lock == Lock::kUnsupported) fd.reset();

  critical_error = 0;
  uint8_t attr = 0;
  if (dos::get_attributes(path, attr) != 0 || critical_error) return false;
  if (attr & dos::kHidden) {
    // Marked, and nobody holds the lock: a stale claim, unless the lock could
    // not be tried at all or stale marks are to be honoured.
    if (lock != Lock::kTaken || dos::marks_count_without_lock(dos::drive_of(path))) return false;
    h.reset();
  } else {
    h.reset();
    critical_error = 0;
    if (dos::set_attributes(path, static_cast<uint8_t>(attr | dos::kHidden)) != 0 || critical_error) return false;
  }
  if (fd.valid()) {
    if (!claims_) claims_.reset(new ClaimLocks);
    claims_->held[claim_key(path)] = std::move(fd);
  }
  return true;
}

bool Runtime::release_file(std::string_view path) {
  bool answer = false;
  dos::Handle h = start_check(*this, path, answer);
  if (!h.valid()) return answer;

  const std::string key = claim_key(path);
  const bool ours = claims_ && claims_->held.count(key) != 0;
  plat::UniqueFd probe;
  if (!ours) {
    // Not our claim: leave a claim that another program holds alone.
    probe = open_lock_fd(path);
    if (take_claim_lock(probe.get()) == Lock::kHeldElsewhere) return false;
  }

  critical_error = 0;
  uint8_t attr = 0;
  if (dos::get_attributes(path, attr) != 0 || critical_error) return false;
  h.reset();
  critical_error = 0;
  const bool ok = dos::set_attributes(path, static_cast<uint8_t>(attr & ~dos::kHidden)) == 0 && !critical_error;
  if (ok && ours) claims_->held.erase(key);
  return ok;
}

plat::UniqueFd Runtime::lock_replacement(std::string_view path, const std::string& new_host_path) {
  if (!claims_ || !claims_->held.count(claim_key(path))) return {};
  plat::UniqueFd fd(::open(new_host_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (take_claim_lock(fd.get()) != Lock::kTaken) fd.reset();
  return fd;
}

void Runtime::adopt_claim_lock(std::string_view path, plat::UniqueFd fd) {
  if (!fd.valid() || !claims_) return;
  auto it = claims_->held.find(claim_key(path));
  if (it != claims_->held.end()) it->second = std::move(fd);
}

void Runtime::release_all_claims() {
  if (!claims_) return;
  for (auto& [path, fd] : claims_->held) {
    uint8_t attr = 0;
    if (dos::get_attributes(path, attr) == 0 && (attr & dos::kHidden))
      dos::set_attributes(path, static_cast<uint8_t>(attr & ~dos::kHidden));
  }
  claims_.reset();
}

}  // namespace sys
