// The configuration menu: the printer, the default copies, the print stage,
// queuing and the page order, each offered while its setting is not locked.
#include "platform/machine.h"
#include "print/console/message_box.h"
#include "print/devices/printer_defs.h"
#include "print/job/print_job.h"
#include "print/menus/menu_keys.h"
#include "print/menus/print_menus.h"
#include "shared/key_actions.h"
#include "shared/runtime.h"

namespace menu {

namespace {

namespace key = scr::key;

// clang-format off
enum class ConfigOp : uint8_t { kBack, kPrinter, kCopies, kStage, kQueue, kOrder, kStop, kBeep };

// What an upper-cased key does in the configuration menu: a locked setting's
// key and F3 entered from elsewhere than the main menu ring the bell.
ConfigOp classify_config(uint16_t k, const prt::PrintSettings& st, bool from_main) {
  switch (k) {
    case key::kEsc: return ConfigOp::kBack;
    case 'P': return ConfigOp::kPrinter;
    case 'C': return st.copies_f == 'N' ? ConfigOp::kCopies : ConfigOp::kBeep;
    case 'S': return locked(st.stage_f) ? ConfigOp::kBeep : ConfigOp::kStage;
    case 'Q': return locked(st.queue_f) ? ConfigOp::kBeep : ConfigOp::kQueue;
    case 'O': return locked(st.order_f) ? ConfigOp::kBeep : ConfigOp::kOrder;
    case key::kF3: return from_main ? ConfigOp::kStop : ConfigOp::kBeep;
    default: return ConfigOp::kBeep;
  }
}

// clang-format on
}  // namespace

// One function per action of the configuration menu.
struct Menus::ConfigKeys {
  static Flow back(Menus&) { return Flow::kBack; }
  static Flow printer(Menus& m) {
    scr::Screen& sc = m.r_.rt.screen;
    job::JobSettings& s = m.r_.job.settings;
    sc.clear_rect(11, 11, 1, 22, 78);
    sc.put_text(11, 3, "CHANGE CURRENT PRINTER SELECTED", 4);
    for (;;) {
      sc.put_text(13, 3, "_ Enter number of printer to select.", 1);
      sc.set_cursor(13, 3);
      uint16_t d = m.r_.rt.kb.get_key();
      if (d == key::kEsc) break;
      if (d >= '1' && d < '1' + m.r_.job.tables.config_count) {
        s.current_printer = d - '0';
        prt::load_config_printer(m.r_.rt, m.r_.job.tables, s.current_printer, m.r_.job.printer, m.r_.job.files);
        s.config_check = false;
        break;
      }
      plat::ring_bell();
    }
    m.draw_config();
    return Flow::kStay;
  }
  static Flow copies(Menus& m) {
    scr::Screen& sc = m.r_.rt.screen;
    sc.clear_rect(11, 11, 1, 22, 78);
    sc.put_text(11, 3, "CHANGE COPIES NUMBER", 4);
    sc.put_text(13, 3, "_ Enter new copies number 1 to 9", 1);
    sc.set_cursor(13, 3);
    for (;;) {
      uint16_t d = m.r_.rt.kb.get_key();
      if (d == key::kEsc) break;
      if (d >= '1' && d <= '9') {
        m.r_.job.st.copies_key = static_cast<char>(d);
        break;
      }
      plat::ring_bell();
    }
    m.draw_config();
    return Flow::kStay;
  }
  static Flow stage(Menus& m) {
    prt::PrintSettings& st = m.r_.job.st;
    st.stage_f = st.stage_f == 'F' ? 'D' : 'F';
    m.miscinfo(10);
    m.draw_config();
    return Flow::kStay;
  }
  static Flow queue(Menus& m) {
    prt::PrintSettings& st = m.r_.job.st;
    st.queue_f = st.queue_f == 'N' ? 'F' : 'N';
    m.draw_config();
    return Flow::kStay;
  }
  // NORM, INV, ALT and round.
  static Flow order(Menus& m) {
    prt::PrintSettings& st = m.r_.job.st;
    st.order_f = st.order_f == 'N' ? 'I' : st.order_f == 'I' ? 'A' : 'N';
    m.draw_config();
    return Flow::kStay;
  }
  static Flow stop(Menus& m) { return prt::stop_prompt(m.r_.rt) ? Flow::kEndJob : Flow::kStay; }
  static Flow beep(Menus&) { return refuse(); }
};

namespace {

using ConfigEntry = scr::ActionEntry<ConfigOp, Flow (*)(Menus&)>;
using CK = Menus::ConfigKeys;
// In the order of ConfigOp.
constexpr ConfigEntry kConfigActions[] = {
    {ConfigOp::kBack, CK::back},   {ConfigOp::kPrinter, CK::printer}, {ConfigOp::kCopies, CK::copies},
    {ConfigOp::kStage, CK::stage}, {ConfigOp::kQueue, CK::queue},     {ConfigOp::kOrder, CK::order},
    {ConfigOp::kStop, CK::stop},   {ConfigOp::kBeep, CK::beep},
};
static_assert(scr::in_action_order(kConfigActions, ConfigOp::kBeep),
              "one action per ConfigOp, in the order of ConfigOp");

}  // namespace

void Menus::draw_config() {
  scr::Screen& sc = r_.rt.screen;
  const prt::PrintSettings& st = r_.job.st;
  menu_head(kConfigMenu, job::kConfigTitle);
  show_printer_list(3, 3);
  miscinfo(10);
  show_top_line();
  sc.put_text(11, 3, "MODIFY CONFIGUATION MENU:", 4);
  sc.put_text(13, 3, "ESC.......Exit this menu.", 1);
  sc.put_text(14, 3, "P.........Change current selected printer.", 1);
  int row = 15;
  if (st.copies_f == 'N') sc.put_text(row++, 3, "C.........Change default copies number.", 1);
  if (!locked(st.stage_f)) sc.put_text(row++, 3, "S.........Toggle print stage final/draft.", 1);
  if (!locked(st.queue_f)) sc.put_text(row++, 3, "Q.........Toggle print queuing on/off.", 1);
  if (!locked(st.order_f)) sc.put_text(row++, 3, "O.........Switch PAK page order (NORM, INV, ALT).", 1);
  sc.put_text(row + 1, 3, "_ Your choice?", 6);
  sc.set_cursor(row + 1, 3);
}

uint16_t Menus::config_menu(uint16_t first_key, bool from_main) {
  const int back_to = m_.menu;
  draw_config();
  uint16_t pending = first_key;
  uint16_t answer = key::kEsc;
  for (;;) {
    uint16_t k = pending ? pending : r_.rt.kb.get_key();
    pending = 0;
    k = upper_key(k);
    const ConfigOp op = classify_config(k, r_.job.st, from_main);
    const Flow flow = scr::action_of(kConfigActions, op)(*this);
    if (flow == Flow::kBack) break;
    if (flow == Flow::kEndJob) {
      answer = key::kF3;
      break;
    }
  }
  m_.menu = back_to;
  return answer;
}

}  // namespace menu
