// DOS paths: parsing, normalising, and resolving below a drive's root.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace dos {
namespace detail {

// Turns DOS path text into a place on the host in two steps. parse_path works on the text plus the
// current drive and folder and yields upper-case parts; resolve then walks those parts from the
// drive's root descriptor, finding the host spelling of each and collecting it in rel. The lookups
// open through open_in_root, which keeps them below the root. parse_path and resolve report
// failure in last_error, but open_in_root and lookup use errno, which their callers must translate
// before another call changes it.
static bool bad_char(unsigned char c) {
  return c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == ':';
}

std::optional<DosPath> parse_path(std::string_view s) {
  if (s.empty()) {
    fail(kFileNotFound);
    return std::nullopt;
  }
  DosPath p;
  p.drive = drive_of(s);
  if (names_drive(s)) {
    const char d = p.drive;
    if (d < 'A' || d > 'Z') {
      fail(kInvalidDrive);
      return std::nullopt;
    }
    p.drive = d;
    s.remove_prefix(2);
  }
  if (!drive_mapped(p.drive)) {
    fail(kInvalidDrive);
    return std::nullopt;
  }
  bool absolute = !s.empty() && (s[0] == '\\' || s[0] == '/');
  std::vector<std::string> raw;
  if (!absolute) {
    const std::string& cwd = state().drives[p.drive - 'A'].cwd;
    size_t i = 0;
    while (i < cwd.size()) {
      size_t j = cwd.find('\\', i);
      if (j == std::string::npos) j = cwd.size();
      if (j > i) raw.emplace_back(cwd.substr(i, j - i));
      i = j + 1;
    }
  }
  p.parts = std::move(raw);
  size_t i = 0;
  std::vector<std::string> comps;
  while (i <= s.size()) {
    size_t j = s.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = s.size();
    comps.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  for (size_t k = 0; k < comps.size(); ++k) {
    const std::string& c = comps[k];
    bool last = k + 1 == comps.size();
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      // Above the root is an error, not the root: nothing names a folder outside.
      if (p.parts.empty()) {
        fail(kPathNotFound);
        return std::nullopt;
      }
      p.parts.pop_back();
      continue;
    }
    if (c.find_first_not_of('.') == std::string::npos) {
      fail(kPathNotFound);
      return std::nullopt;
    }
    for (unsigned char ch : c) {
      if (bad_char(ch) || ch == '*' || ch == '?') {
        fail(last ? kFileNotFound : kPathNotFound);
        return std::nullopt;
      }
    }
    p.parts.push_back(upper(c));
  }
  return p;
}

// The result is absolute, so parsing it again does not depend on the current drive or folder. Only
// the root ends in a backslash.
std::string to_dos(const DosPath& p) {
  std::string s(1, p.drive);
  s += ':';
  if (p.parts.empty()) return s + "\\";
  for (const auto& c : p.parts) s += "\\" + c;
  return s;
}

static long openat2_call(int dirfd, const char* path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  // The kernel rejects a mode with EINVAL when the flags create nothing.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  // Absolute links and ".." are resolved as if root_fd were "/", so they cannot lead out of the
  // drive; /proc-style magic links, which would jump past that, are refused.
  how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
  return syscall(SYS_openat2, dirfd, path, &how, sizeof how);
}

// Walks component by component and refuses symbolic links: the fallback
// where openat2 does not exist.
static int open_checked(int root_fd, const std::string& rel, int flags, mode_t mode) {
  if (rel.empty()) return ::openat(root_fd, ".", flags | O_CLOEXEC, mode);
  // A descriptor of its own, so that the loop can close each folder it leaves without closing the
  // drive's root_fd.
  int dfd = ::openat(root_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return -1;
  size_t i = 0;
  for (;;) {
    size_t j = rel.find('/', i);
    std::string comp = rel.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (comp.empty() || comp == "." || comp == "..") {
      ::close(dfd);
      errno = EACCES;
      return -1;
    }
    if (j == std::string::npos) {
      int fd = ::openat(dfd, comp.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
      int e = errno;
      // O_PATH with O_NOFOLLOW opens a link itself instead of failing, so the link has to be
      // detected here and given the ELOOP an ordinary open would return.
      if (fd >= 0 && (flags & O_PATH)) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
          ::close(fd);
          fd = -1;
          e = ELOOP;
        }
      }
      ::close(dfd);
      errno = e;
      return fd;
    }
    int next = ::openat(dfd, comp.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int e = errno;
    ::close(dfd);
    if (next < 0) {
      errno = e;
      return -1;
    }
    dfd = next;
    i = j + 1;
  }
}

int open_in_root(int root_fd, const std::string& rel, int flags, mode_t mode) {
  // Cleared for the rest of the process once the kernel answers ENOSYS, so that the missing call
  // is tried only once.
  static bool have_openat2 = true;
  // openat2 is strict: O_PATH takes no other open flags.
  flags |= (flags & O_PATH) ? O_CLOEXEC : (O_CLOEXEC | O_NOCTTY);
  if (have_openat2 && !state().force_checked_resolution) {
    for (;;) {
      long fd = openat2_call(root_fd, rel.empty() ? "." : rel.c_str(), flags, mode);
      if (fd >= 0) return static_cast<int>(fd);
      // openat2 gives EAGAIN when a rename elsewhere kept it from proving that ".." stayed inside;
      // trying again is the expected answer.
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno != ENOSYS) return -1;
      have_openat2 = false;
      break;
    }
  }
  return open_checked(root_fd, rel, flags, mode);
}

static std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

static std::string parent_of(const std::string& rel) {
  size_t k = rel.rfind('/');
  return k == std::string::npos ? std::string() : rel.substr(0, k);
}

static std::string leaf_of(const std::string& rel) {
  size_t k = rel.rfind('/');
  return k == std::string::npos ? rel : rel.substr(k + 1);
}

std::string Resolved::parent_rel() const { return parent_of(rel); }
std::string Resolved::leaf() const { return leaf_of(rel); }
std::string Resolved::entry_parent_rel() const { return parent_of(link_root ? link_rel : rel); }
std::string Resolved::entry_leaf() const { return leaf_of(link_root ? link_rel : rel); }

int refuse_outside_link() {
  fail(kAccessDenied);
  state().reason = "A link to a place outside the drives: not written";
  state().reason_error = kAccessDenied;
  return -1;
}

// Is the entry name in dir a symbolic link?
static bool is_link(int root_fd, const std::string& dir, const std::string& name) {
  int dfd = open_in_root(root_fd, dir, O_PATH | O_DIRECTORY);
  if (dfd < 0) return false;
  struct stat st;
  bool link = fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  ::close(dfd);
  return link;
}

// --- folder listings ---------------------------------------------------------
// The names of a folder read once and kept, so that a case-blind lookup of a
// name that is not there under its upper-case form does not read the whole
// folder again each time. A listing is used only while the folder's change
// and modification times are those it was read at: a name another program
// or workstation adds or removes meanwhile changes them, and the folder is
// read again. The program's own changes through this layer keep the listing
// up to date instead, when the folder had not changed just before them.
//
// Folder times have a coarse tick (a few milliseconds, and whatever a file
// server keeps), so a name added in the same tick as the folder was read
// leaves the times as they were. A listing is therefore kept only when the
// folder's times are clearly older than the moment its names were read: a
// lookup in a folder changed within that margin waits the margin out once
// before reading it, and a folder that changes again meanwhile (or whose
// times lie ahead of this machine's clock) is read for that lookup alone.
namespace {

// How much older than the reading the folder's times must be.
constexpr long kSettleNanos = 20'000'000;

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
};

Stamp stamp_of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}; }

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
bool same_folder(const Stamp& a, const Stamp& b) { return a.dev == b.dev && a.ino == b.ino; }
bool unchanged(const Stamp& a, const Stamp& b) {
  return same_folder(a, b) && same_time(a.mtime, b.mtime) && same_time(a.ctime, b.ctime);
}

// Nanoseconds since the epoch, the clock file times are taken from.
int64_t nanos(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }
int64_t wall_now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return nanos(t);
}
int64_t latest_time(const Stamp& s) { return std::max(nanos(s.mtime), nanos(s.ctime)); }

struct Listing {
  Stamp stamp;
  bool settled = false;                                   // the folder's times were clearly older than the reading
  uint64_t confirmed = 0;                                 // the lookup that last found the folder unchanged
  std::map<std::string, std::vector<std::string>> names;  // upper-case name -> host names
};

// Keyed by device and inode: the same folder whatever path reached it.
std::map<std::pair<dev_t, ino_t>, Listing>& listings() {
  static std::map<std::pair<dev_t, ino_t>, Listing> m;
  return m;
}

// Counts the lookups (resolve() calls), so that a change can tell whether
// the folder was found unchanged by the lookup just before it.
uint64_t lookups = 0;

// Takes the program's own change to leaf into the listing and the folder's
// new stamp.
void take_change(Listing& l, const Stamp& after, const std::string& leaf, bool present) {
  auto& hosts = l.names[upper(leaf)];
  std::erase(hosts, leaf);
  if (present) hosts.push_back(leaf);
  if (hosts.empty()) l.names.erase(upper(leaf));
  l.stamp = after;
}

// The folder's listing, read again when it changed. dfd: the folder opened
// for reading, st its stat. nullptr when it cannot be read.
const Listing* listing_of(int dfd, const struct stat& st) {
  const Stamp now = stamp_of(st);
  auto& all = listings();
  auto it = all.find({now.dev, now.ino});
  if (it != all.end() && it->second.settled && unchanged(it->second.stamp, now)) {
    it->second.confirmed = lookups;
    return &it->second;
  }
  Stamp stamp = now;
  int64_t read_at = wall_now();
  const int64_t wait = latest_time(stamp) + kSettleNanos - read_at;
  if (wait > 0 && wait <= 2 * kSettleNanos) {
    // Changed just now: once the margin has passed, whatever changes the
    // folder from then on changes its times.
    const timespec pause{0, static_cast<long>(wait)};
    nanosleep(&pause, nullptr);
    struct stat again;
    if (fstat(dfd, &again) == 0) stamp = stamp_of(again);
    read_at = wall_now();
  }
  int dup_fd = fcntl(dfd, F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) return nullptr;
  DIR* d = fdopendir(dup_fd);
  if (!d) {
    ::close(dup_fd);
    return nullptr;
  }
  Listing l;
  l.stamp = stamp;
  l.settled = latest_time(stamp) + kSettleNanos <= read_at;
  l.confirmed = lookups;
  while (dirent* e = readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    l.names[upper(n)].emplace_back(n);
  }
  closedir(d);
  return &(all[{now.dev, now.ino}] = std::move(l));
}

}  // namespace

void folder_changed(const struct stat& before, int dir_fd, std::string_view leaf, std::string_view leaf2) {
  auto& all = listings();
  auto it = all.find({before.st_dev, before.st_ino});
  if (it == all.end()) return;
  struct stat after;
  if (!it->second.settled || !unchanged(it->second.stamp, stamp_of(before)) || fstat(dir_fd, &after) != 0) {
    all.erase(it);  // changed by someone else too: read it again when next needed
    return;
  }
  for (std::string_view l : {leaf, leaf2}) {
    if (l.empty()) continue;
    const std::string name(l);
    struct stat entry;
    take_change(it->second, stamp_of(after), name, fstatat(dir_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0);
  }
}

void folder_replaced(const std::string& host_folder, std::string_view leaf) {
  struct stat after, entry;
  if (::stat(host_folder.c_str(), &after) != 0) return;
  auto& all = listings();
  auto it = all.find({after.st_dev, after.st_ino});
  if (it == all.end()) return;
  if (!it->second.settled || it->second.confirmed != lookups) {
    all.erase(it);  // not looked at just before: read it again when next needed
    return;
  }
  const std::string name(leaf);
  take_change(it->second, stamp_of(after), name, ::lstat((host_folder + "/" + name).c_str(), &entry) == 0);
}

void folder_unknown(const std::string& host_folder) {
  struct stat st;
  if (::stat(host_folder.c_str(), &st) == 0) listings().erase({st.st_dev, st.st_ino});
}

void forget_folder_listings() { listings().clear(); }

// Finds the host name of one component: the exact (upper-case) name, else
// the one host name that matches without regard to case. 1 found, 0 none,
// 2 a symbolic link that leads nowhere inside the drive, -1 error (errno;
// EACCES when two host names differ only in case).
static int lookup(int root_fd, const std::string& dir, const std::string& comp, std::string& host, struct stat& st) {
  std::string cand = join(dir, comp);
  int fd = open_in_root(root_fd, cand, O_PATH);
  if (fd >= 0) {
    int rc = fstat(fd, &st);
    ::close(fd);
    if (rc != 0) return -1;
    host = comp;
    return 1;
  }
  // ELOOP: a link the checked walk does not follow.
  if (errno != ENOENT && errno != ELOOP) return -1;
  int dfd = open_in_root(root_fd, dir, O_RDONLY | O_DIRECTORY);
  if (dfd < 0) return -1;
  struct stat dst;
  const Listing* l = fstat(dfd, &dst) == 0 ? listing_of(dfd, dst) : nullptr;
  const int err = errno;
  ::close(dfd);
  if (!l) {
    errno = err;
    return -1;
  }
  auto it = l->names.find(comp);
  if (it == l->names.end() || it->second.empty()) return 0;
  if (it->second.size() > 1) {
    errno = EACCES;  // ambiguous: refuse rather than pick one
    return -1;
  }
  host = it->second.front();
  fd = open_in_root(root_fd, join(dir, host), O_PATH);
  if (fd < 0) {
    if (errno != ENOENT && errno != ELOOP) return -1;
    return is_link(root_fd, dir, host) ? 2 : 0;
  }
  int rc = fstat(fd, &st);
  ::close(fd);
  return rc == 0 ? 1 : -1;
}

// The canonical host folder of a mapped drive ("" when unmapped).
static std::string canonical_root(char letter) {
  const int fd = state().drives[letter - 'A'].root_fd;
  return fd < 0 ? std::string() : fd_path(fd);
}

char drive_of_host_path(const std::string& canon) {
  char best = 0;
  size_t best_len = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string root = canonical_root(letter);
    if (root.empty() || root.size() < best_len) continue;
    const bool below = canon == root || (canon.size() > root.size() && canon.compare(0, root.size(), root) == 0 &&
                                         (root == "/" || canon[root.size()] == '/'));
    if (!below) continue;
    best = letter;
    best_len = root.size();
  }
  return best;
}

// Where the link name in dir (below the drive root_fd) leads on the host:
// the mapped drive whose folder holds its target and the path below that
// folder, or nothing when the target is outside every drive. Only where the
// link leads is worked out here: what is then opened is opened below that
// drive's own folder, so a link changed meanwhile cannot lead out of it.
struct LinkTarget {
  char drive = 0;
  std::string rel;
};
static std::optional<LinkTarget> link_target(int root_fd, const std::string& dir, const std::string& name) {
  int dfd = open_in_root(root_fd, dir, O_PATH | O_DIRECTORY);
  if (dfd < 0) return std::nullopt;
  char buf[PATH_MAX];
  const ssize_t n = readlinkat(dfd, name.c_str(), buf, sizeof buf - 1);
  const std::string base = fd_path(dfd);
  ::close(dfd);
  if (n <= 0 || base.empty()) return std::nullopt;
  const std::string target(buf, static_cast<size_t>(n));
  const std::string host = target[0] == '/' ? target : base + "/" + target;
  std::string canon;
  char real[PATH_MAX];
  if (::realpath(host.c_str(), real)) {
    canon = real;
  } else {
    // A link to a file not made yet: its folder must exist.
    if (errno != ENOENT) return std::nullopt;
    const size_t slash = host.find_last_of('/');
    const std::string leaf = host.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == ".." || !::realpath(host.substr(0, slash).c_str(), real))
      return std::nullopt;
    canon = std::string(real) + (std::string_view(real) == "/" ? "" : "/") + leaf;
  }
  const char drive = drive_of_host_path(canon);
  if (!drive) return std::nullopt;
  const std::string root = canonical_root(drive);
  return LinkTarget{drive, canon.size() == root.size() ? "" : canon.substr(root == "/" ? 1 : root.size() + 1)};
}

std::optional<Resolved> resolve(const DosPath& p, bool must_exist) {
  ++lookups;
  Resolved r;
  r.dos = p;
  r.root = p.drive;
  int root_fd = state().drives[p.drive - 'A'].root_fd;
  if (root_fd < 0) {
    fail(kInvalidDrive);
    return std::nullopt;
  }
  if (!p.parts.empty()) {
    // The whole path under its upper-case names, in one lookup.
    std::string rel;
    for (const auto& c : p.parts) rel = join(rel, c);
    int fd = open_in_root(root_fd, rel, O_PATH);
    if (fd >= 0) {
      const int rc = fstat(fd, &r.st);
      ::close(fd);
      if (rc == 0) {
        r.rel = std::move(rel);
        r.exists = true;
        return r;
      }
    }
  }
  if (fstat(root_fd, &r.st) != 0) {
    fail(kPathNotFound);
    return std::nullopt;
  }
  r.exists = true;
  for (size_t i = 0; i < p.parts.size(); ++i) {
    bool last = i + 1 == p.parts.size();
    if (!S_ISDIR(r.st.st_mode)) {
      fail(kPathNotFound);
      return std::nullopt;
    }
    std::string host;
    int found = lookup(root_fd, r.rel, p.parts[i], host, r.st);
    if (found < 0) {
      uint16_t e = error_from_errno(errno);
      fail(!last && e == kFileNotFound ? uint16_t{kPathNotFound} : e);
      return std::nullopt;
    }
    if (found == 2) {
      auto t = link_target(root_fd, r.rel, host);
      if (!t) {
        // Nothing outside the drives is read or written through a link.
        if (!last) {
          fail(kPathNotFound);
          return std::nullopt;
        }
        if (must_exist) {
          fail(kFileNotFound);
          return std::nullopt;
        }
        r.rel = join(r.rel, host);
        r.exists = false;
        r.outside_link = true;
        r.st = {};
        return r;
      }
      if (last) {
        r.link_root = r.root;
        r.link_rel = join(r.rel, host);
      }
      r.root = t->drive;
      r.rel = t->rel;
      root_fd = state().drives[t->drive - 'A'].root_fd;
      int fd = open_in_root(root_fd, r.rel, O_PATH);
      if (fd < 0 || fstat(fd, &r.st) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        if (err != ENOENT || !last) {
          fail(last ? error_from_errno(err) : uint16_t{kPathNotFound});
          return std::nullopt;
        }
        if (must_exist) {
          fail(kFileNotFound);
          return std::nullopt;
        }
        r.exists = false;
        r.st = {};
        return r;
      }
      ::close(fd);
      continue;
    }
    if (found == 0) {
      if (!last) {
        fail(kPathNotFound);
        return std::nullopt;
      }
      if (must_exist) {
        fail(kFileNotFound);
        return std::nullopt;
      }
      r.rel = join(r.rel, p.parts[i]);  // new names are upper case
      r.exists = false;
      r.st = {};
      return r;
    }
    r.rel = join(r.rel, host);
  }
  return r;
}

std::optional<Resolved> resolve(std::string_view dos_path, bool must_exist) {
  auto p = parse_path(dos_path);
  if (!p) return std::nullopt;
  return resolve(*p, must_exist);
}

std::string proc_fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string fd_path(int fd) {
  char buf[PATH_MAX];
  ssize_t n = readlink(proc_fd_path(fd).c_str(), buf, sizeof buf - 1);
  if (n < 0) return {};
  // readlink adds no terminator, so the length has to come from n.
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace detail

using namespace detail;

char drive_of(std::string_view dos_path) {
  if (names_drive(dos_path)) return upper(dos_path[0]);
  return state().current;
}

std::optional<std::string> full_path(std::string_view dos_path) {
  auto p = parse_path(dos_path);
  if (!p) return std::nullopt;
  return to_dos(*p);
}

std::optional<std::string> host_path(std::string_view dos_path, bool must_exist) {
  auto r = resolve(dos_path, must_exist);
  if (!r) return std::nullopt;
  if (r->outside_link) {
    refuse_outside_link();
    return std::nullopt;
  }
  std::string rel = r->exists ? r->rel : r->parent_rel();
  int fd = open_in_root(r->root_fd(), rel, O_PATH);
  if (fd < 0) {
    fail(error_from_errno(errno));
    return std::nullopt;
  }
  std::string host = fd_path(fd);
  ::close(fd);
  if (host.empty()) {
    fail(kGeneralFailure);
    return std::nullopt;
  }
  if (!r->exists) {
    // Appended piece by piece: "/" + leaf trips GCC 12's restrict check at -O3.
    host.push_back('/');
    host.append(r->leaf());
  }
  return host;
}

}  // namespace dos
