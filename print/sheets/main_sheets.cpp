// SHEETS, the report's sheet printer: a PAK "W" line runs it to make the
// form page on plain paper, the letter of transmittal, the addendum, the
// photo pages, the invoice or the custom section of a report as a file of
// printer bytes for one printer kind, which a "B" line then copies into the
// print run. It reads the report through the suite's report loader, the
// print work file, the addendum file and the photo text file.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/loader_segment.h"
#include "platform/program_end.h"
#include "platform/safe_replace.h"
#include "platform/session_env.h"
#include "platform/text_case.h"
#include "print/pages/work_file.h"
#include "print/sheets/sheet_layout.h"
#include "print/sheets/sheet_render.h"
#include "shared/custom_fields.h"
#include "shared/form_def.h"
#include "shared/loader_block.h"
#include "shared/number_text.h"
#include "shared/report_file.h"

namespace {

const char kHelp[] =
    "Usage: SHEETS KIND SHEET REPORT OUTPUT [/PHOTOS=FOLDER] [/LETTER=FILE]\n"
    "Makes one sheet of a report as printer bytes in the file OUTPUT (a DOS path),\n"
    "for a PAK B line to copy into the print run.\n"
    "\n"
    "  KIND    the printer's type text (PAK variable LTYPE): TEXT, PCL5, ESCP, FILE, PDF\n"
    "  SHEET   FORM (page 1 on plain paper), LETTER, ADDENDUM, PHOTO1, PHOTO2, PHOTO3,\n"
    "          INVOICE, CUSTOM, or ALL (all of them in that order, letter first)\n"
    "  REPORT  the report's name (SMITH), looked for as the print program does\n"
    "  /PHOTOS=FOLDER  the report's photo folder (default C:\\TAMBO\\PHOTOS\\<report>\\)\n"
    "  /LETTER=FILE    the letter template (default ERCCALET.TXT in the PAK folder)\n"
    "\n"
    "A sheet with nothing to print (an empty addendum, a photo page without\n"
    "content) gives an empty OUTPUT. Exit status: 0 written, 1 the report cannot\n"
    "be read, 2 bad arguments, 3 OUTPUT cannot be written.\n";

enum Exit { kWritten = 0, kNoReport = 1, kUsage = 2, kNoOutput = 3 };

struct Paths {
  std::string data, defaults, addenda, pak, master, form_code = "ECA";
  bool upper_case = false;
  std::array<std::string, 4> zero_screen{"0", "0", "0", "0"}, zero_print{"0", "0", "0", "0"};
};

// The folders of the loader block; the default installation's without one.
Paths loader_paths() {
  Paths p{"C:\\TAMBO\\DATA\\", "C:\\TAMBO\\DEFAULTS\\", "C:\\TAMBO\\ADDENDA\\", "C:\\TAMBO\\PAK\\", "C:\\TAMBO\\"};
  const char* file = std::getenv(plat::env::kSegment);
  if (!file || !*file) return p;
  static plat::SharedSegment mapping;
  if (!mapping.map(file) || mapping.data()[ldr::kBlockMarkerOffset] != ldr::kBlockMarker) return p;
  const ldr::LoaderSegment seg(mapping.data());
  p.data = seg.path_text(ldr::DATPATH);
  p.defaults = seg.path_text(ldr::DEFPATH);
  p.addenda = seg.path_text(ldr::ADDPATH);
  p.pak = seg.path_text(ldr::PAKPATH);
  p.master = seg.path_text(ldr::MASPATH);
  if (!seg.form_code().empty()) p.form_code = seg.form_code();
  p.upper_case = seg.byte(ldr::kUpperCase) != 0;
  for (int i = 0; i < 4; ++i) {
    p.zero_screen[static_cast<size_t>(i)] = seg.zero_screen_text(i);
    p.zero_print[static_cast<size_t>(i)] = seg.zero_print_text(i);
  }
  return p;
}

std::string with_slash(std::string dir) {
  if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
  return dir;
}

std::vector<uint8_t> file_bytes(const std::string& dos_path) {
  return dos::read_file(dos_path).value_or(std::vector<uint8_t>());
}

// Lines of a DOS text file without their line ends; empty when it is missing.
std::vector<std::string> text_lines(const std::string& dos_path) {
  const std::vector<uint8_t> b = file_bytes(dos_path);
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t c : b) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else if (c != 0x1A) {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The photos of a folder. Read from the host folder behind the DOS path, so
// that a camera's long names (IMG_20261218_101502.jpg) count too; each is
// named to the PDF device by its DOS path in that folder.
std::vector<sheet::PhotoFile> photo_files(const std::string& folder) {
  std::vector<sheet::PhotoFile> out;
  const std::string dir = with_slash(folder);
  const std::optional<std::string> host = dos::host_path(dir.substr(0, dir.size() - 1));
  if (!host) return out;
  DIR* d = ::opendir(host->c_str());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    struct stat sb;
    if (sheet::is_photo_name(n) && ::stat((*host + "/" + n).c_str(), &sb) == 0 && S_ISREG(sb.st_mode))
      out.push_back({dir + n, n});
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(),
            [](const sheet::PhotoFile& a, const sheet::PhotoFile& b) { return sheet::natural_less(a.name, b.name); });
  return out;
}

bool defaults_report(const std::string& name) { return plat::starts_no_case(name, "DEFAULTS"); }

int print_sheets(int argc, char** argv) {
  std::vector<std::string> args;
  std::string photos_option, letter_option;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "/?") {
      std::fputs(kHelp, stdout);
      return kWritten;
    }
    if (plat::starts_no_case(a, "/PHOTOS=")) {
      photos_option = a.substr(8);
    } else if (plat::starts_no_case(a, "/LETTER=")) {
      letter_option = a.substr(8);
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 4) {
    std::fputs(kHelp, stderr);
    return kUsage;
  }
  const std::optional<sheet::Kind> kind = sheet::kind_from_type(args[0]);
  const std::string what = plat::upper(args[1]);
  if (!kind) {
    std::fprintf(stderr, "SHEETS: unknown printer kind %s\n", args[0].c_str());
    return kUsage;
  }
  dos::init_from_env();
  const Paths paths = loader_paths();
  std::string name = args[2];
  if (const size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  const std::string report_dir = defaults_report(name) ? paths.defaults : paths.data;

  form::FormDef def;
  num::NumberText number;
  form::read_custom_fields(def, number);
  rpt::Report report(def);
  report.allocate_values();
  const std::string report_path = report_dir + name + "." + paths.form_code;
  if (!report.load(report_path) && report.fields_read() == 0) {
    std::fprintf(stderr, "SHEETS: cannot read the report %s\n", report_path.c_str());
    return kNoReport;
  }
  sheet::Input in;
  in.def = &def;
  in.report_name = plat::upper(name);
  in.env.zero_screen = paths.zero_screen;
  in.env.zero_print = paths.zero_print;
  in.env.upper_case = paths.upper_case;
  in.env.num = &number;
  in.env.check_char = (*kind == sheet::Kind::kText || *kind == sheet::Kind::kFile) ? 'X' : static_cast<char>(251);
  // The print work file the print program wrote for this job; the same
  // lines from the report when it is not there.
  in.work = text_lines(report_dir + wrk::companion_name(name, paths.form_code, 'S'));
  if (in.work.size() < wrk::kWorkLines) {
    wrk::HeaderNumbers numbers;
    if (report.checksum_matches())
      numbers = {report.header_client_no(), report.header_appr_no(), report.header_rappr_no()};
    in.work = wrk::work_file_lines(def, numbers, number);
  }
  // The addendum file: DEFPATH first for the defaults report.
  const std::string add_name = wrk::companion_name(name, paths.form_code, 'A');
  std::vector<uint8_t> add = defaults_report(name) ? file_bytes(paths.defaults + add_name) : std::vector<uint8_t>();
  if (add.empty()) add = file_bytes(paths.addenda + add_name);
  in.addendum = sheet::parse_addendum(add);
  // The photo text file holds the photo page whose variable was evaluated last.
  if (what.size() == 6 && what.compare(0, 5, "PHOTO") == 0 && what[5] >= '1' && what[5] <= '3') {
    std::vector<std::string> t = text_lines(report_dir + wrk::companion_name(name, paths.form_code, '!'));
    if (t.size() >= 41) in.photo_text[static_cast<size_t>(what[5] - '1')] = std::move(t);
  }
  const std::string photo_dir = photos_option.empty() ? paths.master + "PHOTOS\\" + in.report_name : photos_option;
  in.photos = photo_files(photo_dir);
  const std::string letter_path = letter_option.empty() ? paths.pak + "ERCCALET.TXT" : letter_option;
  const std::vector<uint8_t> letter = file_bytes(letter_path);
  in.letter_template.assign(letter.begin(), letter.end());

  std::vector<std::string> sheets;
  if (what == "ALL")
    sheets = {"LETTER", "FORM", "ADDENDUM", "PHOTO1", "PHOTO2", "PHOTO3", "INVOICE", "CUSTOM"};
  else
    sheets = {what};
  sheet::Sheet all;
  for (const std::string& s : sheets) {
    sheet::Sheet one;
    if (s == "FORM")
      one = sheet::form_page(in, *kind);
    else if (s == "LETTER")
      one = sheet::letter(in, *kind);
    else if (s == "ADDENDUM")
      one = sheet::addendum_sheets(in, *kind);
    else if (s == "INVOICE")
      one = sheet::invoice(in, *kind);
    else if (s == "CUSTOM")
      one = sheet::custom_section(in, *kind);
    else if (s.size() == 6 && s.compare(0, 5, "PHOTO") == 0 && s[5] >= '1' && s[5] <= '3')
      one = sheet::photo_page(in, *kind, s[5] - '0');
    else {
      std::fprintf(stderr, "SHEETS: unknown sheet %s\n\n%s", s.c_str(), kHelp);
      return kUsage;
    }
    for (auto& p : one.pages) all.pages.push_back(std::move(p));
  }
  const std::string bytes = sheet::render(all, *kind);
  if (dos::replace_file(args[3], std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) != 0) {
    std::fprintf(stderr, "SHEETS: cannot write %s\n", args[3].c_str());
    return kNoOutput;
  }
  return kWritten;
}

}  // namespace

int main(int argc, char** argv) {
  return plat::run_program([&] { return print_sheets(argc, argv); });
}
