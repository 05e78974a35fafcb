// The stateline core: building, checking and reading back, the hex fields and
// the single page selection bitmap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/job/print_job.h"
#include "print/stateline/stateline.h"

namespace {

constexpr const char* kDefault = "F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4";

TEST(Stateline, DefaultLinesPassAndDecode) {
  for (const char* line : {kDefault, job::kQueueStatelineA, job::kQueueStatelineC}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(std::string(line).size(), 73u);
    EXPECT_TRUE(sl::check(line));
    sl::Settings s;
    s.printer = 7;  // overwritten by the line
    ASSERT_TRUE(sl::read(line, s));
    EXPECT_EQ(s, sl::Settings{});  // the defaults decode as the default settings
  }
}

TEST(Stateline, BuildsTheDefaultLineAndRoundTrips) {
  std::string out;
  ASSERT_TRUE(sl::build(sl::Head{}, sl::Settings{}, out));
  EXPECT_EQ(out, kDefault);

  sl::Settings s;
  s.spare = 0xAB;
  s.print_line = 3;
  s.order = 'a';
  s.infinite_copies = 'N';
  s.default_copies = '4';
  s.stage = 'd';
  s.printer = 2;
  s.first_page = false;
  s.config_check = 'x';  // anything but "N" is written as locked
  s.block = 5;
  s.command = 12;
  s.redirect_block = 1;
  s.redirect_command = 0;
  s.main_copy = '3';
  s.loop_done = true;
  s.loop_count = 2;
  s.repeats_left = 255;
  s.entry_block = 4;
  s.diagnostic = true;
  s.trace = true;
  s.spage_index = 1;
  s.spage_screen = 2;
  s.bitmap[0] = 'C';
  ASSERT_TRUE(sl::build(sl::Head{'J', sl::Menu::main, 'B', '9'}, s, out));
  EXPECT_EQ(out, "J~B9~AB03aN4d02FF050C0100~3~130~T02FF04~TT~12C@@@@@@@@@@@@@@@@@@@@@@@@@~4");
  sl::Settings back;
  ASSERT_TRUE(sl::read(out, back));
  s.config_check = 'F';
  EXPECT_EQ(back, s);
}

TEST(Stateline, SinglePageMenuLineHasTheCaretAndKeepsItsLoop) {
  sl::Settings s;
  s.main_copy = '5';  // reset: the single page menu runs its own copies loop
  s.page_copy = '2';
  s.page_block = 7;
  std::string out;
  ASSERT_TRUE(sl::build(sl::Head{'J', sl::Menu::single_page, 'A', '2'}, s, out));
  EXPECT_EQ(out.size(), 74u);
  EXPECT_EQ(out.substr(0, 6), "J~A^2~");
  EXPECT_EQ(sl::menu_keys(out), "A^2");
  sl::Settings back;
  ASSERT_TRUE(sl::read(out, back));
  EXPECT_EQ(back.main_copy, '1');
  EXPECT_EQ(back.page_copy, '2');
  EXPECT_EQ(back.page_block, 7);

  // The main menu's line resets the single page loop.
  ASSERT_TRUE(sl::build(sl::Head{'J', sl::Menu::main, 'A', '2'}, s, out));
  ASSERT_TRUE(sl::read(out, back));
  EXPECT_EQ(back.page_copy, '1');
  EXPECT_EQ(back.page_block, 0x30);
  EXPECT_EQ(back.main_copy, '5');
}

TEST(Stateline, BuildRefusals) {
  std::string out = "left";
  sl::Settings s;
  s.repeats_left = 256;  // a repeat count past 255 still running at a hand-over
  sl::Result r = sl::build(sl::Head{}, s, out);
  EXPECT_EQ(r.fault, sl::Fault::hex_range);
  EXPECT_EQ(r.message, "to_hex()");
  EXPECT_TRUE(out.empty());

  r = sl::build(sl::Head{'F', static_cast<sl::Menu>(3), 'A', '1'}, sl::Settings{}, out);
  EXPECT_EQ(r.fault, sl::Fault::bad_menu);
  EXPECT_EQ(r.message, "build_stateline() st.menu bad");

  // Keys that make the line too long or unprintable are caught by the check.
  r = sl::build(sl::Head{'F', sl::Menu::single_page, ' ', '1'}, sl::Settings{}, out);
  EXPECT_EQ(r.fault, sl::Fault::bad_chars);
}

TEST(Stateline, Checks) {
  const std::string d = kDefault;
  struct Case {
    std::string line;
    sl::Fault fault;
    const char* message;  // nullptr: not compared
  };
  const std::vector<Case> cases = {
      {d, sl::Fault::none, ""},
      {"f" + d.substr(1), sl::Fault::none, ""},
      {d.substr(0, 4) + "^" + d.substr(4), sl::Fault::none, ""},                  // 74 characters
      {d.substr(0, 4) + "^^" + d.substr(4), sl::Fault::oversized, "ck_stateline() oversized"},
      {"", sl::Fault::bad_chars, "ck_stateline() bad char/s <>"},
      {"F~A1 ~x", sl::Fault::bad_chars, "ck_stateline() bad char/s < ~x>"},
      {"F~A1\x7f~", sl::Fault::bad_chars, "ck_stateline() bad char/s <\x7f~>"},
      {"F~A1\xe9~", sl::Fault::bad_chars, "ck_stateline() bad char/s <\xe9~>"},
      {d.substr(0, d.size() - 1) + "5", sl::Fault::bad_version, nullptr},
      {d.substr(0, d.size() - 1) + "~4", sl::Fault::bad_version, nullptr},                             // a ninth "~"
      {"F~A1~0101", sl::Fault::separators, "ck_stateline # of ~ <F~A1~0101>"},
      {"K~A1~", sl::Fault::none, ""},                                             // no count, no version
      {"k~A1~junk", sl::Fault::none, ""},
      {"K~A1", sl::Fault::separators, "ck_stateline # of ~ <K~A1>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const sl::Result r = sl::check(c.line);
    EXPECT_EQ(r.fault, c.fault);
    if (c.message) {
      EXPECT_EQ(r.message, c.message);
    }
  }
  const sl::Result v = sl::check(d.substr(0, d.size() - 1) + "5");
  EXPECT_EQ(v.message, "ck_stateline() bad ver <" + d.substr(0, d.size() - 1) + "5>");
}

TEST(Stateline, MenuKeysOfAKLine) {
  EXPECT_EQ(sl::menu_keys("K~A1~"), "A1");
  EXPECT_EQ(sl::menu_keys(kDefault), "A1");
  EXPECT_EQ(sl::menu_keys("K~A1"), std::nullopt);
}

TEST(Stateline, ReadRefusesAMisplacedFieldAndKeepsTheSettings) {
  const std::string d = kDefault;
  struct Case {
    std::string line;
    std::string shown;  // the part of the line the message shows
  };
  const std::vector<Case> cases = {
      // A field one character short moves every separator after it.
      {"F~A1~0101NF1F01TN000FFFF~1~1300~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4", "1~1300~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4"},
      {"F~A1~01G1NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4", "G1NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4"},
      {"F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~21@@@@@@@@@@@@@@@@@@@@@@@@@@~4", "21@@@@@@@@@@@@@@@@@@@@@@@@@@~4"},
      {"F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~0x@@@@@@@@@@@@@@@@@@@@@@@@@@~4", "x@@@@@@@@@@@@@@@@@@@@@@@@@@~4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(sl::check(c.line));
    sl::Settings s;
    s.printer = 9;
    const sl::Result r = sl::read(c.line, s);
    EXPECT_EQ(r.fault, sl::Fault::bad_layout);
    EXPECT_EQ(r.message, "get_stateline_data() bad <" + c.shown + ">");
    EXPECT_EQ(s.printer, 9);  // never half read
  }
  // A "K" line has no fixed part to read.
  sl::Settings s;
  EXPECT_EQ(sl::read("K~A1~", s).fault, sl::Fault::bad_layout);
}

TEST(Stateline, HexFields) {
  EXPECT_EQ(sl::to_hex(12), (std::array<char, 2>{'0', 'C'}));
  EXPECT_EQ(sl::to_hex(255), (std::array<char, 2>{'F', 'F'}));
  EXPECT_EQ(sl::to_hex(256), std::nullopt);
  EXPECT_EQ(sl::to_hex(-1), std::nullopt);
  EXPECT_EQ(sl::read_hex("0C"), 12);
  EXPECT_EQ(sl::read_hex("0c"), 12);
  EXPECT_EQ(sl::read_hex("c~"), 12);
  EXPECT_EQ(sl::read_hex("~c"), std::nullopt);

  // Lower-case digits in a line read as upper case.
  std::string line = kDefault;
  line.replace(4 + 15, 2, "0c");  // the command index
  sl::Settings s;
  ASSERT_TRUE(sl::read(line, s));
  EXPECT_EQ(s.command, 12);
}

TEST(Stateline, SelectionBitmap) {
  std::vector<sl::PageMark> blocks = {
      {'A', 1, true}, {'A', 2, true}, {'B', 1, false}, {'Z', 5, true}, {0, 1, true}};
  const auto bitmap = sl::selection_bitmap(blocks);
  EXPECT_EQ(std::string(bitmap.begin(), bitmap.end()), "C@@@@@@@@@@@@@@@@@@@@@@@@P");

  for (auto& b : blocks) b.selected = false;
  blocks[2].selected = true;  // marks not in the bitmap stay as they are
  sl::restore_selection(bitmap, blocks);
  EXPECT_TRUE(blocks[0].selected);
  EXPECT_TRUE(blocks[1].selected);
  EXPECT_TRUE(blocks[2].selected);
  EXPECT_TRUE(blocks[3].selected);
  EXPECT_FALSE(blocks[4].selected);

  // The bitmap travels in the line.
  sl::Settings s;
  s.bitmap = bitmap;
  std::string out;
  ASSERT_TRUE(sl::build(sl::Head{'Q', sl::Menu::single_page, 'A', '1'}, s, out));
  sl::Settings back;
  ASSERT_TRUE(sl::read(out, back));
  EXPECT_EQ(back.bitmap, bitmap);
}

}  // namespace
