#include "formpad/screens/screen_support.h"

#include <string>

#include "formpad/app/exit_path.h"
#include "formpad/app/safekeeping.h"
#include "formpad/app/startup.h"
#include "platform/machine.h"
#include "shared/report_lock.h"

namespace fp {

void clear_prompt_row(sys::Runtime& rt) { rt.screen.put_text(24, 0, std::string(22, ' '), colour::kBlank); }

bool save_refused(sys::Runtime& rt, const LoopState& st) {
  if (st.save_refused.empty()) return false;
  rt.screen.put_text(24, 0, std::string(80, ' '), colour::kBlank);
  rt.screen.put_text(24, 1, st.save_refused.substr(0, 78), 9);
  plat::ring_bell();
  return true;
}

bool save_report_and_addendum(Formpad& fp) {
  if (save_refused(fp.rt, fp.st)) return false;
  // The pair as one version for a print job that reads it now.
  const rpt::PairLock pair(report_path(fp), rpt::PairLock::Mode::kWrite);
  fp.st.pair_locked = true;
  const bool addendum_saved = fp.addendum.save(fp.rt, fp.st.report_name);
  bool report_saved = false;
  for (;;) {
    const std::string path = report_path(fp);
    const int result = fp.report.save(path, fp.rt);
    if (result == rpt::kSaved) {
      report_saved = true;
      break;
    }
    const std::string why = fp.report.save_problem();
    if (result == rpt::kSaveGivenUp || !sys::write_error_prompt(fp.rt, path)) {
      // Given up: the values stay on screen, and the user reads what kept
      // them off the disk.
      fp.rt.screen.message_line(("Report not saved: " + why).substr(0, 79), fp.rt.kb);
      break;
    }
  }
  fp.st.pair_locked = false;
  keep_unsaved_work(fp, report_saved);
  return report_saved && addendum_saved;
}

void show_help_topic(sys::Runtime& rt, int page) {
  rt.screen.show_help(rt.module.help_file, page, rt.kb, rt.bufs.work_buf);
}

}  // namespace fp
