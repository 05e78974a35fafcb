// The document and scrap libraries through the real chain: tambo starts
// formpad, scripted keys save, insert, cut and browse, and the library files
// are compared byte for byte.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/formpad_e2e/formpad_home.h"
#include "tests/support/host_command.h"

namespace fpe2e {
namespace {

using namespace std::string_literals;

std::string library(uint16_t count, const std::string& body) {
  std::string h = "\xFF\x01"s;
  h += static_cast<char>(count & 0xFF);
  h += static_cast<char>(count >> 8);
  return h + body;
}

class LibraryChain : public FormpadHome {
 protected:
  fs::path docs(const std::string& name) const { return home_.tambo_dir() / "DOCS" / name; }
};

TEST_F(LibraryChain, SaveAFieldThenPlaceItInAnotherReport) {
  // Field A-1-1 saved as document 1; a scrap cut out of it and put back at its end.
  auto one = formpad("Standard text<F6><F6><F6><snap:saved>"
                     "<Home><A-F6><Right*7><A-F6><Enter><snap:scrap>"
                     "<End><S-F6>1<Enter><snap:inserted>" "<S-F6><Enter><snap:scraps>1<Enter>" "<F1><F3><Esc>",
                     {"ONE.ECA"});
  ASSERT_EQ(one.exit_code, 0) << one.output << one.trail();
  EXPECT_EQ(one.snap("saved").text(24, 50, 16), "<Doc saved as 1>");
  EXPECT_EQ(one.snap("scrap").text(24, 50, 18), "<Scrap saved as 1>");
  EXPECT_EQ(read(docs("A-1-1.ECD")), library(1, "Standard text\0\x1A"s));
  EXPECT_EQ(read(docs("SCRAP.ECD")), library(1, "Standard\0\x1A"s));
  EXPECT_TRUE(one.snap("scraps").contains("VIEW SCRAPS, 1 Available")) << one.snap("scraps").screen();
  EXPECT_TRUE(one.snap("scraps").contains("  1: Standard")) << one.snap("scraps").screen();
  EXPECT_EQ(one.snap("scraps").text(3, 2, 30), "Client: Standard textStandard_") << "the keys' \"~\" is gone";
  EXPECT_EQ(values_of(read(data("ONE.ECA")))[0], "Standard textStandardStandard");

  // F6 1 Enter in the same field of another report.
  auto two = formpad("<F6>1<Enter><snap:placed><F1><F3><Esc>", {"TWO.ECA"});
  ASSERT_EQ(two.exit_code, 0) << two.output << two.trail();
  const std::string file = read(data("TWO.ECA"));
  EXPECT_EQ(values_of(file)[0], "Standard text");
  EXPECT_EQ(word_at(file, 12), 1) << "the number chosen on the first code is the client number";
  EXPECT_EQ(read(docs("A-1-1.ECD")), library(1, "Standard text\0\x1A"s)) << "reading changes nothing";
}

// A scrap goes in at the cursor when the field has room for it; otherwise it
// is refused whole with the bell, and the field keeps its text.
TEST_F(LibraryChain, AScrapTheFieldHasNoRoomForIsRefused) {
  write(docs("SCRAP.ECD"), library(1, "0123456789\0\x1A"s));
  struct Case {
    int typed;  // characters in "Client:" (47) before the scrap
    bool taken;
  };
  for (const Case& c : {Case{37, true}, Case{38, false}}) {
    SCOPED_TRACE(c.typed);
    fs::remove(data("ONE.ECA"));
    const std::string text(static_cast<size_t>(c.typed), 'x');
    auto run = formpad(text + "<Home><S-F6>1<Enter><snap:after><Enter><F1><F3><Esc>", {"ONE.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_EQ(values_of(read(data("ONE.ECA")))[0], c.taken ? "0123456789" + text : text);
    EXPECT_EQ(run.snap("after").bells, c.taken ? 0 : 1);
  }
}

// Documents placed by number: with insert mode on, a one-text document goes
// in at the cursor (a blank before each one after the first); in overtype
// the first replaces the value, the next are added after a blank, and the
// field editor moves on past the field.
TEST_F(LibraryChain, InsertModeDecidesWhereDocumentsGo) {
  struct Case {
    const char* insert_mode;
    const char* value;
    const char* code_after;
  } cases[] = {{"1", "Hello Alpha Beta", "A-1-1"}, {"0", "Alpha Beta", "A-1-2"}};
  write(docs("A-1-1.ECD"), library(2, "Alpha\0\x1A" "Beta\0\x1A"s));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert_mode);
    set_setting("insert_mode", c.insert_mode);
    fs::remove(data("ONE.ECA"));
    auto run = formpad("Hello <F6>1,2<Enter><snap:after><F1><F3><Esc>", {"ONE.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_EQ(values_of(read(data("ONE.ECA")))[0], c.value);
    EXPECT_EQ(position_code(run.snap("after")), c.code_after);
  }
}

// F6 and Shift-F6 in the addendum editor: the number list on the window's
// bottom row, the texts poured in at the cursor; a missing library says so.
TEST_F(LibraryChain, AddendumEditorTakesScrapsAndDocuments) {
  write(docs("SCRAP.ECD"), library(2, "Pool and clubhouse.\0\x1A" "Gated entry.\0\x1A"s));
  auto run = formpad("<F1><A-a><Down><Enter>"
                     "<F6><snap:missing> "
                     "<S-F6><snap:prompt>1,2<Enter><snap:inserted>"
                     "<Enter><S-F6><Enter><snap:browser>2<Enter><snap:chosen>"
                     "<F3><Esc><F3><Esc>",
                     {"FEES.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("missing").text(24, 10, 22), "No Documents Available") << run.snap("missing").screen();
  EXPECT_EQ(run.snap("prompt").text(24, 1, 21), "   Scraps Available: ") << run.snap("prompt").screen();
  EXPECT_EQ(run.snap("inserted").text(14, 1, 32), "Pool and clubhouse. Gated entry.") << run.snap("inserted").screen();
  EXPECT_TRUE(run.snap("browser").contains("VIEW SCRAPS, 2 Available")) << run.snap("browser").screen();
  EXPECT_EQ(run.snap("chosen").text(15, 1, 12), "Gated entry.") << run.snap("chosen").screen();
  const std::string add = read(home_.tambo_dir() / "ADDENDA" / "FEES.ECA");
  EXPECT_NE(add.find("Pool and clubhouse. Gated entry."), std::string::npos);
  EXPECT_NE(add.find("Gated entry."), std::string::npos);
}

// A field of the document group table (A-1-6, three fields) saves and
// places the texts of all three at once.
TEST_F(LibraryChain, AGroupOfFieldsIsOneDocument) {
  auto one = formpad("<Down*5>12 Main St<Enter>Unit 4<Enter>Springfield<Up><Up><snap:first>"
                     "<F6><F6><F6><snap:saved><F1><F3><Esc>",
                     {"ONE.ECA"});
  ASSERT_EQ(one.exit_code, 0) << one.output << one.trail();
  EXPECT_EQ(position_code(one.snap("first")), "A-1-6") << one.snap("first").screen();
  EXPECT_EQ(one.snap("saved").text(24, 50, 16), "<Doc saved as 1>");
  EXPECT_EQ(read(docs("A-1-6.ECD")), library(1, "12 Main St\0Unit 4\0Springfield\0\x1A"s));

  auto two = formpad("<Down*5><F6>1<Enter><snap:placed><F1><F3><Esc>", {"TWO.ECA"});
  ASSERT_EQ(two.exit_code, 0) << two.output << two.trail();
  const auto values = values_of(read(data("TWO.ECA")));
  EXPECT_EQ(values[5], "12 Main St");
  EXPECT_EQ(values[6], "Unit 4");
  EXPECT_EQ(values[7], "Springfield");
}

// The browser on a library laid out by hand: find, blank, renumber,
// alphabetize, each leaving the file that the operation gives.
TEST_F(LibraryChain, BrowserFindsRenumbersAndAlphabetizes) {
  write(docs("A-1-1.ECD"), library(5, "pear\0\x1A" "apple\0\x1A" "Plum tree\0\x1A" "banana\0\x1A" "Apple\0\x1A"s));
  auto run = formpad("<F6><Enter><snap:browser>"
                     "Fplum<Enter><snap:found>" "N<snap:again>"
                     "4<Del><snap:blanked>" "RY<snap:renumbered>"
                     "AY<snap:sorted>" "<Esc><F1><F3><Esc>",
                     {"ONE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& b = run.snap("browser");
  EXPECT_TRUE(b.contains("VIEW DOCUMENTS (A-1-1), 5 Available")) << b.screen();
  EXPECT_TRUE(b.contains("  1: pear")) << b.screen();
  EXPECT_TRUE(b.contains("Enter Document Number:")) << b.screen();
  // The document found is numbered in its own colour; a search past the
  // last match rings the bell and starts again at the first next time.
  const plat::Snapshot& f = run.snap("found");
  ASSERT_EQ(f.text(8, 13, 14), "  3: Plum tree") << f.screen();
  EXPECT_NE(f.attrs[8][15], f.attrs[6][15]) << "document 3 in the found colour";
  EXPECT_EQ(run.snap("again").bells, 1);
  EXPECT_EQ(run.snap("blanked").bells, 0) << run.snap("blanked").screen();
  EXPECT_TRUE(run.snap("renumbered").contains("VIEW DOCUMENTS (A-1-1), 4 Available")) << run.snap("renumbered").screen();
  // After renumbering: pear, apple, Plum tree, Apple. Alphabetized: the keys
  // A, A, P, P; "apple" and "Apple" compare equal and keep their order.
  EXPECT_EQ(read(docs("A-1-1.ECD")), library(4, "apple\0\x1A" "Apple\0\x1A" "pear\0\x1A" "Plum tree\0\x1A"s));
  EXPECT_TRUE(run.snap("sorted").contains("  1: apple")) << run.snap("sorted").screen();
  EXPECT_EQ(values_of(read(data("ONE.ECA")))[0], "") << "Esc in the browser places nothing";
}

// Alt-P in the browser prints the library with DOCOUT.COM (installed by
// tambo in print_path) to PRN, a printer file in the default installation.
TEST_F(LibraryChain, BrowserPrintsTheLibraryWithDocout) {
  write(docs("A-1-1.ECD"), library(2, "First standard text\0\x1A" "Second one\0more\0\x1A"s));
  auto run = formpad("<F6><Enter><A-p><snap:back><Esc><F1><F3><Esc>", {"ONE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(fs::exists(home_.tambo_dir() / "DOCOUT.COM"));
  EXPECT_TRUE(run.snap("back").contains("VIEW DOCUMENTS (A-1-1), 2 Available")) << run.snap("back").screen();
  EXPECT_EQ(read(data("PRINTER.PRN")),
            "A-1-1.ECD - 2 documents\r\n\r\n"
            "1: First standard text\r\n\r\n"
            "2: Second one\r\n   more\r\n\r\n\f");
}

// Text lines without the blank ones and without the form feeds (pdftotext
// keeps neither blank lines nor page ends as the printer file has them).
std::vector<std::string> non_blank(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text + "\n") {
    if (c == '\r') continue;
    if (c != '\n' && c != '\f') {
      line += c;
      continue;
    }
    if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line);
    line.clear();
  }
  return out;
}

// With PRN mapped to the PDF device, the browser's Alt-P gives a PDF whose
// pages show the text that the printer file gets: the long document wrapped,
// the library over two pages.
TEST_F(LibraryChain, BrowserPrintsTheLibraryToThePdfDevice) {
  std::string body = "A standard text long enough to be wrapped: the unit is part of a condominium project "
                     "whose declaration, bylaws and rules the appraiser has read and summarized here.\0\x1A"s;
  const int count = 40;
  // A letter beyond ASCII ("Café" in code page 437) shows as that letter.
  for (int i = 2; i <= count; ++i) body += "Document " + std::to_string(i) + " Caf\x82\0\x1A"s;
  write(docs("A-1-1.ECD"), library(count, body));
  const std::string keys = "<F6><Enter><A-p><snap:back><Esc><F1><F3><Esc>";
  auto run = formpad(keys, {"ONE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const std::string printed = read(data("PRINTER.PRN"));
  ASSERT_EQ(std::count(printed.begin(), printed.end(), '\f'), 2) << printed;

  const fs::path pdf = data("LIBRARY.PDF");
  ASSERT_TRUE(home_.set_config("PRN", "pdf:" + pdf.string()));
  run = formpad(keys, {"ONE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_TRUE(run.snap("back").contains("VIEW DOCUMENTS (A-1-1), 40 Available")) << run.snap("back").screen();
  ASSERT_EQ(read(pdf).rfind("%PDF-", 0), 0u) << run.output;
  // At the text printer's pitch, behind the quarter-inch margin.
  const std::string text = testsupport::command_output("pdftotext -layout -fixed 4.3191 '" + pdf.string() + "' -");
  std::vector<std::string> expected;
  for (const std::string& l : non_blank(printed)) expected.push_back("    " + plat::cp437_to_utf8(l));
  EXPECT_EQ(non_blank(text), expected);
  EXPECT_NE(testsupport::command_output("pdfinfo '" + pdf.string() + "'").find("Pages:           2\n"),
            std::string::npos);
}

// Without DOCOUT.COM the browser says it cannot start it and goes on.
TEST_F(LibraryChain, BrowserSaysWhenDocoutCannotStart) {
  write(docs("A-1-1.ECD"), library(1, "x\0\x1A"s));
  // Not a launcher (tambo leaves it alone) and not executable.
  fs::remove(home_.tambo_dir() / "DOCOUT.COM");
  write(home_.tambo_dir() / "DOCOUT.COM", "not a program");
  auto run = formpad("<F6><Enter><A-p><snap:error> <snap:back><Esc><F1><F3><Esc>", {"ONE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& e = run.snap("error");
  EXPECT_EQ(e.text(10, 23, 31), "Error...Cannot Spawn DOCOUT.COM") << e.screen();
  EXPECT_EQ(e.text(11, 27, 25), "Press any key to continue");
  EXPECT_TRUE(run.snap("back").contains("VIEW DOCUMENTS (A-1-1), 1 Available"));
  EXPECT_FALSE(fs::exists(data("PRINTER.PRN")));
}

}  // namespace
}  // namespace fpe2e
