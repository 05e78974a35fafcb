// Unique temporary files and region locks (open-file-description locks, so
// that they belong to the DOS handle and end with it or with the process).
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace dos {

using namespace detail;

int create_temp(std::string_view dos_dir, std::string& dos_name) {
  dos_name.clear();
  const std::string dir = dos_dir.empty() ? std::string(".") : std::string(dos_dir);
  auto p = parse_path(dir);
  if (!p) return fail(kPathNotFound);
  auto r = resolve(*p, true);
  if (!r || !S_ISDIR(r->st.st_mode)) return fail(kPathNotFound);
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint32_t v = 0;
    if (getrandom(&v, sizeof v, 0) != sizeof v)
      v = static_cast<uint32_t>(getpid()) * 2654435761u + static_cast<uint32_t>(attempt);
    char name[9];
    std::snprintf(name, sizeof name, "%08X", v);
    DosPath fp = *p;
    fp.parts.emplace_back(name);
    auto rf = resolve(fp, false);
    if (!rf) return -1;
    if (rf->exists) continue;
    int fd = open_file(*rf, O_RDWR | O_CREAT | O_EXCL, 0666, disk_ctx(p->drive));
    if (fd < 0) {
      if (last_error() == kFileExists) continue;
      return -1;
    }
    ::close(fd);
    // Reopened through the handle layer so that it is an ordinary handle.
    int h = dos::open(to_dos(fp), 2);
    if (h < 0) return -1;
    dos_name = to_dos(fp);
    return h;
  }
  return fail(kCannotMake);
}

static int region_lock(int handle, uint32_t offset, uint32_t length, bool lock) {
  int fd = host_fd(handle);
  if (fd < 0) return fail(kInvalidHandle);
  struct flock fl {};
  // A read-only handle can only hold a shared lock; DOS knows one kind.
  int acc = fcntl(fd, F_GETFL) & O_ACCMODE;
  fl.l_type = !lock ? F_UNLCK : acc == O_RDONLY ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;  // 0: from offset on, to any length
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  if (errno == EAGAIN || errno == EACCES) return fail(kLockViolation);
  return fail(error_from_errno(errno));
}

int lock_region(int handle, uint32_t offset, uint32_t length) { return region_lock(handle, offset, length, true); }
int unlock_region(int handle, uint32_t offset, uint32_t length) { return region_lock(handle, offset, length, false); }

}  // namespace dos
