/*
 * Takes and probes one-byte locks through fcntl and repeats write() until a buffer is out, keeping
 * no state between calls.
 */
#include "platform/fd.h"

#include <fcntl.h>

#include <cerrno>

namespace plat {

LockTry try_lock_byte(int fd, off_t offset, bool shared) {
  if (fd < 0) return LockTry::kUnsupported;
  struct flock fl {};
  // A read lock needs fd open for reading, a write lock for writing; otherwise EBADF comes back as
  // kUnsupported.
  fl.l_type = shared ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return LockTry::kTaken;
  if (errno == EAGAIN || errno == EACCES) return LockTry::kHeldElsewhere;
  return LockTry::kUnsupported;
}

bool byte_locked_elsewhere(int fd, off_t offset) {
  if (fd < 0) return false;
  struct flock fl {};
  // Probing as a writer finds shared holders too, since a write lock conflicts with read locks.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

size_t write_all(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, p + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    // A zero return sets no errno, so the caller would otherwise read a stale one.
    if (w == 0) errno = EIO;
    break;
  }
  return done;
}

}  // namespace plat
