// Drive table, current drive and directories, and the error state.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/session_env.h"

namespace dos {
namespace detail {

// Holds the process-wide DOS state in one function-local static, built on first use, and keeps the
// drive table, current drive, per-drive directories and last error in it. Start-up maps drives
// from the environment first, then devices, then picks the current drive, which must already be
// mapped. Directory calls parse a DOS path, resolve it below the drive's root descriptor, and then
// either store the new directory as text or change the host entry. Failures set the error code and
// return -1 through one helper.
State& state() {
  static State s;
  return s;
}

int fail(uint16_t e) {
  state().last_error = e;
  return -1;
}

uint16_t error_from_errno(int err) {
  switch (err) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EXDEV:  // an escape attempt seen by openat2
    case ETXTBSY: return kAccessDenied;
    case EEXIST: return kFileExists;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kInsufficientMemory;
    case EAGAIN: return kLockViolation;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EROFS: return kWriteProtected;
    case ENOEXEC: return kBadFormat;
    case E2BIG: return kBadEnvironment;
    case EINVAL:
    case ENOSYS:
    case ESPIPE: return kInvalidFunction;
    default: return kGeneralFailure;
  }
}

}  // namespace detail

using namespace detail;

uint16_t last_error() { return state().last_error; }
void set_last_error(uint16_t e) { state().last_error = e; }

static int drive_index(char letter) {
  char c = upper(letter);
  return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

// The old mapping goes before the new folder is opened, so a failed open leaves the drive
// unmapped, with its directory back at the root and no error set.
void map_drive(char letter, const std::string& host_folder) {
  int i = drive_index(letter);
  if (i < 0) return;
  Drive& d = state().drives[i];
  if (d.root_fd >= 0) ::close(d.root_fd);
  d = Drive{};
  int fd = ::open(host_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  d.root = host_folder;
  d.root_fd = fd;
}

void unmap_all_drives() {
  for (Drive& d : state().drives) {
    if (d.root_fd >= 0) ::close(d.root_fd);
    d = Drive{};
  }
  state().current = 'C';
  forget_folder_listings();
}

bool drive_mapped(char letter) {
  int i = drive_index(letter);
  return i >= 0 && state().drives[i].root_fd >= 0;
}

std::string drive_root(char letter) {
  return drive_mapped(letter) ? state().drives[drive_index(letter)].root : std::string();
}

// A drive whose variable is unset or empty is skipped and keeps whatever mapping it had.
void init_from_env() {
  std::string var = plat::env::kDrivePrefix;
  for (char c = 'A'; c <= 'Z'; ++c) {
    const char* v = std::getenv((var + c).c_str());
    if (v && *v) map_drive(c, v);
  }
  static const char* const kDevices[] = {"CON", "PRN", "LPT1", "LPT2", "LPT3", "AUX", "COM1", "COM2"};
  for (const char* name : kDevices) {
    const char* v = std::getenv((std::string(plat::env::kDevicePrefix) + name).c_str());
    if (v && *v) map_device(name, v);
  }
  const char* cwd = std::getenv(plat::env::kCurrentDir);
  if (cwd && names_drive(cwd) && set_current_drive(cwd[0])) {
    // A missing directory leaves the drive at its root rather than failing start-up.
    if (cwd[2]) (void)dos::chdir(cwd);
  }
}

char current_drive() { return state().current; }

bool set_current_drive(char letter) {
  if (!drive_mapped(letter)) {
    fail(kInvalidDrive);
    return false;
  }
  state().current = upper(letter);
  return true;
}

// Letter 0 means the current drive. A letter outside A to Z gives the root, as does an unmapped
// drive.
std::string current_dir(char letter) {
  int i = drive_index(letter ? letter : state().current);
  return i < 0 ? std::string("\\") : state().drives[i].cwd;
}

std::string getcwd() {
  return std::string(1, state().current) + ":" + current_dir(state().current);
}

// Changes the directory of the drive the path names; the current drive stays as it is.
int chdir(std::string_view dos_path) {
  auto p = parse_path(dos_path);
  if (!p) return -1;
  auto r = resolve(*p, true);
  if (!r) return fail(kPathNotFound);
  if (!S_ISDIR(r->st.st_mode)) return fail(kPathNotFound);
  // Drops the drive prefix: "C:\A\B" is stored as "\A\B".
  std::string dir = to_dos(r->dos).substr(2);
  state().drives[p->drive - 'A'].cwd = dir;
  return 0;
}

int mkdir(std::string_view dos_path) {
  auto p = parse_path(dos_path);
  if (!p) return -1;
  if (p->parts.empty()) return fail(kAccessDenied);
  auto r = resolve(*p, false);
  // The last name may be missing here, so file-not-found can only concern a parent folder and is
  // reported as path-not-found.
  if (!r) return fail(last_error() == kFileNotFound ? uint16_t{kPathNotFound} : last_error());
  if (r->exists) return fail(kAccessDenied);
  // EEXIST covers an entry that appears after the lookup: access denied, without asking the
  // critical-error handler.
  return change_entry(*r, [](int dir_fd, const char* leaf) { return ::mkdirat(dir_fd, leaf, 0777); }, {EEXIST});
}

int rmdir(std::string_view dos_path) {
  auto p = parse_path(dos_path);
  if (!p) return -1;
  if (p->parts.empty()) return fail(kAccessDenied);
  auto r = resolve(*p, true);
  if (!r) return fail(kPathNotFound);
  if (!S_ISDIR(r->st.st_mode)) return fail(kPathNotFound);
  // DOS refuses to remove the current directory of a drive.
  std::string dir = to_dos(r->dos).substr(2);
  const std::string& cwd = state().drives[p->drive - 'A'].cwd;
  // The added backslash keeps the match to whole names: removing "\A" is refused while the
  // directory is "\A\B", but not while it is "\AB".
  if (cwd == dir || cwd.rfind(dir + "\\", 0) == 0) return fail(kCurrentDirectory);
  return change_entry(*r, [](int dir_fd, const char* leaf) { return ::unlinkat(dir_fd, leaf, AT_REMOVEDIR); },
                      {ENOTEMPTY, EEXIST, EBUSY});
}

}  // namespace dos
