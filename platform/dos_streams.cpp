// Streams: binary files are plain stdio streams on the host descriptor; text
// files and devices go through a cookie that does the DOS text-mode
// translation and hands device errors to the critical-error handler.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace dos {
namespace detail {

// Cookie streams and their descriptors, so that stream_host_fd() finds them.
static std::map<std::FILE*, int>& stream_registry() {
  static std::map<std::FILE*, int> r;
  return r;
}
static void register_stream(std::FILE* f, int fd) { stream_registry()[f] = fd; }
static void unregister_stream(std::FILE* f) { stream_registry().erase(f); }

namespace {

constexpr char kCtrlZ = 0x1A;

struct Cookie {
  int fd = -1;
  bool text = false;
  bool device = false;
  bool console = false;
  pid_t pid = -1;
  bool can_read = false;
  bool can_write = false;
  CritCtx ctx;
  std::FILE* self = nullptr;
  // Raw bytes read ahead; the logical position is the host position less
  // what is still unread here, so positions stay those of the file.
  char buf[4096];
  size_t pos = 0;
  size_t len = 0;
  bool at_ctrl_z = false;
};

// Refills keeping the unread bytes; returns how many bytes are unread.
size_t fill(Cookie& c, bool& failed) {
  if (c.pos > 0) {
    std::memmove(c.buf, c.buf + c.pos, c.len - c.pos);
    c.len -= c.pos;
    c.pos = 0;
  }
  if (c.len < sizeof c.buf) {
    long r = read_some(c.fd, c.buf + c.len, sizeof c.buf - c.len, c.ctx);
    if (r < 0) {
      failed = true;
    } else {
      c.len += static_cast<size_t>(r);
    }
  }
  return c.len;
}

ssize_t cookie_read(void* v, char* out, size_t size) {
  Cookie& c = *static_cast<Cookie*>(v);
  if (!c.can_read) {
    errno = EBADF;
    return -1;
  }
  if (!c.text) {
    long r = read_some(c.fd, out, size, c.ctx);
    if (r < 0) errno = EIO;
    return r;
  }
  size_t n = 0;
  bool failed = false;
  while (n < size && !c.at_ctrl_z) {
    if (c.pos >= c.len && fill(c, failed) == 0) break;
    if (c.pos >= c.len) break;
    char ch = c.buf[c.pos];
    if (ch == kCtrlZ) {
      c.at_ctrl_z = true;  // the end of a DOS text file; the byte stays unread
      break;
    }
    if (ch == '\r') {
      if (c.pos + 1 >= c.len) {
        fill(c, failed);
        if (failed) break;
      }
      if (c.pos + 1 < c.len && c.buf[c.pos + 1] == '\n') {
        out[n++] = '\n';
        c.pos += 2;
        continue;
      }
    }
    out[n++] = ch;
    ++c.pos;
  }
  if (n == 0 && failed) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(n);
}

// Gives back read-ahead bytes so that the host position is the logical one.
bool drop_read_ahead(Cookie& c) {
  size_t unread = c.len - c.pos;
  c.pos = c.len = 0;
  c.at_ctrl_z = false;
  if (unread == 0 || c.device) return true;
  return ::lseek(c.fd, -static_cast<off_t>(unread), SEEK_CUR) >= 0;
}

ssize_t cookie_write(void* v, const char* data, size_t size) {
  Cookie& c = *static_cast<Cookie*>(v);
  if (!c.can_write) {
    errno = EBADF;
    return -1;
  }
  if (!drop_read_ahead(c)) return -1;
  std::string translated;
  const char* p = data;
  size_t n = size;
  if (c.text) {
    translated.reserve(size + size / 8 + 1);
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') translated += '\r';
      translated += data[i];
    }
    p = translated.data();
    n = translated.size();
  }
  if (c.console) {
    plat::console_write(p, n);
    return static_cast<ssize_t>(size);
  }
  if (write_with_retry(c.fd, p, n, c.ctx) < 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

int cookie_seek(void* v, off64_t* where, int whence) {
  Cookie& c = *static_cast<Cookie*>(v);
  if (c.device) {
    errno = ESPIPE;
    return -1;
  }
  if (!drop_read_ahead(c)) return -1;
  off_t r = ::lseek(c.fd, static_cast<off_t>(*where), whence);
  if (r < 0) return -1;
  *where = r;
  return 0;
}

int cookie_close(void* v) {
  Cookie* c = static_cast<Cookie*>(v);
  unregister_stream(c->self);
  int rc = 0;
  if (c->device) {
    DeviceTarget t{c->fd, c->pid, c->console};
    rc = close_device(t);
  } else if (::close(c->fd) != 0 && errno != EINTR) {
    rc = -1;
  }
  delete c;
  return rc;
}

// stdio calls these from C: nothing may leave them by an exception. An end
// of the program met inside one (a critical error answered with Quit, a stop
// request at its key wait) is kept for the next key wait and the call fails.
template <typename Result, typename Fn>
Result without_unwinding(Result failed, Fn&& fn) noexcept {
  try {
    return fn();
  } catch (...) {
    plat::hold_end(std::current_exception());
    errno = EIO;
    return failed;
  }
}

ssize_t read_callback(void* v, char* out, size_t size) {
  return without_unwinding<ssize_t>(-1, [&] { return cookie_read(v, out, size); });
}
ssize_t write_callback(void* v, const char* data, size_t size) {
  return without_unwinding<ssize_t>(-1, [&] { return cookie_write(v, data, size); });
}
int seek_callback(void* v, off64_t* where, int whence) {
  return without_unwinding(-1, [&] { return cookie_seek(v, where, whence); });
}
int close_callback(void* v) {
  return without_unwinding(-1, [&] { return cookie_close(v); });
}

struct Mode {
  bool read = false, write = false, create = false, trunc = false, append = false, text = true;
};

bool parse_mode(const char* m, Mode& out) {
  if (!m || !*m) return false;
  switch (m[0]) {
    case 'r': out.read = true; break;
    case 'w': out.write = out.create = out.trunc = true; break;
    case 'a': out.write = out.create = out.append = true; break;
    default: return false;
  }
  for (const char* p = m + 1; *p; ++p) {
    if (*p == '+') out.read = out.write = true;
    else if (*p == 'b') out.text = false;
    else if (*p == 't') out.text = true;
    else return false;
  }
  return true;
}

// The stream takes the cookie over (cookie_close deletes it); when no stream
// can be made, the cookie's descriptor is closed and the cookie freed here.
std::FILE* make_cookie_stream(std::unique_ptr<Cookie> cookie, const Mode& m) {
  static const cookie_io_functions_t kFuncs = {read_callback, write_callback, seek_callback, close_callback};
  const char* mode = m.read && m.write ? (m.append ? "a+" : "r+") : m.write ? (m.append ? "a" : "w") : "r";
  std::FILE* f = fopencookie(cookie.get(), mode, kFuncs);
  if (!f) {
    int e = errno;
    if (cookie->device) {
      DeviceTarget t{cookie->fd, cookie->pid, cookie->console};
      close_device(t);
    } else {
      ::close(cookie->fd);
    }
    fail(error_from_errno(e));
    return nullptr;
  }
  Cookie* c = cookie.release();
  c->self = f;
  register_stream(f, c->fd);
  // stdio would count translated bytes in its read buffer; unbuffered reads
  // keep ftell() the position in the file, as the programs expect.
  if (c->text && !c->device && m.read) setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace
}  // namespace detail

using namespace detail;

std::FILE* fopen(std::string_view dos_path, const char* mode) {
  Mode m;
  if (!parse_mode(mode, m)) {
    fail(kInvalidFunction);
    errno = EINVAL;
    return nullptr;
  }
  auto p = parse_path(dos_path);
  if (!p) {
    errno = ENOENT;
    return nullptr;
  }
  std::string dev = device_in(*p);
  if (!dev.empty()) {
    DeviceTarget t;
    if (open_device(dev, m.read, m.write, t) != 0) {
      errno = EIO;
      return nullptr;
    }
    auto c = std::make_unique<Cookie>();
    c->fd = t.fd;
    c->pid = t.pid;
    c->console = t.console;
    c->device = true;
    c->text = m.text;
    c->can_read = m.read;
    c->can_write = m.write;
    c->ctx.is_disk = false;
    c->ctx.device = dev;
    return make_cookie_stream(std::move(c), m);
  }
  if (p->parts.empty()) {
    fail(kAccessDenied);
    errno = EISDIR;
    return nullptr;
  }
  // Text append reads the last byte (a Ctrl-Z to drop), so it needs reading too;
  // the cookie still refuses reads the mode does not allow.
  bool rw = (m.read && m.write) || (m.append && m.text);
  int flags = rw ? O_RDWR : m.write ? O_WRONLY : O_RDONLY;
  if (m.append) flags |= O_APPEND;
  // An existing file under its upper-case names opens in one lookup (not
  // when it is to be emptied: that waits for the full checks).
  // A writer opens for reading too where it may, so that it holds the
  // shared marker at the first try.
  const int direct_flags = (flags & O_ACCMODE) == O_WRONLY ? (flags & ~O_ACCMODE) | O_RDWR : flags;
  struct stat direct;
  int fd = m.trunc ? -1 : open_direct(*p, direct_flags, direct);
  if (fd < 0) {
    auto r = resolve(*p, !m.create);
    if (!r) {
      if (m.create && last_error() == kFileNotFound) fail(kPathNotFound);
      errno = ENOENT;
      return nullptr;
    }
    if (m.create) flags |= O_CREAT;
    if (m.trunc) flags |= O_TRUNC;
    fd = open_file(*r, flags, 0666, disk_ctx(p->drive));
    if (fd < 0) {
      errno = last_error() == kAccessDenied ? EACCES : ENOENT;
      return nullptr;
    }
  }
  // Streams respect a holder that denies all sharing.
  if (!take_share_lock(fd, false)) {
    ::close(fd);
    fail(kAccessDenied);
    errno = EACCES;
    return nullptr;
  }
  if (m.append && m.text) {
    // Appending in text mode drops the Ctrl-Z that ends a DOS text file.
    off_t size = ::lseek(fd, 0, SEEK_END);
    char last = 0;
    if (size > 0 && pread(fd, &last, 1, size - 1) == 1 && last == kCtrlZ) (void)ftruncate(fd, size - 1);
  }
  if (!m.text) {
    const char* bmode = m.read && m.write ? (m.append ? "a+b" : m.trunc ? "w+b" : "r+b")
                        : m.write          ? (m.append ? "ab" : "wb")
                                           : "rb";
    std::FILE* f = fdopen(fd, bmode);
    if (!f) {
      int e = errno;
      ::close(fd);
      fail(error_from_errno(e));
      errno = e;
    }
    return f;
  }
  auto c = std::make_unique<Cookie>();
  c->fd = fd;
  c->text = true;
  c->can_read = m.read;
  c->can_write = m.write;
  c->ctx = disk_ctx(p->drive);
  return make_cookie_stream(std::move(c), m);
}

int stream_host_fd(std::FILE* f) {
  if (!f) return -1;
  int fd = fileno(f);
  if (fd >= 0) return fd;
  auto it = stream_registry().find(f);
  return it == stream_registry().end() ? -1 : it->second;
}

int commit_stream(std::FILE* f) {
  if (!f || std::fflush(f) != 0) return fail(kWriteFault);
  int fd = stream_host_fd(f);
  if (fd < 0) return fail(kInvalidHandle);
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return fail(error_from_errno(errno));
  return 0;
}

plat::Result<plat::Bytes, Failure> read_file(std::string_view dos_path) {
  plat::Stream f(fopen(dos_path, "rb"));
  if (!f) return plat::failure(last_failure());
  auto bytes = plat::read_rest(f.get());
  if (!bytes) {
    fail(kReadFault);
    return plat::failure(last_failure());
  }
  return std::move(*bytes);
}

}  // namespace dos
