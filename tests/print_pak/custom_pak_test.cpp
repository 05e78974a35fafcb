// Custom PAKs as text: the file a selection writes, and that it loads back
// to the same blocks and commands.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "print/menus/custom_pak.h"
#include "print/pak/pak_parser.h"
#include "print/pak_run/pak_run.h"

namespace {

// Loads PAK text with the limits {5, 3}, which the modifiers of the P13,2 line need. The check is
// an EXPECT because gtest's ASSERT macros do not work in a function that returns a value; after a
// failure the caller still gets a table, perhaps an incomplete one.
std::unique_ptr<pak::BlockTable> load(const std::string& text) {
  auto table = std::make_unique<pak::BlockTable>();
  pak::TextBytes src(text);
  const auto loaded = pak::load_blocks(src, "ERCCA-C.PAK", {5, 3}, *table);
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.why().message()) << "\n" << text;
  return table;
}

// Gives the titles in table order, which is the order the marks are indexed by. Each title is
// dereferenced, so the table may hold no block without one.
std::vector<std::string> titles(const pak::BlockTable& t) {
  std::vector<std::string> out;
  for (int b = 0; b < t.count(); ++b) out.push_back(*t.blocks[static_cast<size_t>(b)].title);
  return out;
}

// T Source directly after the version line is the title of the PAK, not a block, so the table
// holds four: Setup 0, Page one 1, Page two 2, Page three 3. Page two collects the line forms
// whose written text may differ from the source, such as P 3 with its second number left out.
const std::string kSource =
    "V 110787\nT Source\n"
    "H Setup\nN 0 1 1 0 0\nC 27 '@'\n*\n"
    "T Page one\nN 1 1 1 0 0\nC \"ONE\" 0DH 0AH\n*\n"
    "T Page two\nN 2 2 3 4 5\n"
    "J \"N\" \"say \"\"hi\"\"\" \"==\" \"other\" \"LAB\"\n"
    "I \"Y\" \"C:\\X.TXT\" \"LAB\"\n"
    "X 0 7\nP 2 5\nP 3\nA 1 2 3 4 5 6 7\nA 1 2 3 4 5 6 7 8\n"
    ": LAB\nG LAB\nL LAB\nD LPT1:\nB some text &NAME\nW PROG.EXE a b\nP13,2 4\n"
    "C \"A fairly long line of text that goes to the printer as it stands here\" 0DH 0AH\n*\n"
    "T Page three\nN 3 1 1 0 0\nC \"THREE\" 0CH\n*\n";

// The comparison is on stored commands, not on file text. P 3 comes back as P 3 0 and the short A
// line gains a 0, yet both load to the same bytes because a zero adds nothing there. P13,2 4 loses
// its masks, which are kept apart from the text and so do not upset the match.
TEST(CustomPak, SelectedAndHiddenBlocksLoadBackToTheSameCommands) {
  const auto source = load(kSource);
  std::vector<uint8_t> marks(pak::kMaxBlocks + 1, 0);
  marks[0] = 1;  // the menu marks hidden blocks too
  marks[2] = 1;
  const std::string text = cpak::pak_text(*source, marks, 'N', "[CUSTOM 12-22-126] Mine");
  EXPECT_EQ(text.substr(0, 86),
            "V 071387\n\n  THIS CUSTOM PAK MADE BY BUILD-PAK FROM PRINT.\n\nT [CUSTOM 12-22-126] Mine\n\n");
  EXPECT_NE(text.find("H Setup\nN 0 1 1 0 0\nC 27 64 \n*\n\nT Page two\nN 2 2 3 4 5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("J \"N\" \"say \"\"hi\"\"\" \"==\" \"other\" \"LAB\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("X 0 7 \nP 2 5\nP 3 0\nA 1 2 3 4 5 6 7 0 \nA 1 2 3 4 5 6 7 8 \n"), std::string::npos) << text;
  EXPECT_NE(text.find(": LAB\nG LAB\nL LAB\nD LPT1\n"), std::string::npos) << text;
  // Modifier masks are not written.
  EXPECT_NE(text.find("\nP 4 0\n"), std::string::npos) << text;
  const auto back = load(text);
  EXPECT_EQ(titles(*back), (std::vector<std::string>{"Setup", "Page two"}));
  for (int b : {0, 1}) {
    // Blocks 0 and 1 of the new PAK are blocks 0 and 2 of the source, since Page one was not
    // marked.
    const pak::Block& was = source->blocks[b == 0 ? 0 : 2];
    const pak::Block& now = back->blocks[static_cast<size_t>(b)];
    EXPECT_EQ(now.hidden, was.hidden);
    EXPECT_EQ(std::vector<int>({now.ord, now.rep, now.pagetype, now.draft_ptype, now.final_ptype}),
              std::vector<int>({was.ord, was.rep, was.pagetype, was.draft_ptype, was.final_ptype}));
    ASSERT_EQ(now.command_count(), was.command_count()) << b;
    for (int c = 0; c < was.command_count(); ++c)
      EXPECT_EQ(now.commands[static_cast<size_t>(c)].text, was.commands[static_cast<size_t>(c)].text)
          << "block " << b << " command " << c;
  }
  // The J test reads the same fields.
  std::string label;
  EXPECT_EQ(run::split_fields(back->blocks[1].commands[0].text.substr(1)),
            (std::vector<std::string>{"N", "say \"hi\"", "==", "other", "LAB"}));
}

// Marks follow the reversed table, while the file is written from its end, back in source order;
// otherwise loading it and reversing again would turn the pages round. Setup, now at index 3, has
// no mark and is written all the same because it is hidden.
TEST(CustomPak, InverseOrderWritesTheSourceFileOrder) {
  auto table = load(kSource);
  ASSERT_GT(run::set_pakorder(*table, 'I'), 0);
  EXPECT_EQ(titles(*table), (std::vector<std::string>{"Page three", "Page two", "Page one", "Setup"}));
  std::vector<uint8_t> marks(pak::kMaxBlocks + 1, 0);
  marks[0] = marks[2] = 1;  // Page three and Page one
  const auto back = load(cpak::pak_text(*table, marks, 'i', "t"));
  EXPECT_EQ(titles(*back), (std::vector<std::string>{"Setup", "Page one", "Page three"}));
}

// The date takes tm values: the month counts from 0, so 0 is written as 1, and the year is the
// count from 1900, so 2001 appears as 101. Neither day nor month is padded.
TEST(CustomPak, TitleDateAndLineForms) {
  std::tm d{};
  d.tm_year = 101;
  d.tm_mon = 0;
  d.tm_mday = 5;
  EXPECT_EQ(cpak::title_text("Two pages", d), "[CUSTOM 1-5-101] Two pages");
  struct Case {
    std::string text;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {"C\x1b" "E", "C 27 69 \n"},
           {"X\xff", "X 0 \n"},
           {"X\x05\xff", "X 5 255 \n"},
           {"P\x07", "P 7 0\n"},
           {"P\x07\x03", "P 7 3\n"},
           {"J" "a\x7f" "b", "J \"a\" \"b\"\n"},
           {"I" "\"", "I \"\"\"\"\n"},
           {"Btext as it is", "B text as it is\n"},
       })
    EXPECT_EQ(cpak::command_line({c.text}), c.line) << c.text;
  // A "C" too long for a line in numbers keeps its plain characters as strings.
  const std::string long_c = "C" + std::string(40, 'x') + "\"\r\n";
  const std::string line = cpak::command_line({long_c});
  // 120 characters are the longest line the reader takes, plus the line feed. As numbers the forty
  // x alone would need 40 times "120 ", or 160 characters. The quote goes out as 34 instead of
  // being doubled inside the string.
  EXPECT_LE(line.size(), 121u);
  EXPECT_EQ(line, "C \"" + std::string(40, 'x') + "\" 34 13 10 \n");
}

}  // namespace
