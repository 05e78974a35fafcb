/*
 * Turns the fault of a report's last load into words, keeps the faulty file under a free name and
 * shows the outcome on screen. The functions do not call each other: a caller passes the fault
 * text and the kept name on to damage_message, and its lines to show_report_message. The fault
 * must be read before the report is loaded again, because a load resets it.
 */
#include "shared/report_damage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/safe_replace.h"
#include "shared/runtime.h"

namespace rpt {

std::string damage_text(const Report& report) {
  const LoadFault f = report.load_fault();
  return f == LoadFault::kNone || f == LoadFault::kNoFile ? "" : report.load_fault_text();
}

bool damage_left_values(const Report& report) {
  // Trailing bytes are found only after every field was read, so that fault needs no count.
  return report.load_fault() == LoadFault::kTrailingBytes ||
         (report.load_fault() == LoadFault::kCutShort && report.fields_read() > 0);
}

std::string keep_damaged_copy(std::string_view dos_path) {
  const auto host = dos::host_path(dos_path, true);
  if (!host) return "";
  const size_t slash = host->find_last_of('/');
  const std::string folder = host->substr(0, slash + 1);
  const std::string leaf = host->substr(slash + 1);
  // The stem ends at the first dot, or is the whole leaf when there is none.
  const std::string stem = leaf.substr(0, leaf.find('.'));
  const std::string dos(dos_path);
  const size_t cut = dos.find_last_of("\\:");
  const std::string dos_folder = cut == std::string::npos ? "" : dos.substr(0, cut + 1);
  for (int n = 0; n <= 99; ++n) {
    char ext[8];
    std::snprintf(ext, sizeof ext, n == 0 ? ".BAD" : ".B%02d", n);
    const std::string name = stem + ext;
    // Made only where no file of that name is: an earlier copy stays.
    // A second name of the same file: nothing is copied, nothing changes.
    if (::link(host->c_str(), (folder + name).c_str()) == 0) return dos_folder + name;
    // The name is taken, so the next number is tried: BAD, then B01, B02 and so on.
    if (errno == EEXIST) continue;
    // No hard links here: a copy, written the safe way.
    const auto bytes = plat::read_host_file(*host);
    if (!bytes) return "";
    dos::ReplaceOptions create;
    create.create_only = true;
    if (dos::replace_host_file(folder + name, *bytes, create) == 0) return dos_folder + name;
    // Another file may have taken the name since the link was tried; only that error moves on to
    // the next number.
    if (dos::last_error() != dos::kFileExists) return "";
  }
  return "";
}

std::vector<std::string> damage_message(std::string_view file_name, const std::string& fault,
                                        const std::string& kept_as, const std::string& outcome) {
  std::vector<std::string> lines;
  lines.push_back("Report " + std::string(file_name) + " " + fault + ".");
  if (!kept_as.empty()) lines.push_back("The file is kept as " + kept_as + ".");
  lines.push_back(outcome);
  // A screen row holds 80 characters, so longer lines are cut, not wrapped.
  for (std::string& l : lines) l.resize(std::min<size_t>(l.size(), 80));
  return lines;
}

void show_report_message(sys::Runtime& rt, const std::vector<std::string>& lines) {
  // Three lines give top 20 and fill rows 20 to 22.
  const int top = 24 - static_cast<int>(lines.size()) - 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    rt.screen.put_text(top + static_cast<int>(i), 0, std::string(80, ' '), 11);
    rt.screen.put_text(top + static_cast<int>(i), 0, lines[i], 10);
  }
  rt.screen.put_text(24, 0, std::string(80, ' '), 11);
  rt.screen.put_text(24, 0, "Press any key", 10);
  rt.screen.set_cursor(24, 13);
  plat::ring_bell();
  rt.kb.get_key();
  for (int r = top; r <= 24; ++r) rt.screen.put_text(r, 0, std::string(80, ' '), 11);
}

}  // namespace rpt
