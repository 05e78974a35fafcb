// DOS services on Linux: drives are host folders, paths are DOS paths
// (drive letter, backslashes, any case) resolved case-insensitively below the
// drive's root and never outside it. Results follow DOS: 0 or a handle on
// success, DOS error codes (last_error()) on failure.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"
#include "platform/result.h"
#include "platform/stream.h"

namespace dos {

// DOS error codes used by the programs.
enum Error : uint16_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kBadEnvironment = 10,
  kBadFormat = 11,
  kInvalidAccess = 12,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,  // attempt to remove a current directory
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  // 19..31 are the critical-error codes 0..12 plus 19, as DOS reports them
  // when the handler answered fail.
  kWriteProtected = 19,
  kNotReady = 21,
  kOutOfPaper = 28,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kSharingViolation = 32,
  kLockViolation = 33,
  kDiskFull = 39,  // reported by writes that ran out of space
  kFileExists = 80,
  kCannotMake = 82,
  kFailOnInt24 = 83,
};

uint16_t last_error();
void set_last_error(uint16_t e);

// A failed DOS step as the layers above carry it in a plat::Result: the
// words for the user ("Disk full", "File not found", ...), and DOS's code
// for the few places that show or test DOS's own number.
struct Failure {
  uint16_t code = 0;
  std::string why;
};
// The failure the last failing call left.
Failure last_failure();

// File attributes.
enum Attr : uint8_t {
  kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08, kDirectory = 0x10, kArchive = 0x20,
};

// --- drives and directories -------------------------------------------------
// Drive table (normally filled from the environment by init_from_env()).
// map_drive keeps a descriptor of the folder; an unopenable folder leaves
// the drive unmapped.
void map_drive(char letter, const std::string& host_folder);
void unmap_all_drives();
bool drive_mapped(char letter);
std::string drive_root(char letter);  // host folder, "" if unmapped
// Reads TAMBO_DRIVE_x, TAMBO_CWD and the devices from the environment.
void init_from_env();

char current_drive();                  // 'C'
bool set_current_drive(char letter);   // false if not mapped
// Current directory of a drive without the drive, such as "\TAMBO" ("\" at root).
std::string current_dir(char letter = 0);
// "C:\TAMBO" — what DOS getcwd gives.
std::string getcwd();
int chdir(std::string_view dos_path);  // 0 or -1 (last_error set)
int mkdir(std::string_view dos_path);
int rmdir(std::string_view dos_path);

// Whether a path begins with a drive ("A:...").
constexpr bool names_drive(std::string_view dos_path) { return dos_path.size() >= 2 && dos_path[1] == ':'; }
// The drive a path names, upper case; the current drive for a path that
// names none.
char drive_of(std::string_view dos_path);

// The canonical DOS form of a path: "C:\TAMBO\FORM.HLP" (absolute, upper case).
std::optional<std::string> full_path(std::string_view dos_path);
// The host path a DOS path names, resolved below its drive's root. With
// must_exist false the last component may be missing (it is then given the
// upper-case name). Empty on failure (last_error set).
std::optional<std::string> host_path(std::string_view dos_path, bool must_exist = true);

// --- files ------------------------------------------------------------------
// Streams. mode as in C ("r", "rb", "w", "wb", "a", "r+b", ...). Without "b" the
// stream is in DOS text mode: writes turn "\n" into "\r\n"; reads turn "\r\n"
// into "\n" and stop at Ctrl-Z. Device names (CON, PRN, LPT1-3, AUX, COM1-2)
// open what the loader maps them to. Close with std::fclose, or hand the
// stream to a plat::Stream.
std::FILE* fopen(std::string_view dos_path, const char* mode);
// The whole of a file (binary); a failure to open it, or kReadFault when a
// read fails. An empty file gives an empty result.
plat::Result<plat::Bytes, Failure> read_file(std::string_view dos_path);

// Handles (INT 21h 3Dh/3Ch/3Eh/3Fh/40h/42h). open mode: low bits 0 read,
// 1 write, 2 read/write; share bits 0x10 deny all, 0x20 deny write, 0x30 deny read,
// 0x40 deny none; 0x80 no inherit. Returns a handle >= 5, or -1.
int open(std::string_view dos_path, int mode);
int create(std::string_view dos_path, uint8_t attr = 0);
int close(int handle);
// A handle closed by its owner on every way out.
using Handle = plat::Owned<close>;
long read(int handle, void* buf, size_t n);
long write(int handle, const void* buf, size_t n);
long lseek(int handle, long offset, int whence);
int commit(int handle);  // flush to disk
int host_fd(int handle); // the host descriptor behind a handle, -1 if none

int remove(std::string_view dos_path);
// DOS rename: fails (access denied) when the target exists; both on one drive.
int rename(std::string_view from, std::string_view to);
// Atomic rename that replaces an existing target (for safe saves: write a
// temporary file, commit it, then put it in place). Same drive only.
int rename_replace(std::string_view from, std::string_view to);
// Host descriptor of a stream from dos::fopen (also for text-mode and device
// streams, whose fileno() is -1); -1 if unknown.
int stream_host_fd(std::FILE* f);
// fflush + fsync of a stream from dos::fopen. 0 or -1.
int commit_stream(std::FILE* f);
// Attributes (INT 21h 4300h/4301h): read-only from the write permission, the
// others from the user.DOSATTRIB extended attribute.
int get_attributes(std::string_view dos_path, uint8_t& attr);
int set_attributes(std::string_view dos_path, uint8_t attr);
bool exists(std::string_view dos_path);
long file_size(std::string_view dos_path);  // -1 if missing
// The whole of a file, read at once (as a binary stream would read it;
// devices are refused). 0, or -1 (last_error).
int read_file(std::string_view dos_path, std::string& bytes);

// find-first / find-next with DOS wildcards in 8.3 form and the attribute mask.
struct FindData {
  uint8_t attr = 0;
  uint16_t time = 0;  // DOS packed time
  uint16_t date = 0;  // DOS packed date
  uint32_t size = 0;
  char name[13] = {};
  // private state: the matching entries, gathered by find_first
  struct Entry {
    std::string name;
    uint8_t attr;
    uint16_t time, date;
    uint32_t size;
  };
  std::vector<Entry> entries;
  size_t next = 0;
};
int find_first(std::string_view dos_pattern, uint8_t attr_mask, FindData& fd);  // 0 or -1
int find_next(FindData& fd);

// Free bytes on a drive (0 = current), -1 if the drive is unknown.
int64_t free_space(char letter = 0);
// Remote-drive test: network file systems by their statfs magic, or TAMBO_REMOTE_x=1.
bool is_remote(char letter);
// Whether a hidden mark that no lock backs counts as a claim on a drive: on
// drives that DOS or Windows workstations share (TAMBO_DOS_SHARED_x=1, set by
// the loader from tambo.ini), or everywhere with TAMBO_STALE_CLAIMS=honour.
bool marks_count_without_lock(char letter);

// Unique temporary file in a directory ("C:" or "C:\DIR\"); the name is
// returned in full DOS form. Returns a handle or -1.
int create_temp(std::string_view dos_dir, std::string& dos_name);
// Region locks (INT 21h 5C00h / 5C01h); open-file-description locks.
int lock_region(int handle, uint32_t offset, uint32_t length);
int unlock_region(int handle, uint32_t offset, uint32_t length);

// --- programs ---------------------------------------------------------------
// Runs a DOS program with a command tail (INT 21h 4Bh) and waits for it.
// Returns the result word: termination type in the high byte, exit code in
// the low byte; 0xFF00 | DOS error when it cannot be started.
uint16_t exec(std::string_view dos_program, std::string_view tail);
// The command interpreter (COMSPEC, else the user's shell) with a command.
uint16_t run_command_interpreter(std::string_view command);
// The host executable a DOS program path names (bare names: current
// directory, then the extra search folder). Empty if not found.
std::optional<std::string> find_program(std::string_view dos_program, std::string_view search_dir = {});
// The host program the loader starts for a DOS program path: find_program's
// file when the system runs it by itself (an ELF program, or a script whose
// first line starts with "#!"). A script without that line needs a shell,
// which only child processes of the print program get (exec above); the
// loader starts none. Empty if there is no such program.
std::optional<std::string> find_loader_program(std::string_view dos_program, std::string_view search_dir = {});

// --- devices and critical errors ---------------------------------------------
bool is_device_name(std::string_view name);  // CON, PRN, LPT1..3, AUX, COM1..2 (any case, any extension)
// Device mapping ("file:PATH", "dev:PATH", "cmd:COMMAND"); init_from_env()
// fills it from TAMBO_DEVICE_<NAME>. A name without an entry falls back to
// the environment at open time. PRN and LPT1 stand in for each other.
void map_device(std::string_view name, const std::string& target);
// What a device name is mapped to now ("cmd:lp -d Q -o raw", "file:PATH"),
// "" when it is not mapped; for naming a destination in messages.
std::string device_mapping(std::string_view name);
void unmap_all_devices();

// What a print run tells the printer devices about itself when it opens
// them: the report's name, which the "{report}" of a "pdf:" pattern
// becomes ("PRINTOUT" when there is none), and the title of the PDF (when
// the run's bytes name none) and of the CUPS job.
struct PrintJob {
  std::string report;
  std::string title;
};
void set_print_job(const PrintJob& job);
// Where a device's output of the current print job goes, as the user knows
// it: the PDF file's DOS path (its host path outside the drives), the CUPS
// queue's name ("the default CUPS queue" when it names none), a mapped
// file's DOS or host path, the host device, the command. "" when the
// device is not mapped.
std::string device_destination(std::string_view name);
// The PDF file a "pdf:" pattern names for a report: "{report}" (any case)
// replaced by the report's name, or by "PRINTOUT" when there is none.
std::string pdf_file_for(std::string_view pattern, std::string_view report);

// What the critical-error handler answers.
enum class CritAnswer { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };
struct CritError {
  uint16_t code = 0;       // DOS critical error code: 0 write-protect, 2 not ready, 9 out of paper, 10 write fault, 11 read fault, 12 general failure
  bool is_disk = false;    // disk or character device
  bool writing = false;
  char drive = 0;          // for disk errors
  std::string device;      // device name for character devices ("PRN", "LPT1")
};
using CritHandler = std::function<CritAnswer(const CritError&)>;
// Installs the program's handler; an empty handler makes such calls fail.
void set_critical_handler(CritHandler h);
// Called by the file layer when a host error stands for a DOS critical error.
// Returns the handler's answer: kRetry or kFail. Without a handler, or while
// the handler itself runs, kFail. kIgnore is never honoured, and kAbort is
// treated as kFail: a handler that wants the program to end ends it itself
// (through the program's fatal exit), the layer only fails the call.
CritAnswer raise_critical(const CritError& e);
// Maps errno to a DOS critical error code, or -1 when it is an ordinary error.
enum class IoOp { kOther, kRead, kWrite };
int critical_code_for_errno(int err, bool is_device, IoOp op = IoOp::kOther);

}  // namespace dos
