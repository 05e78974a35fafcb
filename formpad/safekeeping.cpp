/*
 * Keeps unsaved work from being lost through a crash or a dropped connection. While fields are
 * edited, a recovery copy is written beside the report at limited intervals; on a stop request the
 * report itself is saved and a note left, with the recovery copy as the fallback. At the next
 * start offer_saved_work shows the note and offers the copy. The pending flag and the time of the
 * last copy, both in fp.st, link these steps, and a refused save stops the copies from being
 * written or offered.
 */
#include "formpad/safekeeping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "formpad/exit_path.h"
#include "formpad/marks.h"
#include "formpad/report_claim.h"
#include "formpad/startup.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/safe_replace.h"
#include "shared/report_damage.h"

namespace fp {

namespace {

// Without a clock the time stays 0, so no interval ever seems to pass after the first copy.
int64_t now_ms() {
  plat::Machine& m = plat::machine();
  return m.clock ? m.clock->monotonic_ms() : 0;
}

bool exists(const std::string& host) {
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0;
}

std::string file_bytes(const std::string& host) {
  std::string out;
  if (std::FILE* f = std::fopen(host.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// The stop request: the normal safe save, nothing asked, and a note for the
// next start. A save that fails leaves the recovery copy instead.
void save_on_stop(Formpad& fp) {
  const LoopState& st = fp.st;
  // Nothing is written unless the command loop is active, saving on exit is on and no save has
  // been refused.
  if (!st.loop_active || !st.save_on_exit || !st.save_refused.empty()) return;
  // The text being typed goes in as it stands.
  if (st.editing) {
    // Text being typed is still in the editor and not in the record, so it has to be stored before
    // the save to be part of it.
    const std::string_view typed = fp.editor.text();
    set_field_value(*st.editing, typed.substr(0, st.editing->width));
  }
  // The report first, then the addendum, neither asking anything.
  rpt::SaveUi quiet;
  if (fp.report.save(report_path(fp), quiet) == 0) {
    const std::string note = "saved when the connection was lost\n";
    (void)dos::replace_host_file(hangup_note_file(fp), {reinterpret_cast<const uint8_t*>(note.data()), note.size()});
    drop_recovery_copy(fp);
  } else {
    write_recovery_copy(fp);
  }
  fp.addendum.save(fp, false);
  // The claim goes last, so it still covers the report while the files are being written.
  release_report(fp);
}

}  // namespace

std::string beside_report(Formpad& fp, const char* suffix) {
  const auto host = dos::host_path(report_path(fp), false);
  if (!host) return "";
  // "/data/REPORT" with ".recovery" gives "/data/.REPORT.recovery". Without a slash, npos + 1
  // wraps to 0, and the whole path is taken as the name.
  const size_t slash = host->find_last_of('/');
  return host->substr(0, slash + 1) + "." + host->substr(slash + 1) + suffix;
}

std::string recovery_file(Formpad& fp) { return beside_report(fp, ".recovery"); }
std::string hangup_note_file(Formpad& fp) { return beside_report(fp, ".saved-on-hangup"); }

void install_stop_save(Formpad& fp) {
  // The handler holds fp by reference, so fp must live as long as the handler can be called.
  plat::machine().on_stop = [&fp](int) { save_on_stop(fp); };
}

void write_recovery_copy(Formpad& fp) {
  if (!fp.st.save_refused.empty()) return;
  const std::string file = recovery_file(fp);
  if (file.empty()) return;
  write_resume_state(fp);
  const std::vector<uint8_t> bytes = fp.report.image();
  // A failed write leaves the copy pending, but the time is stamped either way, so the next try
  // through field_left also waits for the interval.
  if (dos::replace_host_file(file, bytes) == 0) fp.st.recovery_pending = false;
  fp.st.recovery_written_ms = now_ms();
}

void field_left(Formpad& fp, bool changed) {
  LoopState& st = fp.st;
  // The flag outlasts the call: a change held back by the interval is written when a later field
  // is left, even if that one is unchanged.
  if (changed) st.recovery_pending = true;
  if (!st.recovery_pending) return;
  // A negative time means no copy has been written yet, so the first change is written at once.
  if (st.recovery_written_ms >= 0 && now_ms() - st.recovery_written_ms < kRecoveryEveryMs) return;
  write_recovery_copy(fp);
}

void drop_recovery_copy(Formpad& fp) {
  fp.st.recovery_pending = false;
  const std::string file = recovery_file(fp);
  if (!file.empty()) ::unlink(file.c_str());
}

bool offer_saved_work(Formpad& fp) {
  sys::Runtime& rt = fp.rt;
  const std::string note = hangup_note_file(fp);
  if (exists(note)) {
    ::unlink(note.c_str());
    rpt::show_report_message(rt, {"Report saved when the connection was lost"});
  }
  const std::string rec = recovery_file(fp);
  // After a refused save the copy is not offered, but it stays on disk.
  if (!exists(rec) || !fp.st.save_refused.empty()) return false;
  const std::string path = report_path(fp);
  const auto host = dos::host_path(path, false);
  // A copy equal to the report holds nothing unsaved.
  if (host && file_bytes(*host) == file_bytes(rec)) {
    drop_recovery_copy(fp);
    return false;
  }
  const std::string prompt = "Recover unsaved changes <Y/N>?";
  rt.screen.put_text(23, 0, std::string(80, ' '), 11);
  rt.screen.put_text(23, 1, prompt, 9);
  // The prompt takes columns 1 to 30, so the cursor lands on 32 with one blank between.
  rt.screen.set_cursor(23, 1 + static_cast<int>(prompt.size()) + 1);
  plat::ring_bell();
  const uint16_t k = rt.kb.get_key_from_set("YN", true);
  rt.screen.put_text(23, 0, std::string(80, ' '), 11);
  if (k != 'Y') {
    drop_recovery_copy(fp);
    return false;
  }
  bool taken = false;
  if (std::FILE* f = std::fopen(rec.c_str(), "rb")) {
    taken = fp.report.load_stream(f) == 0;
    std::fclose(f);
  }
  // A failed read may already have altered the report in memory, so it is loaded again from its
  // own file.
  if (!taken) {
    // A copy cut short by the crash itself: the report as it was saved.
    (void)fp.report.load(path);
    rpt::show_report_message(rt, {"The unsaved changes could not be read; the report is shown as saved."});
    drop_recovery_copy(fp);
    return false;
  }
  // Kept until the recovered values are saved.
  fp.st.recovery_pending = false;
  return true;
}

}  // namespace fp
