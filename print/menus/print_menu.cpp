// The main print menu: the PAK items A to I, the printer, the copies.
#include "platform/machine.h"
#include "print/console/message_box.h"
#include "print/devices/printer_defs.h"
#include "print/job/print_job.h"
#include "print/menus/menu_keys.h"
#include "print/menus/print_menus.h"
#include "print/output/printer_output.h"
#include "shared/key_actions.h"
#include "shared/runtime.h"

namespace menu {

namespace {

namespace key = scr::key;

// clang-format off
enum class MainOp : uint8_t {
  kHelp, kSelect, kPrevious, kNext, kVersion, kTrace, kNextPrinter, kPrinterCheck, kPreview, kConfig, kStop,
  kPrint, kBeep,
};

// What an upper-cased key does in the main print menu.
MainOp classify_main(uint16_t k, char last_item, bool diagnostic) {
  if (k >= 'A' && k <= last_item) return MainOp::kSelect;
  if (k >= '1' && k <= '9') return MainOp::kPrint;
  switch (k) {
    case key::kAltH: return MainOp::kHelp;
    case key::kUp: case key::kF5: case key::kCtrlE: return MainOp::kPrevious;
    case key::kDown: case key::kF9: case key::kCtrlX: return MainOp::kNext;
    case key::kAltT: return MainOp::kVersion;
    case key::kAlt7: return diagnostic ? MainOp::kTrace : MainOp::kBeep;
    case key::kAltA: return MainOp::kNextPrinter;
    case key::kAltC: return MainOp::kPrinterCheck;
    case key::kAltV: return MainOp::kPreview;
    case 'S': return MainOp::kConfig;
    case key::kF3: case key::kEsc: return MainOp::kStop;
    case key::kEnter: case key::kAlt0: return MainOp::kPrint;
    default: return MainOp::kBeep;
  }
}

// clang-format on
}  // namespace

// One function per action of the main print menu.
struct Menus::MainKeys {
  static job::JobSettings& settings(Menus& m) { return m.r_.job.settings; }
  static const job::Item& item(Menus& m) { return m.r_.job.items[settings(m).selected_item - 'A']; }
  // The lines that show the printer and what the item prints.
  static void printer_lines(Menus& m) {
    m.prompt_line(kMainMenu);
    m.show_printer_list(17, 3);
    m.show_top_line();
  }

  static Flow help(Menus& m, uint16_t k) {
    m.handle_common(k, kMainMenu);
    return Flow::kStay;
  }
  static Flow select(Menus& m, uint16_t k) {
    if (!m.r_.job.items[k - 'A'].available) {
      plat::ring_bell();
      return Flow::kStay;
    }
    settings(m).selected_item = static_cast<char>(k);
    m.draw_items();
    printer_lines(m);
    return Flow::kStay;
  }
  static Flow previous(Menus& m, uint16_t) {
    m.next_item(-1);
    return Flow::kStay;
  }
  static Flow next(Menus& m, uint16_t) {
    m.next_item(1);
    return Flow::kStay;
  }
  static Flow version(Menus& m, uint16_t) {
    diag::version_screen(m.r_);
    m.draw_main(true);
    return Flow::kStay;
  }
  static Flow trace(Menus& m, uint16_t) {
    m.r_.trace = !m.r_.trace;
    m.show_top_line();
    return Flow::kStay;
  }
  static Flow next_printer(Menus& m, uint16_t) {
    job::JobSettings& s = settings(m);
    const int n = m.r_.job.tables.config_count;
    s.current_printer = s.current_printer >= n ? 1 : s.current_printer + 1;
    // A printer the user picks holds: the item's own printer match would
    // take it back at the next item.
    s.config_check = false;
    m.miscinfo(3);
    printer_lines(m);
    return Flow::kStay;
  }
  static Flow printer_check(Menus& m, uint16_t) {
    job::JobSettings& s = settings(m);
    s.config_check = !s.config_check;
    m.miscinfo(3);
    printer_lines(m);
    return Flow::kStay;
  }
  static Flow preview(Menus& m, uint16_t) {
    if (item(m).path)
      m.preview(false);
    else
      plat::ring_bell();
    m.draw_main(true);
    return Flow::kStay;
  }
  static Flow config(Menus& m, uint16_t) {
    if (m.config_menu(0, true) == key::kF3) return Flow::kEndJob;
    m.draw_main(true);
    return Flow::kStay;
  }
  static Flow stop(Menus& m, uint16_t) { return prt::stop_prompt(m.r_.rt) ? Flow::kEndJob : Flow::kStay; }
  // Enter on item B or D without a PAK of its own opens the single page
  // menu of item A's or item C's pages; otherwise the item prints.
  static Flow print(Menus& m, uint16_t k) {
    job::JobSettings& s = settings(m);
    const job::Item& it = item(m);
    const bool b_menu = s.selected_item == 'B' && !it.path;
    const bool d_menu = s.selected_item == 'D' && !it.path && m.r_.job.items[2].path;
    if (k == key::kEnter && (b_menu || d_menu)) {
      if (m.dopmenu2() == key::kF3) return Flow::kEndJob;
      m.draw_main(true);
      return Flow::kStay;
    }
    const char copies = m.copies_key(k);
    if (!copies) return refuse();
    if (it.path) {
      m.print_item(copies);
      m.draw_main(true);
    } else {
      s.inf_copies = false;
      m.miscinfo(3);
      plat::ring_bell();
    }
    return Flow::kStay;
  }
  static Flow beep(Menus&, uint16_t) { return refuse(); }
};

namespace {

using MainEntry = scr::ActionEntry<MainOp, Flow (*)(Menus&, uint16_t)>;
using MK = Menus::MainKeys;
// In the order of MainOp.
constexpr MainEntry kMainActions[] = {
    {MainOp::kHelp, MK::help},
    {MainOp::kSelect, MK::select},
    {MainOp::kPrevious, MK::previous},
    {MainOp::kNext, MK::next},
    {MainOp::kVersion, MK::version},
    {MainOp::kTrace, MK::trace},
    {MainOp::kNextPrinter, MK::next_printer},
    {MainOp::kPrinterCheck, MK::printer_check},
    {MainOp::kPreview, MK::preview},
    {MainOp::kConfig, MK::config},
    {MainOp::kStop, MK::stop},
    {MainOp::kPrint, MK::print},
    {MainOp::kBeep, MK::beep},
};
static_assert(scr::in_action_order(kMainActions, MainOp::kBeep), "one action per MainOp, in the order of MainOp");

}  // namespace

void Menus::draw_main(bool with_prompt) {
  scr::Screen& sc = r_.rt.screen;
  menu_head(kMainMenu, job::kMainTitle);
  sc.clear_rect(11, 14, 1, 15, 78);
  sc.put_text(4, 3, "Print:", 4);
  for (int i = 0; i < job::kItems; ++i)
    if (r_.job.items[i].available) m_.last_item = static_cast<char>('A' + i);
  draw_items();
  if (with_prompt) prompt_line(kMainMenu);
  show_printer_list(17, 3);
  miscinfo(3);
  show_top_line();
  // What the last print run printed where.
  if (const std::string printed = prt::printed_text(r_.out); !printed.empty()) sc.put_text_cut(16, 3, printed, 8, 75);
  sc.put_text(15, 68, "ALT-H HELP", 2);
  sc.put_text(15, 3, "Enter: _        A-  Select PAK   RETURN Execute   ESC Exit", 6);
  sc.put_char(15, 21, m_.last_item, 6);
  sc.set_cursor(15, 10);
}

void Menus::next_item(int step) {
  job::JobSettings& s = r_.job.settings;
  int i = s.selected_item - 'A';
  for (int n = 0; n < job::kItems; ++n) {
    i = (i + step + job::kItems) % job::kItems;
    if (r_.job.items[i].available) break;
  }
  s.selected_item = static_cast<char>('A' + i);
  draw_items();
  prompt_line(kMainMenu);
  show_printer_list(17, 3);
  show_top_line();
}

void Menus::main_menu() {
  run::MenuScreen* old = r_.menu;
  r_.menu = this;
  scr::Screen& sc = r_.rt.screen;
  diag::job_start_check(r_);
  draw_main(true);
  for (;;) {
    sc.set_cursor(15, 10);
    uint16_t raw = r_.rt.kb.get_key_or_press();
    if (raw == key::kMousePress) {
      // A click on an item's line selects it, as its letter would; the wheel moves the selection.
      const plat::MouseReport& p = r_.rt.kb.last_press;
      if (p.button == plat::MouseReport::kWheelUp)
        raw = key::kUp;
      else if (p.button == plat::MouseReport::kWheelDown)
        raw = key::kDown;
      else if (p.row >= 4 && p.row < 4 + job::kItems && p.col >= 10 && r_.job.items[p.row - 4].available)
        raw = static_cast<uint16_t>('A' + (p.row - 4));
      else
        continue;
    }
    // The hidden key sequence: a key 255 or 254, then the access code.
    switch (diag::sequence_key(m_.diag, raw)) {
      case diag::Sequence::kGoingOn: continue;
      case diag::Sequence::kWrong: plat::ring_bell(); continue;
      case diag::Sequence::kComplete:
        r_.diagnostic = !r_.diagnostic;
        diag::unlock_settings(r_.job.st);
        draw_main(true);
        continue;
      case diag::Sequence::kNotMine: break;
    }
    uint16_t k = upper_key(raw);
    if (k == '^') k = key::kEnter;
    if (diag::diagnostic_key(r_, m_.diag, k)) {
      sc.clear_screen(11);
      draw_main(true);
      continue;
    }
    if (k >= 32 && k < 127) sc.put_char(15, 10, static_cast<char>(k), 7);
    const MainOp op = classify_main(k, m_.last_item, r_.diagnostic);
    if (scr::action_of(kMainActions, op)(*this, k) == Flow::kEndJob) {
      end_job();
      break;
    }
  }
  r_.menu = old;
}

void Menus::print_item(char copies_key) {
  scr::Screen& sc = r_.rt.screen;
  job::JobSettings& s = r_.job.settings;
  const std::string path = *r_.job.items[s.selected_item - 'A'].path;
  r_.copies_key = copies_key;
  r_.first_page = true;
  sc.clear_rect(11, s.main_rows.first, 1, s.main_rows.second, 78);
  show_copies_line('1', copies_key, ' ', 1);
  prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
  laser_order();
  run::propak(r_, path, run::kLoadOnly, false, 0, 0);
  run::config_ok(r_, 0);
  // The begin command goes to the opened printer, the end command before
  // it is closed: run the other way round they would reach nothing.
  prt::begin_document(r_);
  prt::prtopen(r_);
  prt::begin_run(r_);
  char n = '1';
  for (;;) {
    // An automatic run goes on at the copy of its stateline; otherwise the
    // copy is recorded for the stateline.
    if (s.auto_run)
      n = r_.carried.main_copy;
    else
      r_.carried.main_copy = n;
    show_copies_line(n, 0, 0, 2);
    r_.copy_char = n;
    if (run::doprint(r_, s.main_rows.first, 3, path, run::kAllBlocks) == run::kStopped) break;
    if (s.inf_copies) {
      n = n == '9' ? '1' : static_cast<char>(n + 1);
      continue;
    }
    if (n >= copies_key) break;
    ++n;
  }
  prt::end_run(r_);
  prt::prtclose(r_);
  prt::end_document(r_);
  restore_order();
  run_done();
}

}  // namespace menu
