// Saving a report: the free-space check, then the platform's safe replace
// (written beside the old file, flushed, renamed over it), so a full disk, a
// write error or a crash part-way never loses the old report. Also formpad's
// backup of the old report file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/safe_replace.h"
#include "shared/keyboard.h"
#include "shared/report_file.h"
#include "shared/runtime.h"

namespace rpt {

namespace {

std::string_view file_part(std::string_view dos_path) {
  const size_t cut = dos_path.find_last_of("\\/:");
  return cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
}

// Devices take the bytes as they come; there is nothing to replace.
int save_to_device(std::string_view dos_path, const std::vector<uint8_t>& bytes) {
  plat::Stream f(dos::fopen(dos_path, "wb"));
  if (!f) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  return f.close() && written ? 0 : 1;
}

// 1466 as "1,466".
std::string grouped(int64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0 && digits[static_cast<size_t>(at) - 1] != '-'; at -= 3)
    digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

}  // namespace

std::string disk_full_text(char drive, int64_t free, long needed) {
  return std::string("drive ") + drive + ": is full (" + grouped(free) + " bytes free, " + grouped(needed) + " needed)";
}

int keep_backup(std::string_view report_dos_path, std::string_view backup_dos_path) {
  const auto host = dos::host_path(report_dos_path, false);
  const auto backup = dos::host_path(backup_dos_path, false);
  if (!host || !backup) return 1;
  struct stat st {};
  if (::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  if (*backup == *host) return 1;
  // A copy of the old file under the backup name, put in place the safe
  // way: the report keeps its own name, so a save that fails afterwards
  // still leaves it in place, and an old backup stays until the new one is
  // whole.
  const auto bytes = plat::read_host_file(*host);
  if (!bytes) return 1;
  return dos::replace_host_file(*backup, *bytes) == 0 ? 0 : 1;
}

int Report::save(std::string_view dos_path, SaveUi& ui, const SaveOptions& options) {
  if (before_save) before_save(*this);
  ui.saving();
  const char letter = dos::drive_of(dos_path);
  save_problem_.clear();
  for (;;) {
    const int64_t free = options.free_space ? options.free_space(letter) : dos::free_space(letter);
    if (free < 0 || free >= size()) break;
    if (ui.disk_full() == 'A') {
      save_problem_ = disk_full_text(letter, free, size());
      return kSaveGivenUp;
    }
  }
  const std::vector<uint8_t> bytes = image();
  int result = kSaved;
  if (dos::is_device_name(file_part(dos_path))) {
    result = save_to_device(dos_path, bytes) == 0 ? kSaved : kSaveFailed;
  } else {
    dos::ReplaceOptions replace;
    replace.fail_after_bytes = options.fail_after_bytes;
    replace.fail_before_replace = options.fail_before_replace;
    result = dos::replace_file(dos_path, bytes, replace) == 0 ? kSaved : kSaveFailed;
  }
  if (result != kSaved) {
    save_problem_ = dos::last_error_reason();
    if (save_problem_.empty()) save_problem_ = "the file could not be written";
  }
  return result;
}

int Report::save(std::string_view dos_path, sys::Runtime& rt, const SaveOptions& options) {
  ScreenSaveUi ui(rt);
  return save(dos_path, ui, options);
}

}  // namespace rpt
