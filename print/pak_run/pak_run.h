// Running a PAK script: loading it in the chosen page order, executing its
// blocks and commands (repeats, labels, "G" jumps, "I" and "J" tests, "L"
// loops over the copies, command masks against the printer configuration,
// block changes after a jump), and the print run state the menus own.
//
// The core (run_blocks, set_pakorder, find_label, the I/J/L decisions) works
// on the block table and asks a PakHost for everything outside it: the stop
// key, the printer switch of a block, the commands themselves. The shell
// (PrintRun, doprint, propak, loadpak, config_ok) is the program's host.
//
// How the menus print (see print/output/printer_output.h for the channel):
//   PrintRun& r = ...;                       // owned by the program
//   r.copies_key = k; r.first_page = true;
//   prt::load_config_printer(...); propak(r, path, kLoadOnly, false, 0, 0);
//   config_ok(r, 0); prt::prtopen(r); prt::begin_run(r);
//   for each copy: r.copy_char = n; if (doprint(r, row, 3, path, kAllBlocks) == kStopped) break;
//   prt::end_run(r); prt::prtclose(r);
// One page of the single page menu: doprint(r, row, 3, path, block_index + 1).
// The job's settings (st, current printer, redirection, auto_run) live in
// r.job; r.stop is the stop flag (stop_key_check() in print/pak_run/pak_commands.h).
// The engine draws only its own lines (titles, "Executing", prompts); what
// belongs to a menu screen is redrawn through the MenuScreen the menus set.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/output/printer_output.h"
#include "print/pages/page_map.h"
#include "print/pak/pak_parser.h"
#include "print/stateline/stateline.h"

namespace sys { class Runtime; }
namespace job { struct PrintJob; }
namespace rpt { class Report; }

namespace run {

// doprint()'s and propak()'s which.
inline constexpr int kAllBlocks = -2;     // run all blocks of the loaded PAK
inline constexpr int kLoadAndRunAll = -1;
inline constexpr int kLoadOnly = 0;
inline constexpr int kStopped = 27;       // doprint(): stopped, or queued
inline constexpr const char* kQueuePak = "ERCCA-Q.PAK";

struct RunPosition {
  int16_t block = 0;
  int16_t command = 0;
};

// The run state of one execution (saved into the stateline before a hand-over).
struct LoopState {
  int16_t loop_done = 0;
  int16_t loop_count = 0;
  int16_t repeats_left = 0;
  int16_t entry_block = 0;
};

// --- core --------------------------------------------------------------------
enum class RunEnd { kDone, kStopped, kError };

// Why the run stopped with kError: a pak_errmsg number (pak::RunErr) at a position.
struct RunError {
  int number = 0;
  RunPosition at;
};

// What the core asks of its surroundings.
class PakHost {
 public:
  virtual ~PakHost() = default;
  // The stop key check, before every command: true ends the run.
  virtual bool stop_requested() = 0;
  // A block starts (or a jump moved into it): config_ok() and its title.
  virtual void enter_block(int block) = 0;
  // Whether a command with these masks runs on the current configuration.
  virtual bool masks_fit(uint8_t mask1, uint8_t mask2) = 0;
  // Whether the file of an "I" line exists.
  virtual bool file_exists(std::string_view dos_name) = 0;
  // The chosen number of copies (for "L").
  virtual int copies() = 0;
  // Every command that passed its masks, before it runs (the trace).
  virtual void before(const pak::Command& command, const RunPosition& at) {
    (void)command;
    (void)at;
  }
  // The text of an "I" or "J" line after its variables were replaced
  // (without its type letter); none keeps the text as it stands.
  virtual std::optional<std::string> replaced(const pak::Command& command, const RunPosition& at) {
    (void)command;
    (void)at;
    return std::nullopt;
  }
  // Every other command (type letter first): ":" labels and "G", "I", "J",
  // "L" are handled by the core. The position is the command's.
  virtual void execute(const pak::Command& command, const RunPosition& at) = 0;
};

// Runs the loaded blocks: which kAllBlocks (or kLoadAndRunAll) for all, n > 0
// for block n-1 alone. With resume, the run continues after the command at
// pos (a hand-over came back) with the loop state given.
RunEnd run_blocks(const pak::BlockTable& table, int which, RunPosition& pos, LoopState& loop, PakHost& host,
                  RunError& error, bool resume = false);

// The position of the ":" line of a label (leading blanks skipped, any
// case); false when there is none.
bool find_label(const pak::BlockTable& table, std::string_view label, RunPosition& pos);

// The order letter's reordering (upper-cased): 'N' file order, 'I' inverse,
// 'A' alternate (blocks with ord 0 are dropped). Returns the number of blocks
// ordered, -1 for any other letter.
int set_pakorder(pak::BlockTable& table, char order);

// The DEL-separated fields of an "I" or "J" text (without its type letter).
std::vector<std::string> split_fields(std::string_view text);
enum class Jump { kJump, kNoJump, kBad };
// "I": Y/N/other then file then label.
Jump i_line(std::string_view text, bool file_exists, std::string& label);
// "J": case letter, left, operator, right, label.
Jump j_line(std::string_view text, std::string& label);

// --- shell -------------------------------------------------------------------
// What a menu redraws when the engine changes something it shows.
class MenuScreen {
 public:
  virtual ~MenuScreen() = default;
  virtual void status_line() {}      // configuration changed
  virtual void printer_list() {}     // configuration changed (main menu)
  virtual void top_line() {}         // output redirection changed
  virtual void copies_line() {}      // after the alignment prompt
  virtual int prompt_row() { return 14; }  // the menu's first row
  virtual int menu_number() { return 1; }  // st.menu: 1 main, 2 single page, 3 configuration
};

// The print run state, one for the program, owned by the menus' caller.
struct PrintRun {
  PrintRun(sys::Runtime& runtime, job::PrintJob& print_job, rpt::Report& rep) : rt(runtime), job(print_job), report(rep) {}
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

  sys::Runtime& rt;
  job::PrintJob& job;      // tables, printer, settings, blocks
  rpt::Report& report;     // values and the queuing save
  prt::OutputChannel out;
  page::PageImage image;
  MenuScreen* menu = nullptr;

  RunPosition pos;           // the command that is executing
  LoopState saved_loop;      // stored before a hand-over, taken on resumption
  bool stop = false;         // the stop flag
  bool trace = false;        // PAK trace messages
  bool diagnostic = false;   // diagnostic mode
  bool queue_running = false;
  char resume_function = 0;  // stateline function of an automatic run to resume: 'C', 'F', 'Q', 'J'
  std::string pak_file;      // the PAK loaded last
  std::string queue_name;    // queue file of a running queue pass
  char copies_key = '1';     // '1'-'9'
  char copy_char = '1';      // the copy being printed
  bool first_page = false;   // the alignment prompt is shown while set
  int prtline = 0;           // print line number of the stateline
  uint8_t option_byte = 0;   // extra left margin of the page being printed
  // What the stateline carries that has no other home: the spare number, the
  // copy and block the copies loops are at, the single page record in use
  // and the selection bitmap read last (print/stateline/stateline_job.h).
  sl::Settings carried;
  bool handed_over = false;  // a hand-over wrote the command slots: the exit leaves them
};

// The wrapper the menus call for one run: 0, or kStopped when stopped or queued.
// which is kAllBlocks or a 1-based block number; anything else is fatal "doprint() arg4".
int doprint(PrintRun& run, int row, int col, const std::string& pak_path, int which);
// which: kLoadOnly, kLoadAndRunAll, kAllBlocks or a 1-based block number.
int propak(PrintRun& run, const std::string& pak_path, int which, bool show_titles, int row, int col);
// Loads the PAK (a missing or malformed file ends the program) and orders it.
int loadpak(PrintRun& run, const std::string& pak_path);
// set_pakorder() with st.order_f; a bad letter is fatal "set_pakorder()".
int set_pakorder(PrintRun& run);
// Selects the configuration whose ptype the block needs.
void config_ok(PrintRun& run, int block);
// Frees one block's texts or, with -1, all blocks.
void free_blocks(PrintRun& run, int block);

}  // namespace run
