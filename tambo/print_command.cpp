#include "tambo/print_command.h"

#include <cstdio>

#include "platform/dos.h"
#include "platform/safe_replace.h"
#include "platform/snapshot.h"
#include "platform/text_case.h"
#include "shared/form_def.h"
#include "shared/loader_block.h"
#include "shared/report_damage.h"
#include "shared/report_file.h"
#include "shared/report_name.h"
#include "tambo/loader.h"

namespace tambo {

namespace {

// The built-in stateline of a print run: item A once, settings of a fresh job.
constexpr const char* kBaseStateline = "C~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4";
// Columns count from 0 in kBaseStateline: 13 and 14 hold "01" and 16 holds "N". A change to the
// front of the template must move these positions with it.
constexpr size_t kPrinterAt = 13;      // the current printer's two hex digits
constexpr size_t kConfigCheckAt = 16;  // "N" checking on, "F" locked
// The form's file prefix of its print scripts (ERCCA-A.PAK ...).
constexpr const char* kPakBase = "ERCCA";

std::string trim(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// lo and hi must themselves be single digits. With 1 and 9, both "0" and "12" are refused, and out
// keeps its old value.
bool one_digit(const std::string& v, int lo, int hi, int& out) {
  if (v.size() != 1 || v[0] < '0' + lo || v[0] > '0' + hi) return false;
  out = v[0] - '0';
  return true;
}

}  // namespace

bool parse_print_option(const std::vector<std::string>& args, size_t& i, PrintRequest& req, std::string& error) {
  const std::string& a = args[i];
  if (a != "--print" && a != "--print-queue" && a != "--item" && a != "--copies" && a != "--printer") return false;
  if (i + 1 >= args.size()) {
    error = a + " needs a value";
    // True means only that the option was recognised, so the caller has to look at error as well.
    return true;
  }
  // The reference a stays bound to the option's own element, so the tests below still see the
  // option after i has moved on to the value.
  const std::string& v = args[++i];
  req.wanted = true;
  if (a == "--print") {
    req.report = v;
  } else if (a == "--print-queue") {
    req.queue = v;
  } else if (a == "--item") {
    if (v.size() != 1 || plat::upper(v[0]) < 'A' || plat::upper(v[0]) > 'I')
      error = "--item takes a letter A to I, not " + v;
    else
      req.item = plat::upper(v[0]);
  } else if (a == "--copies") {
    if (!one_digit(v, 1, 9, req.copies)) error = "--copies takes a number 1 to 9, not " + v;
  } else if (!one_digit(v, 1, 5, req.printer)) {
    error = "--printer takes a configuration number 1 to 5, not " + v;
  }
  return true;
}

std::string check_print_request(const PrintRequest& req) {
  if (!req.wanted) return "";
  // Every recognised option with a value sets wanted, so a lone "--copies 2" gets this far without
  // naming a file.
  if (req.report.empty() && req.queue.empty()) return "--item, --copies and --printer go with --print REPORT";
  if (!req.report.empty() && !req.queue.empty()) return "give either --print or --print-queue, not both";
  return "";
}

std::string print_stateline(const PrintRequest& req) {
  std::string line = kBaseStateline;
  line[2] = req.item;
  line[3] = static_cast<char>('0' + req.copies);
  // Item C, 2 copies and printer 3 start the line with C~C2~0101NF1F03TF0000FFFF; printer 0 leaves
  // the template's "01" and "N" in place.
  if (req.printer > 0) {
    line[kPrinterAt] = '0';
    line[kPrinterAt + 1] = static_cast<char>('0' + req.printer);
    line[kConfigCheckAt] = 'F';
  }
  return line;
}

std::string print_file_name(const PrintRequest& req, const Config& cfg, std::string& error) {
  const bool queue = !req.queue.empty();
  const std::string name = queue ? req.queue : rpt::with_form_extension(req.report, cfg.form_code);
  if (const std::string problem = rpt::report_name_problem(name); !problem.empty()) {
    error = "not a " + std::string(queue ? "queue file" : "report") + " name: " + name + " (" + problem + ")";
    return "";
  }
  if (queue && plat::upper(name.back()) != 'Q') {
    error = "a queue file's name ends in Q: " + name;
    return "";
  }
  const std::string dir = dos_dir_of(cfg.paths[1], cfg);  // DATPATH
  if (!dos::exists(dir + name)) {
    error = name + " is not in " + dir;
    return "";
  }
  if (queue) {
    // The pass marks each line it has done, so it opens the file for writing too.
    const int h = dos::open(dir + name, 2);
    if (h < 0) {
      error = dir + name + " cannot be opened for reading and writing (" + dos::last_error_reason() + ")";
      return "";
    }
    (void)dos::close(h);
  }
  if (!queue) {
    // The item must have a print script of its own: the print menu would
    // ring the bell at its letter and print the item selected before.
    const std::string pak_dir = dos_dir_of(cfg.paths[7], cfg);  // PAKPATH
    std::vector<std::string> scripts = {std::string(kPakBase) + "-" + req.item + ".PAK"};
    if (req.item == 'A') scripts.push_back(std::string(kPakBase) + "0.PAK");
    if (req.item == 'C') scripts.push_back(std::string(kPakBase) + "-X.PAK");
    bool found = false;
    for (const std::string& s : scripts) found = found || dos::exists(pak_dir + s);
    if (!found) {
      error = std::string("item ") + req.item + " has no print script (" + scripts[0] + ") in " + pak_dir;
      return "";
    }
  }
  return name;
}

std::vector<std::string> queue_problems(const std::string& queue_file, const Config& cfg) {
  std::vector<std::string> out;
  plat::Stream file(dos::fopen(dos_dir_of(cfg.paths[1], cfg) + queue_file, "rb"));
  std::FILE* f = file.get();
  if (!f) return out;
  std::string line;
  int number = 0;
  for (int c = 0; c != EOF;) {
    line.clear();
    while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) break;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines done in an earlier pass carry the mark in their first byte.
    if (line.empty() || (static_cast<uint8_t>(line[0]) & kQueueDoneMark)) continue;
    const std::string where = queue_file + " line " + std::to_string(number) + ": ";
    if (const std::string problem = rpt::report_name_problem(line); !problem.empty()) {
      out.push_back(where + "not a report name (" + problem + "), skipped");
      continue;
    }
    const std::string dir = dos_dir_of(cfg.paths[ldr::is_defaults_report(line) ? 2 : 1], cfg);  // DEFPATH, DATPATH
    if (!dos::exists(dir + line)) {
      out.push_back(where + line + " is not in " + dir + ", skipped");
      continue;
    }
    // A report that cannot be read is passed over by the pass.
    form::FormDef def;
    rpt::Report report(def);
    if (!report.load(dir + line)) {
      const std::string fault = rpt::damage_text(report);
      if (!fault.empty() && !report.header_old_format())
        out.push_back(where + "report " + line + " " + fault + ", skipped");
    }
  }
  return out;
}

std::string print_failure_text(const std::string& snapshot_file) {
  const auto snaps = plat::read_snapshots(snapshot_file);
  if (snaps.empty()) return "";
  const plat::Snapshot& s = snaps.back();
  // A message box: its text rows between the frame lines, joined.
  for (int r = 0; r < plat::kScreenRows; ++r) {
    const std::string row = s.text(r, 6, 68);
    for (const char* prefix : {"WARNING: ", "ERROR: ", "INFORMATIONAL: "}) {
      if (row.rfind(prefix, 0) != 0) continue;
      std::string text = trim(row);
      for (int n = r + 1; n < plat::kScreenRows; ++n) {
        const std::string more = trim(s.text(n, 6, 68));
        if (s.text(n, 5, 1) != "│" || more.empty()) break;
        text += " " + more;
      }
      return text;
    }
  }
  // The critical-error screen of a device that failed: its error and device.
  static constexpr std::string_view kCritical = "The following error has occurred:";
  for (int r = 0; r + 3 < plat::kScreenRows; ++r)
    for (int c = 0; c + static_cast<int>(kCritical.size()) <= plat::kScreenCols; ++c) {
      if (s.text(r, c, static_cast<int>(kCritical.size())) != kCritical) continue;
      std::string text = trim(s.text(r + 1, c, 36));
      const std::string device = trim(s.text(r + 3, c - 1, 37));
      const size_t dots = device.find_last_of('.');
      if (device.rfind("Device name", 0) == 0 && dots != std::string::npos)
        text += " (device " + device.substr(dots + 1) + ")";
      return text;
    }
  // The write-error prompt (no one is there to answer it) and its reason
  // on the row below.
  static constexpr std::string_view kWriteError = "Error writing ";
  static constexpr std::string_view kAbortRetry = ":  A=Abort/R=Retry";
  const std::string prompt = trim(s.row(23));
  if (prompt.rfind(kWriteError, 0) == 0 && prompt.find(kAbortRetry) != std::string::npos) {
    const std::string reason = trim(s.row(24));
    return prompt.substr(0, prompt.find(kAbortRetry)) + (reason.empty() ? "" : ": " + reason);
  }
  // A message about the report above "Press any key": its rows, in the
  // colour of that line, up to the blank row before it.
  if (s.row(24) == "Press any key") {
    std::vector<std::string> rows;
    int r = 23;
    if (trim(s.row(r)).empty()) --r;
    for (; r >= 0 && !trim(s.row(r)).empty() && s.attr(r, 0) == s.attr(24, 0); --r)
      rows.insert(rows.begin(), trim(s.row(r)));
    std::string text;
    for (const std::string& row : rows) text += (text.empty() ? "" : " ") + row;
    if (!text.empty()) return text;
  }
  // A message of the program's exit or of a prompt on the message rows.
  for (int r : {23, 24}) {
    const std::string t = trim(s.row(r));
    if (!t.empty()) return t;
  }
  return "";
}

}  // namespace tambo
