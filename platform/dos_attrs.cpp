// File attributes: read-only is the owner's write permission, directory the
// file type; hidden, system and archive live in the user.DOSATTRIB extended
// attribute, in Samba's forms (dos_attrib_record.h), so that Samba and the
// workstations it serves see the same marks.
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/dos_attrib_record.h"
#include "platform/dos_internal.h"
#include "platform/session_env.h"
#include "platform/text_case.h"

namespace dos {
namespace detail {

static constexpr const char* kXattr = "user.DOSATTRIB";
static constexpr uint8_t kKept = kHidden | kSystem | kArchive;

// The stored value; false when there is none (or no xattrs on this file system).
static bool read_xattr(const std::string& path, std::string& value) {
  value.resize(256);
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t n = getxattr(path.c_str(), kXattr, value.data(), value.size());
    if (n > 0) {
      value.resize(static_cast<size_t>(n));
      return true;
    }
    if (n == 0 || errno != ERANGE) break;
    const ssize_t size = getxattr(path.c_str(), kXattr, nullptr, 0);
    if (size <= 0 || size > 65536) break;
    value.resize(static_cast<size_t>(size));
  }
  value.clear();
  return false;
}

uint8_t attributes_of(int fd, const struct stat& st) {
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kDirectory;
  if (!(st.st_mode & S_IWUSR)) a |= kReadOnly;
  std::string value;
  if (read_xattr(proc_fd_path(fd), value)) {
    const AttribValue v = parse_dos_attrib(value);
    if (v.word_valid) a |= static_cast<uint8_t>(v.word & kKept);
  }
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
  std::string old;
  if (!read_xattr(path, old) && !(attr & kKept)) return 0;  // nothing to keep, nothing to clear
  // A file that was and stays writable keeps a read-only mark that Samba
  // holds in the attribute alone (set by a Windows user): read-only here is
  // the write permission, which does not tell whether to clear it.
  if (!(attr & kReadOnly) && (mode & S_IWUSR)) {
    const AttribValue v = parse_dos_attrib(old);
    if (v.word_valid && (v.word & kReadOnly)) stored |= kReadOnly;
  }
  // Samba's record keeps its times and other flags; the text form is what
  // this suite writes where there was none.
  const std::string value = dos_attrib_with(old, stored);
  if (value == old) return 0;
  for (;;) {
    if (setxattr(path.c_str(), kXattr, value.data(), value.size(), 0) == 0) return 0;
    int err = errno;
    // No extended attributes here: hidden, system and archive are not kept.
    if (err == ENOTSUP || err == EPERM) return 0;
    if (!retry_after(err, ctx, IoOp::kWrite)) return -1;
  }
}

bool marks_count_without_lock(char letter) {
  const char* stale = std::getenv(plat::env::kStaleClaims);
  if (stale && std::string_view(stale) == "honour") return true;
  const std::string var = std::string(plat::env::kDosSharedPrefix) + plat::upper(letter);
  const char* shared = std::getenv(var.c_str());
  return shared && std::string_view(shared) == "1";
}

}  // namespace dos
