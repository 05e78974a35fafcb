// VANTEX, the print program: its state, start-up, the one-job and queue
// runs, the job run (the stateline dispatch and the main print menu), and
// the common exit path that hands the saved return command back to the
// loader.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "print/job/print_job.h"
#include "print/pak_run/pak_run.h"
#include "shared/form_def.h"
#include "shared/report_file.h"

namespace sys { class Runtime; }

namespace vtx {

inline constexpr uint8_t kProgramCode = 171;
inline constexpr int kSavedReturnSize = 127;
inline constexpr const char* kLeaveMessage = "Loading Previous Program...";
inline constexpr const char* kSettingUp = " SETTING UP PRINT DATA... ";

struct Vantex {
  explicit Vantex(sys::Runtime& runtime);
  Vantex(const Vantex&) = delete;
  Vantex& operator=(const Vantex&) = delete;

  sys::Runtime& rt;
  std::string saved_return;        // return_command at start-up
  std::vector<std::string> args;   // args[0] is the program
  std::string queue_name;          // DOS path of the queue file while a pass runs
  form::FormDef def;
  rpt::Report report;
  job::PrintJob job;
  run::PrintRun print{rt, job, report};  // the print run state of the engine
  bool exiting = false;

  // The job run; tests replace it to see which jobs ran.
  std::function<void(Vantex&)> run_job;
  // Ends the process; tests replace it (it must not return).
  std::function<void(int code)> terminate;
};

// Start-up steps up to the screen: the loader segment check with program
// code 171, the saved return command, the exit routine, Ctrl-C, the shared
// buffers and the " SETTING UP PRINT DATA... " screen.
void start_up(Vantex& v);

// The whole program after start-up: one job or a queue pass, then the exit.
[[noreturn]] void run_program(Vantex& v);

// Loads the form definition (with the custom fields of the current directory).
void load_form_definition(Vantex& v);

// One report: prepare, write the work file, set up, run, delete the work file.
// Returns whether the job ran.
bool run_one_job(Vantex& v, const std::string& report_name);

// The default job run: the stateline dispatch on argument 2 and the main print menu.
void default_run_job(Vantex& v);
// The stateline dispatch of argument 2 (functions C, F, J, K).
void dispatch_stateline(Vantex& v);

// Stores 171 into program_code, puts the saved return command into
// next_command, frees the shared buffers, shows the message (and waits for
// Enter when code is not 0) and ends. Fatal errors end through here too.
[[noreturn]] void exit_with_message(Vantex& v, int code, const std::string& text);

}  // namespace vtx
