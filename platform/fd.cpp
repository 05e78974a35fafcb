#include "platform/fd.h"

#include <cerrno>

namespace plat {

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
    if (w == 0) errno = EIO;
    break;
  }
  return done;
}

}  // namespace plat
