// The fourteen screens as formpad paints them for a new report: every label,
// fixed text and empty value cell where the tables put it, nothing else
// inside the frame, and Alt-H opening the help page of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formpad/screens/screen_support.h"
#include "formpad/screens/screen_tables.h"
#include "screen_map.h"
#include "shared/form_def.h"
#include "tests/formpad_e2e/formpad_home.h"

namespace {

using fpe2e::position_code;

class PaintedScreens : public fpe2e::FormpadHome {};

// Compares a painted screen with the screen map: texts show their
// characters, value cells and marks of an empty report show "_", shown
// fields their underline or value, and every other cell inside the frame
// (off the dividers) is blank.
void expect_screen_as_laid_out(const plat::Snapshot& s, int n) {
  SCOPED_TRACE("screen " + std::to_string(n) + "\n" + s.screen());
  form::FormDef def;
  const fp::ScreenEntry& e = fp::screen_entry(n);
  std::vector<std::string> expected(25, std::string(80, '?'));
  for (int r = e.frame.top + 1; r < e.frame.bottom; ++r)
    for (int c = e.frame.left + 1; c < e.frame.right; ++c) expected[r][c] = ' ';
  for (const fp::Divider& d : e.dividers)
    for (int c = d.col; c <= d.col + d.length; ++c) expected[d.row][c] = '?';
  for (const layout_test::Item& it : layout_test::screen_items(n, def)) {
    const bool value = it.what.find(" value") != std::string::npos || it.what.find(" slot") != std::string::npos ||
                       it.what.find(" mark") != std::string::npos;
    const bool shown = it.what.find(" shown") != std::string::npos;
    const size_t q = it.what.find('"');
    const std::string text = it.what.substr(q + 1, it.what.rfind('"') - q - 1);
    for (int i = 0; i < it.len; ++i) expected[it.row][it.col + i] = shown ? '?' : value ? '_' : text[i];
  }
  for (int r = 1; r < 24; ++r)
    for (int c = 0; c < 80; ++c)
      if (expected[r][c] != '?') {
        EXPECT_EQ(s.text(r, c, 1), std::string(1, expected[r][c])) << "row " << r << " col " << c;
      }
}

TEST_F(PaintedScreens, EveryScreenShowsItsLayout) {
  // Sections A-C one screen after the other (PgDn opens the next screen at
  // its confirmation, "N" goes back into it), then D-G from the main menu.
  std::string keys = "<snap:0>";
  for (int n = 1; n <= 7; ++n) keys += "<PgDn><snap:" + std::to_string(n) + ">N";
  keys += "<PgDn><snap:menu>D<snap:8><F1>E<snap:9><F1>F<snap:10><PgDn><snap:11>N<PgDn><snap:12>N<F1>G<snap:13>";
  keys += "<F3><snap:end><F3>Y<Esc>";
  auto run = formpad(keys, {"SMITH.ECA"});
  const char* codes[] = {"A-1-1", "A-2-1", "A-3-1", "B-1-1", "C-1-1", "C-2-1", "C-3-1",
                         "C-4-1", "D-1-1", "E-1-1", "F-1-1", "F-2-1", "F-3-1", nullptr};
  for (int n = 0; n < fp::kScreenCount; ++n) {
    const plat::Snapshot& s = run.snap(std::to_string(n));
    // (Section G has no field that can be current until the custom field
    // definition file names some.)
    if (codes[n]) {
      EXPECT_EQ(position_code(s), codes[n]) << s.screen();
    }
    expect_screen_as_laid_out(s, n);
  }
}

// Alt-H in a text field opens the page of its screen; on a box, the main
// menu and the confirmation prompt their own pages.
TEST_F(PaintedScreens, AltHOpensTheHelpPageOfTheScreen) {
  auto run = formpad(
      "<A-h><snap:help-a1><Esc><F1><A-h><snap:help-menu><Esc>D<A-h><snap:help-d1><Esc>"
      "<F10><A-h><snap:help-ok><Esc>N<F1>A<PgDn>N<A-h><snap:help-box><Esc><F3>Y<Esc>",
      {"SMITH.ECA"});
  struct Expect {
    const char* snap;
    const char* title;
  };
  const Expect expected[] = {{"help-a1", " A-1 Subject and Complex Information "},
                             {"help-menu", " Main Menu "},
                             {"help-d1", " D-1 Invoice "},
                             {"help-ok", " Are These OK? "},
                             {"help-box", " Marks and Choices "}};
  for (const Expect& x : expected) {
    const plat::Snapshot& s = run.snap(x.snap);
    EXPECT_NE(s.row(1).find(x.title), std::string::npos) << x.snap << "\n" << s.screen();
    EXPECT_EQ(s.bells, 0) << x.snap;
  }
}

}  // namespace
