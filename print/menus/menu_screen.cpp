// The lines every print menu shows, and what the menus share: the help key,
// the copies keys, the laser page order of a run.
#include <cstdio>

#include "platform/machine.h"
#include "print/console/message_box.h"
#include "print/devices/printer_defs.h"
#include "print/job/print_job.h"
#include "print/menus/menu_keys.h"
#include "print/menus/print_menus.h"
#include "print/output/printer_output.h"
#include "print/stateline/stateline_job.h"
#include "shared/runtime.h"

namespace menu {

namespace {

namespace key = scr::key;

constexpr int kFrameBottom = 23;

}  // namespace

// --- the lines every menu shows ---------------------------------------------------

int Menus::first_row(int which) const {
  // Only the single page menu has rows of its own; any other menu value, the configuration menu
  // included, gets the main menu's.
  const job::JobSettings& s = r_.job.settings;
  return which == kPageMenu ? s.page_rows.first : s.main_rows.first;
}

int Menus::prompt_row() { return first_row(m_.menu); }
void Menus::status_line() { miscinfo(m_.menu == kConfigMenu ? 10 : 3); }
void Menus::printer_list() {
  if (m_.menu == kMainMenu) show_printer_list(17, 3);
  if (m_.menu == kConfigMenu) show_printer_list(3, 3);
}
void Menus::top_line() { show_top_line(); }
// The zeros change nothing in the remembered characters; mode 3 draws the whole line from them.
void Menus::copies_line() { show_copies_line(0, 0, 0, 3); }

// Clears one row and puts each setting at a fixed column, so a missing entry leaves a gap and
// moves nothing. Order, queue and stage are left out when their letter is locked.
void Menus::miscinfo(int row) {
  scr::Screen& sc = r_.rt.screen;
  const job::JobSettings& s = r_.job.settings;
  const prt::PrintSettings& st = r_.job.st;
  sc.clear_rect(11, row, 1, row, 78);
  if (r_.diagnostic) sc.put_char(row, 1, 'T', 10);
  if (s.auto_run) {
    sc.put_text(row, 3, "Run-", 8);
    if (!s.stateline.empty()) sc.put_char(row, 7, s.stateline[0], 8);
  }
  if (m_.diag.expando_test) sc.put_char(row, 10, 'X', 8);
  if (s.inf_copies) sc.put_text(row, 12, "Inf copies", 8);
  if (!s.config_check) sc.put_text(row, 24, "Config LOCKED", 8);
  if (!locked(st.order_f)) {
    const char* t = st.order_f == 'N'   ? "Order NORM"
                    : st.order_f == 'A' ? "Order ALT "
                    : st.order_f == 'I' ? "Order INV "
                                        : nullptr;
    // Reached with an unlocked order letter other than N, A or I, which has no text to show.
    if (!t) prt::error_text(r_.rt, "miscinfo()");
    sc.put_text(row, 39, t, 8);
  }
  if (!locked(st.queue_f) && st.queue_f == 'N') sc.put_text(row, 51, "Q ON", 8);
  if (!locked(st.stage_f)) sc.put_text(row, 57, st.stage_f == 'D' ? "Stage DRAFT" : "Stage FINAL", 8);
  if (st.copies_f == 'N') sc.put_text(row, 70, std::string("Copies ") + st.copies_key, 8);
}

void Menus::show_printer_list(int row, int col) {
  scr::Screen& sc = r_.rt.screen;
  const prt::PrinterTables& t = r_.job.tables;
  sc.put_text(row, col, "CURRENT PRINTER CONFIGURATION (PRINTER / FEED / PAPER):", 4);
  for (int c = 1; c <= t.config_count; ++c) {
    const prt::PrinterConfig& pc = t.pconfig[c];
    const int colour = c == r_.job.settings.current_printer ? 5 : 1;
    // Configurations count from 1, so the first stands right below the heading. The number is
    // drawn as one character, '0' + c, which is a digit up to 9.
    const int y = row + c;
    sc.clear_rect(11, y, col, y, 78);
    sc.put_char(y, col + 2, static_cast<char>('0' + c), colour);
    std::string text = pc.name + " / " + t.feed_name(pc.feed) + " / " + t.paper_name(pc.ptype);
    sc.put_text_cut(y, col + 4, text, colour, 71);
  }
}

// Builds the top row from both ends: the device from column 5, the report name ending at column
// 74, and the output between them. A set output_name goes before the place worked out from the
// configuration.
void Menus::show_top_line() {
  scr::Screen& sc = r_.rt.screen;
  const job::JobSettings& s = r_.job.settings;
  sc.clear_rect(11, 1, 1, 1, 78);
  const int cfg = s.current_printer;
  std::string device;
  if (cfg >= 1 && cfg <= prt::kConfigEntries) device = r_.job.tables.pconfig[cfg].detail;
  sc.put_text(1, 5, device, 5);
  const int after = 5 + static_cast<int>(device.size()) + 1;
  const std::string& name = r_.job.report_base;
  if (!r_.out.output_name.empty()) {
    sc.put_text_cut(1, after, r_.out.output_name, 8, 40);
  } else if (cfg >= 1 && cfg <= r_.job.tables.config_count) {
    // Where the output goes, in the room the line leaves: "PDF file -> C:\TAMBO\PDF\SMITH.PDF".
    const std::string where = r_.job.tables.pconfig[cfg].name + " \x1a " + prt::output_place(r_, device);
    // The columns left between the device and the report name. With a device of 4 and a name of 5
    // characters, after is 10 and room is 58: the text may fill columns 11 to 68 and the name
    // starts at 70. With no room the text is left out.
    const int room = 75 - static_cast<int>(name.size()) - 2 - after;
    if (room > 0) sc.put_text_cut(1, after + 1, where, 8, room);
  }
  sc.put_text(1, 75 - static_cast<int>(name.size()), name, 5);
  // Drawn last because it starts at column 0 and its nine characters cover the start of the device
  // text.
  if (r_.trace) sc.put_text(1, 0, "PAK TRACE", 10);
}

// Does more than show a prompt: with the configuration check on, it also makes the printer that
// matches the selected item the current one. Drawing a menu can therefore change current_printer.
// An automatic run leaves at once, with neither the text nor the change.
void Menus::prompt_line(int which) {
  if (r_.job.settings.auto_run) return;
  scr::Screen& sc = r_.rt.screen;
  job::JobSettings& s = r_.job.settings;
  const int row = first_row(which);
  sc.clear_rect(11, row, 1, row, 78);
  int kind = 0;
  if (s.config_check) {
    const int item = s.selected_item - 'A';
    int match = r_.job.items[item].printer;
    if (match == job::kSinglePageItem) {
      // A single page item has no printer of its own and borrows that of its PAK: item B from A,
      // otherwise from C. Without a usable match the current printer stays.
      int other = r_.job.items[item == 1 ? 0 : 2].printer;
      match = other > 0 ? other : s.current_printer;
      if (match > 0) s.current_printer = match;
      if (which == kMainMenu) {
        std::string t = "Press RETURN for list of pages from above PAK  .";
        // Fills the second of the two blanks before the full stop with the letter of the item the
        // pages come from.
        t[t.size() - 2] = item == 1 ? 'A' : 'C';
        sc.put_text(row, 10, t, 6);
        return;
      }
      kind = r_.job.tables.pconfig[s.current_printer].kind;
    } else if (match == job::kNoPrinterMatch) {
      // Returns before current_printer is touched, so the former choice stays in force.
      sc.put_text(row, 10, "!!! No match up printer to this PAKs' first page !!!", 10);
      return;
    } else if (match >= 1 && match <= r_.job.tables.config_count) {
      s.current_printer = match;
      kind = r_.job.tables.pconfig[match].kind;
    }
  }
  static const char* const texts[] = {"Press RETURN to process selected PAK.",
                                      "When file media ready, press RETURN to process selected PAK.",
                                      "When printer ready, press RETURN to process selected PAK.",
                                      "When LASER printer ready, press RETURN to process selected PAK."};
  // kind is still 0 when the check is off or the match is out of range; that, like a kind outside
  // 0 to 3, gives the general text.
  sc.put_text(row, 10, texts[kind >= 0 && kind <= 3 ? kind : 0], 6);
}

void Menus::show_copies_line(char copy, char total, char page, int mode) {
  scr::Screen& sc = r_.rt.screen;
  const int row = first_row(m_.menu);
  // A zero argument means unchanged. Other values are remembered in any mode, so a later full
  // redraw shows the latest copy, total and page.
  if (copy) m_.copy = copy;
  if (total) m_.total = total;
  if (page) m_.page = page;
  if (mode == 1 || mode == 3) {
    sc.clear_rect(11, row, 1, row, 78);
    sc.put_text(row, 3, kCopiesLine, 2);
    sc.put_char(row, 17, m_.copy, 2);
    sc.put_char(row, 22, m_.total, 2);
    sc.put_char(row, 24, m_.page, 2);
    return;
  }
  // The remaining modes, such as 2 during a run, overwrite single characters and rely on the line
  // already being on screen.
  if (copy) sc.put_char(row, 17, copy, 2);
  if (total) sc.put_char(row, 22, total, 2);
  if (page) sc.put_char(row, 24, page, 2);
}

void Menus::redoscreen(int which) {
  if (which == kMainMenu) {
    draw_main(true);
  } else if (which == kPageMenu) {
    page_screen();
  } else if (which == kConfigMenu) {
    draw_config();
  } else {
    prt::warning_text(r_.rt, "redoscreen()");
  }
}

void Menus::draw_items() {
  scr::Screen& sc = r_.rt.screen;
  for (int i = 0; i < job::kItems; ++i) {
    const job::Item& it = r_.job.items[i];
    // The row follows from the item's letter, so an item that is not available leaves its row
    // empty and the others keep their places.
    if (!it.available) continue;
    const int colour = r_.job.settings.selected_item == 'A' + i ? 5 : 1;
    sc.put_char(4 + i, 10, static_cast<char>('A' + i), colour);
    sc.put_text_cut(4 + i, 12, it.title, colour, 67);
  }
}

// Every menu screen starts alike: cleared, framed, the release version at the
// right of the top row and the menu's title centred on it.
void Menus::menu_head(int menu, const char* title) {
  scr::Screen& sc = r_.rt.screen;
  // Set before anything is drawn, because prompt_row, status_line and show_copies_line choose
  // their rows by it.
  m_.menu = menu;
  sc.clear_screen(11);
  sc.draw_frame({0, 0, kFrameBottom, 79});
  const std::string& version = r_.rt.module.release_version;
  sc.put_text(0, 79 - static_cast<int>(version.size()), version, 4);
  sc.put_text_centred(0, title, 4);
}

void Menus::end_job() {
  scr::Screen& sc = r_.rt.screen;
  sc.clear_screen(11);
  sc.put_text(12, 33, kExiting, 8);
  sc.set_cursor(12, 49);
}

// The key the main and single page menus share: Alt-H. True when the key was taken.
bool Menus::handle_common(uint16_t k, int which) {
  if (k == key::kAltH) {
    r_.rt.screen.show_help(r_.rt.module.help_file, 8, r_.rt.kb, r_.rt.bufs.work_buf);
    redoscreen(which);
    return true;
  }
  return false;
}

// Turns a key into the number of copies as a character: Enter takes the setting, 1 to 9 stand for
// themselves. The result 0 means that the key asks for no copies, and Menus::PageKeys::print then
// refuses it.
char Menus::copies_key(uint16_t k) {
  if (k == key::kEnter) return r_.job.st.copies_key;
  if (k == key::kAlt0) {
    // Endless copies are carried by this flag; the '9' returned is just the total to show, and
    // print_pages does not stop at it while the flag is set.
    r_.job.settings.inf_copies = true;
    miscinfo(3);
    return '9';
  }
  if (k >= '1' && k <= '9') return static_cast<char>(k);
  return 0;
}

// Replaces the order setting by the one the laser printer's text 11 names in its second character,
// and returns true if it did. It reads r_.job.printer, so that printer must be loaded first. A
// caller has to pair it with restore_order, or the replaced order stays in the settings.
bool Menus::laser_order() {
  const job::JobSettings& s = r_.job.settings;
  if (s.auto_run) return false;
  const int cfg = s.current_printer;
  if (cfg < 1 || cfg > r_.job.tables.config_count || r_.job.tables.pconfig[cfg].kind != prt::kKindLaser) return false;
  const std::string& t = r_.job.printer.text(11);
  if (t.size() < 2) return false;
  const char c = scr::upper(t[1]);
  // Other letters leave the order alone, so the order check in miscinfo cannot fail on a letter
  // taken from the printer's text.
  if (c != 'A' && c != 'I' && c != 'N') return false;
  m_.saved_order = r_.job.st.order_f;
  r_.job.st.order_f = c;
  miscinfo(3);
  return true;
}

void Menus::restore_order() {
  // A saved order of 0 means that laser_order changed nothing. Clearing it afterwards makes a
  // second call do nothing, so no old order can come back later.
  if (m_.saved_order) r_.job.st.order_f = m_.saved_order;
  m_.saved_order = 0;
}

void Menus::run_done() {
  // These choices hold for one run. Left standing, the output name, the redirections or endless
  // copies would carry over into the next.
  r_.out.output_name.clear();
  r_.job.settings.redirect_block = r_.job.settings.redirect_command = job::kNoRedirect;
  r_.job.settings.inf_copies = false;
}

}  // namespace menu
