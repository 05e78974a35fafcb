// Saving a report: the free-space check, then the new file is written beside
// the old one under a temporary name, flushed to disk and renamed over the
// old one. Until the rename the old report is untouched, so a full disk, a
// write error or a crash part-way never loses it. Also formpad's backup of
// the old report file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "shared/keyboard.h"
#include "shared/report_file.h"
#include "shared/runtime.h"

namespace rpt {

namespace {

constexpr const char* kAttrName = "user.DOSATTRIB";

uint16_t dos_error_for(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return dos::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return dos::kAccessDenied;
    case ENOENT: return dos::kPathNotFound;
    default: return dos::kWriteFault;
  }
}

int fail(int err) {
  dos::set_last_error(dos_error_for(err));
  return 1;
}

// Writes all bytes; stops early (as a full disk would) after limit bytes when
// limit is not negative.
bool write_all(int fd, const uint8_t* data, size_t n, long limit, int& err) {
  size_t done = 0;
  while (done < n) {
    size_t chunk = n - done;
    if (limit >= 0) {
      if (done >= static_cast<size_t>(limit)) {
        err = ENOSPC;
        return false;
      }
      chunk = std::min(chunk, static_cast<size_t>(limit) - done);
    }
    const ssize_t w = ::write(fd, data + done, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// A copy of a file, for a backup on a file system without hard links.
bool copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  ::fstat(in, &st);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  bool ok = out >= 0;
  char buf[8192];
  while (ok) {
    const ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    int err = 0;
    ok = write_all(out, reinterpret_cast<const uint8_t*>(buf), static_cast<size_t>(r), -1, err);
  }
  if (out >= 0) {
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
  }
  ::close(in);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The folder of a host path, for creating a file beside it and syncing.
std::string folder_of(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
}

std::string_view file_part(std::string_view dos_path) {
  const size_t cut = dos_path.find_last_of("\\/:");
  return cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
}

// Devices take the bytes as they come; there is nothing to replace.
int save_to_device(std::string_view dos_path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = dos::fopen(dos_path, "wb");
  if (!f) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  return written && closed ? 0 : 1;
}

int save_replacing(std::string_view dos_path, const std::string& host, const std::vector<uint8_t>& bytes,
                   const SaveOptions& opt) {
  struct stat old {};
  const bool had_old = ::stat(host.c_str(), &old) == 0;
  if (had_old && !S_ISREG(old.st_mode)) return fail(EACCES);
  if (had_old) {
    // A read-only report stays as it is, as it would refuse to be opened for writing.
    uint8_t attr = 0;
    if (dos::get_attributes(dos_path, attr) == 0 && (attr & dos::kReadOnly)) return fail(EACCES);
  }
  const size_t slash = host.find_last_of('/');
  const std::string folder = folder_of(host);
  const std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  std::string temp = folder + "/." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(errno);

  if (had_old) {
    ::fchmod(fd, old.st_mode & 07777);
    char attr[256];
    const ssize_t n = ::getxattr(host.c_str(), kAttrName, attr, sizeof attr);
    if (n > 0) ::fsetxattr(fd, kAttrName, attr, static_cast<size_t>(n), 0);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }

  int err = 0;
  bool ok = write_all(fd, bytes.data(), bytes.size(), opt.fail_after_bytes, err);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && opt.fail_before_replace) {
    ok = false;
    err = EIO;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(err);
  }

  if (::rename(temp.c_str(), host.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    return fail(err);
  }
  sync_folder(folder);
  return 0;
}

}  // namespace

int keep_backup(std::string_view report_dos_path, std::string_view backup_dos_path) {
  const auto host = dos::host_path(report_dos_path, false);
  const auto backup = dos::host_path(backup_dos_path, false);
  if (!host || !backup) return 1;
  struct stat st {};
  if (::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  if (*backup == *host) return 1;
  ::unlink(backup->c_str());
  // A second name of the old file: the report keeps its own name, so a save
  // that fails afterwards still leaves it in place.
  if (::link(host->c_str(), backup->c_str()) == 0) {
    sync_folder(folder_of(*backup));
    return 0;
  }
  return copy_file(*host, *backup) ? 0 : 1;
}

int Report::save(std::string_view dos_path, SaveUi& ui, const SaveOptions& options) {
  if (before_save) before_save(*this);
  ui.saving();
  // The drive named by the path; a path without a drive is on the current one.
  const char letter = dos_path.size() >= 2 && dos_path[1] == ':' ? scr::upper(dos_path[0]) : 0;
  for (;;) {
    const int64_t free = options.free_space ? options.free_space(letter) : dos::free_space(letter);
    if (free < 0 || free >= size()) break;
    if (ui.disk_full() == 'A') return 0;
  }
  const std::vector<uint8_t> bytes = image();
  if (dos::is_device_name(file_part(dos_path))) return save_to_device(dos_path, bytes);
  const auto host = dos::host_path(dos_path, false);
  if (!host) return 1;
  return save_replacing(dos_path, *host, bytes, options);
}

int Report::save(std::string_view dos_path, sys::Runtime& rt, const SaveOptions& options) {
  ScreenSaveUi ui(rt);
  return save(dos_path, ui, options);
}

}  // namespace rpt
