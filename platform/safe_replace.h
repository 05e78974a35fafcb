// The one safe way to save a file: every file the suite writes over (the
// report, the addendum file, the libraries, the print work file, the
// installation's own files) goes through here.
//
// The new contents are written beside the target under a temporary name
// (".NAME.hhhhhhhh-PID.XXXXXX": the workstation, the process and six random
// characters; no DOS directory search lists it), flushed to disk,
// then renamed over the target and the folder is flushed too. Until the
// rename the old file is untouched; after it the new one is complete. So a
// full disk, a write error, a crash or a kill part-way never costs the old
// file. The new file keeps the old one's permissions, owner where allowed
// and DOS attributes (user.DOSATTRIB). A read-only target is refused, as DOS
// refuses to open it for writing.
//
// Failures set dos::last_error() through the platform's one errno mapping;
// last_error_reason() says in words why (disk full, no room for more files,
// read-only, ...), for the line under a write-error prompt.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct ReplaceOptions {
  // Only create: fail (kFileExists) when the target exists, so that a file
  // someone else put there wins.
  bool create_only = false;
  // Permission bits of a file that did not exist before (the umask applies).
  mode_t new_mode = 0666;
  // For tests: fail as a full disk would after this many bytes (-1 never),
  // or just before the rename.
  long fail_after_bytes = -1;
  bool fail_before_replace = false;
  // A scratch file (one that is deleted after use, such as the print work
  // file): written whole beside the target and renamed in all the same, but
  // not flushed to disk, since a crash may lose it.
  bool scratch = false;
};

// One replace in progress. begin, any number of write, then commit; a
// replace that is not committed (abandon, destruction) removes its temporary
// file and leaves the target as it was.
class FileReplacer {
 public:
  FileReplacer() = default;
  ~FileReplacer() { abandon(); }
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // A DOS path on a mapped drive; devices are refused (access denied), and
  // so is a symbolic link that leads outside every mapped drive (reads do
  // not follow it either), with the words for it in last_error_reason().
  [[nodiscard]] bool begin(std::string_view dos_path, const ReplaceOptions& options = {});
  // A host path, for files outside the DOS drives (the installation's) and
  // companions beside a report; a symbolic link is followed and the file it
  // names replaced, unless the link lies in a drive's folder and leads out
  // of every drive (refused as begin refuses it).
  [[nodiscard]] bool begin_host(const std::string& host_path, const ReplaceOptions& options = {});
  [[nodiscard]] bool write(const void* data, size_t n);
  [[nodiscard]] bool commit();
  void abandon();
  // The host path of the temporary file between begin and commit (so that a
  // caller can lock the new file before it takes the target's place).
  const std::string& temp_host_path() const { return temp_; }

 private:
  bool begin_at(const std::string& host_path, const ReplaceOptions& options, bool follow_link);
  bool fail(int err);
  int fd_ = -1;
  std::string target_, temp_, folder_;
  // The folder's modification and change times once the temporary file was
  // in it: other changes while it is written show as other times.
  timespec folder_times_[2]{};
  bool folder_seen_ = false;
  ReplaceOptions options_;
  long written_ = 0;
};

// begin + write + commit. 0 on success, -1 (last_error set) on failure.
int replace_file(std::string_view dos_path, std::span<const uint8_t> bytes, const ReplaceOptions& options = {});
int replace_host_file(const std::string& host_path, std::span<const uint8_t> bytes,
                      const ReplaceOptions& options = {});

// True when leaf is a temporary name a replace of target_leaf uses.
bool is_replace_temp(std::string_view leaf, std::string_view target_leaf);
// Removes from a folder and its sub-folders (one level down, such as the
// archive's) the temporary files of replaces whose process has
// ended (a crash, a kill, a power cut): the temporary name carries the
// workstation and the process id, so a replace running now, here or on
// another workstation sharing the drive, keeps its file. Temporary files of
// older builds, which carry neither, go when a day old. Run once at a
// program's start, not on every replace. Returns the number removed.
int sweep_replace_leftovers(std::string_view dos_folder);
int sweep_replace_leftovers_host(const std::string& host_folder);
// The same for several folders at once (a program's paths, which often name
// one folder twice or one below another): each folder is read once.
int sweep_replace_leftovers_hosts(const std::vector<std::string>& host_folders);

// Why the last failing DOS call failed, in words ("Disk full", "No room for
// more files on the disk", "Read-only", ...).
std::string last_error_reason();

}  // namespace dos
