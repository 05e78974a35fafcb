// VANTEX start-up, the job run and the common exit path.
#include "print/app/vantex_startup.h"

#include <csignal>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "print/app/job_queue.h"
#include "print/console/critical_error.h"
#include "print/console/message_box.h"
#include "print/menus/print_menus.h"
#include "print/stateline/stateline_job.h"
#include "shared/custom_fields.h"
#include "shared/keyboard.h"
#include "shared/report_damage.h"
#include "shared/report_name.h"
#include "shared/runtime.h"

namespace vtx {

namespace {

// Takes the program from start-up through one report or a whole queue pass to a single exit.
// run_program chooses between queue_pass and run_one_job; both prepare a report and call
// v.run_job, by default default_run_job, which turns argument 2 into job settings and pushed keys
// before it opens the main menu. The state is shared through Vantex: saved_return is taken at
// start-up, may be replaced by a J line, and is what exit_with_message gives the loader. start_up
// has to run first, because it installs the exit routine and allocates the shared buffers.
extern "C" void ignore_ctrl_c(int) { std::signal(SIGINT, ignore_ctrl_c); }

void show_version(sys::Runtime& rt) {
  rt.screen.put_text(22, 56, "Version:  ", 11);
  rt.screen.put_text(22, 66, rt.module.release_version, 11);
}

}  // namespace

Vantex::Vantex(sys::Runtime& runtime) : rt(runtime), report(def) { run_job = default_run_job; }

void start_up(Vantex& v) {
  sys::Runtime& rt = v.rt;
  rt.startup_check(kProgramCode);
  // Keeps at most 126 characters, one less than the size constant.
  v.saved_return = rt.get_return_command().substr(0, kSavedReturnSize - 1);
  // Every way out, fatal errors included, goes back through the loader to
  // the program that called us.
  rt.on_exit.exit_routine = [&v](int code, const std::string& msg) { exit_with_message(v, code, msg); };
  // The handler installs itself again on each call, since signal may fall back to the default
  // action once a signal has been delivered.
  std::signal(SIGINT, ignore_ctrl_c);
  rt.allocate_shared_buffers();
  rt.screen.clear_screen(11);
  show_version(rt);
  rt.screen.put_text(10, 27, kSettingUp, 0);
}

// The values are freed before the definition they were allocated for is reset, and allocated again
// only when the custom fields have been read into it.
void load_form_definition(Vantex& v) {
  v.report.free_values();
  v.def.reset();
  form::read_custom_fields(v.def, v.rt.num);
  v.report.allocate_values(&v.rt);
}

bool run_one_job(Vantex& v, const std::string& report_name) {
  // Only a report name: nothing outside the reports' folders, no device.
  if (const std::string problem = rpt::report_name_problem(report_name); !problem.empty()) {
    rpt::show_report_message(v.rt, {"Not a report name: " + report_name.substr(0, 60), problem});
    return false;
  }
  v.job.report_name = report_name;
  std::string path = v.rt.report_path(report_name);
  if (!job::prepare_report(v.rt, v.report, v.job, path)) return false;
  if (!job::make_print_work_file(v.rt, v.def, v.job, true)) return false;
  job::set_up_job(v.rt, v.job);
  if (v.run_job) v.run_job(v);
  job::end_job(v.job);
  job::delete_print_work_file(v.rt, report_name);
  return true;
}

void run_program(Vantex& v) {
  if (v.args.size() >= 2) {
    const std::string name = v.args[1];
    v.job.report_name = name;
    load_form_definition(v);
    std::string path = v.rt.report_path(name);
    v.queue_name.clear();
    // A name that ends in Q but has a problem goes to run_one_job on purpose, which shows the
    // message and refuses it.
    if (is_queue_path(path) && rpt::report_name_problem(name).empty())
      queue_pass(v, path);
    else
      run_one_job(v, name);
  }
  // Reached after a refused or failed job too, so the program still leaves with code 0 and returns
  // to its caller.
  exit_with_message(v, 0, kLeaveMessage);
}

void dispatch_stateline(Vantex& v) {
  sys::Runtime& rt = v.rt;
  job::JobSettings& s = v.job.settings;
  s.stateline.clear();
  s.auto_run = false;
  // Without argument 2 the stateline stays empty and auto_run false, so the main menu waits for
  // the user.
  if (v.args.size() < 3) return;
  const std::string& arg2 = v.args[2];
  auto push_f3_twice = [&] {
    rt.kb.push_key(scr::key::kF3);
    rt.kb.push_key(scr::key::kF3);
  };
  // An automatic run keeps its stateline for the job and leaves the menu
  // with two F3s.
  auto automatic = [&](const std::string& line) {
    s.auto_run = true;
    s.stateline = line;
    push_f3_twice();
  };
  // The replayed menu keys select the item and the copies and print it; the
  // settings come from the line.
  auto replay = [&] {
    run::push_stateline_keys(v.print);
    run::get_stateline_data(v.print);
  };
  switch (arg2.empty() ? '\0' : scr::upper(arg2[0])) {
    case 'C':
      automatic(arg2);
      replay();
      break;
    case 'F':
      // A saved stateline wins over the argument. A bare F with nothing saved changes no setting,
      // and the menu opens as usual.
      if (!v.job.saved_stateline.empty()) {
        v.job.st.queue_f = 'F';
        automatic(v.job.saved_stateline);
        replay();
      } else if (arg2.size() > 1) {
        v.job.st.queue_f = 'F';
        automatic(arg2);
        replay();
      }
      break;
    case 'J': {
      s.auto_run = true;
      s.stateline = arg2;
      // Only a queue pass gets the two F3s here, so that the menu ends and the next report can
      // follow.
      if (!v.queue_name.empty()) push_f3_twice();
      replay();
      std::string ret;
      if (v.args.size() > 3) ret = v.args[3];
      // Arguments 3 and 4 form one return command: "PROG" and "X" become "PROG X". It goes into
      // saved_return as well, because exit_with_message writes that string to the loader.
      if (v.args.size() == 5) ret += " " + v.args[4];
      v.saved_return = ret.substr(0, kSavedReturnSize - 1);
      rt.set_return_command(v.saved_return);
      break;
    }
    case 'K':
      // K pushes the keys but does not read the settings from the line, and auto_run stays false.
      s.stateline = arg2;
      run::push_stateline_keys(v.print);
      break;
    default:
      prt::warning_text(rt, "Bad argv[2] <" + arg2 + ">");
      break;
  }
  if (s.auto_run) {
    int cfg = s.current_printer;
    // The range test must come first, as cfg indexes the table from 1. An entry with printer 0 is
    // not loaded.
    if (cfg >= 1 && cfg <= prt::kConfigEntries && v.job.tables.pconfig[cfg].printer != 0)
      prt::load_config_printer(rt, v.job.tables, cfg, v.job.printer, v.job.files);
  }
  // The dispatch takes the function letter in either case; from here on the line starts with the
  // capital.
  if (!s.stateline.empty()) s.stateline[0] = scr::upper(s.stateline[0]);
}

void default_run_job(Vantex& v) {
  v.rt.screen.clear_screen(11);
  // Installed before the dispatch, so that a critical error while a printer is loaded there also
  // gets the box.
  prt::install_critical_handler(v.rt);
  dispatch_stateline(v);
  menu::Menus menus(v.print);
  menus.main_menu();
  dos::set_critical_handler({});
}

void exit_with_message(Vantex& v, int code, const std::string& text) {
  sys::Runtime& rt = v.rt;
  // A fatal error during the clean-up comes back in through the exit routine. The flag makes that
  // second call skip the clean-up and go straight to the end of the process.
  if (!v.exiting) {
    v.exiting = true;
    rt.set_program_code(kProgramCode);
    // A hand-over has written both slots: the loader runs its program first.
    if (!v.print.handed_over) rt.set_next_command(v.saved_return);
    v.report.free_values();
    rt.free_shared_buffers();
    sys::common_exit_screen(rt, code, text);
  }
  plat::end_program(code, text);
}

}  // namespace vtx
