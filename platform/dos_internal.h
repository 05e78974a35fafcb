// Internals shared by the dos_*.cpp files: the process-wide DOS state, path
// parsing and resolution below a drive root, the handle table, devices and
// the critical-error plumbing. Not for use outside platform/ (tests excepted).
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/text_case.h"

namespace dos::detail {

struct Drive {
  std::string root;   // host folder as mapped
  int root_fd = -1;   // O_PATH descriptor of the folder; every lookup starts here
  std::string cwd = "\\";
};

// Where a device or disk error happened, for the critical-error handler.
struct CritCtx {
  bool is_disk = true;
  char drive = 0;
  std::string device;
};

struct HandleInfo {
  int fd = -1;
  int access = 0;       // 0 read, 1 write, 2 read/write
  bool device = false;
  bool console = false; // CON: writes go to the DOS console
  pid_t pid = -1;       // "cmd:" device: the command reading our bytes
  CritCtx ctx;
};

struct State {
  Drive drives[26];
  char current = 'C';
  uint16_t last_error = 0;
  std::map<std::string, std::string> devices;  // "PRN" -> "cmd:lp"
  struct Sink {
    std::string mapping;  // "pdf:PATTERN", "cups:QUEUE"
    PrintJob job;         // the print job that opened it
  };
  std::map<int, Sink> sinks;  // memory file of an open "pdf:"/"cups:" device
  PrintJob print_job;         // the print job that opens devices now
  std::map<int, HandleInfo> handles;
  CritHandler crit;
  bool in_handler = false;
  // Tests: resolve without openat2, as on kernels that lack it.
  bool force_checked_resolution = false;
  // Why the last failing call failed, in words, while last_error still is
  // reason_error (see last_error_reason()).
  std::string reason;
  uint16_t reason_error = 0;
};
State& state();

// Sets last_error and returns -1 (the common failure path).
int fail(uint16_t e);
// Ordinary (non-critical) mapping of errno to a DOS error code.
uint16_t error_from_errno(int err);

// --- paths ---------------------------------------------------------------
using plat::equal_no_case;
using plat::upper;

// A DOS path made absolute: drive letter and upper-case components.
struct DosPath {
  char drive = 'C';
  std::vector<std::string> parts;
};
// Parses and normalises; fails (last_error) on an unmapped drive, ".." above
// the root, or characters DOS does not allow (wildcards included: find_first
// takes its pattern off before it parses the folder).
std::optional<DosPath> parse_path(std::string_view dos_path);
std::string to_dos(const DosPath& p);  // "C:\A\B"

// Opens rel (host names, "/"-separated, "" = the root) below root_fd without
// leaving it: openat2 with RESOLVE_IN_ROOT, or a component walk that refuses
// symbolic links where openat2 is missing. Returns a descriptor or -1 (errno).
int open_in_root(int root_fd, const std::string& rel, int flags, mode_t mode = 0);

struct Resolved {
  DosPath dos;
  // The drive whose folder rel is below: the path's own, or the one a
  // symbolic link led into.
  char root = 'C';
  std::string rel;   // host relative path of the whole thing
  bool exists = false;
  struct stat st {};
  // Set when the last component is a link into another drive's folder: rel
  // names the file it leads to, these the link itself (what delete and
  // rename act on).
  char link_root = 0;
  std::string link_rel;
  // The last component is a link that leads outside every mapped drive;
  // nothing is written through it.
  bool outside_link = false;
  const Drive& drive() const { return state().drives[root - 'A']; }
  int root_fd() const { return drive().root_fd; }
  std::string parent_rel() const;
  std::string leaf() const;  // last host name ("" for the root)
  // The directory entry itself (the link when the last component is one).
  int entry_root_fd() const { return link_root ? state().drives[link_root - 'A'].root_fd : root_fd(); }
  std::string entry_parent_rel() const;
  std::string entry_leaf() const;
};
// Resolves below the drive root case-insensitively. With must_exist false the
// last component may be missing and then carries its upper-case name.
// Symbolic links are followed inside the drive (openat2's RESOLVE_IN_ROOT);
// a link that does not lead anywhere there is followed on the host when it
// leads into a mapped drive's folder, and then goes on below that folder.
// One that leads outside every drive is not followed: as the last component
// with must_exist false it comes back as a missing file with outside_link
// set, which every writer refuses (refuse_outside_link).
std::optional<Resolved> resolve(const DosPath& p, bool must_exist);
std::optional<Resolved> resolve(std::string_view dos_path, bool must_exist);
// This program added, removed or replaced the entry leaf in the folder
// dir_fd, whose stat was before just before: the folder's kept listing
// follows, unless the folder had changed otherwise too (then it is read
// again when next needed).
void folder_changed(const struct stat& before, int dir_fd, std::string_view leaf, std::string_view leaf2 = {});
// This program replaced or created leaf in a folder at a host path by a
// rename (the safe replace), right after resolving its DOS path: the kept
// listing follows when that lookup found the folder unchanged.
void folder_replaced(const std::string& host_folder, std::string_view leaf);
// Something else changed the folder at a host path: its kept listing is
// read again when next needed.
void folder_unknown(const std::string& host_folder);
// Drops every kept listing (tests; drives mapped anew).
void forget_folder_listings();
// The mapped drive whose folder holds a canonical host path (the innermost
// one when folders nest), or 0 when it is outside every drive.
char drive_of_host_path(const std::string& canonical_host_path);
// Access denied, with the words for it, for a write through a link that
// leads outside the drives. -1.
int refuse_outside_link();
// Host path (inside the root, symbolic links followed) of an open descriptor.
std::string fd_path(int fd);
// "/proc/self/fd/N": names the file of an O_PATH descriptor for calls that
// take a path (xattrs, chmod).
std::string proc_fd_path(int fd);

// Attributes of an open (O_PATH) descriptor and its stat.
uint8_t attributes_of(int fd, const struct stat& st);

// --- devices ---------------------------------------------------------------
// The device a path names (its last component's base name), or "".
std::string device_in(const DosPath& p);
struct DeviceTarget {
  int fd = -1;
  pid_t pid = -1;
  bool console = false;
};
// Opens the device's mapping; unmapped printers and ports are a not-ready
// critical error. 0 or -1 (last_error).
int open_device(const std::string& name, bool want_read, bool want_write, DeviceTarget& out);
// Closes and, for commands, waits. A command that failed makes it fail.
int close_device(DeviceTarget& t);
// What "pdf:PATH" and "cups:QUEUE" do with a run's bytes when the device is
// closed: write the PDF file, or send one raw job to the queue ("" the
// default one) and wait for it to print. 0 done, 1 failed (also when the
// print device library cannot be loaded).
int pdf_sink(const std::string& bytes, const std::string& pattern, const PrintJob& job);
int cups_sink(const std::string& bytes, const std::string& queue, const PrintJob& job);
// A device's descriptor was renumbered (to -1: closed): its collected
// bytes go with it.
void device_fd_moved(int from, int to);
// 0 when the queue ("" the default one) takes jobs; else ENXIO (missing,
// stopped, no server, or no print device library) or EBUSY (refusing jobs).
int cups_queue_check(const std::string& queue);

// --- critical errors -------------------------------------------------------
// After a failed operation: true when the caller should repeat it (the
// handler answered retry); otherwise last_error is set and false returned.
bool retry_after(int err, const CritCtx& ctx, IoOp op);
CritCtx disk_ctx(char drive);

// --- low-level I/O shared by handles and streams ---------------------------
// Writes all n bytes (critical errors handed to the handler). n or -1.
long write_with_retry(int fd, const void* buf, size_t n, const CritCtx& ctx);
long read_some(int fd, void* buf, size_t n, const CritCtx& ctx);
// Share-mode marker on a reserved byte range far above any DOS offset, so it
// never meets the programs' own region locks.
inline constexpr int64_t kShareLockOffset = int64_t{1} << 62;
bool take_share_lock(int fd, bool exclusive);

// Opens a file below its drive root as the DOS file layer does (read-only
// check, upper-case names for new files). O_* flags; returns fd or -1.
int open_file(const Resolved& r, int flags, mode_t mode, const CritCtx& ctx);
// Opens an existing regular file (no O_CREAT, no O_TRUNC) the short way:
// one open of the path under its upper-case names, then a stat of the file
// (write access needs the write permission). -1 when that does not find it,
// with no error set: the caller goes the full road.
int open_direct(const DosPath& p, int flags, struct stat& st);
// Opens an existing file (no O_CREAT, no O_TRUNC) the short way when its
// path holds its upper-case names (one lookup, then a stat of the file),
// else as resolve() and open_file() do. st is the file's. fd or -1.
int open_existing(const DosPath& p, int flags, struct stat& st);

// Runs op(parent folder descriptor, leaf name) on the entry r names, again
// while the critical-error handler answers retry. Errors listed in refusals
// are DOS refusals (access denied), not device trouble. 0 or -1 (last_error).
int change_entry(const Resolved& r, int (*op)(int dir_fd, const char* leaf), std::initializer_list<int> refusals = {});

}  // namespace dos::detail
