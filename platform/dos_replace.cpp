// The safe file replace (see safe_replace.h) and the words for DOS errors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/digits.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/fd.h"
#include "platform/safe_replace.h"

namespace dos {

using detail::state;

namespace {

constexpr const char* kAttrName = "user.DOSATTRIB";
constexpr size_t kTempSuffix = 6;  // mkstemp's XXXXXX
constexpr time_t kOwnerlessTempAge = 24 * 60 * 60;

std::string folder_of(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  // "F" gives ".", "/F" gives "/" and "/A/F" gives "/A".
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
}

std::string leaf_of(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// A rename is a change to the folder, so the folder needs its own fsync to survive a power loss.
// Errors are ignored because the replacement has already happened by then.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void set_reason(uint16_t code, std::string text) {
  detail::fail(code);
  state().reason = std::move(text);
  // Ties the words to this code: once a later failure sets a different one, last_error_reason no
  // longer uses them.
  state().reason_error = code;
}

// The words for a host error met while writing in folder.
std::string reason_for(int err, const std::string& folder) {
  switch (err) {
    case ENOSPC: {
      struct statvfs vfs {};
      // ENOSPC also means that the inodes ran out. The f_files test leaves out file systems that
      // report no inode counts, where a zero f_favail says nothing.
      if (!folder.empty() && ::statvfs(folder.c_str(), &vfs) == 0 && vfs.f_files > 0 && vfs.f_favail == 0)
        return "No room for more files on the disk";
      return "Disk full";
    }
    case EDQUOT: return "Disk quota exceeded";
    case EROFS: return "Read-only disk";
    case EISDIR: return "A folder, not a file";
    case EACCES:
    case EPERM: return "Access denied";
    case ENOENT:
    case ENOTDIR: return "Folder not found";
    case EIO: return "Write fault";
    default: return std::strerror(err);
  }
}

// This workstation: a hash of its machine id (its host name where there is
// none), so that a sweep leaves the temporary files of other workstations
// on a shared drive alone.
uint32_t workstation_id() {
  static const uint32_t id = [] {
    std::string name;
    if (plat::Stream f{std::fopen("/etc/machine-id", "r")}) {
      char buf[64] = {};
      if (std::fgets(buf, sizeof buf, f.get())) name = buf;
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    if (name.empty()) {
      char host[256] = {};
      if (::gethostname(host, sizeof host - 1) == 0) name = host;
    }
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
  }();
  return id;
}

// "hhhhhhhh-PID": whose temporary file this is.
std::string owner_tag() {
  char tag[32];
  std::snprintf(tag, sizeof tag, "%08x-%ld", workstation_id(), static_cast<long>(::getpid()));
  return tag;
}

bool alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Splits ".NAME.hhhhhhhh-PID.XXXXXX" (or the older ".NAME.XXXXXX", which
// carries no owner: workstation 0, pid 0). False when leaf is no
// temporary name of a replace.
struct TempName {
  std::string_view target;
  uint32_t workstation = 0;
  long pid = 0;
  // An older name whose six characters hold a digit or a capital, as
  // mkstemp's mostly do: a hidden file named by a word is nobody's temporary.
  bool legacy_random = false;
};
bool parse_temp(std::string_view leaf, TempName& out) {
  if (leaf.size() < 3 + kTempSuffix || leaf[0] != '.') return false;
  const std::string_view random = leaf.substr(leaf.size() - kTempSuffix);
  if (!std::all_of(random.begin(), random.end(), alnum) || leaf[leaf.size() - kTempSuffix - 1] != '.') return false;
  std::string_view rest = leaf.substr(1, leaf.size() - kTempSuffix - 2);  // NAME[.owner]
  out = TempName{rest, 0, 0, std::any_of(random.begin(), random.end(), [](char c) { return c < 'a'; })};
  const size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view owner = rest.substr(dot + 1);
    const size_t dash = owner.find('-');
    const auto workstation = dash == 8 ? plat::read_hex(owner.substr(0, 8)) : std::nullopt;
    const auto pid = dash == 8 && owner.size() <= 9 + 10 ? plat::read_decimal(owner.substr(9)) : std::nullopt;
    if (workstation && pid) {
      out.target = rest.substr(0, dot);
      out.workstation = static_cast<uint32_t>(*workstation);
      out.pid = static_cast<long>(*pid);
    }
  }
  return !out.target.empty();
}

// Has the process that made this temporary file ended?
bool owner_gone(const TempName& t, time_t mtime, time_t now) {
  if (t.pid == 0) return t.legacy_random && mtime < now - kOwnerlessTempAge;  // no save takes a day
  if (t.workstation != workstation_id()) return false;  // another workstation's: not ours to judge
  return ::kill(static_cast<pid_t>(t.pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

bool FileReplacer::fail(int err) {
  // Copied first because abandon() clears folder_, and reason_for needs it to ask about free
  // inodes.
  const std::string folder = folder_;
  abandon();
  // Everything here is writing: an I/O error is a write fault.
  set_reason(err == EIO ? uint16_t{kWriteFault} : detail::error_from_errno(err), reason_for(err, folder));
  return false;
}

bool FileReplacer::begin(std::string_view dos_path, const ReplaceOptions& options) {
  abandon();
  state().reason.clear();
  auto p = detail::parse_path(dos_path);
  if (!p) return false;
  if (!detail::device_in(*p).empty() || p->parts.empty()) {
    set_reason(kAccessDenied, "A device, not a file");
    return false;
  }
  // The file the DOS path names, links followed as every DOS call follows
  // them: inside the drives only.
  auto host = host_path(dos_path, false);
  if (!host) return false;
  return begin_at(*host, options, false);
}

bool FileReplacer::begin_host(const std::string& host_path, const ReplaceOptions& options) {
  return begin_at(host_path, options, true);
}

bool FileReplacer::begin_at(const std::string& host_path, const ReplaceOptions& options, bool follow_link) {
  abandon();
  state().reason.clear();
  options_ = options;
  written_ = 0;
  target_ = host_path;
  struct stat old {};
  bool had_old = ::lstat(target_.c_str(), &old) == 0;
  if (had_old && S_ISLNK(old.st_mode) && !follow_link) {
    // The DOS path was resolved to a file, not a link: it changed meanwhile.
    target_.clear();
    return detail::refuse_outside_link() == 0;
  }
  if (had_old && S_ISLNK(old.st_mode)) {
    // The file a link names is the one to replace; the link stays. A link
    // that lies in a drive's folder does not lead a write out of the drives.
    char real[PATH_MAX];
    if (!::realpath(target_.c_str(), real)) {
      had_old = false;
    } else {
      char link_folder[PATH_MAX];
      if (::realpath(folder_of(target_).c_str(), link_folder) && detail::drive_of_host_path(link_folder) &&
          !detail::drive_of_host_path(real)) {
        target_.clear();
        return detail::refuse_outside_link() == 0;
      }
      target_ = real;
      had_old = ::stat(target_.c_str(), &old) == 0;
    }
  }
  folder_ = folder_of(target_);
  if (had_old) {
    if (!S_ISREG(old.st_mode)) return fail(EISDIR);
    if (options.create_only) {
      folder_.clear();
      set_reason(kFileExists, "File exists");
      return false;
    }
    if (!(old.st_mode & S_IWUSR)) {
      folder_.clear();
      set_reason(kAccessDenied, "Read-only file");
      return false;
    }
  }
  temp_ = folder_ + "/." + leaf_of(target_) + "." + owner_tag() + "." + std::string(kTempSuffix, 'X');
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    return fail(err);
  }
  struct stat folder {};
  folder_seen_ = ::stat(folder_.c_str(), &folder) == 0;
  folder_times_[0] = folder.st_mtim;
  folder_times_[1] = folder.st_ctim;
  if (had_old) {
    ::fchmod(fd_, old.st_mode & 07777);
    // Keeps the owner where the process may (an administrator's save).
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) { /* not ours to give away */ }
    char attr[256];
    const ssize_t n = ::getxattr(target_.c_str(), kAttrName, attr, sizeof attr);
    if (n > 0) ::fsetxattr(fd_, kAttrName, attr, static_cast<size_t>(n), 0);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, options.new_mode & ~mask & 07777);
  }
  return true;
}

// After a failure fd_ is -1, so further writes and commit return false and leave the recorded
// reason alone.
bool FileReplacer::write(const void* data, size_t n) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    size_t chunk = n - done;
    if (options_.fail_after_bytes >= 0) {
      // The limit counts over all writes since begin: with a limit of 10 and 8 written, a write of
      // 5 stores 2 more bytes and then fails as a full disk. A negative limit means none.
      const long room = options_.fail_after_bytes - written_;
      if (room <= 0) return fail(ENOSPC);
      chunk = std::min(chunk, static_cast<size_t>(room));
    }
    const size_t w = plat::write_all(fd_, p + done, chunk);
    done += w;
    written_ += static_cast<long>(w);
    if (w < chunk) return fail(errno);
  }
  return true;
}

bool FileReplacer::commit() {
  if (fd_ < 0) return false;
  if (!options_.scratch && ::fsync(fd_) != 0 && errno != EINVAL) return fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  if (options_.fail_before_replace) return fail(EIO);
  // Did anything else change the folder while the file was written? Then
  // the names this program keeps of it are read again when next needed.
  struct stat folder {};
  const bool quiet =
      folder_seen_ && ::stat(folder_.c_str(), &folder) == 0 && folder.st_mtim.tv_sec == folder_times_[0].tv_sec &&
      folder.st_mtim.tv_nsec == folder_times_[0].tv_nsec && folder.st_ctim.tv_sec == folder_times_[1].tv_sec &&
      folder.st_ctim.tv_nsec == folder_times_[1].tv_nsec;
  if (!quiet) detail::folder_unknown(folder_);
  if (options_.create_only) {
    // link fails when the target appeared meanwhile.
    if (::link(temp_.c_str(), target_.c_str()) != 0) {
      const int err = errno;
      if (err == EEXIST) {
        abandon();
        set_reason(kFileExists, "File exists");
        return false;
      }
      return fail(err);
    }
    ::unlink(temp_.c_str());
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    return fail(errno);
  }
  temp_.clear();
  if (!options_.scratch) sync_folder(folder_);
  detail::folder_replaced(folder_, leaf_of(target_));
  folder_.clear();
  return true;
}

// May be called at any time and repeatedly: -1 and the empty name mean there is nothing to undo.
// The target is not touched.
void FileReplacer::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  folder_.clear();
}

int replace_file(std::string_view dos_path, std::span<const uint8_t> bytes, const ReplaceOptions& options) {
  FileReplacer r;
  // The first step that fails stops the chain, and its error is the one reported.
  return r.begin(dos_path, options) && r.write(bytes.data(), bytes.size()) && r.commit() ? 0 : -1;
}

int replace_host_file(const std::string& host_path, std::span<const uint8_t> bytes, const ReplaceOptions& options) {
  FileReplacer r;
  return r.begin_host(host_path, options) && r.write(bytes.data(), bytes.size()) && r.commit() ? 0 : -1;
}

bool is_replace_temp(std::string_view leaf, std::string_view target_leaf) {
  TempName t;
  return parse_temp(leaf, t) && t.target == target_leaf;
}

namespace {

// The folders a sweep has read, each with its sub-folders: several paths
// may name one folder, or one a sub-folder of another, and each folder is
// read once.
using SweptFolders = std::map<std::string, std::vector<std::string>>;

// Removes the leftovers of one folder (read once) and gives its sub-folders.
const std::vector<std::string>& sweep_folder(const std::string& folder, SweptFolders& swept, int& removed) {
  auto [at, fresh] = swept.try_emplace(folder);
  std::vector<std::string>& subs = at->second;
  if (!fresh) return subs;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return subs;
  const time_t now = ::time(nullptr);
  const int dfd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // Most entries are told apart by their name and type alone: one call
    // more only for what may be a temporary file.
    if (e->d_type == DT_DIR) {
      subs.emplace_back(name);
      continue;
    }
    TempName t;
    const bool maybe_file = e->d_type == DT_REG || e->d_type == DT_UNKNOWN;
    const bool maybe_temp = maybe_file && name[0] == '.' && parse_temp(name, t);
    const bool maybe_folder = e->d_type == DT_UNKNOWN;
    if (!maybe_temp && !maybe_folder) continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      subs.emplace_back(name);
      continue;
    }
    if (!S_ISREG(st.st_mode) || name[0] != '.' || !parse_temp(name, t)) continue;
    if (!owner_gone(t, st.st_mtime, now)) continue;
    if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return subs;
}

}  // namespace

int sweep_replace_leftovers_hosts(const std::vector<std::string>& host_folders) {
  SweptFolders swept;
  int removed = 0;
  for (const std::string& folder : host_folders) {
    const std::vector<std::string> subs = sweep_folder(folder, swept, removed);
    for (const std::string& sub : subs) sweep_folder(folder + "/" + sub, swept, removed);
  }
  return removed;
}

int sweep_replace_leftovers_host(const std::string& host_folder) {
  return sweep_replace_leftovers_hosts({host_folder});
}

int sweep_replace_leftovers(std::string_view dos_folder) {
  auto host = host_path(dos_folder, true);
  return host ? sweep_replace_leftovers_host(*host) : 0;
}

Failure last_failure() { return Failure{last_error(), last_error_reason()}; }

std::string last_error_reason() {
  const uint16_t e = last_error();
  // The specific words win while they belong to the current error: a quota failure reads "Disk
  // quota exceeded" instead of the general text for its code.
  if (!state().reason.empty() && state().reason_error == e) return state().reason;
  switch (e) {
    case kOk: return "";
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Folder not found";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "Access denied";
    case kInvalidDrive: return "No such drive";
    case kWriteProtected: return "Read-only disk";
    case kNotReady: return "Drive not ready";
    case kWriteFault: return "Write fault";
    case kReadFault: return "Read fault";
    case kSharingViolation: return "File in use";
    case kLockViolation: return "File locked";
    case kDiskFull: return "Disk full";
    case kFileExists: return "File exists";
    default: return "DOS error " + std::to_string(e);
  }
}

}  // namespace dos
