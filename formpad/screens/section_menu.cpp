/*
 * Draws the main menu and waits there until a key ends it. Key presses and mouse clicks meet in
 * one path: a click is first turned into the key that the text under it names. Section letters,
 * F3, F4 and Alt-P go straight back to the caller, while the other commands run inside the loop
 * and mostly come back to it. The save_on_exit flag in the shared loop state carries the save
 * decision out along with the returned key.
 */
#include "formpad/screens/section_menu.h"

#include <string>

#include "formpad/app/command_loop.h"
#include "formpad/screens/popups.h"
#include "formpad/screens/saved_note.h"
#include "formpad/screens/screen_support.h"
#include "formpad/screens/version_screen.h"

namespace fp {

// Used for drawing and for hit testing alike: clicked_key reads the key out of the first
// characters, so rewording a start such as "A." or "<Alt> " changes what a click does.
const std::array<FixedText, 14> kMainMenuTexts = {{
    {0, 28, "ERC CONDOMINIUM ADDENDUM", 0},
    {1, 26, "Please Make a Selection < >", 5},
    {3, 27, "F3 to Exit", 1},
    {3, 40, "<ALT-H> Help", 1},
    {8, 20, "A. Subject and Complex Information", 1},
    {10, 20, "B. Management/Financing", 1},
    {12, 20, "C. Marketability", 1},
    {16, 20, "D. Invoice", 1},
    {17, 20, "E. Letter of Transmittal", 1},
    {18, 20, "F. Extra Photo Pages", 1},
    {19, 20, "G. Custom", 1},
    {23, 2, "<Alt> P - PRINT", 1},
    {23, 33, "<Alt> D - DRAW", 1},
    {23, 60, "<Alt> A - ADDENDUM", 1},
}};

namespace {

namespace key = scr::key;

constexpr scr::Rect kFirstGroupFrame{7, 18, 13, 61};
constexpr scr::Rect kSecondGroupFrame{15, 18, 20, 61};
// Column 18 is the left border and 18 + 43 = 61 the right one, so the tees fall on the frame,
// which has to be drawn first.
constexpr scr::Divider kDividers[] = {{9, 18, 1, 43}, {11, 18, 1, 43}};
constexpr int kReleaseRow = 20, kReleaseEndCol = 60;

void draw_texts(sys::Runtime& rt) {
  for (const FixedText& t : kMainMenuTexts) rt.screen.put_text(t.row, t.col, t.text, t.colour);
}

void draw_menu(sys::Runtime& rt) {
  scr::Screen& scr = rt.screen;
  scr.clear_screen(colour::kBlank);
  scr.draw_frame(kFirstGroupFrame);
  scr.draw_frame(kSecondGroupFrame);
  for (const scr::Divider& d : kDividers) scr.draw_divider(d);
  draw_texts(rt);
  const std::string release = rt.module.release_version;
  // Right-aligned on the second frame's bottom row: a release of 4 characters starts at column 57
  // and ends at 60, just before the corner at 61.
  scr.put_text(kReleaseRow, kReleaseEndCol + 1 - static_cast<int>(release.size()), release, colour::kFrame);
  scr.block_cursor();
  // The blank between "<" and ">": the prompt starts at column 26 and the blank is its character
  // 25, which gives 51.
  scr.set_cursor(1, 51);
}

// The key of the menu text under a mouse press ("A. ..." is A, "<Alt> P" is
// Alt-P); 0 for none.
uint16_t clicked_key(const plat::MouseReport& p) {
  if (p.button != plat::MouseReport::kLeft) return 0;
  for (const FixedText& t : kMainMenuTexts) {
    const std::string_view text = t.text;
    // The end column is exclusive: "D. Invoice" has 10 characters from column 20, so it answers to
    // columns 20 to 29.
    if (p.row != t.row || p.col < t.col || p.col >= t.col + static_cast<int>(text.size())) continue;
    if (text.size() > 1 && text[1] == '.') return static_cast<uint8_t>(text[0]);
    // The comparison is case-sensitive, so "<ALT-H>" does not match here and needs its own test
    // below.
    if (text.substr(0, 6) == "<Alt> ") return scr::key::alt_letter(text[6]);
    if (text.substr(0, 2) == "F3") return key::kF3;
    if (text.substr(0, 7) == "<ALT-H>") return keys::kAltH;
  }
  return 0;
}

bool returns_at_once(uint16_t k) {
  return is_section_letter(k) || k == key::kF3 || k == key::kF4 || k == kAltP;
}

}  // namespace

uint16_t main_menu(Formpad& fp) {
  sys::Runtime& rt = fp.rt;
  LoopState& st = fp.st;
  draw_menu(fp.rt);
  for (;;) {
    uint16_t k = rt.kb.get_key_or_press();
    k = upper_key(k == key::kMousePress ? clicked_key(rt.kb.last_press) : k);
    if (k == kAltP) st.save_on_exit = 1;
    if (returns_at_once(k)) return k;
    switch (k) {
      case key::kEsc:
        if (exit_without_saving_popup(fp) == 1) {
          st.save_on_exit = 0;
          return key::kF3;
        }
        // Any other answer stays in the menu and sets the flag, even if it was 0 before.
        st.save_on_exit = 1;
        break;
      case keys::kAltT:
        version_screen(fp.rt);
        // The version screen leaves the whole screen blank, so frames and texts are all drawn
        // again.
        draw_menu(fp.rt);
        break;
      case keys::kAltA:
        fp.addendum.sections_menu(fp);
        break;
      case keys::kAltD:
        if (fp.companions.draw_menu(fp)) {
          st.save_on_exit = 1;
          return keys::kAltD;
        }
        break;
      case keys::kAltH: show_help_topic(fp.rt, kHelpMainMenu); break;
      case scr::key::alt_letter('K'):
        // The spelling check of every text field and addendum section.
        fp.spelling.check_report(fp.rt, fp.def, fp.addendum.pool());
        fp.spelling.say_done(fp.rt);
        break;
      case key::kF2: {
        const bool saved = save_report_and_addendum(fp);
        clear_prompt_row(fp.rt);
        draw_texts(fp.rt);
        if (saved) show_saved_until_key(fp.rt, SaveKind::kAsked);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace fp
