// Free space of a drive and the remote-drive test.
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/session_env.h"

namespace dos {

using namespace detail;

int64_t free_space(char letter) {
  char d = letter ? upper(letter) : current_drive();
  if (!drive_mapped(d)) {
    fail(kInvalidDrive);
    return -1;
  }
  struct statvfs v;
  if (fstatvfs(state().drives[d - 'A'].root_fd, &v) != 0) {
    fail(error_from_errno(errno));
    return -1;
  }
  return static_cast<int64_t>(v.f_bavail) * static_cast<int64_t>(v.f_frsize);
}

bool is_remote(char letter) {
  char d = letter ? upper(letter) : current_drive();
  // A per-drive setting wins: "1" remote, "0" local.
  std::string var = std::string(plat::env::kRemotePrefix) + d;
  if (const char* v = std::getenv(var.c_str()); v && *v) return v[0] == '1';
  if (!drive_mapped(d)) return false;
  struct statfs s;
  if (fstatfs(state().drives[d - 'A'].root_fd, &s) != 0) return false;
  switch (static_cast<unsigned long>(s.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE (sshfs and kin; local FUSE file systems too, harmless)
    case 0x5346414FUL:  // AFS
    case 0x6B414653UL:  // kAFS
    case 0x73757245UL:  // CODA
    case 0x01021997UL:  // 9P
    case 0x00C36400UL:  // Ceph
    case 0x0BD00BD0UL:  // Lustre
      return true;
    default:
      return false;
  }
}

}  // namespace dos
