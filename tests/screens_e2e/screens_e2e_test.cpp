// The entry screens as a user meets them: formpad started by the loader for
// SMITH.ECA, keys typed into the screens, the report file and the screens
// checked afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_tables.h"
#include "shared/form_def.h"
#include "tests/formpad_e2e/formpad_home.h"

namespace screense2e {
namespace {

namespace fs = std::filesystem;
using fpe2e::position_code;
using fpe2e::values_of;

class Screens : public fpe2e::FormpadHome {
 protected:
  testsupport::SuiteRun smith(const std::string& keys) { return formpad(keys, {"SMITH.ECA"}); }
  std::vector<std::string> saved_values() { return values_of(read(data("SMITH.ECA"))); }
};

// Key script text for typed characters.
std::string typed(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '<' ? std::string("<<") : std::string(1, c);
  return out;
}

TEST_F(Screens, FillAScreenLeaveItAndFindItAgainInTheFileAndOnScreen) {
  const std::vector<std::string> values = {"ACME Relocation", "F-123",       "John Q. Owner", "12 Main St",
                                           "4B",              "Springfield", "IL",            "62701"};
  std::string keys;
  for (const std::string& v : values) keys += typed(v) + "<Enter>";
  auto run = smith(keys + "<snap:typed><F3><snap:sure>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("sure").text(24, 0, 21), "Are you sure <Y/N>? Y");
  auto file = saved_values();
  ASSERT_EQ(file.size(), 337u);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(file[i], values[i]) << "field " << i;

  // Started again, formpad comes back to the screen and field it was left on.
  auto again = smith("<snap:reloaded><F3>Y<Esc>");
  ASSERT_EQ(again.exit_code, 0) << again.output << again.trail();
  const plat::Snapshot& s = again.snap("reloaded");
  EXPECT_EQ(position_code(s), "A-1-9") << s.screen();
  EXPECT_EQ(s.text(0, 75, 5), "SMITH");
  form::FormDef def;
  for (size_t i = 0; i < values.size(); ++i) {
    const form::FieldRecord& f = def.table(0)[i];
    if (f.group == 0)
      EXPECT_EQ(s.text(f.entry_row, f.entry_col, static_cast<int>(values[i].size())), values[i]) << s.screen();
    else
      EXPECT_TRUE(s.contains(values[i])) << s.screen();
  }
}

TEST_F(Screens, PgDnOnTheLastScreenOfSectionCOpensTheMainMenu) {
  auto run = smith("<F10>C<snap:c1><PgDn>N<PgDn>N<PgDn>N<snap:c4><PgDn><snap:menu><F3><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("c1")), "C-1-1") << run.snap("c1").screen();
  EXPECT_EQ(position_code(run.snap("c4")), "C-4-1") << run.snap("c4").screen();
  EXPECT_TRUE(run.snap("menu").contains("Please Make a Selection < >")) << run.snap("menu").screen();
}

TEST_F(Screens, CAtTheConfirmationOfTheLetterOfTransmittalOpensSectionC) {
  auto run = smith("<F1>E<snap:e><F10><snap:ok>C<snap:c><F3>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("e")), "E-1-1") << run.snap("e").screen();
  EXPECT_EQ(run.snap("ok").text(24, 0, 21), "Are these OK <Y/N>? Y");
  EXPECT_EQ(position_code(run.snap("c")), "C-1-1") << run.snap("c").screen();
  EXPECT_TRUE(run.snap("c").contains("**** MARKETABILITY ****")) << run.snap("c").screen();
}

TEST_F(Screens, DigitFiveAtTheConfirmationOfScreenZeroGoesToField8) {
  auto run = smith("<F10>5<snap:f8><F3>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("f8")), "A-1-9") << run.snap("f8").screen();
}

TEST_F(Screens, TabStaysOnTheRowOfZipCodeAndOnClient) {
  auto run = smith("<Down*7><snap:zip><Tab><snap:state><Up*6><snap:client><Tab><snap:still><F3>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("zip")), "A-1-8");
  EXPECT_EQ(position_code(run.snap("state")), "A-1-7");
  EXPECT_EQ(position_code(run.snap("client")), "A-1-1");
  EXPECT_EQ(position_code(run.snap("still")), "A-1-1");
}

TEST_F(Screens, EscThenNoStaysThenF3AndYesSavesAndLeaves) {
  auto run = smith("ACME<Esc><snap:popup>N<snap:back><F3><snap:sure>Y<snap:selector><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(run.snap("popup").contains("Exit Without Saving? (Y/N)")) << run.snap("popup").screen();
  EXPECT_EQ(position_code(run.snap("back")), "A-1-1") << run.snap("back").screen();
  EXPECT_FALSE(run.snap("back").contains("WARNING!"));
  EXPECT_EQ(run.snap("sure").text(24, 0, 21), "Are you sure <Y/N>? Y");
  EXPECT_EQ(run.snap("selector").program, "selector");
  auto file = saved_values();
  ASSERT_EQ(file.size(), 337u);
  EXPECT_EQ(file[0], "ACME");
}

TEST_F(Screens, EscAndYesLeavesWithoutSaving) {
  auto run = smith("ACME<Esc>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_FALSE(fs::exists(data("SMITH.ECA")));
}

TEST_F(Screens, AutomaticSaveEveryThirdScreenShown) {
  set_setting("autosave_every", "3");
  struct Case {
    int changes;
    bool saved;
    const char* c1_fee;  // what the save holds of the value typed on C-1
  };
  for (const Case& c : {Case{2, false, ""}, Case{3, true, ""}, Case{5, true, ""}, Case{6, true, "7"}}) {
    SCOPED_TRACE(c.changes);
    fs::remove(data("SMITH.ECA"));
    std::string keys = "AAA<Enter>";
    for (int i = 1; i <= c.changes; ++i) keys += std::string("<PgDn>N") + (i == 4 ? "7" : "");
    // Leave through the main menu without saving: only the automatic saves remain.
    auto run = smith(keys + "<F1><Esc>Y<Esc>");
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    ASSERT_EQ(fs::exists(data("SMITH.ECA")), c.saved);
    if (!c.saved) continue;
    auto file = saved_values();
    ASSERT_EQ(file.size(), 337u);
    EXPECT_EQ(file[0], "AAA");
    EXPECT_EQ(file[96], c.c1_fee);
  }
}

// A save that worked says so in the status area of row 24 until the next
// key, which then does what it always does; the area is as it was before.
TEST_F(Screens, ASaveSaysSavedUntilTheNextKey) {
  struct Case {
    const char* what;
    const char* keys;    // <snap:saved> follows the save, <snap:after> the next key
    const char* note;
    const char* before;  // the area as the next key leaves it
    const char* client;  // the saved value of "Client:"
  };
  const std::string blank(22, ' ');
  const Case cases[] = {
      {"F2 on a field", "ACME<F2><snap:saved>!<snap:after><F3>Y<Esc>", "Saved at 10:00", "", "ACME!"},
      {"F2 at the question", "ACME<F10><F2><snap:saved>N<snap:after>!<F3>Y<Esc>", "Saved at 10:00", "", "ACME!"},
      {"F2 in the main menu", "ACME<F1><F2><snap:saved>A<snap:after>!<F3>Y<Esc>", "Saved at 10:00", "", "!ACME"},
      {"F2 in the addendum editor", "ACME<F1><A-a><Down><Enter>fees<F2><snap:saved>!<snap:after><F3><Esc>A<F3>Y<Esc>",
       "Saved at 10:00", nullptr, "ACME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(data("SMITH.ECA"));
    auto run = smith(c.keys);
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    const std::string note = std::string(c.note) + std::string(22 - std::string(c.note).size(), ' ');
    EXPECT_EQ(run.snap("saved").text(24, 50, 22), note) << run.snap("saved").screen();
    if (c.before != nullptr) {
      EXPECT_EQ(run.snap("after").text(24, 50, 22), blank) << run.snap("after").screen();
    } else {
      // The bottom border of the addendum window.
      std::string border = "RM ";
      for (int i = 0; i < 19; ++i) border += "\u2500";
      EXPECT_EQ(run.snap("after").text(24, 50, 22), border) << run.snap("after").screen();
    }
    auto file = saved_values();
    ASSERT_EQ(file.size(), 337u);
    EXPECT_EQ(file[0], c.client);
  }
}

// The automatic save says so on the first field of the screen it came before.
TEST_F(Screens, AnAutomaticSaveSaysSoUntilTheNextKey) {
  set_setting("autosave_every", "1");
  // The count starts at the setting: the first screen is not saved, the
  // second is (it opens at "Are these OK" after PgDn), and so is the third
  // (reached by the question's "Y": it opens at its first field).
  auto run = smith("<snap:first>ACME<PgDn><snap:asked>N<snap:answered><F10>Y<snap:third>x<snap:typed><F1><Esc>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("first").text(24, 50, 22), std::string(22, ' ')) << run.snap("first").screen();
  EXPECT_EQ(run.snap("asked").text(24, 0, 21), "Are these OK <Y/N>? Y");
  EXPECT_EQ(run.snap("asked").text(24, 50, 22), "Auto-saved at 10:00   ") << run.snap("asked").screen();
  EXPECT_EQ(run.snap("answered").text(24, 50, 22), std::string(22, ' '));
  EXPECT_EQ(position_code(run.snap("third")), "A-3-1");
  EXPECT_EQ(run.snap("third").text(24, 50, 22), "Auto-saved at 10:00   ") << run.snap("third").screen();
  EXPECT_EQ(run.snap("typed").text(24, 50, 22), std::string(22, ' '));
  auto file = saved_values();
  ASSERT_EQ(file.size(), 337u);
  EXPECT_EQ(file[0], "ACME");
}

TEST_F(Screens, MenuShowsOnRow24OnlyForASectionChosenInTheMainMenu) {
  auto run = smith("<snap:loop><F1>B<snap:menu><F3>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("loop").text(24, 10, 4), "    ");
  EXPECT_EQ(run.snap("menu").text(24, 10, 4), "MENU");
  EXPECT_EQ(position_code(run.snap("menu")), "B-1-1");
}

// The custom field file of the form module folder for the full-form test:
// twenty named fields of the four kinds the file can set.
struct CustomField {
  const char* line;
  uint8_t kind;
  int width;
};
const CustomField kCustom[20] = {
    {"\"Lender\"", form::kText, 50},           {"\"Loan Amount\",12,NUMBER,2", form::kNumber, 12},
    {"\"FHA Insured\",1,HOT_BOX", form::kBox, 1},  {"\"Case Code\",12,RIGHTTEXT", form::kRightText, 12},
    {"\"Inspector\",30", form::kText, 30},      {"\"Custom 6\"", form::kText, 50},
    {"\"Custom 7\"", form::kText, 50},         {"\"Custom 8\"", form::kText, 50},
    {"\"Custom 9\"", form::kText, 50},         {"\"Custom 10\"", form::kText, 50},
    {"\"Custom 11\"", form::kText, 50},        {"\"Custom 12\"", form::kText, 50},
    {"\"Custom 13\"", form::kText, 50},        {"\"Custom 14\"", form::kText, 50},
    {"\"Custom 15\"", form::kText, 50},        {"\"Custom 16\"", form::kText, 50},
    {"\"Custom 17\"", form::kText, 50},        {"\"Custom 18\"", form::kText, 50},
    {"\"Custom 19\"", form::kText, 50},        {"\"A label longer than 25 chars\"", form::kText, 50},
};

// The screen cells a wrapping text of this layout fills when its text has
// no blank: the slots one after the other, each filled to its length.
std::string cells_of_layout(const plat::Snapshot& s, const form::FieldLayout& l, size_t chars) {
  std::string out = s.text(l.row, l.col, l.first_len);
  int row = l.row + 1;
  while (out.size() < l.capacity) out += s.text(row++, l.cont_col, std::min<int>(l.cont_width, l.capacity - out.size()));
  return out.substr(0, chars);
}

// Every field of all fourteen screens typed to its width (numbers as
// numbers, marks as marks, section G named by ERCCA.FRM in C:\TAMBO), the
// screens passed with "Y" at their confirmation and the sections of the
// second group chosen in the main menu. The saved report holds, field by
// field, what was typed; started again, every screen shows it.
TEST_F(Screens, EveryFieldOfEveryScreenTypedToItsWidthIsFoundAgainInTheFileAndOnScreen) {
  std::string frm;
  for (const CustomField& c : kCustom) frm += std::string(c.line) + "\r\n";
  write(home_.tambo_dir() / "ERCCA.FRM", frm);
  form::FormDef def;
  for (int i = 0; i < 20; ++i) {
    form::FieldRecord& f = def.table(13)[i];
    f.kind = kCustom[i].kind;
    f.width = static_cast<uint16_t>(kCustom[i].width);
  }
  std::vector<std::string> expect(337);
  std::vector<double> numbers(337, NAN);  // fields checked as numbers
  std::vector<bool> checked(337, false);
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string keys;
  for (int s = 0; s <= 13; ++s) {
    if (s == 8) keys += "D";
    if (s == 9) keys += "E";
    if (s == 10) keys += "F";
    if (s == 13) keys += "G";
    const form::FieldRecord* t = def.table(s);
    const int first = form::FormDef::first_field(s);
    const int records = form::FormDef::table_size(s);
    for (int i = 0; i < records; ++i) {
      const form::FieldRecord& f = t[i];
      const int n = first + i;
      const uint8_t kind = f.field_kind();
      auto number = [&](const std::string& text, double v) {
        keys += text + "<Enter>";
        numbers[n] = v;
        checked[n] = true;
      };
      if (kind == form::kRightText) {
        keys += "abc<Enter>";
        expect[n] = std::string(f.width - 3, ' ') + "abc";
        checked[n] = true;
      } else if (kind == form::kText || kind == form::kCode) {
        if (s == 8 && i == 17) {  // "Tax @": the rate
          number("6.000", 6);
          continue;
        }
        std::string v;
        for (int c = 0; c < f.width; ++c) v += alphabet[(n + c) % alphabet.size()];
        keys += typed(v) + "<Enter>";
        expect[n] = v;
        checked[n] = true;
      } else if (kind == form::kNumber || kind == form::kAdjust) {
        if (s == 8) {
          // Amounts 100, 250.5, 1, 2, 3; the total and the tax are computed.
          const std::vector<std::pair<int, std::string>> amounts = {{7, "100"}, {9, "250.5"}, {11, "1"},
                                                                    {13, "2"},  {15, "3"},     {19, "50"}};
          bool typed_here = false;
          for (const auto& [at, text] : amounts)
            if (at == i) {
              number(text, std::atof(text.c_str()));
              typed_here = true;
            }
          if (!typed_here) keys += "<Enter>";
          continue;
        }
        number("1234", 1234);
      } else if (kind == form::kBox) {
        const bool none_box = s == 4 && i == 1;  // "None" would clear the other charges
        keys += none_box ? "<Enter>" : "X";
        expect[n] = none_box ? "" : "X";
        checked[n] = true;
      } else if (kind == form::kChoice || kind == form::kChoiceText || kind == form::kLayoutChoice) {
        const int options = fp::group_records(t, i);
        int pick = 1;
        if (s == 2 && i == 15) pick = 2;  // "Owned": keeps the next question
        if (s == 3 && i == 0) pick = 4;   // the fourth note type keeps its text field
        keys += std::string(1, fp::choice_keys(f.group)[pick - 1]);
        for (int o = 0; o < options; ++o) {
          expect[n + o] = o == pick - 1 ? "X" : "";
          checked[n + o] = true;
        }
        i += options - 1;
      }
    }
    keys += "Y";
  }
  // The invoice's computed fields: total, tax at 6 %, amount due after 50 paid.
  numbers[136 + 16] = 356.5;
  numbers[136 + 18] = 21.39;
  numbers[136 + 20] = 327.89;
  checked[136 + 16] = checked[136 + 18] = checked[136 + 20] = true;

  auto run = smith(keys + "<snap:menu><F3><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(run.snap("menu").contains("Please Make a Selection")) << run.snap("menu").screen();
  auto file = saved_values();
  ASSERT_EQ(file.size(), 337u);
  for (int n = 0; n < 337; ++n) {
    if (!checked[n]) continue;
    if (!std::isnan(numbers[n])) {
      EXPECT_NEAR(std::atof(file[n].c_str()), numbers[n], 0.001) << "field " << n << " [" << file[n] << "]";
      EXPECT_LE(file[n].size(), def.field(n).width) << "field " << n;
    } else {
      EXPECT_EQ(file[n], expect[n]) << "field " << n;
    }
  }

  // Started again (the run ended on section G: the main menu comes first),
  // every screen is shown through the menu and paging, and every value is
  // back in its place: a one-line value at its value position, a wrapping
  // text over its layout's cells, a mark in its cell.
  std::string tour = "A<snap:s0>";
  for (int s = 1; s <= 7; ++s) tour += "<PgDn><snap:s" + std::to_string(s) + ">N";
  tour += "<F1>D<snap:s8><F1>E<snap:s9><F1>F<snap:s10><PgDn><snap:s11>N<PgDn><snap:s12>N<F1>G<snap:s13><F1>";
  auto again = smith(tour + "<F3><Esc>");
  ASSERT_EQ(again.exit_code, 0) << again.output << again.trail();
  for (int s = 0; s <= 13; ++s) {
    const plat::Snapshot& shot = again.snap("s" + std::to_string(s));
    SCOPED_TRACE("screen " + std::to_string(s) + "\n" + shot.screen());
    const form::FieldRecord* t = def.table(s);
    const int first = form::FormDef::first_field(s);
    for (int i = 0; i < form::FormDef::table_size(s); ++i) {
      const form::FieldRecord& f = t[i];
      const std::string& v = file[first + i];
      if (!checked[first + i] || v.empty() || f.field_kind() == form::kHidden) continue;
      if (fp::is_mark_kind(f.field_kind()) || f.field_kind() == form::kOption || f.group == 0) {
        EXPECT_EQ(shot.text(f.entry_row, f.entry_col, static_cast<int>(v.size())), v) << "field " << i;
      } else {
        EXPECT_EQ(cells_of_layout(shot, fp::screen_entry(s).layouts[f.group], v.size()), v) << "field " << i;
      }
    }
  }
  // The custom labels name section G's fields.
  EXPECT_EQ(again.snap("s13").text(3, 2, 7), "Lender ") << again.snap("s13").screen();
  EXPECT_EQ(again.snap("s13").text(22, 2, 26), "A label longer than 25 ch ");
}

}  // namespace
}  // namespace screense2e

namespace screense2e {
namespace {

// The help file installed with the suite opens at the main menu's topic and
// at the confirmation's topic, and a screen's own page from a text field.
TEST_F(Screens, HelpTopicsOfTheMenuTheConfirmationAndAScreen) {
  auto run = smith("<A-h><snap:screen><Esc><F10><A-h><snap:confirm><Esc>N<F1><A-h><snap:menu><Esc><F3><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(run.snap("menu").contains("Choose a section")) << run.snap("menu").screen();
  EXPECT_TRUE(run.snap("confirm").contains("is asked when you leave a screen")) << run.snap("confirm").screen();
  EXPECT_TRUE(run.snap("screen").contains("Subject and complex")) << run.snap("screen").screen();
}

}  // namespace
}  // namespace screense2e

namespace screense2e {
namespace {

// Alt-Z asks "ZAP Screen <Y/N>? N"; "N" keeps the screen, "Y" empties its
// fields (and only its own), and the save holds the emptied screen.
TEST_F(Screens, AltZAnsweredYesEmptiesTheScreensFields) {
  auto run = smith("ACME<Enter>F-1<Enter><PgDn>N" "12<Enter>" "<A-z><snap:zap>N<snap:kept>"
                   "<A-z>Y<snap:zapped><F3>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(run.snap("zap").contains("ZAP Screen <Y/N>? N")) << run.snap("zap").screen();
  EXPECT_FALSE(run.snap("kept").contains("ZAP Screen"));
  EXPECT_EQ(position_code(run.snap("zapped")), "A-2-1") << run.snap("zapped").screen();
  auto file = saved_values();
  ASSERT_EQ(file.size(), 337u);
  EXPECT_EQ(file[0], "ACME");
  EXPECT_EQ(file[1], "F-1");
  for (int n = 17; n < 39; ++n) EXPECT_EQ(file[n], "") << "field " << n;
}

}  // namespace
}  // namespace screense2e
