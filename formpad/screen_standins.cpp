// Plain stand-ins for the entry screens and the main menu, with the same
// interfaces (a section letter in, a key out). They name the report and the
// position and read the keys that leave a screen, so that start-up, the
// command loop and the hand-overs work end to end before the real screens.
#include <string>

#include "formpad/command_loop.h"
#include "platform/machine.h"

namespace fp {

namespace {

namespace key = scr::key;

constexpr int kCBack = 11, kCTitle = 0, kCText = 4, kCCode = 4;

const char* section_title(char s) {
  switch (s) {
    case 'A': return "A. Subject and Complex Information";
    case 'B': return "B. Management/Financing";
    case 'C': return "C. Marketability";
    case 'D': return "D. Invoice";
    case 'E': return "E. Letter of Transmittal";
    case 'F': return "F. Extra Photo Pages";
    case 'G': return "G. Custom";
  }
  return "";
}

// Gives the index in form::kTables of the section's first page, or -1 when no table has the
// letter. Its callers add st.cur_page to the result without testing for -1, so the letter must own
// at least one table, and a section's tables must stand next to each other in page order.
int first_table(char s) {
  for (int t = 0; t < form::kTableCount; ++t)
    if (form::kTables[t].section == s) return t;
  return -1;
}

int page_count(char s) {
  int n = 0;
  for (const form::TableInfo& t : form::kTables) n += t.section == s;
  return n;
}

void draw_screen(Formpad& fp, char s) {
  scr::Screen& scr = fp.rt.screen;
  const LoopState& st = fp.st;
  scr.hide_cursor();
  scr.clear_screen(kCBack);
  scr.put_text(0, 40, fp.st.report_name, kCTitle);
  scr.put_text_centred(2, section_title(s), kCTitle);
  int fields = form::kTables[first_table(s) + st.cur_page].count;
  std::string where = "Screen " + std::to_string(st.cur_page + 1) + " of " + std::to_string(page_count(s)) +
                      ", field " + std::to_string(st.cur_field + 1) + " of " + std::to_string(fields);
  scr.put_text(5, 4, where, kCText);
  // Page and field are kept from 0 but shown from 1: section B with cur_page 0 and cur_field 2
  // reads "B-1-3".
  std::string code = std::string(1, s) + "-" + std::to_string(st.cur_page + 1) + "-" + std::to_string(st.cur_field + 1);
  scr.put_text(0, 0, std::string(10, ' ') + code, kCCode);
  scr.put_text(22, 1, "F1 Menu  F3 Leave  Alt-P Print  PgUp/PgDn Screen  Tab/Shift-Tab Field", kCText);
}

}  // namespace

// Stays inside one section: paging and field moves only change st.cur_page and st.cur_field, and
// the next pass redraws from them. Only the keys that leave the section return to the caller.
uint16_t screen_loop(Formpad& fp, uint16_t section, LoopEntry from) {
  (void)from;
  LoopState& st = fp.st;
  char s = static_cast<char>(section);
  int pages = page_count(s);
  st.cur_section = static_cast<uint8_t>(s);
  // A resume position is used once; clearing the flag makes the next call start at page 0, field
  // 0. A page beyond the section falls back to the first, so resume_page 5 in a section of 3 pages
  // gives 0.
  if (st.resume_valid) {
    st.cur_page = static_cast<int16_t>(st.resume_page < pages ? st.resume_page : 0);
    st.cur_field = static_cast<int16_t>(st.resume_field >= 0 ? st.resume_field : 0);
    st.resume_valid = 0;
  } else {
    st.cur_page = 0;
    st.cur_field = 0;
  }
  for (;;) {
    int fields = form::kTables[first_table(s) + st.cur_page].count;
    // The resume code above only rules out a negative field, so the upper end is limited here,
    // before drawing: field 12 on a page of 10 fields becomes 9.
    if (st.cur_field >= fields) st.cur_field = static_cast<int16_t>(fields - 1);
    draw_screen(fp, s);
    uint16_t k = fp.rt.kb.get_key();
    switch (k) {
      case key::kF1:
      case key::kShiftF1:
      case key::kF3:
      case kAltP:
        return k;
      case key::kEsc:
        return key::kF3;
      case key::kPgDn:
        if (st.cur_page + 1 < pages) {
          ++st.cur_page;
          st.cur_field = 0;
        } else {
          plat::ring_bell();
        }
        break;
      case key::kPgUp:
        if (st.cur_page > 0) {
          --st.cur_page;
          st.cur_field = 0;
        } else {
          plat::ring_bell();
        }
        break;
      case key::kTab:
      case key::kEnter:
      case key::kDown:
        if (st.cur_field + 1 < fields) ++st.cur_field;
        break;
      case key::kShiftTab:
      case key::kUp:
        if (st.cur_field > 0) --st.cur_field;
        break;
      default:
        break;
    }
  }
}

uint16_t main_menu(Formpad& fp) {
  scr::Screen& scr = fp.rt.screen;
  scr.hide_cursor();
  scr.clear_screen(kCBack);
  scr.put_text(0, 1, fp.st.report_name, kCTitle);
  scr.put_text_centred(2, "MAIN MENU", kCTitle);
  int row = 5;
  for (char s : std::string("ABCDEFG")) scr.put_text(row++, 20, section_title(s), kCText);
  scr.put_text(22, 1, "A-G Section  F4 Back  F3 Leave  Alt-P Print", kCText);
  for (;;) {
    uint16_t k = fp.rt.kb.get_key();
    // Only codes below 0x100 are folded to upper case. Passing a larger one through char would
    // drop its high byte, so 0x3B41 would turn into 0x41 and be taken for section A.
    if (k < 0x100) k = static_cast<uint16_t>(scr::upper(static_cast<char>(k)));
    if (k >= 'A' && k <= 'G') return k;
    if (k == key::kF3 || k == key::kF4 || k == kAltP) return k;
    if (k == key::kEsc) return key::kF3;
    plat::ring_bell();
  }
}

}  // namespace fp
