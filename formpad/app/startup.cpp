#include "formpad/app/startup.h"

#include <signal.h>

#include <ctime>

#include "formpad/app/buffer_pool.h"
#include "formpad/app/exit_path.h"
#include "formpad/app/report_claim.h"
#include "formpad/app/safekeeping.h"
#include "platform/machine.h"
#include "shared/custom_fields.h"
#include "shared/report_damage.h"
#include "shared/report_name.h"

namespace fp {

namespace {

void ignore_ctrl_c(int) {
  // Put back at once: some systems reset a handler when it runs.
  ::signal(SIGINT, ignore_ctrl_c);
}

// A saved position names a screen of its section and a field of that
// screen's table (255: none). A damaged or foreign header may hold anything:
// such a position is not resumed to.
bool position_exists(const rpt::ResumeState& saved) {
  int page = 0;
  for (const form::TableInfo& t : form::kTables) {
    if (t.section != static_cast<char>(saved.section)) continue;
    if (page++ == saved.page) return saved.field == 255 || saved.field < t.count;
  }
  return false;
}

// The header numbers and the saved position, when the checksum says the
// header belongs to the values.
void take_header_position(Formpad& fp) {
  rpt::Report& r = fp.report;
  if (r.checksum_matches()) {
    r.adopt_header_values(true);
    rpt::ResumeState saved = r.header_resume();
    // Back from printing on a screen of sections D-G: the main menu enters it.
    if (scr::equal_no_case(fp.st.second_arg, kPrintReturnWord) && !is_first_group(saved.section) &&
        is_section_letter(saved.section) && position_exists(saved)) {
      fp.st.menu_resume_section = saved.section;
      fp.st.menu_resume_page = saved.page;
      fp.st.menu_resume_field = saved.field == 255 ? -1 : saved.field;
    }
    if (is_first_group(saved.section) && position_exists(saved)) {
      fp.st.resume_valid = 1;
      fp.st.resume_section = saved.section;
      fp.st.resume_page = saved.page;
      fp.st.resume_field = saved.field == 255 ? -1 : saved.field;
    }
  }
}

}  // namespace

void install_ctrl_c_handler() { ::signal(SIGINT, ignore_ctrl_c); }
void restore_ctrl_c_handler() { ::signal(SIGINT, SIG_DFL); }

std::string report_path(Formpad& fp) { return fp.rt.report_path(fp.st.report_name); }

Opened open_report(Formpad& fp) {
  rpt::Report& r = fp.report;
  r.client_no = 0;
  r.appr_no = 0;
  r.rappr_no = 0;
  std::string path = report_path(fp);
  const bool loaded = r.load(path).ok();
  if (!loaded && r.header_old_format()) {
    common_exit(fp, 1, "First Run Maint to Convert Old " + fp.rt.seg().form_code() + " File.");
  }
  const std::string fault = rpt::damage_text(r);
  if (!fault.empty()) {
    // A file that is there but cannot be read whole: kept under a second
    // name before anything saves over it, and the user is told.
    const std::string kept = rpt::keep_damaged_copy(path);
    std::string outcome;
    if (rpt::damage_left_values(r) && !kept.empty()) {
      // The field the file ends in keeps what could be read of it.
      if (!loaded) r.clear_from(r.fields_read() + 1, fp.rt.num);
      outcome = "The values that could be read are shown; saving keeps them.";
    } else {
      fp.st.save_refused = "Report " + fp.st.report_name + " not saved: it could not be read when opened";
      outcome = "It will not be saved over; an empty form is shown.";
    }
    rpt::show_report_message(fp.rt, rpt::damage_message(fp.st.report_name, fault, kept, outcome));
    if (!fp.st.save_refused.empty()) {
      r.start_new(fp.rt.num);
      return Opened::kNew;
    }
    return Opened::kExisting;
  }
  if (!loaded) {
    r.start_new(fp.rt.num);
    return Opened::kNew;
  }
  take_header_position(fp);
  return Opened::kExisting;
}

uint16_t start_up(Formpad& fp, const std::vector<std::string>& args) {
  sys::Runtime& rt = fp.rt;
  LoopState& st = fp.st;
  st.started = std::time(nullptr);
  // Print Screen is served from the key-wait loop; Ctrl-C is harmless.
  rt.kb.print_screen_service = plat::print_screen_service;
  install_ctrl_c_handler();
  st.loop_active = false;
  // The exit path is formpad's own from here on (fatal errors included).
  install_exit_routine(fp);
  // Video segment, loader segment and map file.
  rt.startup_check(ldr::kProgramCode);

  if ((rt.seg().byte(ldr::kAccessFlags) & 0x05) == 0) common_exit(fp, 255, "Access Denied");

  rt.allocate_shared_buffers();
  install_buffer_pool(fp);
  fp.addendum.init_pool();
  fp.screen = ScreenState{};
  fp.old = OldValue{};
  st.autosave_count = rt.seg().byte(ldr::kAutosaveEvery);

  st.resume_section = -1;
  st.resume_page = 0;
  st.resume_field = -1;
  st.return_field = -1;
  st.resume_valid = 0;
  st.save_on_exit = 1;
  st.start_in_menu = false;

  if (args.empty()) common_exit(fp, 0, "Loading Previous Program...");
  // Only a report name: nothing outside the reports' folders, no device.
  if (const std::string problem = rpt::report_name_problem(args[0]); !problem.empty()) {
    rpt::show_report_message(rt, {"Not a report name: " + args[0].substr(0, 60), problem});
    rt.set_next_command(selector_command(rt.seg(), rt.module));
    common_exit(fp, 0, "Loading File Selector...");
  }
  // A name given without its extension is a report of this form.
  st.report_name = rpt::with_form_extension(args[0], rt.seg().form_code());
  st.second_arg = args.size() > 1 ? args[1] : "";
  form::read_custom_fields(fp.def, rt.num);
  fp.report.allocate_values(&rt);
  // Building the report path tells whether it fits its buffer; a path cut
  // to fit names another file: neither read nor write it.
  report_path(fp);
  if (rt.path_was_cut()) common_exit(fp, 1, "Report path too long");
  st.cur_field = -1;

  // One formpad per report: a second one goes back to the file selector.
  if (claim_report(fp) == ReportClaim::kInUse) {
    rpt::show_report_message(rt, {"Report in use on another workstation"});
    rt.set_next_command(selector_command(rt.seg(), rt.module));
    common_exit(fp, 0, "Loading File Selector...");
  }

  Opened opened = open_report(fp);
  fp.addendum.load(fp.rt, fp.st.report_name);
  if (offer_saved_work(fp)) {
    opened = Opened::kExisting;
    take_header_position(fp);
  }
  uint16_t first_key;
  if (opened == Opened::kExisting && !scr::equal_no_case(st.second_arg, "create")) {
    first_key = scr::key::kEnter;
    if (!st.resume_valid) st.start_in_menu = true;
  } else {
    first_key = 'A';
  }

  if (is_first_group(first_key)) {
    st.resume_section = -1;
    st.resume_page = 0;
    st.resume_field = -1;
    st.return_field = -1;
  } else if (!st.start_in_menu) {
    first_key = static_cast<uint16_t>(st.resume_section);
    st.resume_valid = 1;
  }

  fp.pool.reset();
  return first_key;
}

}  // namespace fp
