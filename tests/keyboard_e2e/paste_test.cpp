// Pasted text as a user meets it, through the loader with scripted pastes:
// in a field it is the field's text (line breaks become blanks), in the
// addendum editor it flows into the section (line breaks end paragraphs);
// it never acts as keys, and a paste that does not fit is refused whole.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class Paste : public FormpadHome {};

// Words up to n characters, in one paragraph.
std::string many_words(size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += "condominium" + std::to_string(i % 10) + " ";
  s.resize(n);
  return s;
}

// The text of the first field (A-1-1): row 3 from column 18.
// The editors' message: row 24 from column 50 (from 55 on the addendum editor's border).
std::string status_message(const plat::Snapshot& s, int col = 50) {
  return s.row(24).size() > static_cast<size_t>(col) ? s.text(24, col, 22) : "";
}

TEST_F(Paste, IntoAFieldLineBreaksBecomeBlanksAndNothingActsAsAKey) {
  // The two lines of the bug report: the break reached "Are these OK", whose
  // letters jumped sections. Here it stays text in the field.
  auto run =
      formpad("<paste>Thank you \xe2\x80\x94 merci!\nsted line two.</paste><snap:pasted><F1><F3><Esc>", {"P.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& pasted = run.snap("pasted");
  EXPECT_EQ(position_code(pasted), "A-1-1") << pasted.screen();
  EXPECT_NE(pasted.screen().find("Thank you - merci! sted line two."), std::string::npos) << pasted.screen();
  EXPECT_EQ(pasted.screen().find("Are these OK"), std::string::npos);
  EXPECT_EQ(pasted.bells, 0);
  const auto values = values_of(read(data("P.ECA")));
  ASSERT_GT(values.size(), 1u);
  EXPECT_EQ(values[0], "Thank you - merci! sted line two.");
}

TEST_F(Paste, FieldRulesAndTheFieldsRoom) {
  struct Case {
    const char* what;
    std::string paste;
    std::string value;    // the field's value afterwards
    std::string message;  // on row 24 from column 50
    int bells;
  };
  const Case cases[] = {
      {"characters without a byte become ?",
       "a\xe4\xb8\xad\xe6\x96\x87"
       "b",
       "a??b", "<2 chars became ?>", 0},
      {"accented letters keep theirs",
       "Pe\xc3\xb1"
       "a & Soci\xc3\xa9t\xc3\xa9",
       "Pe\xa4"
       "a & Soci\x82t\x82",
       "", 0},
      {"too long for the field: nothing goes in", std::string(200, 'x'), "Kept", "<Paste does not fit>", 1},
      {"a frame character is not typed in a text",
       "a\xe2\x94\x80"
       "b",
       "Kept", "<Paste not for field>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "R" + std::to_string(&c - cases) + ".ECA";
    const bool kept = c.value == "Kept";
    auto run =
        formpad(std::string(kept ? "Kept" : "") + "<paste>" + c.paste + "</paste><snap:pasted><F1><F3><Esc>", {name});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    const plat::Snapshot& pasted = run.snap("pasted");
    EXPECT_EQ(status_message(pasted).substr(0, c.message.size()), c.message) << pasted.screen();
    EXPECT_EQ(pasted.bells, c.bells);
    const auto values = values_of(read(data(name)));
    ASSERT_GT(values.size(), 1u);
    EXPECT_EQ(values[0], c.value);
  }
}

// Readers of keys (the main menu here) pass over a paste: it does nothing.
TEST_F(Paste, MenusIgnoreAPaste) {
  auto run = formpad("<F1><snap:menu><paste>B\nX</paste><snap:after><F3><Esc>", {"M.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("after").screen(), run.snap("menu").screen());
}

TEST_F(Paste, IntoTheAddendumEditorLineBreaksEndParagraphs) {
  const std::string keys =
      "<F1><A-a><Down><Enter>alpha omega<Home><C-Right>"
      "<paste>beta gamma\nSecond paragraph, pasted.\n</paste><snap:pasted>"
      "<paste>" +
      std::string(40000, 'w') + "</paste><snap:refused>" + "<paste>" + many_words(10000) +
      "</paste><snap:big><Home><snap:after><F2><F3><Esc><F3><Esc>";
  auto run = formpad(keys, {"ADD.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& pasted = run.snap("pasted");
  EXPECT_EQ(pasted.text(14, 1, 16), "alpha beta gamma") << pasted.screen();
  EXPECT_EQ(pasted.text(15, 1, 25), "Second paragraph, pasted.") << pasted.screen();
  EXPECT_EQ(pasted.text(16, 1, 6), "omega_") << pasted.screen();
  // The cursor stands after the paste: at the start of the line after its last break.
  EXPECT_EQ(pasted.cursor_row, 16);
  EXPECT_EQ(pasted.cursor_col, 1);
  const plat::Snapshot& refused = run.snap("refused");
  EXPECT_EQ(status_message(refused, 55).substr(0, 20), "<Paste does not fit>") << refused.screen();
  // The next key puts the border back.
  EXPECT_EQ(run.snap("after").text(24, 55, 22), run.snap("pasted").text(24, 55, 22));
  EXPECT_EQ(refused.text(16, 1, 6), "omega_");
  EXPECT_EQ(refused.bells, 1);
  // 10,000 characters fit the pool: about 130 lines of it are used.
  const plat::Snapshot& big = run.snap("big");
  const size_t at = big.screen().find("Remaining Lines: ");
  ASSERT_NE(at, std::string::npos) << big.screen();
  const int left = std::stoi(big.screen().substr(at + 17, 3));
  EXPECT_GT(left, 200) << big.screen();
  EXPECT_LT(left, 270) << big.screen();
}

}  // namespace
}  // namespace fpe2e
