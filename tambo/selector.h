// The suite's file selector (started as "ZOQ.EXE" or "selvo.exe"): lists the
// reports of DATPATH, newest first, and opens one in the form-entry program
// through next_command. It never writes a report.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sys { class Runtime; }
namespace ldr { class LoaderSegment; }

namespace tambo {

struct ReportEntry {
  std::string file;    // "SMITH.ECA"
  uint16_t date = 0;   // DOS packed date and time of the file
  uint16_t time = 0;
  std::string client;  // the report's first field
  bool recoverable = false;  // never saved: only its recovery copy is there
};

// The reports (*. + form_code) of DATPATH, newest first, with the reports
// never saved whose recovery copy a killed formpad left.
std::vector<ReportEntry> list_reports(sys::Runtime& rt);
void sort_newest_first(std::vector<ReportEntry>& list);
void sort_by_name(std::vector<ReportEntry>& list);
// The first field of a report file; "" when it holds none, nullopt-like
// "(not a report)" when the file is not a report.
std::string read_client(std::string_view dos_path);
// "03/15/24 10:30"
std::string format_dos_stamp(uint16_t date, uint16_t time);

// A new report name: letters and digits, 1 to 8 of them. why says what is wrong.
bool valid_report_name(std::string_view name, std::string& why);
// A DOS directory (such as C:\TAMBO\DATA\ or C:\) exists.
bool folder_exists(const std::string& dos_dir);
// entry_path + entry_program + a blank + the report file name.
std::string open_command(const ldr::LoaderSegment& seg, const std::string& report_file);

// The message for groups of files that were put back at the start ("" none).
std::string undone_text(const std::vector<std::string>& subjects);

// The selector's screen and keys; returns the exit code.
int run_selector(sys::Runtime& rt);

}  // namespace tambo
