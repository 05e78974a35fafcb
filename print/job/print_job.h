// One print job of VANTEX: the report loaded, its print work file written,
// the job's settings reset, the printer configuration read and the item
// table of the main print menu built from the PAK files in PAKPATH.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/devices/printer_defs.h"
#include "print/pages/work_file.h"
#include "print/pak/pak_parser.h"
#include "shared/form_def.h"
#include "shared/report_file.h"

namespace sys { class Runtime; }

namespace job {

inline constexpr const char* kPakBase = "ERCCA";
inline constexpr int16_t kSinglePageItem = -901;
inline constexpr int16_t kNoPrinterMatch = pak::kNoPrinterMatch;  // -902
inline constexpr int kItems = 9;          // A to I
inline constexpr int kItemSlots = 10;     // one spare
inline constexpr int kPageMapSlots = 21;
inline constexpr uint8_t kNoRedirect = 255;
inline constexpr const char* kSinglePageA = "Single page menu for above item A.";
inline constexpr const char* kSinglePageC = "Single page menu for above item C.";
// Built-in statelines of queue jobs: print item A once, print item C once.
inline constexpr const char* kQueueStatelineA =
    "F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4";
inline constexpr const char* kQueueStatelineC =
    "F~C1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4";
inline constexpr const char* kMainTitle = "*** MAIN PRINT-MENU [ERCC Form] ***";
inline constexpr const char* kPageTitle = "*** SINGLE PAGE PRINT-MENU [ERCC Form] ***";
inline constexpr const char* kConfigTitle = "*** CONFIGURATION PRINT-MENU [ERCC Form] ***";

// "ERCCA-A.PAK" ... for item letters; "ERCCA0.PAK", "ERCCA-X.PAK" and so on.
std::string item_pak_name(char letter);

struct Item {
  std::string title;                // menu text; empty when the item has none
  std::optional<std::string> path;  // full DOS path of its PAK file
  bool available = false;
  int16_t printer = kNoPrinterMatch;
};

// The single page menu's record of one PAK (one for item A's PAK, one for
// item C's), indexed by block.
struct SinglePageRecord {
  std::array<uint8_t, pak::kMaxBlocks + 1> shown{};    // menu letter; 0 hidden
  std::array<uint8_t, pak::kMaxBlocks + 1> shownpg{};  // menu screen of the letter
  std::array<uint8_t, pak::kMaxBlocks + 1> selected{};
  std::array<uint8_t, pak::kMaxBlocks + 1> block{};    // printed: selected, and every hidden block
  int16_t menuend = 0;     // last letter on the current screen
  int16_t last_block = 0;
  int16_t num_shown = 0;   // listed blocks
  int16_t page = 1;        // current menu screen
  int16_t ablock = 1;      // block of the first entry of the current screen
  int16_t maxpage = 1;
};

struct MenuRows {
  int first = 0, second = 0;
};

// What every job starts from.
struct JobSettings {
  std::string stateline;
  bool auto_run = false;
  int current_printer = 1;
  char selected_item = 'A';
  bool config_check = true;  // off: the configuration is locked
  bool inf_copies = false;
  std::string redirect_name;
  uint8_t redirect_block = kNoRedirect;
  uint8_t redirect_command = kNoRedirect;
  MenuRows main_rows{14, 15};
  MenuRows page_rows{21, 22};
  std::array<SinglePageRecord, 2> spage{};
  std::array<int, kPageMapSlots> page_map{};  // 0 = empty slot, 1 = the built-in map of page 1
};

// The state of the running job.
struct PrintJob {
  std::string report_name;  // argument 1 or the queue line: the report file name
  std::string report_base;  // without its extension
  wrk::HeaderNumbers numbers;
  std::string saved_stateline;  // from the report header; empty = none
  bool from_queue = false;      // a line of a queue pass
  long report_filesize = -1;
  long reportaw_filesize = -1;
  int offset_lines = 0;     // print_offset high nibble
  int offset_columns = 0;   // print_offset with its low nibble cleared
  prt::PrinterTables tables;
  prt::PrinterDef printer;
  prt::PrintSettings st;
  pak::BlockTable blocks;
  JobSettings settings;
  std::array<Item, kItemSlots> items{};
  bool item_c_available = false;  // of the job set up last
  std::vector<std::string> fixed_names;
  std::array<const char*, 3> menu_titles{};
  // The PAK scripts and printer definitions of the queue pass running, read
  // once for all its reports; none outside a pass.
  pak::FileCache* files = nullptr;
};

// Loads the report at a DOS path into report (the form definition it was
// made with holds the values) and keeps its header numbers and stateline.
// A report of an older layout that cannot be read (versions 3 and 4 are
// converted while loading) shows "First Run Maint to Convert Old %Fs File
// (%s)." and is not ready. True when ready.
[[nodiscard]] bool prepare_report(sys::Runtime& rt, rpt::Report& report, PrintJob& job, std::string_view dos_path);

// The work file's DOS path: the report's directory, its name with the form
// code's last letter replaced by "S".
std::string work_file_path(sys::Runtime& rt, std::string_view report_name);
// Creates, writes and closes the print work file. True when it was written.
// ask: a work file that cannot be written brings up the write-error prompt
// (R tries again); without, the job is skipped at once (a queue pass runs
// unattended).
[[nodiscard]] bool make_print_work_file(sys::Runtime& rt, const form::FormDef& def, const PrintJob& job,
                                        bool ask = false);
// Deletes it; a missing file is no error.
void delete_print_work_file(sys::Runtime& rt, std::string_view report_name);

// The job set-up: the report sizes, print_offset, the settings reset, the
// printer configuration and the item table.
void set_up_job(sys::Runtime& rt, PrintJob& job);
void reset_job_settings(PrintJob& job);
// The item table from the PAK files in PAKPATH; no item A PAK ends the
// program with "No find ?0.PAK or ?-A.PAK".
void build_item_table(sys::Runtime& rt, PrintJob& job);
// Frees what the job allocated.
void end_job(PrintJob& job);

}  // namespace job
