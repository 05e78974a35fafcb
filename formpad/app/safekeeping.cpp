#include "formpad/app/safekeeping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "formpad/addendum/addendum_editor.h"
#include "formpad/addendum/addendum_file.h"
#include "formpad/app/exit_path.h"
#include "formpad/app/report_claim.h"
#include "formpad/app/startup.h"
#include "formpad/screens/marks.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/safe_replace.h"
#include "shared/report_damage.h"
#include "shared/report_lock.h"

namespace fp {

namespace {

int64_t now_ms() {
  plat::Machine& m = plat::machine();
  return m.clock ? m.clock->monotonic_ms() : 0;
}

bool exists(const std::string& host) {
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0;
}

// The host name ".NAME<suffix>" beside the file a DOS path names ("" when
// it names no host file).
std::string beside(const std::string& dos_path, const char* suffix) {
  if (dos_path.empty()) return "";
  const auto host = dos::host_path(dos_path, false);
  if (!host) return "";
  const size_t slash = host->find_last_of('/');
  return host->substr(0, slash + 1) + "." + host->substr(slash + 1) + suffix;
}

// Where a recovery copy goes when the drive of the file it stands for takes
// nothing more (a full disk): the user's own state folder, under the copy's
// host path with its slashes turned into "%".
std::string elsewhere(const std::string& copy) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string dir;
  if (state && *state)
    dir = state;
  else if (home && *home)
    dir = std::string(home) + "/.local/state";
  else
    return "";
  std::string name = copy;
  std::replace(name.begin(), name.end(), '/', '%');
  return dir + "/tambo/recovery/" + name;
}

// A recovery copy beside its file, or else in the state folder.
bool put_copy(const std::string& copy, const std::vector<uint8_t>& bytes) {
  const std::string other = elsewhere(copy);
  if (dos::replace_host_file(copy, bytes) == 0) {
    if (!other.empty()) ::unlink(other.c_str());
    return true;
  }
  if (other.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(other).parent_path(), ec);
  return dos::replace_host_file(other, bytes) == 0;
}

void remove_copy(const std::string& copy) {
  ::unlink(copy.c_str());
  if (const std::string other = elsewhere(copy); !other.empty()) ::unlink(other.c_str());
}

// The recovery copy that is there: beside its file or in the state folder
// ("" none).
std::string copy_found(const std::string& copy) {
  if (exists(copy)) return copy;
  const std::string other = elsewhere(copy);
  return exists(other) ? other : "";
}

bool write_report_copy(Formpad& fp) {
  const std::string file = recovery_file(fp);
  if (file.empty()) return false;
  write_resume_state(fp);
  const std::vector<uint8_t> bytes = fp.report.image();
  const bool written = put_copy(file, bytes);
  if (written) fp.st.recovery_pending = false;
  fp.st.recovery_written_ms = now_ms();
  return written;
}

void drop_report_copy(Formpad& fp) {
  fp.st.recovery_pending = false;
  const std::string file = recovery_file(fp);
  if (!file.empty()) remove_copy(file);
}

// The addendum's copy follows its text: written when the text differs from
// the file (and from the copy written last), removed when it does not.
bool write_addendum_copy(Formpad& fp) {
  LoopState& st = fp.st;
  st.addendum_copy_ms = now_ms();
  const std::string file = addendum_recovery_file(fp);
  if (file.empty()) return false;
  if (!fp.addendum.changed_since_save()) {
    remove_copy(file);
    st.addendum_copy.clear();
    return true;
  }
  std::vector<uint8_t> bytes = fp.addendum.image();
  if (bytes == st.addendum_copy && !copy_found(file).empty()) return true;
  if (!put_copy(file, bytes)) return false;
  st.addendum_copy = std::move(bytes);
  return true;
}

void drop_addendum_copy(Formpad& fp) {
  fp.st.addendum_copy.clear();
  const std::string file = addendum_recovery_file(fp);
  if (!file.empty()) remove_copy(file);
}

// The stop request: the normal safe save, nothing asked, and a note for the
// next start when all of it was saved. What the save could not write stays
// in the recovery copies.
void save_on_stop(Formpad& fp) {
  LoopState& st = fp.st;
  // Before the command loop nothing has been typed; a report that must not
  // be saved said so when it was opened.
  if ((!st.loop_active && !st.leaving) || !st.save_refused.empty()) return;
  const bool all_typing_kept = commit_typing(fp);
  if (!st.save_on_exit) {
    // Esc was pressed and the user has not yet said whether to keep the
    // changes: they are kept aside, the report is not saved over.
    (void)write_recovery_copy(fp);
    release_report(fp);
    return;
  }
  rpt::SaveUi quiet;
  std::optional<rpt::PairLock> pair;
  if (!st.pair_locked) pair.emplace(report_path(fp), rpt::PairLock::Mode::kWrite);
  const bool addendum_saved = fp.addendum.save(fp.rt, fp.st.report_name, false);
  const bool report_saved = fp.report.save(report_path(fp), quiet) == rpt::kSaved;
  keep_unsaved_work(fp, report_saved);
  if (report_saved && addendum_saved && all_typing_kept) {
    const std::string note = "saved when the connection was lost\n";
    (void)dos::replace_host_file(hangup_note_file(fp), {reinterpret_cast<const uint8_t*>(note.data()), note.size()});
  }
  release_report(fp);
}

}  // namespace

std::string beside_report(Formpad& fp, const char* suffix) { return beside(report_path(fp), suffix); }

std::string recovery_file(Formpad& fp) { return beside_report(fp, ".recovery"); }
std::string hangup_note_file(Formpad& fp) { return beside_report(fp, ".saved-on-hangup"); }
std::string addendum_recovery_file(Formpad& fp) {
  return beside(add::addendum_write_path(fp.rt, fp.st.report_name), ".recovery");
}

void install_stop_save(Formpad& fp) {
  plat::machine().on_stop = [&fp](int) { save_on_stop(fp); };
}

bool commit_typing(Formpad& fp) {
  if (AddendumEditor* editor = fp.addendum.editing) return editor->commit_typing();
  form::FieldRecord* field = fp.st.editing;
  if (!field) return true;
  std::string typed(fp.editor.text());
  // A document key sequence shows its keys ("~", the numbers) before the
  // cursor; they are not the user's text.
  const size_t keys = static_cast<size_t>(std::max(fp.library.state.keys.typed, 0));
  const size_t cursor = static_cast<size_t>(std::max(fp.editor.text_pos(), 0));
  if (keys > 0 && keys <= cursor && cursor <= typed.size()) typed.erase(cursor - keys, keys);
  set_field_value(*field, std::string_view(typed).substr(0, field->width));
  return true;
}

bool write_recovery_copy(Formpad& fp) {
  if (!fp.st.save_refused.empty()) return false;
  const bool report = write_report_copy(fp);
  const bool addendum = write_addendum_copy(fp);
  fp.st.addendum_pending = false;
  return report && addendum;
}

void keep_unsaved_work(Formpad& fp, bool report_saved) {
  if (!fp.st.save_refused.empty()) return;
  if (report_saved) {
    drop_report_copy(fp);
  } else {
    (void)write_report_copy(fp);
  }
  (void)write_addendum_copy(fp);
  fp.st.addendum_pending = false;
}

void field_left(Formpad& fp, bool changed) {
  LoopState& st = fp.st;
  if (changed) st.recovery_pending = true;
  if (st.addendum_pending && (st.addendum_copy_ms < 0 || now_ms() - st.addendum_copy_ms >= kRecoveryEveryMs)) {
    st.addendum_pending = !write_addendum_copy(fp);
  }
  if (!st.recovery_pending) return;
  if (st.recovery_written_ms >= 0 && now_ms() - st.recovery_written_ms < kRecoveryEveryMs) return;
  (void)write_report_copy(fp);
}

void addendum_edited(Formpad& fp) {
  LoopState& st = fp.st;
  if (!st.save_refused.empty()) return;
  if (st.addendum_copy_ms >= 0 && now_ms() - st.addendum_copy_ms < kRecoveryEveryMs) {
    st.addendum_pending = true;  // written with the next one
    return;
  }
  st.addendum_pending = !write_addendum_copy(fp);
}

void drop_recovery_copy(Formpad& fp) {
  drop_report_copy(fp);
  drop_addendum_copy(fp);
  fp.st.addendum_pending = false;
}

bool offer_saved_work(Formpad& fp) {
  sys::Runtime& rt = fp.rt;
  const std::string note = hangup_note_file(fp);
  if (exists(note)) {
    ::unlink(note.c_str());
    rpt::show_report_message(rt, {"Report saved when the connection was lost"});
  }
  if (!fp.st.save_refused.empty()) return false;
  const std::string rec = copy_found(recovery_file(fp));
  const std::string path = report_path(fp);
  const auto host = dos::host_path(path, false);
  // A copy equal to the file it stands for holds nothing unsaved; a file
  // that cannot be read equals nothing, so its copy stays.
  bool report_copy = !rec.empty();
  if (report_copy && host) {
    const auto saved = plat::read_host_file(*host), copy = plat::read_host_file(rec);
    if (saved && copy && *saved == *copy) {
      drop_report_copy(fp);
      report_copy = false;
    }
  }
  const std::string add_rec = copy_found(addendum_recovery_file(fp));
  std::vector<uint8_t> add_bytes;
  bool addendum_copy = !add_rec.empty();
  if (addendum_copy) {
    auto copy = plat::read_host_file(add_rec);
    if (copy) add_bytes = std::move(*copy);
    if (copy && add_bytes == fp.addendum.image()) {
      drop_addendum_copy(fp);
      addendum_copy = false;
    }
  }
  if (!report_copy && !addendum_copy) return false;
  const std::string prompt = "Recover unsaved changes <Y/N>?";
  rt.screen.put_text(23, 0, std::string(80, ' '), 11);
  rt.screen.put_text(23, 1, prompt, 9);
  rt.screen.set_cursor(23, 1 + static_cast<int>(prompt.size()) + 1);
  plat::ring_bell();
  const uint16_t k = rt.kb.get_key_from_set("YN", true);
  rt.screen.put_text(23, 0, std::string(80, ' '), 11);
  if (k != 'Y') {
    drop_recovery_copy(fp);
    return false;
  }
  // Both copies are kept until what they hold is saved.
  if (addendum_copy && !fp.addendum.take_image(fp.rt, add_bytes)) {
    rpt::show_report_message(rt, {"The unsaved addendum text could not be read; the addendum is shown as saved."});
    drop_addendum_copy(fp);
  }
  if (!report_copy) return false;
  bool taken = false;
  if (plat::Stream f{std::fopen(rec.c_str(), "rb")}) taken = fp.report.load_stream(f.get()).ok();
  if (!taken) {
    // A copy cut short by the crash itself: the report as it was saved.
    (void)fp.report.load(path);
    rpt::show_report_message(rt, {"The unsaved changes could not be read; the report is shown as saved."});
    drop_report_copy(fp);
    return false;
  }
  fp.st.recovery_pending = false;
  return true;
}

}  // namespace fp
