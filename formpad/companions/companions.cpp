/*
 * Lets the user pick a drawing program and leaves formpad for it. Both hand-overs save the report
 * and addendum first, check that the program exists, build the command to run next and the one
 * that brings formpad back, and pass both to hand_over_to, which stores them and exits. Control
 * therefore returns to draw_menu only when nothing was chosen or a popup told why the hand-over
 * was refused. The sketch route also writes an information file and changes the current directory,
 * just before exiting, once both commands are known to fit.
 */
#include "formpad/companions/companions.h"

#include <cstdio>
#include <span>
#include <cstdlib>
#include <string>

#include "formpad/app/exit_path.h"
#include "formpad/app/formpad_state.h"
#include "formpad/app/safekeeping.h"
#include "formpad/app/startup.h"
#include "formpad/companions/companion_commands.h"
#include "formpad/companions/list_menu.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/popups.h"
#include "formpad/screens/screen_support.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/safe_replace.h"
#include "platform/session_env.h"

namespace fp {

namespace {

constexpr int kErrorColour = 9;
constexpr scr::Rect kDrawPopup{10, 22, 14, 58};
constexpr scr::Rect kSketchPopup{10, 20, 15, 59};

// The report and the addendum file are saved before every hand-over; a
// failure does not stop it (the companion works on what is on disk), and
// what was not saved is offered back when formpad comes back.
void save_without_asking(Formpad& fp) {
  (void)fp.addendum.save(fp.rt, fp.st.report_name);
  // Passes on whether the save succeeded, so that a failed one leaves work to offer back.
  keep_unsaved_work(fp, fp.report.save(report_path(fp), fp.rt) == rpt::kSaved);
  fp.rt.screen.put_text(24, 0, std::string(22, ' '), colour::kBlank);
}

// A popup with one or two lines, the bell and a key.
void error_popup(Formpad& fp, scr::Rect box, int col, const std::string& line1, const std::string& line2) {
  sys::Runtime& rt = fp.rt;
  Popup popup(fp.rt.screen, box, kErrorColour);
  // Text is cut to stay left of the box's right edge: 58 - 24 = 34 characters in the draw popup,
  // 59 - 22 = 37 in the sketch popup.
  const int room = box.right - col;
  rt.screen.put_text(12, col, line1.substr(0, static_cast<size_t>(room)), kErrorColour);
  if (!line2.empty()) rt.screen.put_text(13, col, line2.substr(0, static_cast<size_t>(room)), kErrorColour);
  plat::ring_bell();
  rt.kb.get_key();
}

bool fits_a_slot(const std::string& command) { return command.size() <= static_cast<size_t>(ldr::kSlotMaxText); }

// A path from make_path; empty when it did not fit the path buffer (a cut
// path names another file).
std::string whole_path(sys::Runtime& rt, ldr::PathId entry, const std::string& file) {
  // The cut flag is read straight after the call it belongs to, before another path is built.
  std::string p = rt.make_path(entry, file);
  return rt.path_was_cut() ? std::string() : p;
}

// Writes both command slots and ends formpad; refuses, with a popup, a
// command that a slot cannot hold whole.
void hand_over_to(Formpad& fp, const std::string& next, const std::string& back, const std::string& message,
                  scr::Rect box, int col) {
  sys::Runtime& rt = fp.rt;
  // Both commands are checked before either slot is written, so a refusal leaves the slots as they
  // were.
  if (!fits_a_slot(next) || !fits_a_slot(back)) {
    error_popup(fp, box, col, "Error...Command line too long", "(paths over 124 characters)");
    return;
  }
  rt.set_next_command(next);
  rt.set_return_command(back);
  common_exit(fp, 0, message);
}

// The result points into holder, which the caller must keep alive while it uses the text.
const char* draw_argument(sys::Runtime& rt, std::string& holder) {
  holder = rt.seg().text(ldr::kDrawArgument, ldr::kDrawArgumentSize - 1);
  return holder.c_str();
}

companion::SketchFacts sketch_facts(form::FormDef& def) {
  // Table and field numbers here must agree with the screen and field numbers noted at
  // SketchFacts.
  const form::FieldRecord* a = def.table(0);
  const form::FieldRecord* d = def.table(8);
  auto v = [](const form::FieldRecord& r) { return std::string(field_value(r)); };
  companion::SketchFacts f;
  f.client = v(a[0]);
  f.file_no = v(a[1]);
  f.address = v(a[3]);
  f.unit = v(a[4]);
  f.city = v(a[5]);
  f.state = v(a[6]);
  f.zip = v(a[7]);
  f.borrower = v(d[25]);
  return f;
}

// The sketch information file; nothing is said when it cannot be written.
void write_sketch_info(Formpad& fp, const std::string& dir) {
  // With dir "\APEX\" and report "SMITH.ECA" this is "\APEX\SMITH.API".
  const std::string path = dir + companion::base_name(fp.st.report_name) + ".API";
  const std::string text = companion::sketch_info_text(sketch_facts(fp.def));
  (void)dos::replace_file(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Makes dir the current drive and directory, and tells the loader that the
// next command starts there.
void start_next_in(const std::string& dir) {
  if (dos::names_drive(dir)) dos::set_current_drive(dir[0]);
  std::string d = dir;
  // The closing backslash is dropped for chdir, "C:\APEX\" becoming "C:\APEX", but a root keeps
  // it: "\" is too short to match, and "C:" alone would mean that drive's current directory.
  if (d.size() > 1 && d.back() == '\\' && !(d.size() == 3 && dos::names_drive(d))) d.pop_back();
  if (dos::chdir(d) != 0) return;
  const char* file = std::getenv(plat::env::kNextDir);
  if (!file || !*file) return;
  // The directory is read back after the change, so the file gets the place actually reached, not
  // the text of dir.
  if (plat::Stream f{std::fopen(file, "w")}) std::fputs(dos::getcwd().c_str(), f.get());
}

}  // namespace

void Companions::draw_hand_over(Formpad& fp) {
  sys::Runtime& rt = fp.rt;
  save_without_asking(fp);
  const std::string form_code = rt.seg().form_code();
  const bool defaults = ldr::is_defaults_report(fp.st.report_name);
  // The DEFAULTS report has its picture looked for in DEFPATH, other reports in PIMPATH.
  const ldr::PathId picture_dir = defaults ? ldr::DEFPATH : ldr::PIMPATH;
  const std::string picture = whole_path(rt, picture_dir, fp.st.report_name);
  const std::string default_name = "DEFAULTS." + form_code;
  std::string default_picture = companion::with_last_letter(whole_path(rt, ldr::DEFPATH, default_name), 'P');
  // An empty path stays empty through with_last_letter, so the size test catches one that was cut.
  // PIMPATH is then the fallback, and its file is not required to exist.
  if (default_picture.size() <= 1 || !dos::exists(default_picture))
    default_picture = companion::with_last_letter(whole_path(rt, ldr::PIMPATH, default_name), 'P');
  const std::string program = whole_path(rt, ldr::PROGRAM_PATH, companion::kDrawProgram);
  if (program.empty() || !dos::exists(program)) {
    error_popup(fp, kDrawPopup, 24, "Error...Cannot find Draw program", "");
    return;
  }
  // Only the paths have to be whole here; a picture file that does not exist yet does not stop the
  // hand-over.
  if (picture.empty() || default_picture.size() <= 1) {
    error_popup(fp, kDrawPopup, 24, "Error...Command line too long", "(paths over 80 characters)");
    return;
  }
  std::string arg;
  // The picture of "SMITH.ECA" is "SMITH.ECP" in the same directory.
  const std::string next = companion::draw_command(program, companion::with_last_letter(picture, 'P'),
                                                   default_picture, draw_argument(rt, arg));
  hand_over_to(fp, next, own_command(rt.seg(), fp.st.report_name) + " DRAW", "Loading Draw Program...",
               kDrawPopup, 24);
}

void Companions::sketch_hand_over(Formpad& fp) {
  sys::Runtime& rt = fp.rt;
  save_without_asking(fp);
  const std::string dir = companion::sketch_dir(std::getenv(companion::kSketchVariable));
  const std::string program = dir + companion::kSketchProgram;
  if (!dos::exists(program)) {
    error_popup(fp, kSketchPopup, 22, "Error...Cannot find APEX II program", program);
    return;
  }
  // The current directory must be read before start_next_in changes it, or the command would name
  // the sketch program's directory instead.
  const std::string next =
      companion::sketch_command(program, fp.st.report_name, rt.seg().form_code(), dos::getcwd());
  const std::string back = own_command(rt.seg(), fp.st.report_name) + " APEX";
  // Tested here as well as in hand_over_to, because the information file and the directory change
  // come before that call and a refusal must not leave them behind.
  if (!fits_a_slot(next) || !fits_a_slot(back)) {
    error_popup(fp, kSketchPopup, 22, "Error...Command line too long", "(paths over 124 characters)");
    return;
  }
  write_sketch_info(fp, dir);
  start_next_in(dir);
  hand_over_to(fp, next, back, "Loading APEX II Program...", kSketchPopup, 22);
}

bool Companions::draw_menu(Formpad& fp) {
  const ListMenu menu{{9, 31, 15, 48}, "DRAW MENU", 12, 33, 14, {{'1', "1. Drafton"}, {'2', "2. Apex II"}}};
  // The result is the entry's index, not its key: 0 for the first entry, 1 for the second; other
  // values start nothing.
  const int chosen = run_list_menu(fp.rt, menu, 0);
  if (chosen == 0) draw_hand_over(fp);
  if (chosen == 1) sketch_hand_over(fp);
  return true;
}

}  // namespace fp
