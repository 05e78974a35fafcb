// Files by handle; delete, rename, existence and size.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/fd.h"
#include "platform/machine.h"

namespace dos {
namespace detail {

namespace {
// SIGPIPE held back while it lives, also when the critical-error handler
// ends the program in the middle of a write.
struct PipeSignalHeld {
  sigset_t pipe_set, old;
  PipeSignalHeld() {
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  }
  ~PipeSignalHeld() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
};
}  // namespace

// Writes with SIGPIPE held back, so that a printer command that went away
// is a write fault rather than the end of the program.
long write_with_retry(int fd, const void* buf, size_t n, const CritCtx& ctx) {
  PipeSignalHeld held;
  sigset_t& pipe_set = held.pipe_set;
  const bool pipe_was_blocked = sigismember(&held.old, SIGPIPE) == 1;
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  long result = static_cast<long>(n);
  while (done < n) {
    done += plat::write_all(fd, p + done, n - done);
    if (done == n) break;
    const int err = errno;
    if (err == EPIPE && !pipe_was_blocked) {
      timespec zero{0, 0};
      sigtimedwait(&pipe_set, nullptr, &zero);
    }
    if (!retry_after(err, ctx, IoOp::kWrite)) {
      result = -1;
      break;
    }
  }
  return result;
}

long read_some(int fd, void* buf, size_t n, const CritCtx& ctx) {
  for (;;) {
    ssize_t r = ::read(fd, buf, n);
    // A short count is passed on as it is, and 0 means end of file. An interrupted read is
    // repeated below without asking the critical error handler.
    if (r >= 0) return static_cast<long>(r);
    if (errno == EINTR) continue;
    if (!retry_after(errno, ctx, IoOp::kRead)) return -1;
  }
}

bool take_share_lock(int fd, bool exclusive) {
  // The braces also zero l_pid, which the F_OFD commands require.
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kShareLockOffset;
  fl.l_len = 1;
  // The lock belongs to the open file description, not to the process. Two opens within this
  // program therefore conflict like those of two programs, and the marker survives the
  // descriptor's move in add_handle. Read locks coexist; a write lock excludes both kinds.
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  if (errno == EBADF) {
    // A descriptor of the wrong direction cannot hold the marker; it still
    // must not pass a holder that denies all.
    struct flock q = fl;
    if (fcntl(fd, F_OFD_GETLK, &q) == 0 && q.l_type != F_UNLCK) return false;
  }
  // File systems without locks simply go without the marker.
  return true;
}

int open_file(const Resolved& r, int flags, mode_t mode, const CritCtx& ctx) {
  int acc = flags & O_ACCMODE;
  bool writing = acc != O_RDONLY || (flags & O_TRUNC);
  if (r.outside_link && (writing || (flags & O_CREAT))) return refuse_outside_link();
  if (r.exists) {
    if ((flags & O_CREAT) && (flags & O_EXCL)) return fail(kFileExists);
    if (S_ISDIR(r.st.st_mode) || !S_ISREG(r.st.st_mode)) return fail(kAccessDenied);
    // Read-only is the missing write permission; enforced here as well,
    // since the host does not refuse its administrator.
    if (writing && !(r.st.st_mode & S_IWUSR)) return fail(kAccessDenied);
  } else if (!(flags & O_CREAT)) {
    return fail(kFileNotFound);
  }
  for (;;) {
    int fd = open_in_root(r.root_fd(), r.rel, flags, mode);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(kAccessDenied);
      }
      return fd;
    }
    int err = errno;
    if (err == EEXIST) return fail(kFileExists);
    if (!retry_after(err, ctx, writing ? IoOp::kWrite : IoOp::kOther)) return -1;
  }
}

int open_direct(const DosPath& p, int flags, struct stat& st) {
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  // The path under its upper-case names, in one lookup below the drive's
  // folder (no link leads out of it). Non-blocking, so that a named pipe
  // there cannot hold the open; a regular file does not mind.
  const int root_fd = state().drives[p.drive - 'A'].root_fd;
  if (root_fd < 0 || p.parts.empty() || (flags & (O_CREAT | O_TRUNC))) return -1;
  std::string rel;
  for (const auto& c : p.parts) rel += (rel.empty() ? "" : "/") + c;
  const int fd = open_in_root(root_fd, rel, flags | O_NONBLOCK);
  if (fd < 0) return -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!writing || (st.st_mode & S_IWUSR))) return fd;
  // Not a regular file, or read-only: the full road says so.
  ::close(fd);
  return -1;
}

int open_existing(const DosPath& p, int flags, struct stat& st) {
  const int fd = open_direct(p, flags, st);
  if (fd >= 0) return fd;
  // Another case, a link into another drive, or an error: the road that
  // knows all of them.
  auto r = resolve(p, true);
  if (!r) return -1;
  st = r->st;
  return open_file(*r, flags, 0, disk_ctx(p.drive));
}

// Handles are host descriptors moved to 5 or above, as DOS keeps 0-4 for
// its standard devices.
static int add_handle(HandleInfo h) {
  // Takes over h.fd: on success the handle table owns it, on failure it is closed. A descriptor 1,
  // for example, is duplicated to the lowest free number from 5 up, and the old one is closed.
  if (h.fd < 5) {
    int fd = fcntl(h.fd, F_DUPFD_CLOEXEC, 5);
    int err = errno;
    ::close(h.fd);
    // Printer output held in a memory file is looked up by descriptor number, so its entry must
    // follow the move; a failed move drops the entry.
    device_fd_moved(h.fd, fd);
    if (fd < 0) {
      if (h.pid > 0) {
        // The write end is closed by now, so only the command remains to be waited for; the fd of
        // -1 tells close_device that there is nothing to close.
        DeviceTarget t{-1, h.pid, false};
        close_device(t);
      }
      // Set last, because close_device may have recorded a write fault of its own; err was saved
      // before the calls that could change errno.
      return fail(error_from_errno(err));
    }
    h.fd = fd;
  }
  state().handles[h.fd] = h;
  return h.fd;
}

// The pointer leads into the handle table and is dead once that entry is erased.
static HandleInfo* find_handle(int handle) {
  auto it = state().handles.find(handle);
  return it == state().handles.end() ? nullptr : &it->second;
}

static int open_device_handle(const std::string& dev, int access) {
  DeviceTarget t;
  // Access 0 asks for reading, 1 for writing and 2 for both.
  if (open_device(dev, access != 1, access != 0, t) != 0) return -1;
  HandleInfo h;
  h.fd = t.fd;
  h.pid = t.pid;
  h.console = t.console;
  h.device = true;
  h.access = access;
  h.ctx.is_disk = false;
  h.ctx.device = dev;
  return add_handle(h);
}

int change_entry(const Resolved& r, int (*op)(int dir_fd, const char* leaf), std::initializer_list<int> refusals) {
  const CritCtx ctx = disk_ctx(r.dos.drive);
  for (;;) {
    int dfd = open_in_root(r.entry_root_fd(), r.entry_parent_rel(), O_PATH | O_DIRECTORY);
    if (dfd < 0) return fail(kPathNotFound);
    struct stat before;
    const bool seen = fstat(dfd, &before) == 0;
    int rc = op(dfd, r.entry_leaf().c_str());
    int err = errno;
    if (rc == 0 && seen) folder_changed(before, dfd, r.entry_leaf());
    ::close(dfd);
    if (rc == 0) return 0;
    for (int refused : refusals)
      if (err == refused) return fail(kAccessDenied);
    if (!retry_after(err, ctx, IoOp::kWrite)) return -1;
  }
}

}  // namespace detail

using namespace detail;

int open(std::string_view dos_path, int mode) {
  int access = mode & 3;
  int share = mode & 0x70;
  if (access == 3 || share > 0x40) return fail(kInvalidAccess);
  auto p = parse_path(dos_path);
  if (!p) return -1;
  std::string dev = device_in(*p);
  if (!dev.empty()) return open_device_handle(dev, access);
  bool exclusive = share == 0x10;
  // The share marker needs write access for deny-all and read access for the
  // shared form; DOS access itself is enforced on each read and write.
  bool want_rw = access != 2 && (exclusive ? access == 0 : access == 1);
  static const int kAcc[] = {O_RDONLY, O_WRONLY, O_RDWR};
  struct stat direct;
  // An existing file under its upper-case names opens in one lookup.
  int fd = open_direct(*p, want_rw ? O_RDWR : kAcc[access], direct);
  if (fd < 0) {
    auto r = resolve(*p, true);
    if (!r) return -1;
    if (want_rw && S_ISREG(r->st.st_mode) && (r->st.st_mode & S_IWUSR)) {
      fd = open_in_root(r->root_fd(), r->rel, O_RDWR);
      struct stat st;
      if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
      }
    }
    if (fd < 0) {
      fd = open_file(*r, kAcc[access], 0, disk_ctx(p->drive));
      if (fd < 0) return -1;
    }
  }
  if (!take_share_lock(fd, exclusive)) {
    ::close(fd);
    return fail(kAccessDenied);
  }
  HandleInfo h;
  h.fd = fd;
  h.access = access;
  h.ctx = disk_ctx(p->drive);
  return add_handle(h);
}

int create(std::string_view dos_path, uint8_t attr) {
  auto p = parse_path(dos_path);
  if (!p) return -1;
  std::string dev = device_in(*p);
  if (!dev.empty()) return open_device_handle(dev, 2);
  if (p->parts.empty()) return fail(kAccessDenied);
  auto r = resolve(*p, false);
  if (!r) return fail(last_error() == kFileNotFound ? uint16_t{kPathNotFound} : last_error());
  int fd = open_file(*r, O_RDWR | O_CREAT | O_TRUNC, 0666, disk_ctx(p->drive));
  if (fd < 0) return -1;
  if (!take_share_lock(fd, false)) {
    ::close(fd);
    return fail(kAccessDenied);
  }
  HandleInfo h;
  h.fd = fd;
  h.access = 2;
  h.ctx = disk_ctx(p->drive);
  int handle = add_handle(h);
  // The result is ignored, so a file whose attributes cannot be set is still created.
  if (handle >= 0 && (attr & (kReadOnly | kHidden | kSystem | kArchive)))
    (void)set_attributes(to_dos(r->dos), attr);  // the handle stays writable, as on DOS
  return handle;
}

int close(int handle) {
  HandleInfo* h = find_handle(handle);
  if (!h) return fail(kInvalidHandle);
  // Copied because the erase destroys the entry. The handle is gone from the table before the
  // close, so it is invalid afterwards even if the close fails.
  HandleInfo copy = *h;
  state().handles.erase(handle);
  if (copy.device) {
    DeviceTarget t{copy.fd, copy.pid, copy.console};
    return close_device(t);
  }
  // On Linux an interrupted close has already released the descriptor, so EINTR counts as done; a
  // second close could hit a file opened since.
  if (::close(copy.fd) != 0 && errno != EINTR) {
    // The data may be lost; there is nothing left to retry on.
    return fail(errno == EIO ? uint16_t{kWriteFault} : error_from_errno(errno));
  }
  return 0;
}

long read(int handle, void* buf, size_t n) {
  HandleInfo* h = find_handle(handle);
  if (!h) return fail(kInvalidHandle);
  // The descriptor may allow more than was asked for, since open widens it for the share marker,
  // so the access is checked here and in write.
  if (h->access == 1 || h->console) return fail(kAccessDenied);
  return read_some(h->fd, buf, n, h->ctx);
}

long write(int handle, const void* buf, size_t n) {
  HandleInfo* h = find_handle(handle);
  if (!h) return fail(kInvalidHandle);
  if (h->access == 0) return fail(kAccessDenied);
  if (h->console) {
    // The descriptor of a console handle is only a placeholder on /dev/null; the text goes to the
    // screen this way.
    plat::console_write(static_cast<const char*>(buf), n);
    return static_cast<long>(n);
  }
  if (n == 0) {
    if (h->device) return 0;
    // A write of nothing sets the file's end at the current position.
    off_t pos = ::lseek(h->fd, 0, SEEK_CUR);
    // After a seek to 100, a write of nothing makes the file exactly 100 bytes long, whether it
    // was longer or shorter before.
    if (pos < 0 || ftruncate(h->fd, pos) != 0) return fail(error_from_errno(errno));
    return 0;
  }
  return write_with_retry(h->fd, buf, n, h->ctx);
}

long lseek(int handle, long offset, int whence) {
  HandleInfo* h = find_handle(handle);
  if (!h) return fail(kInvalidHandle);
  // The DOS origins 0, 1 and 2 equal SEEK_SET, SEEK_CUR and SEEK_END, so whence is passed on
  // unchanged.
  if (whence < 0 || whence > 2) return fail(kInvalidFunction);
  if (h->device) return 0;
  off_t r = ::lseek(h->fd, offset, whence);
  if (r < 0) return fail(kInvalidFunction);
  return static_cast<long>(r);
}

int commit(int handle) {
  HandleInfo* h = find_handle(handle);
  if (!h) return fail(kInvalidHandle);
  if (h->device) return 0;
  for (;;) {
    if (::fsync(h->fd) == 0) return 0;
    if (errno == EINVAL || errno == EROFS) return 0;  // nothing to write back
    if (!retry_after(errno, h->ctx, IoOp::kWrite)) return -1;
  }
}

int host_fd(int handle) {
  HandleInfo* h = find_handle(handle);
  // add_handle files each entry under its own descriptor, so a valid handle comes back as the same
  // number. The table still owns it, and an unknown handle sets no error.
  return h ? h->fd : -1;
}

int remove(std::string_view dos_path) {
  auto p = parse_path(dos_path);
  if (!p) return -1;
  if (!device_in(*p).empty() || p->parts.empty()) return fail(kAccessDenied);
  auto r = resolve(*p, true);
  if (!r) return -1;
  // The host decides deletion by the folder's permissions, not the file's, so a read-only file has
  // to be refused here.
  if (S_ISDIR(r->st.st_mode) || !(r->st.st_mode & S_IWUSR)) return fail(kAccessDenied);
  return change_entry(*r, [](int dir_fd, const char* leaf) { return ::unlinkat(dir_fd, leaf, 0); });
}

static int do_rename(std::string_view from, std::string_view to, bool replace) {
  auto pf = parse_path(from);
  if (!pf) return -1;
  auto pt = parse_path(to);
  if (!pt) return -1;
  if (!device_in(*pf).empty() || !device_in(*pt).empty()) return fail(kAccessDenied);
  if (pf->parts.empty() || pt->parts.empty()) return fail(kAccessDenied);
  if (pf->drive != pt->drive) return fail(kNotSameDevice);
  auto rf = resolve(*pf, true);
  if (!rf) return -1;
  auto rt = resolve(*pt, false);
  if (!rt) return fail(last_error() == kFileNotFound ? uint16_t{kPathNotFound} : last_error());
  if (rt->outside_link) return refuse_outside_link();
  if (rt->exists) {
    if (!replace || S_ISDIR(rt->st.st_mode) || !(rt->st.st_mode & S_IWUSR) || S_ISDIR(rf->st.st_mode))
      return fail(kAccessDenied);
  }
  CritCtx ctx = disk_ctx(pf->drive);
  for (;;) {
    int dfrom = open_in_root(rf->entry_root_fd(), rf->entry_parent_rel(), O_PATH | O_DIRECTORY);
    int dto = open_in_root(rt->entry_root_fd(), rt->entry_parent_rel(), O_PATH | O_DIRECTORY);
    if (dfrom < 0 || dto < 0) {
      if (dfrom >= 0) ::close(dfrom);
      if (dto >= 0) ::close(dto);
      return fail(kPathNotFound);
    }
    struct stat from_before, to_before;
    const bool seen = fstat(dfrom, &from_before) == 0 && fstat(dto, &to_before) == 0;
    int rc;
    if (replace) {
      rc = ::renameat(dfrom, rf->entry_leaf().c_str(), dto, rt->entry_leaf().c_str());
    } else {
      rc = ::renameat2(dfrom, rf->entry_leaf().c_str(), dto, rt->entry_leaf().c_str(), RENAME_NOREPLACE);
      if (rc != 0 && errno == EINVAL) {
        // File system without no-replace: checked just above, so go ahead.
        struct stat st;
        if (fstatat(dto, rt->entry_leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
          errno = EEXIST;
        } else {
          rc = ::renameat(dfrom, rf->entry_leaf().c_str(), dto, rt->entry_leaf().c_str());
        }
      }
    }
    int err = errno;
    if (rc == 0 && seen) {
      if (from_before.st_dev == to_before.st_dev && from_before.st_ino == to_before.st_ino) {
        folder_changed(from_before, dfrom, rf->entry_leaf(), rt->entry_leaf());
      } else {
        folder_changed(from_before, dfrom, rf->entry_leaf());
        folder_changed(to_before, dto, rt->entry_leaf());
      }
    }
    ::close(dfrom);
    ::close(dto);
    if (rc == 0) return 0;
    if (err == EEXIST || err == ENOTEMPTY) return fail(kAccessDenied);
    if (!retry_after(err, ctx, IoOp::kWrite)) return -1;
  }
}

int rename(std::string_view from, std::string_view to) { return do_rename(from, to, false); }
int rename_replace(std::string_view from, std::string_view to) { return do_rename(from, to, true); }

bool exists(std::string_view dos_path) {
  uint8_t a = 0;
  // Directories and device names count as existing too, since get_attributes succeeds for them.
  return get_attributes(dos_path, a) == 0;
}

long file_size(std::string_view dos_path) {
  auto p = parse_path(dos_path);
  if (!p) return -1;
  if (!device_in(*p).empty()) return 0;
  auto r = resolve(*p, true);
  if (!r || !S_ISREG(r->st.st_mode)) return -1;
  // The size comes from the stat made by resolve, so the file is not opened here.
  return static_cast<long>(r->st.st_size);
}

int read_file(std::string_view dos_path, std::string& bytes) {
  bytes.clear();
  auto p = parse_path(dos_path);
  if (!p) return -1;
  if (!device_in(*p).empty() || p->parts.empty()) return fail(kAccessDenied);
  struct stat st {};
  const int fd = open_existing(*p, O_RDONLY, st);
  if (fd < 0) return -1;
  const CritCtx ctx = disk_ctx(p->drive);
  int rc = 0;
  if (!take_share_lock(fd, false)) {
    rc = fail(kAccessDenied);
  } else {
    // One read for the whole file as it stands, and one more to see its end.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t have = 0;
    for (;;) {
      if (have == bytes.size()) bytes.resize(bytes.size() * 2);
      const long n = read_some(fd, bytes.data() + have, bytes.size() - have, ctx);
      if (n < 0) {
        rc = -1;
        break;
      }
      if (n == 0) break;
      have += static_cast<size_t>(n);
    }
    bytes.resize(rc == 0 ? have : 0);
  }
  ::close(fd);
  return rc;
}

}  // namespace dos
