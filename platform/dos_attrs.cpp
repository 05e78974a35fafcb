// File attributes: read-only is the owner's write permission, directory the
// file type; hidden, system and archive live in the user.DOSATTRIB extended
// attribute as "0x%x" text (the form Samba uses), so other programs see them.
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace dos {
namespace detail {

static constexpr const char* kXattr = "user.DOSATTRIB";
static constexpr uint8_t kKept = kHidden | kSystem | kArchive;

// -1: none stored (or no xattrs on this file system).
static int read_xattr(const std::string& path) {
  char buf[64];
  ssize_t n = getxattr(path.c_str(), kXattr, buf, sizeof buf - 1);
  if (n <= 0) return -1;
  buf[n] = 0;
  // Text form "0x20"; newer Samba appends binary data after a NUL.
  char* end = nullptr;
  unsigned long v = std::strtoul(buf, &end, 16);
  if (end == buf) return -1;
  return static_cast<int>(v & 0xFF);
}

uint8_t attributes_of(int fd, const struct stat& st) {
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kDirectory;
  if (!(st.st_mode & S_IWUSR)) a |= kReadOnly;
  int x = read_xattr(proc_fd_path(fd));
  if (x > 0) a |= static_cast<uint8_t>(x) & kKept;
  return a;
}

}  // namespace detail

using namespace detail;

int get_attributes(std::string_view dos_path, uint8_t& attr) {
  attr = 0;
  auto p = parse_path(dos_path);
  if (!p) return -1;
  if (!device_in(*p).empty()) return 0;
  auto r = resolve(*p, true);
  if (!r) return -1;
  int fd = open_in_root(r->root_fd(), r->rel, O_PATH);
  if (fd < 0) return fail(error_from_errno(errno));
  attr = attributes_of(fd, r->st);
  ::close(fd);
  return 0;
}

int set_attributes(std::string_view dos_path, uint8_t attr) {
  auto p = parse_path(dos_path);
  if (!p) return -1;
  if (!device_in(*p).empty() || p->parts.empty()) return fail(kAccessDenied);
  auto r = resolve(*p, true);
  if (!r) return -1;
  bool is_dir = S_ISDIR(r->st.st_mode);
  if ((attr & kVolume) || ((attr & kDirectory) && !is_dir)) return fail(kAccessDenied);
  CritCtx ctx = disk_ctx(p->drive);
  int fd = open_in_root(r->root_fd(), r->rel, O_PATH);
  if (fd < 0) return fail(error_from_errno(errno));
  std::string path = proc_fd_path(fd);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  mode_t mode = r->st.st_mode & 07777;
  mode_t want = mode;
  if (attr & kReadOnly) {
    want &= static_cast<mode_t>(~0222);
  } else if (!(mode & S_IWUSR)) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    // Writable again for those who may read it, as far as the umask allows.
    want |= S_IWUSR | (((mode & 0044) >> 1) & ~mask);
  }
  while (want != mode && ::chmod(path.c_str(), want) != 0) {
    if (!retry_after(errno, ctx, IoOp::kWrite)) return -1;
  }

  uint8_t stored = static_cast<uint8_t>((attr & (kReadOnly | kKept)) | (is_dir ? kDirectory : 0));
  if (!(attr & kKept) && read_xattr(path) < 0) return 0;  // nothing to keep, nothing to clear
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", stored);
  for (;;) {
    if (setxattr(path.c_str(), kXattr, text, std::char_traits<char>::length(text), 0) == 0) return 0;
    int err = errno;
    // No extended attributes here: hidden, system and archive are not kept.
    if (err == ENOTSUP || err == EPERM) return 0;
    if (!retry_after(err, ctx, IoOp::kWrite)) return -1;
  }
}

}  // namespace dos
