// The main print menu, the single page menu and the configuration menu.
#include "print/menus/print_menus.h"

#include <cstdio>

#include "platform/machine.h"
#include "print/console/message_box.h"
#include "print/devices/printer_defs.h"
#include "print/job/print_job.h"
#include "print/output/printer_output.h"
#include "print/pak_run/pak_commands.h"
#include "print/stateline/stateline_job.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace menu {

namespace {

namespace key = scr::key;

constexpr int kFrameBottom = 23;

// A lower-case letter means the setting is locked: the menus neither show it nor let its key
// change it. So 'n' and 'N' stand for the same setting value, but only the second can be switched.
bool locked(char c) { return c >= 'a' && c <= 'z'; }

// A key with a non-zero low byte is treated as a character: it is upper-cased and its high byte
// dropped, so 'a' (0x61) comes out as 'A' (0x41). A key whose low byte is zero is returned whole,
// because the high byte is all that tells it from others.
uint16_t upper_key(uint16_t k) {
  if (k & 0xFF) return static_cast<uint8_t>(scr::upper(static_cast<char>(k & 0xFF)));
  return k;
}

}  // namespace

// --- the lines every menu shows ---------------------------------------------------

int Menus::first_row(int which) const {
  // Every menu but the page menu uses the main menu's rows, the configuration menu included.
  const job::JobSettings& s = r_.job.settings;
  return which == kPageMenu ? s.page_rows.first : s.main_rows.first;
}

int Menus::prompt_row() { return first_row(m_.menu); }
// The configuration menu has its printer list at the top, from row 3, so its status row moves down
// to row 10. This must match the rows draw_config uses.
void Menus::status_line() { miscinfo(m_.menu == kConfigMenu ? 10 : 3); }
void Menus::printer_list() {
  if (m_.menu == kMainMenu) show_printer_list(17, 3);
  if (m_.menu == kConfigMenu) show_printer_list(3, 3);
}
void Menus::top_line() { show_top_line(); }
// Zero arguments leave the remembered copy, total and page as they are, and mode 3 draws the whole
// line again from them.
void Menus::copies_line() { show_copies_line(0, 0, 0, 3); }

// The row is cleared first and each flag has its own fixed column, so a flag that has gone off
// disappears and the others stay where they were.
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
  // An unlocked order must be N, A or I. Any other letter leaves t null and ends in error_text,
  // which has to stay a call that does not return, since t is used right after it.
  if (!locked(st.order_f)) {
    const char* t = st.order_f == 'N' ? "Order NORM" : st.order_f == 'A' ? "Order ALT " : st.order_f == 'I' ? "Order INV " : nullptr;
    if (!t) prt::error_text(r_.rt, "miscinfo()");
    sc.put_text(row, 39, t, 8);
  }
  if (!locked(st.queue_f) && st.queue_f == 'N') sc.put_text(row, 51, "Q ON", 8);
  if (!locked(st.stage_f)) sc.put_text(row, 57, st.stage_f == 'D' ? "Stage DRAFT" : "Stage FINAL", 8);
  if (st.copies_f == 'N') sc.put_text(row, 70, std::string("Copies ") + st.copies_key, 8);
}

// Configurations are numbered from 1, so the heading takes the given row and configuration c the
// row c below it: with row 17, configuration 2 is on row 19. The number is written as one
// character, which is a digit only up to 9.
void Menus::show_printer_list(int row, int col) {
  scr::Screen& sc = r_.rt.screen;
  const prt::PrinterTables& t = r_.job.tables;
  sc.put_text(row, col, "CURRENT PRINTER CONFIGURATION (PRINTER / FEED / PAPER):", 4);
  for (int c = 1; c <= t.config_count; ++c) {
    const prt::PrinterConfig& pc = t.pconfig[c];
    const int colour = c == r_.job.settings.current_printer ? 5 : 1;
    const int y = row + c;
    sc.clear_rect(11, y, col, y, 78);
    sc.put_char(y, col + 2, static_cast<char>('0' + c), colour);
    std::string text = pc.name + " / " + t.feed_name(pc.feed) + " / " + t.paper_name(pc.ptype);
    sc.put_text_cut(y, col + 4, text, colour, 71);
  }
}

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
  // An output name that is set goes before the destination of the configuration; only without one
  // is the place worked out from the current printer.
  if (!r_.out.output_name.empty()) {
    sc.put_text_cut(1, after, r_.out.output_name, 8, 40);
  } else if (cfg >= 1 && cfg <= r_.job.tables.config_count) {
    // Where the output goes, in the room the line leaves: "PDF file -> C:\TAMBO\PDF\SMITH.PDF".
    const std::string where = r_.job.tables.pconfig[cfg].name + " \x1a " + prt::output_place(r_, device);
    // The report name ends at column 74 and the destination gets what is left before it. With a
    // device of 4 characters and a report name of 5, after is 10 and room is 75 - 5 - 2 - 10 = 58:
    // the text fills columns 11 to 68, column 69 stays blank and the name starts at 70. With no
    // room left the destination is dropped.
    const int room = 75 - static_cast<int>(name.size()) - 2 - after;
    if (room > 0) sc.put_text_cut(1, after + 1, where, 8, room);
  }
  sc.put_text(1, 75 - static_cast<int>(name.size()), name, 5);
  if (r_.trace) sc.put_text(1, 0, "PAK TRACE", 10);
}

// Besides drawing the prompt this sets the current printer: while config_check is on, the selected
// item's own printer replaces it. Callers therefore run it before show_printer_list and
// show_top_line, which would otherwise show the printer of the item before. In an automatic run it
// returns at once and the current printer stays.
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
      // An item without a printer of its own follows the PAK its pages come from: item B looks at
      // A, any other at C. If that one has no positive printer number either, the current printer
      // stays.
      int other = r_.job.items[item == 1 ? 0 : 2].printer;
      match = other > 0 ? other : s.current_printer;
      if (match > 0) s.current_printer = match;
      if (which == kMainMenu) {
        std::string t = "Press RETURN for list of pages from above PAK  .";
        // The text ends in two blanks and a dot, so size - 2 is the second blank; for item B the
        // line ends in "PAK A."
        t[t.size() - 2] = item == 1 ? 'A' : 'C';
        sc.put_text(row, 10, t, 6);
        return;
      }
      kind = r_.job.tables.pconfig[s.current_printer].kind;
    } else if (match == job::kNoPrinterMatch) {
      sc.put_text(row, 10, "!!! No match up printer to this PAKs' first page !!!", 10);
      return;
    } else if (match >= 1 && match <= r_.job.tables.config_count) {
      s.current_printer = match;
      kind = r_.job.tables.pconfig[match].kind;
    }
  }
  static const char* const texts[] = {
      "Press RETURN to process selected PAK.", "When file media ready, press RETURN to process selected PAK.",
      "When printer ready, press RETURN to process selected PAK.",
      "When LASER printer ready, press RETURN to process selected PAK."};
  // With config_check off, kind is still 0 and the general text is shown. A kind outside 0 to 3
  // falls back to the same text, so the table is never read past its end.
  sc.put_text(row, 10, texts[kind >= 0 && kind <= 3 ? kind : 0], 6);
}

// A zero argument means "unchanged", so a caller passes only what is new; a blank is not zero and
// does wipe the page letter. Modes 1 and 3 draw the whole line from the remembered values, while
// any other mode overwrites just the cells of the arguments given. The runs draw once with mode 1
// and then update with mode 2.
void Menus::show_copies_line(char copy, char total, char page, int mode) {
  scr::Screen& sc = r_.rt.screen;
  const int row = first_row(m_.menu);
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
  if (copy) sc.put_char(row, 17, copy, 2);
  if (total) sc.put_char(row, 22, total, 2);
  if (page) sc.put_char(row, 24, page, 2);
}

// --- the main print menu ---------------------------------------------------------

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

// Item i always belongs to row 4 + i, and an item that is not available leaves its row empty
// instead of closing the gap. The mouse code in main_menu relies on this when it turns a row back
// into an item.
void Menus::draw_items() {
  scr::Screen& sc = r_.rt.screen;
  for (int i = 0; i < job::kItems; ++i) {
    const job::Item& it = r_.job.items[i];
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
  // Drawing a menu's head is also what makes it the current menu: prompt_row, status_line,
  // printer_list and show_copies_line pick their rows by m_.menu. Code that comes back to another
  // menu has to set it again.
  m_.menu = menu;
  sc.clear_screen(11);
  sc.draw_frame({0, 0, kFrameBottom, 79});
  const std::string& version = r_.rt.module.release_version;
  sc.put_text(0, 79 - static_cast<int>(version.size()), version, 4);
  sc.put_text_centred(0, title, 4);
}

void Menus::draw_main(bool with_prompt) {
  scr::Screen& sc = r_.rt.screen;
  menu_head(kMainMenu, job::kMainTitle);
  sc.clear_rect(11, 14, 1, 15, 78);
  sc.put_text(4, 3, "Print:", 4);
  // The highest available letter becomes the upper limit for item keys. Gaps below it are allowed:
  // with A, B and D available the limit is D, and C is refused with a bell when it is typed.
  for (int i = 0; i < job::kItems; ++i)
    if (r_.job.items[i].available) m_.last_item = static_cast<char>('A' + i);
  draw_items();
  // This goes before the printer list and the top line because it may change the current printer
  // that both of them show.
  if (with_prompt) prompt_line(kMainMenu);
  show_printer_list(17, 3);
  miscinfo(3);
  show_top_line();
  // What the last print run printed where.
  if (const std::string printed = prt::printed_text(r_.out); !printed.empty()) sc.put_text_cut(16, 3, printed, 8, 75);
  sc.put_text(15, 68, "ALT-H HELP", 2);
  // The text starts at column 3, which puts the underscore at column 10, where the cursor waits
  // and typed keys are echoed, and the blank after "A-" at column 21, where the last item letter
  // is filled in. A change to the wording has to keep these columns.
  sc.put_text(15, 3, "Enter: _        A-  Select PAK   RETURN Execute   ESC Exit", 6);
  sc.put_char(15, 21, m_.last_item, 6);
  sc.set_cursor(15, 10);
}

void Menus::end_job() {
  scr::Screen& sc = r_.rt.screen;
  sc.clear_screen(11);
  sc.put_text(12, 33, kExiting, 8);
  sc.set_cursor(12, 49);
}

void Menus::next_item(int step) {
  job::JobSettings& s = r_.job.settings;
  int i = s.selected_item - 'A';
  for (int n = 0; n < job::kItems; ++n) {
    // Adding kItems keeps the remainder from going negative: from item A with step -1 the index
    // becomes kItems - 1, the last item. The loop makes at most one full round, so if no other
    // item is available it ends on the item it started from.
    i = (i + step + job::kItems) % job::kItems;
    if (r_.job.items[i].available) break;
  }
  s.selected_item = static_cast<char>('A' + i);
  draw_items();
  prompt_line(kMainMenu);
  show_printer_list(17, 3);
  show_top_line();
}

// The key the main and single page menus share: Alt-H. True when the key was taken.
bool Menus::handle_common(uint16_t k, int which) {
  if (k == key::kAltH) {
    r_.rt.screen.show_help(r_.rt.module.help_file, 8, r_.rt.kb, r_.rt.bufs.work_buf);
    // The help screen has covered the menu, so the caller's own menu is drawn again; this is what
    // the argument is needed for.
    redoscreen(which);
    return true;
  }
  return false;
}

// Turns a key into the digit of the last copy, or 0 when the key has nothing to do with copies.
// Enter gives the default number. Alt-0 also switches inf_copies on, and its '9' serves only as
// the total shown, because the print loops do not compare against it while that flag is set. The
// flag stays on until run_done or the caller clears it.
char Menus::copies_key(uint16_t k) {
  if (k == key::kEnter) return r_.job.st.copies_key;
  if (k == key::kAlt0) {
    r_.job.settings.inf_copies = true;
    miscinfo(3);
    return '9';
  }
  if (k >= '1' && k <= '9') return static_cast<char>(k);
  return 0;
}

void Menus::main_menu() {
  // The menu that was active before is put back after the loop. The ways out of the loop are
  // therefore breaks and not returns.
  run::MenuScreen* old = r_.menu;
  r_.menu = this;
  scr::Screen& sc = r_.rt.screen;
  job::JobSettings& s = r_.job.settings;
  diag::job_start_check(r_);
  draw_main(true);
  for (;;) {
    sc.set_cursor(15, 10);
    uint16_t raw = r_.rt.kb.get_key_or_press();
    if (raw == key::kMousePress) {
      // A click on an item's line selects it, as its letter would; the wheel moves the selection.
      const plat::MouseReport& p = r_.rt.kb.last_press;
      if (p.button == plat::MouseReport::kWheelUp) raw = key::kUp;
      else if (p.button == plat::MouseReport::kWheelDown) raw = key::kDown;
      else if (p.row >= 4 && p.row < 4 + job::kItems && p.col >= 10 && r_.job.items[p.row - 4].available)
        raw = static_cast<uint16_t>('A' + (p.row - 4));
      else continue;
    }
    // The hidden key sequence: a key 255 or 254, then the access code.
    switch (diag::sequence_key(m_.diag, raw)) {
      // Inside this switch, continue goes on with the outer key loop, so the key is used up by the
      // sequence, while break leaves just the switch and hands the key to the menu. The check
      // comes before upper_key, so the sequence sees the key as it was read.
      case diag::Sequence::kGoingOn:
        continue;
      case diag::Sequence::kWrong:
        plat::ring_bell();
        continue;
      // Completing the sequence again switches diagnostic mode back off, but unlock_settings is
      // called each time, whichever way the mode goes.
      case diag::Sequence::kComplete:
        r_.diagnostic = !r_.diagnostic;
        diag::unlock_settings(r_.job.st);
        draw_main(true);
        continue;
      case diag::Sequence::kNotMine:
        break;
    }
    uint16_t k = upper_key(raw);
    if (k == '^') k = key::kEnter;
    if (diag::diagnostic_key(r_, m_.diag, k)) {
      sc.clear_screen(11);
      draw_main(true);
      continue;
    }
    // The key is echoed at the cursor before it is judged, so a refused key shows up as well. Only
    // codes 32 to 126 are written; others have no character to show.
    if (k >= 32 && k < 127) sc.put_char(15, 10, static_cast<char>(k), 7);
    // Taken again on each pass, because the key handled before may have selected another item.
    const job::Item& item = r_.job.items[s.selected_item - 'A'];
    if (handle_common(k, kMainMenu)) continue;
    // The item range is tested before the command letter 'S' further down. The last item letter
    // has to stay below 'S', or the configuration menu could no longer be reached by its key.
    if (k >= 'A' && k <= m_.last_item) {
      if (r_.job.items[k - 'A'].available) {
        s.selected_item = static_cast<char>(k);
        draw_items();
        prompt_line(kMainMenu);
        show_printer_list(17, 3);
        show_top_line();
      } else {
        plat::ring_bell();
      }
      continue;
    }
    if (k == key::kUp || k == key::kF5 || k == key::kCtrlE) {
      next_item(-1);
      continue;
    }
    if (k == key::kDown || k == key::kF9 || k == key::kCtrlX) {
      next_item(1);
      continue;
    }
    if (k == key::kAltT) {
      diag::version_screen(r_);
      draw_main(true);
      continue;
    }
    // Without diagnostic mode the key matches nothing here and falls through to the bell at the
    // end of the loop.
    if (k == key::kAlt7 && r_.diagnostic) {
      r_.trace = !r_.trace;
      show_top_line();
      continue;
    }
    if (k == key::kAltA) {
      const int n = r_.job.tables.config_count;
      s.current_printer = s.current_printer >= n ? 1 : s.current_printer + 1;
      // A printer the user picks holds: the item's own printer match would
      // take it back at the next item.
      s.config_check = false;
      miscinfo(3);
      prompt_line(kMainMenu);
      show_printer_list(17, 3);
      show_top_line();
      continue;
    }
    if (k == key::kAltC) {
      // Switching the check back on takes effect at once: the prompt_line call below sets the
      // selected item's own printer again, and the list and top line then show it.
      s.config_check = !s.config_check;
      miscinfo(3);
      prompt_line(kMainMenu);
      show_printer_list(17, 3);
      show_top_line();
      continue;
    }
    if (k == key::kAltV) {
      // The path is tested here because preview(false) dereferences it without a check of its own.
      if (item.path) preview(false);
      else plat::ring_bell();
      draw_main(true);
      continue;
    }
    if (k == 'S') {
      if (config_menu(0, true) == key::kF3) {
        end_job();
        break;
      }
      draw_main(true);
      continue;
    }
    if (k == key::kF3 || k == key::kEsc) {
      if (prt::stop_prompt(r_.rt)) {
        end_job();
        break;
      }
      continue;
    }
    const bool b_menu = s.selected_item == 'B' && !item.path;
    const bool d_menu = s.selected_item == 'D' && !item.path && r_.job.items[2].path;
    if (k == key::kEnter && (b_menu || d_menu)) {
      if (dopmenu2() == key::kF3) {
        end_job();
        break;
      }
      draw_main(true);
      continue;
    }
    if (const char copies = copies_key(k)) {
      if (item.path) {
        print_item(copies);
        draw_main(true);
      } else {
        // Alt-0 has already set inf_copies inside copies_key, before it was known that the item
        // has nothing to print. Left on, it would make the next run endless.
        s.inf_copies = false;
        miscinfo(3);
        plat::ring_bell();
      }
      continue;
    }
    plat::ring_bell();
  }
  r_.menu = old;
}

bool Menus::laser_order() {
  const job::JobSettings& s = r_.job.settings;
  if (s.auto_run) return false;
  const int cfg = s.current_printer;
  if (cfg < 1 || cfg > r_.job.tables.config_count || r_.job.tables.pconfig[cfg].kind != prt::kKindLaser) return false;
  const std::string& t = r_.job.printer.text(11);
  if (t.size() < 2) return false;
  const char c = scr::upper(t[1]);
  if (c != 'A' && c != 'I' && c != 'N') return false;
  saved_order_ = r_.job.st.order_f;
  r_.job.st.order_f = c;
  miscinfo(3);
  return true;
}

void Menus::restore_order() {
  // Zero means that laser_order changed nothing, so this can be called after any run. Clearing the
  // saved letter makes a second call harmless.
  if (saved_order_) r_.job.st.order_f = saved_order_;
  saved_order_ = 0;
}

void Menus::run_done() {
  // The output name, the redirections and the endless copies hold for a single run; they are reset
  // here so that the next one does not inherit them.
  r_.out.output_name.clear();
  r_.job.settings.redirect_block = r_.job.settings.redirect_command = job::kNoRedirect;
  r_.job.settings.inf_copies = false;
}

void Menus::print_item(char copies_key) {
  scr::Screen& sc = r_.rt.screen;
  job::JobSettings& s = r_.job.settings;
  const std::string path = *r_.job.items[s.selected_item - 'A'].path;
  r_.copies_key = copies_key;
  r_.first_page = true;
  sc.clear_rect(11, s.main_rows.first, 1, s.main_rows.second, 78);
  show_copies_line('1', copies_key, ' ', 1);
  // The printer is loaded first because laser_order reads its texts, and the order is settled
  // before the PAK is loaded and the output opened.
  prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
  laser_order();
  run::propak(r_, path, run::kLoadOnly, false, 0, 0);
  run::config_ok(r_, 0);
  // The begin command goes to the opened printer, the end command before
  // it is closed: run the other way round they would reach nothing.
  prt::begin_document(r_);
  prt::prtopen(r_);
  prt::begin_run(r_);
  // Copies are counted as characters, so they can be shown and compared directly. With copies_key
  // '3' the loop prints '1', '2' and '3' and then stops; with inf_copies it goes from '9' back to
  // '1' until the run is stopped.
  char n = '1';
  for (;;) {
    // An automatic run goes on at the copy of its stateline; otherwise the
    // copy is recorded for the stateline.
    if (s.auto_run) n = r_.carried.main_copy;
    else r_.carried.main_copy = n;
    show_copies_line(n, 0, 0, 2);
    r_.copy_char = n;
    // Stopping only leaves the loop: the printer must still be closed and the order and run
    // settings put back below.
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

// --- the single page menu ----------------------------------------------------------

int Menus::spage_index() const {
  // Picks the page record for the selected item, 0 for B and 1 for D. The page menu's methods all
  // depend on it, so the selected item must stay B or D while that menu is open.
  const char item = r_.job.settings.selected_item;
  if (item == 'B') return 0;
  if (item == 'D') return 1;
  prt::error_text(r_.rt, "dopmenu2()");
}

int Menus::find_bi(char letter) {
  // Letters start again at 'A' on each screen, so the same letter can occur several times. The
  // search starts at ablock, the first block of the current screen, and its first match is the
  // right one; from block 0 it would find the first screen's page instead. Hidden blocks have 0 as
  // their letter and never match.
  const job::SinglePageRecord& sp = r_.job.settings.spage[spage_index()];
  for (int b = sp.ablock; b <= last_block_ && b < pak::kMaxBlocks; ++b)
    if (sp.shown[b] == letter) return b;
  prt::error_text(r_.rt, "find_bi()");
}

void Menus::page_entry(int block) {
  scr::Screen& sc = r_.rt.screen;
  const job::SinglePageRecord& sp = r_.job.settings.spage[spage_index()];
  const char letter = static_cast<char>(sp.shown[block]);
  const int colour = sp.selected[block] ? 5 : 1;
  const std::string title = r_.job.blocks.blocks[block].title.value_or("");
  // Fewer than 15 pages fit in one column: 'A' is 65, giving row 6, and the fourteenth page, 'N',
  // lands on row 19.
  if (shown_count_ < 15) {
    const int row = letter - 59;
    sc.put_char(row, 14, letter, colour);
    sc.put_text_cut(row, 16, title, colour, 63);
    return;
  }
  // Two columns share the letters of the screen. If it ends at 'Z', middle is 25 / 2 = 12 letters
  // after 'A', which is 'M': A to M fill rows 6 to 18 on the left and N to Z the same rows on the
  // right. That leaves row 19 free for page_counts.
  const char middle = static_cast<char>((menuend_ - 'A') / 2 + 'A');
  const bool left = letter <= middle;
  const int row = 6 + (left ? letter - 'A' : letter - middle - 1);
  const int col = left ? 2 : 42;
  sc.put_char(row, col, letter, colour);
  sc.put_text_cut(row, col + 2, title, colour, 35);
}

void Menus::page_counts() {
  // Up to 26 pages fit on one screen, and row 19 may then hold a page of the single column, so the
  // counts appear only from 27 on.
  if (shown_count_ < 27) return;
  scr::Screen& sc = r_.rt.screen;
  const job::SinglePageRecord& sp = r_.job.settings.spage[spage_index()];
  int selected = 0;
  for (int b = 0; b <= last_block_; ++b) selected += sp.selected[b] && sp.shown[b];
  char buf[64];
  std::snprintf(buf, sizeof buf, "Menu screen %d of %d", sp.page, maxpage_);
  sc.clear_rect(11, 19, 1, 19, 78);
  sc.put_text(19, 19, buf, 8);
  std::snprintf(buf, sizeof buf, "Selected: %3d out of %3d", selected, shown_count_);
  sc.put_text(19, 44, buf, 8);
}

void Menus::page_screen() {
  scr::Screen& sc = r_.rt.screen;
  job::SinglePageRecord& sp = r_.job.settings.spage[spage_index()];
  menu_head(kPageMenu, job::kPageTitle);
  const int listed = spage_index() == 0 ? 0 : 2;
  sc.put_text_centred(4, r_.job.items[listed].title, 4);
  miscinfo(3);
  // The block count, letters and screens are worked out anew from the loaded PAK on each drawing.
  // find_bi, page_entry and print_pages use these values, so this method has to run after the PAK
  // is loaded and before any of them.
  last_block_ = r_.job.blocks.count() - 1;
  shown_count_ = 0;
  for (int b = 0; b <= last_block_; ++b) shown_count_ += r_.job.blocks.blocks[b].hidden ? 0 : 1;
  // Rounds up to full screens of 26: 26 pages give 1 screen, 27 give 2, and no pages still give 1.
  // A remembered screen number that no longer exists goes back to 1.
  maxpage_ = shown_count_ > 0 ? (shown_count_ - 1) / 26 + 1 : 1;
  if (sp.page < 1 || sp.page > maxpage_) sp.page = 1;
  char letter = 'A';
  int screen = 1, n = 0;
  // '@' is the character just before 'A'. If no page is shown it ends up in menuend_, and dopmenu2
  // recognises an empty menu by it.
  char last_used = '@';
  bool first_found = false;
  for (int b = 0; b <= last_block_; ++b) {
    if (r_.job.blocks.blocks[b].hidden) {
      // A hidden block gets no letter but is marked for printing, so it goes along whenever the
      // user prints at least one selected page.
      sp.shown[b] = 0;
      sp.block[b] = 1;
      continue;
    }
    // Since n counts shown blocks only, hidden ones take up no place on a screen.
    if (n > 0 && n % 26 == 0) {
      ++screen;
      letter = 'A';
    }
    sp.shown[b] = static_cast<uint8_t>(letter);
    sp.shownpg[b] = static_cast<uint8_t>(screen);
    if (screen == sp.page) {
      last_used = letter;
      if (!first_found) {
        sp.ablock = b;
        first_found = true;
      }
    }
    ++letter;
    ++n;
  }
  menuend_ = sp.page < maxpage_ ? 'Z' : last_used;
  sp.menuend = menuend_;
  sp.last_block = last_block_;
  sp.num_shown = shown_count_;
  sp.maxpage = maxpage_;
  // The entries need a second pass: page_entry divides the columns by menuend_, which is known
  // only once all blocks have their letters.
  for (int b = 0; b <= last_block_; ++b)
    if (sp.shown[b] && sp.shownpg[b] == sp.page) page_entry(b);
  prompt_line(kPageMenu);
  show_top_line();
  page_counts();
  if (const std::string printed = prt::printed_text(r_.out); !printed.empty()) sc.put_text_cut(20, 3, printed, 8, 75);
  sc.put_text(22, 1,
              shown_count_ <= 26 ? "Enter: _  A-  Select   RETURN Execute   ESC Exit"
                                 : "Enter: _  A-  PgUp/Dn Select   RETURN Execute   ESC Exit",
              6);
  sc.put_text(22, 68, "ALT-H HELP", 2);
  sc.put_char(22, 13, menuend_, 6);
  sc.set_cursor(22, 8);
}

uint16_t Menus::dopmenu2() {
  scr::Screen& sc = r_.rt.screen;
  job::JobSettings& s = r_.job.settings;
  const int idx = spage_index();
  const std::string path = *r_.job.items[idx == 0 ? 0 : 2].path;
  sc.put_text_centred(11, "....Loading....", 8);
  prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
  // The laser order set here holds for as long as the menu is open, so print_pages does not set it
  // itself. Each way out of this method has to call restore_order.
  laser_order();
  run::propak(r_, path, run::kLoadOnly, false, 0, 0);
  page_screen();
  if (s.auto_run) {
    // The first page_screen call has filled in the letters and screens of the record; the
    // selection is put back after that, and the second call shows it.
    run::restore_selection(r_, s.spage[idx]);
    page_screen();
  }
  uint16_t answer = key::kEsc;
  if (menuend_ < 'A') {
    prt::warning_text(r_.rt, kNoPages);
    restore_order();
    m_.menu = kMainMenu;
    return key::kEsc;
  }
  job::SinglePageRecord& sp = s.spage[idx];
  for (;;) {
    sc.put_char(22, 8, '_', 6);
    sc.set_cursor(22, 8);
    uint16_t k = upper_key(r_.rt.kb.get_key());
    if (k == '^') k = key::kEnter;
    if (handle_common(k, kPageMenu)) continue;
    if (k >= 'A' && k <= menuend_) {
      const int b = find_bi(static_cast<char>(k));
      // selected is what the user marked and is shown in colour, block is what print_pages goes
      // by. For shown pages the two must stay equal.
      sp.selected[b] = sp.selected[b] ? 0 : 1;
      sp.block[b] = sp.selected[b];
      page_entry(b);
      page_counts();
      continue;
    }
    if (k == key::kEsc) {
      answer = key::kEsc;
      break;
    }
    if (k == key::kF3) {
      if (prt::stop_prompt(r_.rt)) {
        answer = key::kF3;
        break;
      }
      continue;
    }
    if (k == key::kPgDn || k == key::kPgUp) {
      if (maxpage_ <= 1) {
        plat::ring_bell();
        continue;
      }
      if (k == key::kPgDn) sp.page = sp.page >= maxpage_ ? 1 : sp.page + 1;
      else sp.page = sp.page <= 1 ? maxpage_ : sp.page - 1;
      page_screen();
      continue;
    }
    if (k == key::kShiftF9 || k == key::kShiftF10) {
      // This reaches the pages of all screens, not just the visible one. Hidden blocks are passed
      // over so that they keep their print mark.
      for (int b = 0; b <= last_block_; ++b) {
        if (!sp.shown[b]) continue;
        sp.selected[b] = k == key::kShiftF10 ? 1 : 0;
        sp.block[b] = sp.selected[b];
      }
      page_screen();
      continue;
    }
    if (k == key::kAltV) {
      preview(true);
      page_screen();
      continue;
    }
    if (k == key::kAltB) {
      bool any = false;
      for (int b = 0; b <= last_block_; ++b) any = any || (sp.selected[b] && sp.shown[b]);
      if (any) build_a_pak();
      else prt::info_text(r_.rt, "You must have at least one page selected for BUILD A PAK");
      page_screen();
      continue;
    }
    if (const char copies = copies_key(k)) {
      print_pages(copies);
      page_screen();
      continue;
    }
    plat::ring_bell();
  }
  restore_order();
  m_.menu = kMainMenu;
  return answer;
}

// Prints the marked blocks in copies; false when the stop key ended it.
bool Menus::print_pages(char copies_key) {
  scr::Screen& sc = r_.rt.screen;
  job::JobSettings& s = r_.job.settings;
  job::SinglePageRecord& sp = s.spage[spage_index()];
  const std::string path = *r_.job.items[spage_index() == 0 ? 0 : 2].path;
  r_.copies_key = copies_key;
  // The first selected page that is shown is what config_ok checks against. Without one, the loop
  // below prints no block at all, since the hidden blocks' marks alone do not count.
  int first_selected = -1;
  for (int b = 0; b <= last_block_ && first_selected < 0; ++b)
    if (sp.selected[b] && sp.shown[b]) first_selected = b;
  const bool any = first_selected >= 0;
  if (any) run::config_ok(r_, first_selected);
  // The preview runs no printer commands: only the pages go into memory.
  prt::begin_document(r_);
  prt::prtopen(r_);
  if (!r_.out.memory) prt::begin_run(r_);
  sc.clear_rect(11, s.page_rows.first, 1, s.page_rows.second, 78);
  show_copies_line('1', copies_key, ' ', 1);
  bool stopped = false;
  char n = '1';
  while (!stopped) {
    int b = 0;
    // An automatic run goes on at the copy and block of its stateline.
    if (s.auto_run) {
      n = r_.carried.page_copy;
      b = r_.carried.page_block;
    }
    show_copies_line(n, 0, 0, 2);
    r_.copy_char = n;
    for (; b <= last_block_ && any; ++b) {
      // The position is recorded before the block is printed, so it names the block in progress.
      if (!s.auto_run) {
        r_.carried.page_copy = n;
        r_.carried.page_block = b;
      }
      r_.first_page = true;
      if (!sp.block[b]) continue;
      // A hidden block has no letter to show, so an asterisk marks it on the copies line.
      show_copies_line(0, 0, sp.shown[b] ? static_cast<char>(sp.shown[b]) : '*', 2);
      // b counts from 0, while the block number handed to doprint counts from 1.
      if (run::doprint(r_, s.page_rows.first, 3, path, b + 1) == run::kStopped) {
        stopped = true;
        break;
      }
    }
    if (stopped) break;
    if (s.inf_copies) {
      n = n == '9' ? '1' : static_cast<char>(n + 1);
      continue;
    }
    if (n >= copies_key) break;
    ++n;
  }
  if (!r_.out.memory) prt::end_run(r_);
  prt::prtclose(r_);
  prt::end_document(r_);
  // The page order is left alone here, as it belongs to dopmenu2 and must last for further prints
  // from the same menu.
  run_done();
  return !stopped;
}

// --- the configuration menu -----------------------------------------------------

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
  // Lines for locked settings are left out and the rest move up, so the prompt has no fixed row:
  // with all four optional lines it is on row 20, with none on row 16. The conditions here have to
  // match those of the keys in config_menu.
  int row = 15;
  if (st.copies_f == 'N') sc.put_text(row++, 3, "C.........Change default copies number.", 1);
  if (!locked(st.stage_f)) sc.put_text(row++, 3, "S.........Toggle print stage final/draft.", 1);
  if (!locked(st.queue_f)) sc.put_text(row++, 3, "Q.........Toggle print queuing on/off.", 1);
  if (!locked(st.order_f)) sc.put_text(row++, 3, "O.........Switch PAK page order (NORM, INV, ALT).", 1);
  sc.put_text(row + 1, 3, "_ Your choice?", 6);
  sc.set_cursor(row + 1, 3);
}

uint16_t Menus::config_menu(uint16_t first_key, bool from_main) {
  scr::Screen& sc = r_.rt.screen;
  job::JobSettings& s = r_.job.settings;
  prt::PrintSettings& st = r_.job.st;
  // draw_config makes the configuration menu the current one, so the caller's menu is remembered
  // and set again at the end. Its screen is not redrawn here; main_menu does that itself.
  const int back_to = m_.menu;
  draw_config();
  uint16_t pending = first_key;
  uint16_t answer = key::kEsc;
  for (;;) {
    // A first_key other than 0 is handled as if it had just been typed, and once only, after which
    // keys come from the keyboard.
    uint16_t k = pending ? pending : r_.rt.kb.get_key();
    pending = 0;
    k = upper_key(k);
    if (k == key::kEsc) break;
    if (k == 'P') {
      sc.clear_rect(11, 11, 1, 22, 78);
      sc.put_text(11, 3, "CHANGE CURRENT PRINTER SELECTED", 4);
      for (;;) {
        sc.put_text(13, 3, "_ Enter number of printer to select.", 1);
        sc.set_cursor(13, 3);
        uint16_t d = r_.rt.kb.get_key();
        if (d == key::kEsc) break;
        if (d >= '1' && d < '1' + r_.job.tables.config_count) {
          s.current_printer = d - '0';
          prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
          // Without this, prompt_line would replace the printer just chosen by the selected item's
          // own.
          s.config_check = false;
          break;
        }
        plat::ring_bell();
      }
      draw_config();
      continue;
    }
    if (k == 'C' && st.copies_f == 'N') {
      sc.clear_rect(11, 11, 1, 22, 78);
      sc.put_text(11, 3, "CHANGE COPIES NUMBER", 4);
      sc.put_text(13, 3, "_ Enter new copies number 1 to 9", 1);
      sc.set_cursor(13, 3);
      for (;;) {
        uint16_t d = r_.rt.kb.get_key();
        if (d == key::kEsc) break;
        if (d >= '1' && d <= '9') {
          st.copies_key = static_cast<char>(d);
          break;
        }
        plat::ring_bell();
      }
      draw_config();
      continue;
    }
    if (k == 'S' && !locked(st.stage_f)) {
      st.stage_f = st.stage_f == 'F' ? 'D' : 'F';
      miscinfo(10);
      draw_config();
      continue;
    }
    if (k == 'Q' && !locked(st.queue_f)) {
      st.queue_f = st.queue_f == 'N' ? 'F' : 'N';
      draw_config();
      continue;
    }
    if (k == 'O' && !locked(st.order_f)) {
      st.order_f = st.order_f == 'N' ? 'I' : st.order_f == 'I' ? 'A' : 'N';
      draw_config();
      continue;
    }
    // F3 is offered only when the main menu is the caller, which ends the job on this answer;
    // otherwise the key gets the bell.
    if (k == key::kF3 && from_main) {
      if (prt::stop_prompt(r_.rt)) {
        answer = key::kF3;
        break;
      }
      continue;
    }
    plat::ring_bell();
  }
  m_.menu = back_to;
  return answer;
}

// --- the preview --------------------------------------------------------------------

void Menus::preview(bool pages) {
  job::JobSettings& s = r_.job.settings;
  // The run goes into memory with everything the run changes put back
  // afterwards: nothing reaches the printer, no setting is kept.
  const job::JobSettings saved_settings = s;
  const prt::PrintSettings saved_st = r_.job.st;
  const char saved_copies = r_.copies_key, saved_copy = r_.copy_char;
  const std::string saved_name = r_.out.output_name;
  const int saved_menu = m_.menu;
  std::string printed;
  // Queuing would send nothing at all: the preview shows what printing would.
  if (scr::upper(r_.job.st.queue_f) == 'N') r_.job.st.queue_f = 'F';
  // This points to a local string, so it must be null again before the method returns. While it is
  // set, print_pages also leaves out begin_run and end_run.
  r_.out.memory = &printed;
  if (pages) {
    print_pages('1');
  } else {
    const std::string path = *r_.job.items[s.selected_item - 'A'].path;
    r_.copies_key = '1';
    r_.first_page = true;
    prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
    laser_order();  // the pages come in the order they would be printed
    run::propak(r_, path, run::kLoadOnly, false, 0, 0);
    run::config_ok(r_, 0);
    prt::begin_document(r_);
    prt::prtopen(r_);
    r_.copy_char = '1';
    run::doprint(r_, s.main_rows.first, 3, path, run::kAllBlocks);
    prt::prtclose(r_);
    prt::end_document(r_);
    // Restoring the settings below would bring the order back too, but not clear saved_order_; a
    // leftover letter there would be applied by a later restore_order.
    restore_order();
  }
  r_.out.memory = nullptr;
  // The run may have ended on another printer. Its number is read before the settings are
  // restored, so that the definition matching the restored number can be loaded again.
  const int printer = s.current_printer;
  s = saved_settings;
  r_.job.st = saved_st;
  r_.copies_key = saved_copies;
  r_.copy_char = saved_copy;
  r_.out.output_name = saved_name;
  if (printer != s.current_printer)
    prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
  show_preview(r_.rt, preview_pages(printed));
  m_.menu = saved_menu;
}

}  // namespace menu
