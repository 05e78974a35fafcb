#include "tambo/report_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/safe_replace.h"
#include "platform/session_env.h"
#include "platform/text_case.h"
#include "shared/loader_block.h"
#include "shared/runtime.h"

namespace tambo {

namespace {

constexpr std::string_view kClaimSuffix = ".claim";

// Cuts at the first dot; without one, find returns npos and the whole name is kept.
std::string base_of(const std::string& file) { return file.substr(0, file.find('.')); }

std::string host_folder_of(const std::string& p) { return p.substr(0, p.find_last_of('/')); }
std::string host_leaf_of(const std::string& p) { return p.substr(p.find_last_of('/') + 1); }

// The DOS folder of a DOS path, with its closing backslash.
std::string dos_folder_of(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

char dos_drive(const std::string& dos_path) {
  const auto full = dos::full_path(dos_path);
  return full && !full->empty() ? (*full)[0] : 0;
}

bool on_one_device(const std::string& host_a, const std::string& host_b_folder) {
  struct stat a {
  }, b{};
  return ::lstat(host_a.c_str(), &a) == 0 && ::stat(host_b_folder.c_str(), &b) == 0 && a.st_dev == b.st_dev;
}

// A save's temporary file (".TARGET[.owner].XXXXXX"), of the file itself or
// of one beside it (".LEAF.recovery.owner.XXXXXX"): left for the start-up
// sweep, never taken along.
bool save_temp(std::string_view n) {
  if (n.size() < 9) return false;
  const std::string_view rest = n.substr(1, n.size() - 8);  // without ".XXXXXX"
  if (dos::is_replace_temp(n, rest)) return true;
  const size_t dot = rest.rfind('.');
  return dot != std::string_view::npos && dos::is_replace_temp(n, rest.substr(0, dot));
}

// The hidden files beside the host file leaf in folder (".LEAF.something"),
// as their suffixes; a save's or a move's leftovers and the claim file are not
// among them.
std::vector<std::string> hidden_beside(const std::string& folder, const std::string& leaf) {
  std::vector<std::string> suffixes;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return suffixes;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() < leaf.size() + 3 || n[0] != '.' || n[leaf.size() + 1] != '.') continue;
    if (!plat::equal_no_case(n.substr(1, leaf.size()), leaf)) continue;
    const std::string_view suffix = n.substr(leaf.size() + 1);
    if (suffix == kClaimSuffix || group::is_group_temp(n) || save_temp(n)) continue;
    suffixes.emplace_back(suffix);
  }
  ::closedir(d);
  return suffixes;
}

// What a hidden file beside a report is, for a message.
std::string hidden_text(const std::string& suffix) {
  return suffix == ".recovery" ? " (not saved, recoverable)" : " (" + suffix.substr(1) + ")";
}

bool honour_stale_marks() {
  const char* v = std::getenv(plat::env::kStaleClaims);
  return v && std::string_view(v) == "honour";
}

// The DOS folder, made when missing (a sub-folder of the archive); false
// when it cannot be made.
bool ensure_folder(const std::string& dos_dir) {
  std::string d = dos_dir;
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  uint8_t attr = 0;
  return dos::get_attributes(d, attr) == 0 || dos::mkdir(d) == 0;
}

constexpr const char* kHeld = "Report in use on another workstation: nothing was changed.";

// The mark DOS workstations set on a report they have open, on a shared
// drive: honoured where such marks are to be (else a mark without a lock is
// a crash's leftover and counts as free).
std::string marked_in_use(sys::Runtime& rt, const std::string& dos_report) {
  uint8_t attr = 0;
  if (!honour_stale_marks() || !rt.network_path(dos_report) || dos::get_attributes(dos_report, attr) != 0) return "";
  return (attr & dos::kHidden) ? kHeld : "";
}

std::string claim_file_of(const std::string& host_report) {
  return host_folder_of(host_report) + "/." + host_leaf_of(host_report) + std::string(kClaimSuffix);
}

}  // namespace

std::string report_in_use(sys::Runtime& rt, const std::string& report_file) {
  const std::string dos_report = rt.make_path(ldr::DATPATH, report_file);
  auto host = dos::host_path(dos_report, true);
  if (!host) host = dos::host_path(dos_report, false);
  if (!host) return "";
  if (group::claim_held(claim_file_of(*host))) return kHeld;
  return marked_in_use(rt, dos_report);
}

std::string report_pdf(sys::Runtime& rt, const std::string& base) {
  return rt.make_path(ldr::MASPATH, "PDF\\" + plat::upper(base) + ".PDF");
}

std::string report_photo_folder(sys::Runtime& rt, const std::string& base) {
  return rt.make_path(ldr::MASPATH, "PHOTOS\\" + plat::upper(base));
}

std::string group_record_folder(sys::Runtime& rt) {
  std::string d = rt.make_path(ldr::DATPATH, "");
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  return dos::host_path(d, true).value_or("");
}

ReportGroup report_group(sys::Runtime& rt, const std::string& report_file, const std::string& new_base, group::Op op,
                         const std::string& to_dir) {
  ReportGroup g;
  g.plan.op = op;
  g.plan.subject = report_file;
  const std::string code = rt.seg().form_code();
  const std::string base = base_of(report_file);
  struct Member {
    std::string from;       // DOS path
    std::string to_folder;  // DOS folder of the target
    std::string leaf_to;    // target's name
  };
  std::vector<Member> members;
  auto add = [&](const std::string& from, const std::string& sub, const std::string& leaf_to) {
    for (const Member& m : members)
      if (plat::equal_no_case(m.from, from)) return;  // ADDPATH or PIMPATH may be DATPATH itself
    members.push_back({from, to_dir.empty() ? dos_folder_of(from) : to_dir + sub, leaf_to});
  };
  struct Companion {
    ldr::PathId dir;
    char letter;  // 0: the report itself
    const char* sub;
  };
  static const Companion kFiles[] = {
      {ldr::DATPATH, 0, ""},   {ldr::DATPATH, 'K', ""},          {ldr::DATPATH, 'S', ""},
      {ldr::DATPATH, '!', ""}, {ldr::ADDPATH, 'A', "ADDENDA\\"}, {ldr::PIMPATH, 'P', ""}};
  for (const Companion& c : kFiles) {
    const std::string ext = c.letter ? ldr::companion_extension(code, c.letter) : code;
    add(rt.make_path(c.dir, base + "." + ext), c.sub, new_base + "." + ext);
  }
  add(report_pdf(rt, base), "PDF\\", plat::upper(new_base) + ".PDF");
  add(report_photo_folder(rt, base), "PHOTOS\\", plat::upper(new_base));

  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    const bool report = i == 0;
    const std::string to_dos = m.to_folder + m.leaf_to;
    auto from_host = dos::host_path(m.from, true);
    // A report never saved is still its hidden files (the recovery copy).
    if (!from_host && report) from_host = dos::host_path(m.from, false);
    if (!from_host) continue;
    const std::string folder = host_folder_of(*from_host);
    const std::string leaf = host_leaf_of(*from_host);
    const bool visible = dos::exists(m.from);
    const std::vector<std::string> hidden = hidden_beside(folder, leaf);
    if (!visible && hidden.empty() && !report) continue;
    if (!ensure_folder(m.to_folder)) {
      g.problem = "Cannot make the folder " + m.to_folder + ": " + dos::last_error_reason() + ". Nothing was changed.";
      return g;
    }
    const auto to_host = dos::host_path(to_dos, false);
    if (!to_host) {
      g.problem = "Cannot reach " + to_dos + ": " + dos::last_error_reason() + ". Nothing was changed.";
      return g;
    }
    const std::string to_folder = host_folder_of(*to_host);
    const std::string to_leaf = host_leaf_of(*to_host);
    const bool across = dos_drive(m.from) != dos_drive(to_dos) || !on_one_device(folder, to_folder);
    if (visible) {
      g.plan.moves.push_back({*from_host, *to_host, across, to_dos});
      if (!report) ++g.companions;
    } else {
      g.plan.free.push_back({*to_host, to_dos});
    }
    for (const std::string& s : hidden)
      g.plan.moves.push_back(
          {folder + "/." + leaf + s, to_folder + "/." + to_leaf + s, across, to_dos + hidden_text(s)});
    // Unsaved changes of a report of the new name would be taken for this one's.
    for (const std::string& s : hidden_beside(to_folder, to_leaf))
      g.plan.free.push_back({to_folder + "/." + to_leaf + s, plat::upper(m.leaf_to) + hidden_text(s)});
    if (!report) continue;

    // The claims: this report's, and for a new name in the report folder
    // that name's (a formpad may have it open, not yet saved).
    if (g.problem = marked_in_use(rt, m.from); !g.problem.empty()) return g;
    const std::string claim = claim_file_of(*from_host);
    g.plan.claims.push_back({claim, ::access(claim.c_str(), F_OK) != 0, op == group::Op::kMove, kHeld});
    if (to_dir.empty()) {
      const std::string to_claim = claim_file_of(*to_host);
      g.plan.claims.push_back({to_claim, ::access(to_claim.c_str(), F_OK) != 0, false,
                               plat::upper(m.leaf_to) + " is in use on another workstation: nothing was changed."});
    }
  }
  return g;
}

}  // namespace tambo
