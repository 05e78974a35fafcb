// The single page menu: the pages of item A's or item C's PAK, chosen one
// by one, printed, previewed or built into a custom PAK.
#include <cstdio>

#include "platform/machine.h"
#include "print/console/message_box.h"
#include "print/devices/printer_defs.h"
#include "print/job/print_job.h"
#include "print/menus/menu_keys.h"
#include "print/menus/print_menus.h"
#include "print/output/printer_output.h"
#include "print/stateline/stateline_job.h"
#include "shared/key_actions.h"
#include "shared/runtime.h"

namespace menu {

namespace {

namespace key = scr::key;

// clang-format off
enum class PageOp : uint8_t { kHelp, kToggle, kBack, kStop, kScreen, kAll, kPreview, kBuild, kPrint, kBeep };

// What an upper-cased key does in the single page menu; last_letter is the
// last page letter on the screen.
PageOp classify_page(uint16_t k, char last_letter) {
  // Only letters in use on the current screen select a page, so with E as the last letter an F
  // ends at the beep. A last_letter of '@' lets no letter through.
  if (k >= 'A' && k <= last_letter) return PageOp::kToggle;
  if (k >= '1' && k <= '9') return PageOp::kPrint;
  switch (k) {
    case key::kAltH: return PageOp::kHelp;
    case key::kEsc: return PageOp::kBack;
    case key::kF3: return PageOp::kStop;
    case key::kPgDn: case key::kPgUp: return PageOp::kScreen;
    case key::kShiftF9: case key::kShiftF10: return PageOp::kAll;
    case key::kAltV: return PageOp::kPreview;
    case key::kAltB: return PageOp::kBuild;
    case key::kEnter: case key::kAlt0: return PageOp::kPrint;
    default: return PageOp::kBeep;
  }
}

// clang-format on
}  // namespace

// One function per action of the single page menu.
struct Menus::PageKeys {
  // The record of the PAK whose pages are listed, looked up anew on each call from the selected
  // item.
  static job::SinglePageRecord& record(Menus& m) { return m.r_.job.settings.spage[m.spage_index()]; }

  static Flow help(Menus& m, uint16_t k) {
    m.handle_common(k, kPageMenu);
    return Flow::kStay;
  }
  static Flow toggle(Menus& m, uint16_t k) {
    job::SinglePageRecord& sp = record(m);
    const int b = m.find_bi(static_cast<char>(k));
    // selected is what the user sees and block is what print_pages and build_a_pak go by, so both
    // change together. One entry and the counts are redrawn, not the whole screen.
    sp.selected[b] = sp.selected[b] ? 0 : 1;
    sp.block[b] = sp.selected[b];
    m.page_entry(b);
    m.page_counts();
    return Flow::kStay;
  }
  static Flow back(Menus&, uint16_t) { return Flow::kBack; }
  static Flow stop(Menus& m, uint16_t) { return prt::stop_prompt(m.r_.rt) ? Flow::kEndJob : Flow::kStay; }
  // PgDn and PgUp: the next or the previous menu screen, round.
  static Flow screen(Menus& m, uint16_t k) {
    const int last = m.m_.pages.screens;
    if (last <= 1) return refuse();
    job::SinglePageRecord& sp = record(m);
    // With three screens, PgDn on 3 goes to 1 and PgUp on 1 goes to 3. The redraw that follows
    // must not be left out: page_screen also sets the first block and the last letter of the new
    // screen.
    if (k == key::kPgDn)
      sp.page = sp.page >= last ? 1 : sp.page + 1;
    else
      sp.page = sp.page <= 1 ? last : sp.page - 1;
    m.page_screen();
    return Flow::kStay;
  }
  // Shift-F10 selects every listed page, Shift-F9 none.
  static Flow all(Menus& m, uint16_t k) {
    job::SinglePageRecord& sp = record(m);
    for (int b = 0; b <= m.m_.pages.last_block; ++b) {
      // Hidden blocks have no letter and are skipped, so their block mark stays set even when
      // Shift-F9 clears the pages. The loop covers the pages of all screens, not just the one in
      // view.
      if (!sp.shown[b]) continue;
      sp.selected[b] = k == key::kShiftF10 ? 1 : 0;
      sp.block[b] = sp.selected[b];
    }
    m.page_screen();
    return Flow::kStay;
  }
  static Flow preview(Menus& m, uint16_t) {
    m.preview(true);
    m.page_screen();
    return Flow::kStay;
  }
  static Flow build(Menus& m, uint16_t) {
    const job::SinglePageRecord& sp = record(m);
    bool any = false;
    // Hidden blocks do not count here. They are marked anyway, and without this test a PAK of
    // nothing but hidden blocks could be built.
    for (int b = 0; b <= m.m_.pages.last_block; ++b) any = any || (sp.selected[b] && sp.shown[b]);
    if (any)
      m.build_a_pak();
    else
      prt::info_text(m.r_.rt, "You must have at least one page selected for BUILD A PAK");
    m.page_screen();
    return Flow::kStay;
  }
  static Flow print(Menus& m, uint16_t k) {
    const char copies = m.copies_key(k);
    if (!copies) return refuse();
    m.print_pages(copies);
    m.page_screen();
    return Flow::kStay;
  }
  static Flow beep(Menus&, uint16_t) { return refuse(); }
};

namespace {

using PageEntry = scr::ActionEntry<PageOp, Flow (*)(Menus&, uint16_t)>;
using PK = Menus::PageKeys;
// In the order of PageOp.
constexpr PageEntry kPageActions[] = {
    {PageOp::kHelp, PK::help},       {PageOp::kToggle, PK::toggle}, {PageOp::kBack, PK::back},
    {PageOp::kStop, PK::stop},       {PageOp::kScreen, PK::screen}, {PageOp::kAll, PK::all},
    {PageOp::kPreview, PK::preview}, {PageOp::kBuild, PK::build},   {PageOp::kPrint, PK::print},
    {PageOp::kBeep, PK::beep},
};
static_assert(scr::in_action_order(kPageActions, PageOp::kBeep), "one action per PageOp, in the order of PageOp");

}  // namespace

// Items B and D are the single page entries for the PAKs of A and C; their records are 0 and 1.
// Any other selected item is an error, so the item must be chosen before this menu's methods are
// called.
int Menus::spage_index() const {
  const char item = r_.job.settings.selected_item;
  if (item == 'B') return 0;
  if (item == 'D') return 1;
  prt::error_text(r_.rt, "dopmenu2()");
}

int Menus::find_bi(char letter) {
  const job::SinglePageRecord& sp = r_.job.settings.spage[spage_index()];
  // The letters start again on each screen, so the search begins at the screen's first block. With
  // 30 listed pages and none hidden, B stands for block 1 and block 27; on screen 2 ablock is 26
  // and the search finds 27.
  for (int b = sp.ablock; b <= m_.pages.last_block && b < pak::kMaxBlocks; ++b)
    if (sp.shown[b] == letter) return b;
  prt::error_text(r_.rt, "find_bi()");
}

void Menus::page_entry(int block) {
  scr::Screen& sc = r_.rt.screen;
  const job::SinglePageRecord& sp = r_.job.settings.spage[spage_index()];
  const char letter = static_cast<char>(sp.shown[block]);
  const int colour = sp.selected[block] ? 5 : 1;
  const std::string title = r_.job.blocks.blocks[block].title.value_or("");
  // Up to 14 pages fit one column: letter - 59 puts A, code 65, on row 6 and N on row 19.
  if (m_.pages.listed < 15) {
    const int row = letter - 59;
    sc.put_char(row, 14, letter, colour);
    sc.put_text_cut(row, 16, title, colour, 63);
    return;
  }
  // The last letter of the left column, which takes the odd entry. With Z as the last letter the
  // middle is M: A to M fill rows 6 to 18 on the left and N starts again at row 6 on the right.
  const char middle = static_cast<char>((m_.pages.last_letter - 'A') / 2 + 'A');
  const bool left = letter <= middle;
  const int row = 6 + (left ? letter - 'A' : letter - middle - 1);
  const int col = left ? 2 : 42;
  sc.put_char(row, col, letter, colour);
  sc.put_text_cut(row, col + 2, title, colour, 35);
}

void Menus::page_counts() {
  // Up to 26 pages fit one screen and need no counts. It also keeps this text off row 19, which
  // the one-column list may use for its 14th page.
  if (m_.pages.listed < 27) return;
  scr::Screen& sc = r_.rt.screen;
  const job::SinglePageRecord& sp = r_.job.settings.spage[spage_index()];
  int selected = 0;
  for (int b = 0; b <= m_.pages.last_block; ++b) selected += sp.selected[b] && sp.shown[b];
  char buf[64];
  std::snprintf(buf, sizeof buf, "Menu screen %d of %d", sp.page, m_.pages.screens);
  sc.clear_rect(11, 19, 1, 19, 78);
  sc.put_text(19, 19, buf, 8);
  std::snprintf(buf, sizeof buf, "Selected: %3d out of %3d", selected, m_.pages.listed);
  sc.put_text(19, 44, buf, 8);
}

// Draws the menu and works out what the other methods rely on: the letter and screen of each
// listed block, the first block of this screen, the last letter and the number of screens. It must
// run after the PAK is loaded and after a change of sp.page.
void Menus::page_screen() {
  scr::Screen& sc = r_.rt.screen;
  job::SinglePageRecord& sp = r_.job.settings.spage[spage_index()];
  menu_head(kPageMenu, job::kPageTitle);
  const int listed = spage_index() == 0 ? 0 : 2;
  sc.put_text_centred(4, r_.job.items[listed].title, 4);
  miscinfo(3);
  m_.pages.last_block = r_.job.blocks.count() - 1;
  m_.pages.listed = 0;
  for (int b = 0; b <= m_.pages.last_block; ++b) m_.pages.listed += r_.job.blocks.blocks[b].hidden ? 0 : 1;
  // 26 letters to a screen: 26 pages give 1 screen, 27 give 2. An empty list still counts as one,
  // so sp.page has a valid value.
  m_.pages.screens = m_.pages.listed > 0 ? (m_.pages.listed - 1) / 26 + 1 : 1;
  if (sp.page < 1 || sp.page > m_.pages.screens) sp.page = 1;
  char letter = 'A';
  int screen = 1, n = 0;
  // '@' is the character before 'A'. It stays when no page is listed, and dopmenu2 recognises the
  // empty menu by it.
  char last_used = '@';
  bool first_found = false;
  for (int b = 0; b <= m_.pages.last_block; ++b) {
    if (r_.job.blocks.blocks[b].hidden) {
      // A hidden block gets no letter and cannot be chosen, but its mark is set so that it is
      // printed along with the selected pages.
      sp.shown[b] = 0;
      sp.block[b] = 1;
      continue;
    }
    // n counts listed pages, not blocks, so hidden blocks between them use up no letters.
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
  // A screen with another one after it is full and ends at Z; only the final screen can end
  // earlier.
  m_.pages.last_letter = sp.page < m_.pages.screens ? 'Z' : last_used;
  sp.menuend = m_.pages.last_letter;
  sp.last_block = m_.pages.last_block;
  sp.num_shown = m_.pages.listed;
  sp.maxpage = m_.pages.screens;
  for (int b = 0; b <= m_.pages.last_block; ++b)
    if (sp.shown[b] && sp.shownpg[b] == sp.page) page_entry(b);
  prompt_line(kPageMenu);
  show_top_line();
  page_counts();
  if (const std::string printed = prt::printed_text(r_.out); !printed.empty()) sc.put_text_cut(20, 3, printed, 8, 75);
  sc.put_text(22, 1,
              m_.pages.listed <= 26 ? "Enter: _  A-  Select   RETURN Execute   ESC Exit"
                                    : "Enter: _  A-  PgUp/Dn Select   RETURN Execute   ESC Exit",
              6);
  sc.put_text(22, 68, "ALT-H HELP", 2);
  // Completes the "A-" of the line above with the last letter that can be chosen on this screen.
  sc.put_char(22, 13, m_.pages.last_letter, 6);
  sc.set_cursor(22, 8);
}

// Loads the PAK, shows its pages and serves keys until one of them leaves the menu. Returns Esc to
// go back or when no page is listed, and F3 when the job is to end.
uint16_t Menus::dopmenu2() {
  scr::Screen& sc = r_.rt.screen;
  job::JobSettings& s = r_.job.settings;
  const int idx = spage_index();
  const std::string path = *r_.job.items[idx == 0 ? 0 : 2].path;
  sc.put_text_centred(11, "....Loading....", 8);
  prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
  // Comes after the printer is loaded, whose text it reads, and before the PAK is loaded, as in
  // preview. Each way out below calls restore_order to undo it.
  laser_order();
  run::propak(r_, path, run::kLoadOnly, false, 0, 0);
  page_screen();
  if (s.auto_run) {
    run::restore_selection(r_, s.spage[idx]);
    // Drawn a second time because the selection was restored only after the first call had given
    // the blocks their letters.
    page_screen();
  }
  uint16_t answer = key::kEsc;
  if (m_.pages.last_letter < 'A') {
    prt::warning_text(r_.rt, kNoPages);
    restore_order();
    m_.menu = kMainMenu;
    return key::kEsc;
  }
  for (;;) {
    sc.put_char(22, 8, '_', 6);
    sc.set_cursor(22, 8);
    uint16_t k = upper_key(r_.rt.kb.get_key());
    // The character '^' is taken as Enter before the key is classified, so it prints with the
    // copies setting.
    if (k == '^') k = key::kEnter;
    const PageOp op = classify_page(k, m_.pages.last_letter);
    const Flow flow = scr::action_of(kPageActions, op)(*this, k);
    if (flow == Flow::kBack) break;
    if (flow == Flow::kEndJob) {
      answer = key::kF3;
      break;
    }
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
  int first_selected = -1;
  // Looks for the first page the user selected; marked hidden blocks do not count. Without one,
  // the configuration is not checked and the block loop does not run, so hidden blocks are not
  // printed on their own.
  for (int b = 0; b <= m_.pages.last_block && first_selected < 0; ++b)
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
    for (; b <= m_.pages.last_block && any; ++b) {
      if (!s.auto_run) {
        // Noted before the block is printed, so the position names the block at hand and not the
        // last one finished. An automatic run takes its position from here and does not overwrite
        // it.
        r_.carried.page_copy = n;
        r_.carried.page_block = b;
      }
      r_.first_page = true;
      if (!sp.block[b]) continue;
      // A hidden block has no letter and shows as '*'. The doprint call below takes the block
      // number counted from 1, hence b + 1.
      show_copies_line(0, 0, sp.shown[b] ? static_cast<char>(sp.shown[b]) : '*', 2);
      if (run::doprint(r_, s.page_rows.first, 3, path, b + 1) == run::kStopped) {
        stopped = true;
        break;
      }
    }
    if (stopped) break;
    if (s.inf_copies) {
      // Endless copies keep the counter a single digit: after '9' comes '1', and the comparison
      // with copies_key is never reached.
      n = n == '9' ? '1' : static_cast<char>(n + 1);
      continue;
    }
    // Both are digit characters, so they compare like numbers. With copies_key '3' the copies '1',
    // '2' and '3' are printed, and the test before the increment ends the loop.
    if (n >= copies_key) break;
    ++n;
  }
  // A stopped run comes through here too, so the run, the printer and the document are closed in
  // the reverse of the order they were opened.
  if (!r_.out.memory) prt::end_run(r_);
  prt::prtclose(r_);
  prt::end_document(r_);
  run_done();
  return !stopped;
}

}  // namespace menu
