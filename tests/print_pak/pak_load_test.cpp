// Whole PAK files: version check, loading into the block table, header read,
// and the error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/pak/pak_parser.h"

namespace {

// Checks the PAK reader entirely in memory: each text is wrapped in a byte source and handed to
// the version check, the block loader or the header reader. The load and header helpers flatten
// the returned result into plain structs, so a test can look at the outcome, the data and the
// failure after the source is gone. Small builders generate files of a chosen size, which lets the
// limit and error tests work out the failing line by arithmetic. The last tests pin the error
// texts and the form in which they are composed.
struct Loaded {
  bool ok = false;
  pak::BlockTable table;
  pak::Failure failure;
};

// The failure is copied only when loading failed, so after a success it keeps its default values.
// The file name is fixed because the error tests expect exactly this path back in the failure.
Loaded load(const std::string& text, pak::ModifierLimits limits = {5, 3}) {
  pak::TextBytes src(text);
  Loaded l;
  const auto loaded = pak::load_blocks(src, "C:\\PAK\\ERCCA0.PAK", limits, l.table);
  l.ok = loaded.ok();
  if (!loaded) l.failure = loaded.why();
  return l;
}

// Gives commands + 3 lines: title, numbers, the commands and the closing star. The line sums in
// the error table depend on this.
std::string block(const std::string& title, const std::string& numbers, int commands) {
  std::string s = title + "\n" + numbers + "\n";
  for (int i = 0; i < commands; ++i) s += "B cmd " + std::to_string(i) + "\n";
  return s + "*\n";
}

std::string pak_file(int blocks, int commands = 1) {
  std::string s = "V 071387\nT Menu title\n";
  for (int i = 0; i < blocks; ++i) s += block("T Page " + std::to_string(i + 1), "N 1 1 1 1 1", commands);
  return s;
}

TEST(PakVersion, CheckedOnTheFirstRecognisedLine) {
  // A number of 0 means that no failure was recorded.
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    int number;
    int line;
  };
  const Case cases[] = {
      {"accepted", "V 071387\n", true, 0, 0},
      {"question marks", "V ??????\n", true, 0, 0},
      {"last of the list", "V 110787\n", true, 0, 0},
      {"lower-case v is a comment", "v 071387\nV 091687\n", true, 0, 0},
      {"title first", "T Menu\n", false, pak::kNeedVersion, 1},
      {"comments count", "  made by hand\nQ\nT Menu\n", false, pak::kNeedVersion, 3},
      {"empty file", "", false, pak::kWrongLineType, 0},
      {"only comments", "hello\n\n", false, pak::kWrongLineType, 2},
      {"unknown version", "V 010190\n", false, pak::kWrongVersion, 1},
      {"own print version is not a file version", "V 102688\n", false, pak::kWrongVersion, 1},
  };
  for (const auto& c : cases) {
    pak::TextBytes src(c.text);
    pak::Reader r(src, "X.PAK");
    EXPECT_EQ(r.check_version(), c.ok) << c.name;
    EXPECT_EQ(r.failure().number, c.number) << c.name;
    // The line is compared for failures only; the 0 in the accepted rows is just a filler.
    if (!c.ok) {
      EXPECT_EQ(r.failure().line, c.line) << c.name;
    }
  }
  pak::TextBytes src("V abcdef\n");
  pak::Reader r(src, "X.PAK");
  // An unknown version also sets the flag that asks for the list of accepted versions to be shown
  // with the error.
  EXPECT_FALSE(r.check_version());
  EXPECT_TRUE(r.failure().show_versions);
}

TEST(PakVersion, ListText) {
  EXPECT_EQ(pak::version_list_text(),
            "Print version: 102688\n\nPAK/PCD files. Version numbers that will work:\n"
            "    ??????\n    071387\n    091687\n    092687\n    100787\n    110787\n");
  EXPECT_TRUE(pak::version_accepted("??????"));
  // A leading part of an accepted number is not enough; the whole string must match.
  EXPECT_FALSE(pak::version_accepted("07138"));
}

TEST(PakLoad, BlocksAndCommands) {
  // The first T line is the menu title and makes no block, so three title lines give two blocks.
  // The five numbers of an N line are, in order, ord, rep, pagetype, draft_ptype and final_ptype.
  Loaded l = load(
      "V 071387\n"
      "T ERC Condo addendum\n"
      "H Setup\n"
      "N 0 1 9 2 3\n"
      "{ remember\n"
      "D LPT1:\n"
      "*\n"
      "T Page one\n"
      "N 2 3 1 4 5\n"
      ": TOP\n"
      "P13,2 1 0\n"
      "X 0 \"done\"\n"
      "*\n");
  ASSERT_TRUE(l.ok) << l.failure.message();
  EXPECT_EQ(l.table.count(), 2);
  const pak::Block& b0 = l.table.blocks[0];
  EXPECT_EQ(*b0.title, "Setup");
  // An H title marks the block as hidden, a T title does not.
  EXPECT_EQ(b0.hidden, 1);
  EXPECT_EQ(b0.ord, 0);
  EXPECT_EQ(b0.pagetype, 9);
  EXPECT_EQ(b0.command_count(), 2);
  EXPECT_EQ(b0.commands[0].text, "{remember");
  // The stored command is the letter followed directly by its argument; the blank and the colon of
  // the device name are dropped.
  EXPECT_EQ(b0.commands[1].text, "DLPT1");
  const pak::Block& b1 = l.table.blocks[1];
  EXPECT_EQ(*b1.title, "Page one");
  EXPECT_EQ(b1.hidden, 0);
  EXPECT_EQ(b1.ord, 2);
  EXPECT_EQ(b1.rep, 3);
  EXPECT_EQ(b1.draft_ptype, 4);
  EXPECT_EQ(b1.final_ptype, 5);
  ASSERT_EQ(b1.command_count(), 3);
  EXPECT_EQ(b1.commands[0].text, ":TOP");
  EXPECT_EQ(b1.commands[1].text, std::string("P\x01"));
  // Each modifier digit sets the bit of its own number: 13 gives bits 1 and 3, which is 2 + 8 =
  // 0x0A, and the 2 after the comma gives bit 2 = 0x04 in the second mask.
  EXPECT_EQ(b1.commands[1].mask1, 0x0A);
  EXPECT_EQ(b1.commands[1].mask2, 0x04);
  // The 0 before the quoted text is stored as 0xFF. The literal is split because the d of "done"
  // is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(b1.commands[2].text, std::string("X\xFF" "done"));
  EXPECT_EQ(b1.commands[2].mask1, 0);
}

TEST(PakLoad, EmptyTitleStillCountsAsABlock) {
  Loaded l = load("V 071387\nT Menu\nT\nN 1 1 1 1 1\n*\n");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.table.count(), 1);
  EXPECT_EQ(*l.table.blocks[0].title, "");
}

// The largest sizes that still load, 34 commands in a block and 105 blocks, and the smallest
// block, with no command at all. The error table below goes one past each maximum.
TEST(PakLoad, Limits) {
  EXPECT_TRUE(load(pak_file(1, 34)).ok);
  EXPECT_TRUE(load(pak_file(105)).ok);
  EXPECT_EQ(load(pak_file(105)).table.count(), 105);
  EXPECT_TRUE(load(pak_file(1, 0)).ok);
}

// Expected failure of one text; the load and the header error tables share it.
struct LoadError {
  const char* name;
  std::string text;
  int number;
  int line;
};

TEST(PakLoad, ErrorsWithTheirLines) {
  const std::string head = "V 071387\nT Menu\n";
  const LoadError cases[] = {
      {"35 commands", pak_file(1, 35), pak::kTooManyCommands, 2 + 2 + 36},
      {"106 blocks", pak_file(106), pak::kTooManyBlocks, 2 + 105 * 4 + 1},
      {"four numbers", head + block("T P", "N 1 1 1 1", 1), pak::kWrongNumberCount, 4},
      {"rep 0", head + block("T P", "N 1 0 1 1 1", 1), pak::kCopiesOutOfRange, 4},
      {"eleven numbers", head + block("T P", "N 1 1 1 1 1 1 1 1 1 1 1", 1), pak::kTooManyNumbers, 4},
      {"no title line", "V 071387\n", pak::kPrematureEof, 1},
      {"hidden menu title", "V 071387\nH Menu\n", pak::kWrongLineType, 2},
      {"block without N", head + "T P\nB x\n", pak::kWrongLineType, 4},
      {"block ends with the file", head + "T P\nN 1 1 1 1 1\nB x\n", pak::kPrematureEof, 5},
      {"no N line at the end", head + "T P\n", pak::kPrematureEof, 3},
      {"number line where a title belongs", head + "N 1 1 1 1 1\n", pak::kWrongLineType, 3},
      {"title inside a block", head + "T P\nN 1 1 1 1 1\nT Q\n*\n", pak::kWrongLineType, 5},
      {"version inside a block", head + "T P\nN 1 1 1 1 1\nV 071387\n*\n", pak::kWrongLineType, 5},
      {"short A line", head + "T P\nN 1 1 1 1 1\nA 1 2 3 4 5 6\n*\n", pak::kTypeAArgs, 5},
      {"zeros do not count in A", head + "T P\nN 1 1 1 1 1\nA 1 2 3 4 5 6 0\n*\n", pak::kTypeAArgs, 5},
      {"R line", head + "T P\nN 1 1 1 1 1\nR PROG\n*\n", 0, 5},
      {"modifier out of range", head + "T P\nN 1 1 1 1 1\nB7 x\n*\n", pak::kModifierRange, 5},
  };
  for (const auto& c : cases) {
    Loaded l = load(c.text);
    EXPECT_FALSE(l.ok) << c.name;
    EXPECT_EQ(l.failure.number, c.number) << c.name << ": " << l.failure.message();
    EXPECT_EQ(l.failure.line, c.line) << c.name;
    EXPECT_EQ(l.failure.file, "C:\\PAK\\ERCCA0.PAK") << c.name;
    EXPECT_EQ(l.table.count(), 0) << c.name;  // nothing of a failed load survives
  }
}

TEST(PakLoad, ALineOfEightBytesLoads) {
  Loaded l = load("V 071387\nT M\nT P\nN 1 1 1 1 1\nA 1 2 3 4 5 6 7\n*\n");
  ASSERT_TRUE(l.ok) << l.failure.message();
  // The letter and seven non-zero numbers make eight bytes, the length that the two A rows of the
  // error table miss by one.
  EXPECT_EQ(l.table.blocks[0].commands[0].text.size(), 8u);
}

TEST(PakLoad, ReloadEmptiesTheTable) {
  Loaded l = load(pak_file(3));
  ASSERT_TRUE(l.ok);
  pak::TextBytes src(pak_file(1, 2));
  // The same table is passed again while it still holds three blocks; the new load must replace
  // them, not append to them.
  ASSERT_TRUE(pak::load_blocks(src, "X", {}, l.table));
  EXPECT_EQ(l.table.count(), 1);
  EXPECT_EQ(l.table.blocks[0].command_count(), 2);
}

struct HeaderResult {
  bool ok;
  pak::PakHeader header;
  pak::Failure failure;
};

HeaderResult header(const std::string& text, std::vector<int16_t> ptypes) {
  pak::TextBytes src(text);
  // Value-initialised, so whichever of header and failure is not filled below holds zeros or
  // defaults.
  HeaderResult h{};
  const auto read = pak::read_header(src, "ERCCA-A.PAK", {5, 3}, ptypes);
  h.ok = read.ok();
  if (read)
    h.header = *read;
  else
    h.failure = read.why();
  return h;
}

TEST(PakHeader, TitleAndPrinter) {
  const std::string text = "V 071387\nT Full report\nH Setup\nN 0 1 1 2 7\n*\n";
  // The block's final_ptype 7 is looked up in the list and the position counts from 1. It stands
  // at places 2 and 3, and the first match wins, giving 2.
  HeaderResult h = header(text, {3, 7, 7});
  ASSERT_TRUE(h.ok) << h.failure.message();
  EXPECT_EQ(h.header.title, "Full report");
  EXPECT_EQ(h.header.printer, 2);
  h = header(text, {3, 4});
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.header.printer, pak::kNoPrinterMatch);
  // Pins the number behind the constant as well as its name.
  EXPECT_EQ(h.header.printer, -902);
}

TEST(PakHeader, Errors) {
  // A file that ends where the block title belongs reports a wrong line type, while one that ends
  // before the menu title or the number line reports a premature end.
  const LoadError cases[] = {
      {"no title", "V 071387\n", pak::kPrematureEof, 1},
      {"title is H", "V 071387\nH Full\n", pak::kWrongLineType, 2},
      {"no block", "V 071387\nT Full\n", pak::kWrongLineType, 2},
      {"block is N", "V 071387\nT Full\nN 1 1 1 1 1\n", pak::kWrongLineType, 3},
      {"no numbers", "V 071387\nT Full\nT P\n", pak::kPrematureEof, 3},
      {"numbers missing", "V 071387\nT Full\nT P\nB x\n", pak::kWrongLineType, 4},
      {"no version", "T Full\n", pak::kNeedVersion, 1},
  };
  for (const auto& c : cases) {
    HeaderResult h = header(c.text, {1});
    EXPECT_FALSE(h.ok) << c.name;
    EXPECT_EQ(h.failure.number, c.number) << c.name;
    EXPECT_EQ(h.failure.line, c.line) << c.name;
  }
}

TEST(PakErrors, Tables) {
  // Texts are compared letter by letter, spelling included. Entry 7 keeps a doubled percent sign,
  // which becomes a single one when the message is composed.
  const std::vector<std::pair<int, const char*>> errmsgs = {
      {1, "Premature end of file"}, {2, "Wrong line type"}, {3, "Line to long"}, {4, "Syntax bad"},
      {5, "Token type conflict with line type"}, {6, "Premature end of line"},
      {7, "Replace %%? dest string full"}, {8, "Replace %%? pair unknown"}, {9, "Expected end of data block"},
      {10, "PAK copies out of range"}, {11, "Too many PAK blocks"}, {12, "Too many commands in PAK block"},
      {13, "PAK print page number out of range"}, {14, "PAK Type A line # of agrs wrong"},
      {15, "Number value out of range"}, {16, "Too many number tokens"}, {17, "Wrong number of number tokens"},
      {18, "Need version line"}, {19, "Wrong file version"}, {20, "No find ?0.PAK or ?-A.PAK"},
      {21, "To many printers defined"}, {22, "Modifier on invalid line type"},
      {23, "Line type modifier out of range"},
  };
  for (const auto& [n, text] : errmsgs) EXPECT_STREQ(pak::errmsg_text(n), text) << n;
  // Numbers just outside either table give a null pointer, not an empty text.
  EXPECT_EQ(pak::errmsg_text(0), nullptr);
  EXPECT_EQ(pak::errmsg_text(24), nullptr);
  EXPECT_STREQ(pak::pak_errmsg_text(1), "Bad I line");
  EXPECT_STREQ(pak::pak_errmsg_text(2), "propak() Wrong line type");
  EXPECT_STREQ(pak::pak_errmsg_text(3), "Label missing");
  EXPECT_STREQ(pak::pak_errmsg_text(4), "Bad J line");
  EXPECT_EQ(pak::pak_errmsg_text(5), nullptr);
}

TEST(PakErrors, Composed) {
  EXPECT_EQ(pak::compose_errmsg(3, 7, "C:\\PAK\\X.PAK"), "Line to long. {L7 [C:\\PAK\\X.PAK]}");
  EXPECT_EQ(pak::compose_errmsg(7, 1, "X"), "Replace %? dest string full. {L1 [X]}");
  // A number without a text composes to an empty string, with no line or file part.
  EXPECT_EQ(pak::compose_errmsg(99, 1, "X"), "");
  EXPECT_EQ(pak::compose_pak_errmsg(4, 2, 11, "ERCCA0.PAK"), "Bad J line. {B2 C11 [ERCCA0.PAK]}");
  EXPECT_EQ(pak::compose_pak_errmsg(0, 2, 11, "X"), "");
  pak::Failure f;
  f.number = 18;
  f.line = 1;
  f.file = "A.PAK";
  // A failure's message is composed from its own number, line and file in the same form as above.
  EXPECT_EQ(f.message(), "Need version line. {L1 [A.PAK]}");
}

}  // namespace
