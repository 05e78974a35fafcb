#include "tambo/install.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/dos.h"
#include "platform/fd.h"
#include "platform/process.h"
#include "platform/safe_replace.h"
#include "platform/stream.h"
#include "platform/text_case.h"
#include "tambo/sample_report.h"

extern char** environ;

namespace tambo {

const std::vector<std::string> kInstallFolders = {"DATA", "DEFAULTS", "DOCS", "PICS", "ADDENDA",
                                                  "TEXT", "PAK",      "COM",  "COPY", "ARCHIVE"};

namespace {

// Takes the variable only when it is an absolute path; unset, empty and relative values all give
// the fallback.
std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v == '/') ? std::string(v) : fallback;
}

bool is_dir(const std::string& p) {
  struct stat sb;
  return ::stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}
bool is_file(const std::string& p) {
  struct stat sb;
  return ::stat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// Creates the missing parents first by recursion; the slash > 0 test ends it below the root. An
// empty path counts as done.
bool make_dirs(const std::string& p) {
  if (p.empty() || is_dir(p)) return true;
  size_t slash = p.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !make_dirs(p.substr(0, slash))) return false;
  // mkdir also fails when another process has just created the folder, so the second is_dir turns
  // that case into success.
  return ::mkdir(p.c_str(), 0755) == 0 || is_dir(p);
}

// The names in the folders provisioning looks into: each folder read once,
// what provisioning itself creates there added as it goes.
class FolderNames {
 public:
  // The entry of folder named name in any case, "" when there is none (an
  // exact match is the best answer).
  std::string find(const std::string& folder, const std::string& name) {
    const std::string want = plat::upper(name);
    std::string found;
    for (const std::string& n : names(folder)) {
      if (plat::upper(n) != want) continue;
      found = n;
      if (found == name) break;
    }
    return found;
  }
  void add(const std::string& folder, const std::string& name) { names(folder).push_back(name); }

 private:
  std::vector<std::string>& names(const std::string& folder) {
    auto [at, fresh] = folders_.try_emplace(folder);
    if (fresh) {
      if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) at->second.emplace_back(e->d_name);
        ::closedir(d);
      }
    }
    return at->second;
  }
  std::map<std::string, std::vector<std::string>> folders_;
};

// A folder below parent named name in any case; created upper-case when absent.
std::string folder_nocase(const std::string& parent, const std::string& name, FolderNames& names) {
  std::string found = names.find(parent, name);
  std::string p = parent + "/" + (found.empty() ? name : found);
  make_dirs(p);
  if (found.empty()) names.add(parent, name);
  return p;
}

// Writes bytes to a new file; false when the file exists or the write fails.
bool write_new_file(const std::string& to, const std::vector<uint8_t>& bytes) {
  dos::ReplaceOptions create;
  create.create_only = true;  // a user's file that appeared meanwhile wins
  return dos::replace_host_file(to, bytes, create) == 0;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string file_text(const std::string& path) { return plat::read_host_text(path).value_or(""); }

}  // namespace

InstallPaths default_install_paths() {
  // The home folder from HOME, else from the password database; without one
  // (or with a relative one) only the XDG folders can be used.
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  InstallPaths p;
  std::string config_home = env_or("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
  std::string data_home = env_or("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
  // The home folder may be unknown as long as both XDG variables are absolute. If either place is
  // missing, every member stays empty, which callers can test for.
  if (config_home.empty() || data_home.empty()) return p;  // no place for an installation
  p.config_dir = config_home + "/tambo";
  p.config_file = p.config_dir + "/tambo.ini";
  p.data_dir = data_home + "/tambo";
  p.drive_c = p.data_dir + "/C";
  p.shipped_list = p.data_dir + "/shipped.lst";
  return p;
}

std::string own_bin_dir() {
  char buf[4096];
  // readlink does not end the text with a zero byte, so the string is built from the returned
  // length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

BuiltFiles built_files_beside(const std::string& bin_dir) {
  // A build tree: the programs beside the loader, the data in ../data. An
  // installed suite (cmake --install): the programs and the data in the
  // places the installation gives them, relative to the loader's folder.
  std::string programs = bin_dir;
  std::string parent = bin_dir.substr(0, bin_dir.find_last_of('/'));
  std::string data = parent + "/data";
#if defined(TAMBO_BIN_TO_PROGRAMS) && defined(TAMBO_BIN_TO_DATA)
  if (!is_file(bin_dir + "/formpad") && is_file(bin_dir + "/" TAMBO_BIN_TO_PROGRAMS "/formpad")) {
    char real[PATH_MAX];
    programs =
        ::realpath((bin_dir + "/" TAMBO_BIN_TO_PROGRAMS).c_str(), real) ? real : bin_dir + "/" TAMBO_BIN_TO_PROGRAMS;
    data = ::realpath((bin_dir + "/" TAMBO_BIN_TO_DATA).c_str(), real) ? real : bin_dir + "/" TAMBO_BIN_TO_DATA;
  }
#endif
  BuiltFiles b;
  b.formpad = programs + "/formpad";
  b.vantex = programs + "/vantex";
  b.selector = programs + "/selector";
  b.docout = programs + "/docout";
  b.sheets = programs + "/sheets";
  b.data_dir = data;
  return b;
}

// Returns the name as spelled on disk, not a path. If several names differ only in case and none
// matches exactly, the last one the directory listing yields is returned. A folder that cannot be
// opened gives "" just as an absent file does.
std::string find_nocase(const std::string& folder, const std::string& name) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return "";
  std::string want = plat::upper(name), found;
  while (dirent* e = ::readdir(d)) {
    if (plat::upper(e->d_name) == want) {
      found = e->d_name;
      if (found == name) break;  // an exact match is the best answer
    }
  }
  ::closedir(d);
  return found;
}

std::string shipped_folder_for(const std::string& file_name) {
  std::string n = plat::upper(file_name);
  size_t dot = n.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : n.substr(dot + 1);
  std::string base = n.substr(0, dot);
  if (ext == "HLP" || ext == "FRM" || ext == "FMI") return "";
  // Document and scrap libraries ("D" for the last letter of the form code).
  if (ext == "ECD") return "DOCS";
  // Reports and their companion files (extension "EC" and one letter).
  if (ext.size() == 3 && ext.compare(0, 2, "EC") == 0) return base.compare(0, 8, "DEFAULTS") == 0 ? "DEFAULTS" : "DATA";
  return "PAK";  // PAK scripts, the printer definitions and the paper files
}

namespace {

bool is_install_folder(const std::string& upper_name) {
  if (upper_name == "TAMBO") return true;
  for (const std::string& f : kInstallFolders)
    if (f == upper_name) return true;
  return false;
}

// A plain DOS file name (8.3); the build folder also holds CMake's files.
bool dos_file_name(const std::string& name) {
  // Splitting at the first dot leaves any further dot in the extension, where the test below
  // rejects it: A.B.C has the extension "B.C".
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  // An empty base is a DOS name when there is an extension (the library
  // ".ECD" of the stand-alone addendum sections).
  if ((base.empty() && ext.empty()) || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
    return false;
  return plat::upper(name) != "MAKEFILE";
}

// Gathers shipped files: loose files go by their kind, folders named as an
// installation folder go into it, "files" is the source tree's data folder.
void gather_shipped(const std::string& dir, const std::string& drive_c, const std::string& tambo_dir, bool top,
                    FolderNames& installed, std::vector<std::pair<std::string, std::string>>& todo) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) names.push_back(e->d_name);
  ::closedir(d);
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    std::string src = dir + "/" + name;
    if (is_dir(src)) {
      std::string un = plat::upper(name);
      if (top && name == "files") {
        gather_shipped(src, drive_c, tambo_dir, false, installed, todo);
      } else if (is_install_folder(un)) {
        std::string target = un == "TAMBO" ? tambo_dir : folder_nocase(tambo_dir, un, installed);
        DIR* sub = ::opendir(src.c_str());
        if (!sub) continue;
        while (dirent* f = ::readdir(sub)) {
          std::string fn = f->d_name;
          if (is_file(src + "/" + fn) && dos_file_name(fn)) todo.emplace_back(src + "/" + fn, target);
        }
        ::closedir(sub);
      }
    } else if (is_file(src) && dos_file_name(name)) {
      std::string sub = shipped_folder_for(name);
      todo.emplace_back(src, sub.empty() ? tambo_dir : folder_nocase(tambo_dir, sub, installed));
    }
  }
}

}  // namespace

namespace {

// A file's fingerprint in the list of shipped files: 64-bit FNV-1a of its
// bytes, in hexadecimal.
std::string fingerprint(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// What earlier releases shipped, for installations whose list holds names
// only: the fingerprints of every version of each file.
struct EarlierVersion {
  const char* name;
  uint64_t fingerprint;
};
constexpr EarlierVersion kEarlierVersions[] = {
    {"PAK/ERCCA-Q.PAK", 0xacf707b1f42c0417ULL}, {"PAK/ERCCA0.PAK", 0x574b3913130ef5fcULL},
    {"PAK/LEGAL.PPR", 0x11067dc22407d18fULL},   {"PAK/LETTER.PPR", 0x43ec7cbf8f1a1241ULL},
    {"PAK/VELM.PCD", 0x071c5c685c52b738ULL},    {"PAK/VELM.PCD", 0x7244a253f4365f4dULL},
    {"PAK/VELM.PCD", 0x83be04bc258e07cdULL},    {"PAK/VELM.PCD", 0xd1fd7f4ae97de6e9ULL},
};

bool shipped_earlier(const std::string& name, const std::string& print) {
  for (const EarlierVersion& e : kEarlierVersions) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(e.fingerprint));
    if (name == e.name && print == buf) return true;
  }
  return false;
}

// The list of shipped files: one line per file delivered, its name and the
// fingerprint of the version delivered ("PAK/VELM.PCD 83be04bc258e07cd"; a
// name alone in lists of earlier releases), and "!NAME FINGERPRINT" once the
// user was told that a newer version was not put over a file they changed.
struct ShippedList {
  std::map<std::string, std::string> delivered;  // name -> fingerprint ("" unknown)
  std::set<std::string> told;                    // "NAME FINGERPRINT"
  bool changed = false;
};

ShippedList read_shipped_list(const std::string& file) {
  ShippedList l;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '!') {
      l.told.insert(line.substr(1));
      continue;
    }
    const size_t sp = line.find(' ');
    l.delivered[line.substr(0, sp)] = sp == std::string::npos ? "" : line.substr(sp + 1);
  }
  return l;
}

void write_shipped_list(const std::string& file, const ShippedList& l, std::vector<std::string>& notes) {
  if (file.empty() || !l.changed) return;
  std::string text;
  for (const auto& [name, print] : l.delivered) text += name + (print.empty() ? "" : " " + print) + "\n";
  for (const std::string& t : l.told) text += "!" + t + "\n";
  if (dos::replace_host_file(file, bytes_of(text)) != 0)
    notes.push_back("cannot write " + file + ": " + dos::last_error_reason());
}

// Brings an installed copy of a shipped file up to date: replaced when the
// user never changed it (it is the version delivered, or one an earlier
// release shipped), kept, and said once, when they did.
void update_shipped(const std::string& installed, const std::string& fresh, const std::string& name, ShippedList& l,
                    std::vector<std::string>& notes) {
  const std::string now = fingerprint(file_text(installed)), want = fingerprint(fresh);
  auto it = l.delivered.find(name);
  if (now == want) {
    if (it == l.delivered.end() || it->second != want) {
      l.delivered[name] = want;
      l.changed = true;
    }
    return;
  }
  // An earlier release's version counts only where the list is that
  // release's (names without fingerprints): a version the user put back on
  // purpose later is theirs.
  const bool untouched = (it != l.delivered.end() && it->second == now) ||
                         ((it == l.delivered.end() || it->second.empty()) && shipped_earlier(name, now));
  if (untouched) {
    if (dos::replace_host_file(installed, bytes_of(fresh)) == 0) {
      notes.push_back("updated " + installed);
      l.delivered[name] = want;
      l.changed = true;
    }
    return;
  }
  // Changed here: said once for each version newer than the one delivered.
  if ((it == l.delivered.end() || it->second != want) && l.told.insert(name + " " + want).second) {
    notes.push_back("kept " + installed +
                    ": it was changed here, so the newer version of this release was not put in its place");
    l.changed = true;
  }
  if (it == l.delivered.end()) {
    l.delivered[name] = "";
    l.changed = true;
  }
}

}  // namespace

void add_shipped_files(const std::string& drive_c, const std::string& shipped_dir, const std::string& shipped_list,
                       std::vector<std::string>& notes) {
  FolderNames installed;
  std::string tambo_dir = folder_nocase(drive_c, "TAMBO", installed);
  std::vector<std::pair<std::string, std::string>> todo;  // source, target folder
  gather_shipped(shipped_dir, drive_c, tambo_dir, true, installed, todo);
  ShippedList list = read_shipped_list(shipped_list);
  // The name a shipped file has in the list: its folder below C:\TAMBO and its name.
  auto list_name = [&](const std::string& folder, const std::string& name) {
    std::string rel = folder.size() > tambo_dir.size() ? folder.substr(tambo_dir.size() + 1) + "/" : "";
    return plat::upper(rel + name);
  };
  // Adds a missing file unless it was delivered before (the user deleted it);
  // updates one that is there.
  auto deliver = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::string key = list_name(folder, name);
    const std::string present = installed.find(folder, name);
    if (!present.empty()) {
      update_shipped(folder + "/" + present, bytes, key, list, notes);
      return;
    }
    if (list.delivered.count(key)) return;
    if (write_new_file(folder + "/" + name, bytes_of(bytes))) {
      installed.add(folder, name);
      notes.push_back("added " + folder + "/" + name);
      list.delivered[key] = fingerprint(bytes);
      list.changed = true;
    }
  };
  bool sample_shipped = false;
  for (auto& [src, folder] : todo) {
    std::string name = plat::upper(src.substr(src.find_last_of('/') + 1));
    const auto read = plat::read_host_text(src);
    if (!read) continue;
    const std::string& bytes = *read;
    if (name == kSampleReportName) {
      sample_shipped = true;
      // A report is the user's once it is there: never updated.
      const std::string key = list_name(folder, name);
      if (installed.find(folder, name).empty() && !list.delivered.count(key) &&
          write_new_file(folder + "/" + name, bytes_of(bytes))) {
        installed.add(folder, name);
        notes.push_back("added " + folder + "/" + name);
        list.delivered[key] = "";
        list.changed = true;
      } else if (!list.delivered.count(key)) {
        list.delivered[key] = "";
        list.changed = true;
      }
      continue;
    }
    deliver(folder, name, bytes);
  }
  std::string data = folder_nocase(tambo_dir, "DATA", installed);
  const std::string sample_key = list_name(data, kSampleReportName);
  if (!sample_shipped && !list.delivered.count(sample_key)) {
    if (installed.find(data, kSampleReportName).empty() &&
        write_new_file(data + "/" + kSampleReportName, sample_report_image()))
      notes.push_back(std::string("added ") + data + "/" + kSampleReportName);
    list.delivered[sample_key] = "";
    list.changed = true;
  }
  write_shipped_list(shipped_list, list, notes);
}

// Runs lpstat through the shell and reads its output from a pipe. The exit status is not used:
// failed or missing, lpstat simply leaves no queue name in the text, and the result is "".
std::string default_cups_device() {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return "";
  plat::UniqueFd read_end(p[0]), write_end(p[1]);
  plat::ProcessStart how;
  how.argv = {"/bin/sh", "-c", "lpstat -d"};
  for (char** e = environ; e && *e; ++e) how.env.emplace_back(*e);
  how.stdout_fd = write_end.get();
  how.drop_output = true;
  sigemptyset(&how.mask);
  const plat::Started child = plat::start_process(how);
  // The loader's own copy of the write end must be closed before reading; while it is open, read
  // would never report the end of the output.
  write_end.reset();
  if (child.pid < 0) return "";
  std::string out;
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(read_end.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  // Waiting comes after the pipe is drained, because a child blocked on a full pipe would never
  // end.
  plat::wait_process(child.pid);
  return cups_device_from_lpstat(out);
}

std::string cups_device_from_lpstat(const std::string& out) {
  // "system default destination: QUEUE"
  size_t colon = out.find("destination:");
  if (colon == std::string::npos) return "";
  // 12 is the length of "destination:". The output "system default destination: LASER" gives
  // "cups:LASER", while a message without that colon gives "".
  std::string q = out.substr(colon + 12);
  size_t b = q.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  q = q.substr(b);
  while (!q.empty() && std::isspace(static_cast<unsigned char>(q.back()))) q.pop_back();
  if (q.empty()) return "";
  // Accept only the characters CUPS allows in plain queue names.
  for (unsigned char c : q)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.' && c != '@') return "";
  return "cups:" + q;
}

Config default_config(const InstallPaths& paths, const std::string& prn_device) {
  Config c;
  c.drives['C'] = paths.drive_c;
  c.paths[0] = PathText{"C:", "\\TAMBO\\"};
  for (size_t i = 0; i < kInstallFolders.size(); ++i)
    c.paths[i + 1] = PathText{"C:", "\\TAMBO\\" + kInstallFolders[i] + "\\"};
  c.program_path = c.entry_path = c.print_path = PathText{"C:", "\\TAMBO\\"};
  c.form_code = "ECA";
  c.entry_program = "FORMPAD.EXE";
  c.print_program = "VANTEX.EXE";
  c.access_flags = 1;
  c.insert_mode = 1;
  std::string prn = prn_device.empty() ? "file:" + paths.drive_c + "/TAMBO/DATA/PRINTER.PRN" : prn_device;
  c.devices["PRN"] = prn;
  c.devices["LPT1"] = prn;
  // The shipped "PDF file" printer prints on LPT2: each report its own file.
  c.devices["LPT2"] = "pdf:C:\\TAMBO\\PDF\\{report}.PDF";
  c.start_dir = "C:\\TAMBO";
  return c;
}

namespace {

// The configuration of the default installation follows the defaults of a
// newer build while the user never changed it: it is the text written at
// the first run (its fingerprint is in the list) or the one an earlier
// release wrote (the PDF printer's pages all in DATA\PRINTOUT.PDF). The
// printer device (PRN, LPT1) the first run found stays.
void update_config_file(const InstallPaths& paths, std::vector<std::string>& notes) {
  const std::string text = file_text(paths.config_file);
  const auto parsed = parse_config(text, paths.config_file);
  if (!parsed) return;
  const Config& cur = *parsed;
  const auto prn = cur.devices.find("PRN");
  const Config fresh_cfg = default_config(paths, prn == cur.devices.end() ? "" : prn->second);
  const std::string fresh = format_config(fresh_cfg);
  Config earlier = fresh_cfg;
  earlier.devices["LPT2"] = "pdf:" + paths.drive_c + "/TAMBO/DATA/PRINTOUT.PDF";
  // The list keeps the defaults' version (their text with a stand-in for
  // the printer device) and the fingerprint of the file as written.
  const std::string version = fingerprint(format_config(default_config(paths, "PRN")));
  ShippedList l = read_shipped_list(paths.shipped_list);
  const std::string key = "TAMBO.INI";
  auto it = l.delivered.find(key);
  const std::string recorded = it == l.delivered.end() ? "" : it->second;
  const std::string recorded_version = recorded.substr(0, recorded.find(' '));
  const std::string recorded_file =
      recorded.find(' ') == std::string::npos ? "" : recorded.substr(recorded.find(' ') + 1);
  const std::string record = version + " " + fingerprint(fresh);
  if (text == fresh) {
    if (recorded != record) {
      l.delivered[key] = record;
      l.changed = true;
    }
  } else if ((recorded.empty() && text == format_config(earlier)) ||
             (!recorded_file.empty() && fingerprint(text) == recorded_file)) {
    if (dos::replace_host_file(paths.config_file, bytes_of(fresh)) == 0) {
      notes.push_back("updated " + paths.config_file);
      l.delivered[key] = record;
      l.changed = true;
    }
  } else if (recorded_version != version && l.told.insert(key + " " + version).second) {
    notes.push_back("kept " + paths.config_file +
                    ": it was changed here, so the new defaults were not put in its place (see docs/tambo.md)");
    l.changed = true;
  }
  write_shipped_list(paths.shipped_list, l, notes);
}

}  // namespace

bool provision(const InstallPaths& paths, const BuiltFiles& built, std::vector<std::string>& notes,
               std::string& error) {
  if (!make_dirs(paths.drive_c)) {
    error = "cannot create " + paths.drive_c;
    return false;
  }
  FolderNames installed;
  std::string tambo_dir = folder_nocase(paths.drive_c, "TAMBO", installed);
  for (const std::string& f : kInstallFolders) {
    if (installed.find(tambo_dir, f).empty()) {
      folder_nocase(tambo_dir, f, installed);
      notes.push_back("created " + tambo_dir + "/" + f);
    }
  }
  add_shipped_files(paths.drive_c, built.data_dir, paths.shipped_list, notes);
  if (!is_file(paths.config_file)) {
    if (!make_dirs(paths.config_dir)) {
      error = "cannot create " + paths.config_dir;
      return false;
    }
    Config c = default_config(paths, default_cups_device());
    if (write_new_file(paths.config_file, bytes_of(format_config(c)))) {
      notes.push_back("wrote " + paths.config_file);
    } else if (dos::last_error() != dos::kFileExists) {
      error = "cannot write " + paths.config_file + ": " + dos::last_error_reason();
      return false;
    }
  }
  update_config_file(paths, notes);
  return true;
}

namespace {

// What provisioning depends on, by size and time: the build's shipped files
// and their installed copies, the installation's folders, its record and
// configuration, and this build's defaults.
std::string provision_stamp(const InstallPaths& paths, const BuiltFiles& built) {
  const std::vector<uint8_t> sample = sample_report_image();
  std::string text = fingerprint(format_config(default_config(paths, "PRN"))) + " " +
                     fingerprint(std::string(sample.begin(), sample.end())) + "\n";
  auto add = [&text](const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      text += "- " + path + "\n";
      return;
    }
    // A folder counts by what it is, not by its time: reports saved into
    // it change that, and provisioning does not depend on them.
    if (S_ISDIR(st.st_mode)) {
      text += "d " + std::to_string(st.st_ino) + " " + path + "\n";
      return;
    }
    text += std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
            "." + std::to_string(st.st_mtim.tv_nsec) + " " + path + "\n";
  };
  FolderNames installed;
  const std::string tambo_dir = folder_nocase(paths.drive_c, "TAMBO", installed);
  std::vector<std::pair<std::string, std::string>> todo;
  gather_shipped(built.data_dir, paths.drive_c, tambo_dir, true, installed, todo);
  for (const std::string& f : kInstallFolders) add(tambo_dir + "/" + installed.find(tambo_dir, f));
  for (auto& [src, folder] : todo) {
    add(src);
    const std::string present = installed.find(folder, src.substr(src.find_last_of('/') + 1));
    add(present.empty() ? folder + "/" : folder + "/" + present);
  }
  const std::string data = tambo_dir + "/" + installed.find(tambo_dir, "DATA");
  add(data + "/" + installed.find(data, kSampleReportName));
  add(paths.config_file);
  add(paths.shipped_list);
  return fingerprint(text);
}

}  // namespace

void provision_if_changed(const InstallPaths& paths, const BuiltFiles& built, std::vector<std::string>& notes) {
  const std::string stamp_file = paths.shipped_list + ".stamp";
  if (file_text(stamp_file) == provision_stamp(paths, built)) return;
  std::string error;
  if (!provision(paths, built, notes, error)) return;
  // Taken after provisioning, which may have changed what it depends on.
  const std::string stamp = provision_stamp(paths, built);
  if (file_text(stamp_file) != stamp) dos::replace_host_file(stamp_file, bytes_of(stamp));
}

bool write_launcher(const std::string& host_file, const std::string& target, std::string& error) {
  std::string want = launcher_text(target);
  // access also catches things that are not regular files, such as a folder of that name; these
  // fail the launcher test and are left alone.
  if (is_file(host_file) || ::access(host_file.c_str(), F_OK) == 0) {
    if (!is_launcher(host_file)) {
      error = host_file + " is not a tambo launcher; left as it is";
      return false;
    }
    // A launcher that already has the wanted text is not written again.
    if (file_text(host_file) == want) return true;
  }
  dos::ReplaceOptions launcher;
  launcher.new_mode = 0755;
  if (dos::replace_host_file(host_file, bytes_of(want), launcher) != 0) {
    error = "cannot write " + host_file + ": " + dos::last_error_reason();
    return false;
  }
  // A launcher must stay runnable, whatever became of the old file's mode.
  ::chmod(host_file.c_str(), 0755);
  return true;
}

}  // namespace tambo
