#include "formpad/app/exit_path.h"

#include "formpad/app/report_claim.h"
#include "formpad/app/safekeeping.h"
#include "formpad/app/startup.h"
#include "formpad/screens/popups.h"
#include "formpad/screens/screen_support.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace fp {

std::string with_extension(const std::string& path, const std::string& ext) {
  // Only the file name's point counts: a directory may have one too.
  size_t name_start = path.find_last_of("\\:");
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  size_t point = path.find('.', name_start);
  return path.substr(0, point) + "." + ext;
}

std::string backup_path(const std::string& report_path, const std::string& form_code) {
  return with_extension(report_path, ldr::companion_extension(form_code, 'K'));
}

namespace {

// Drive, directory and program name from the loader block, a blank, the report.
std::string program_command(const ldr::LoaderSegment& seg, ldr::PathId path, int program_offset,
                            const std::string& report_name) {
  return seg.path_text(path) + seg.text(program_offset, ldr::kProgramNameSize) + " " + report_name;
}

}  // namespace

std::string own_command(const ldr::LoaderSegment& seg, const std::string& report_name) {
  return program_command(seg, ldr::ENTRY_PATH, ldr::kEntryProgram, report_name);
}

std::string print_command(const ldr::LoaderSegment& seg, const std::string& report_name) {
  return program_command(seg, ldr::PRINT_PATH, ldr::kPrintProgram, report_name);
}

std::string selector_command(const ldr::LoaderSegment& seg, const sys::ModuleRecord& module) {
  return seg.byte(ldr::kSelectorAlt) ? "selvo.exe" : module.selector_program;
}

void install_exit_routine(Formpad& fp) {
  sys::ExitRoutines& h = fp.rt.on_exit;
  h.exit_routine = [&fp](int code, const std::string& message) { common_exit(fp, code, message); };
  h.pre_save = [&fp] {
    (void)commit_typing(fp);
    (void)fp.addendum.save(fp.rt, fp.st.report_name);
  };
  // Every save carries the position the next start resumes at.
  fp.report.before_save = [&fp](rpt::Report&) { write_resume_state(fp); };
  h.save_report = [&fp](std::string& path) {
    path = report_path(fp);
    // A report that must not be saved counts as saved: there is nothing to retry.
    if (!fp.st.save_refused.empty()) return true;
    const int result = fp.report.save(path, fp.rt);
    keep_unsaved_work(fp, result == rpt::kSaved);
    // Given up at "Disk Full!": nothing to retry either.
    return result != rpt::kSaveFailed;
  };
  install_stop_save(fp);
  h.loop_active = &fp.st.loop_active;
}

void common_exit(Formpad& fp, int code, const std::string& message) {
  sys::Runtime& rt = fp.rt;
  // Nothing may end the program a second time from here.
  rt.on_exit.exit_routine = nullptr;
  rt.on_exit.loop_active = nullptr;
  fp.addendum.free_pool();
  release_report(fp);
  fp.report.free_values();
  rt.free_shared_buffers();
  sys::common_exit_screen(rt, code, message);
  restore_ctrl_c_handler();
  rt.screen.normal_cursor();
  plat::end_program(code, message);
}

void write_resume_state(Formpad& fp) {
  const LoopState& st = fp.st;
  fp.report.resume.section = st.cur_section;
  fp.report.resume.page = static_cast<uint8_t>(st.cur_page);
  fp.report.resume.field = static_cast<uint8_t>(st.cur_field);  // -1 is kept as 255
}


bool save_report_with_retry(Formpad& fp) {
  sys::Runtime& rt = fp.rt;
  if (save_refused(fp.rt, fp.st)) {
    // The user reads why before the program goes on.
    rt.kb.get_key();
    return false;
  }
  const std::string path = report_path(fp);
  if (rt.seg().byte(ldr::kKeepBackup) && dos::exists(path)) {
    rpt::keep_backup(path, backup_path(path, rt.seg().form_code()));
  }
  return save_report_and_addendum(fp);
}

std::string hand_over(Formpad& fp, uint16_t exit_key) {
  sys::Runtime& rt = fp.rt;
  const std::string& name = fp.st.report_name;
  if (exit_key == kAltP) {
    std::string next = print_command(rt.seg(), name);
    std::string back = own_command(rt.seg(), name);
    if (fp.st.print_from_screen && !is_first_group(fp.st.cur_section)) back += " " + std::string(kPrintReturnWord);
    // A cut command would start the wrong program or report: refuse it.
    if (next.size() <= static_cast<size_t>(ldr::kSlotMaxText) &&
        back.size() <= static_cast<size_t>(ldr::kSlotMaxText)) {
      rt.set_next_command(next);
      rt.set_return_command(back);
      return "Loading Print Program...";
    }
  }
  rt.set_next_command(selector_command(rt.seg(), rt.module));
  return "Loading File Selector...";
}

void delete_review_file(Formpad& fp) {
  std::string review = with_extension(fp.rt.make_path(ldr::DATPATH, fp.st.report_name), "$R$");
  dos::remove(review);
}

namespace {

// Saves before leaving. A save that did not work (the user was told why)
// keeps the user in the form unless the user confirms leaving without the
// changes; false to stay.
bool save_before_leaving(Formpad& fp) {
  for (;;) {
    if (save_report_with_retry(fp)) return true;
    // A report that must not be saved said so itself.
    if (!fp.st.save_refused.empty()) return true;
    switch (ask_exit_without_saving(fp.rt)) {
      case ExitAnswer::kStay: return false;
      case ExitAnswer::kSaveAndLeave: continue;
      case ExitAnswer::kLeave:
        // The recovery copy was written when the save failed; it is
        // offered at the next start.
        fp.rt.screen.message_line(
            write_recovery_copy(fp)
                ? "The changes were not saved; they are offered back when the report is opened again."
                : "The changes were not saved, and no copy of them could be kept either.",
            fp.rt.kb);
        return true;
    }
  }
}

}  // namespace

void exit_sequence(Formpad& fp) {
  LoopState& st = fp.st;
  if (st.save_on_exit) {
    st.leaving = true;
    const bool leave = save_before_leaving(fp);
    st.leaving = false;
    if (!leave) return;
  } else {
    drop_recovery_copy(fp);  // the user chose to leave the changes
  }
  std::string message = hand_over(fp, st.last);
  delete_review_file(fp);
  common_exit(fp, 0, message);
}

uint16_t stay_in_form(Formpad& fp) {
  LoopState& st = fp.st;
  st.last = 0;
  st.start_in_menu = false;
  if (is_first_group(st.cur_section)) {
    st.resume_valid = 1;
    st.resume_section = st.cur_section;
    st.resume_page = st.cur_page;
    st.resume_field = st.cur_field;
    return st.cur_section;
  }
  // A screen of sections D-G is entered through the main menu.
  if (is_section_letter(st.cur_section)) {
    st.menu_resume_section = st.cur_section;
    st.menu_resume_page = st.cur_page;
    st.menu_resume_field = st.cur_field;
  }
  st.start_in_menu = true;
  return scr::key::kEnter;
}

}  // namespace fp
