// Warning, error and informational boxes and the stop prompt, read off the
// screen at the moment they wait for a key.
#include <gtest/gtest.h>

#include <string>

#include "print/console/message_box.h"
#include "tests/print_boxes/box_probe.h"

namespace {

using boxtest::Bench;
using boxtest::row_text;
using testsupport::ProgramExit;

// Runs the message boxes and the stop prompt on a Bench whose keys are scripted before the call,
// since the call itself waits for them. Each wait stores a copy of the screen in keys->seen, and
// the box is checked in that copy because it is gone from the live screen once the call returns.
// plat::video() then shows what was left behind or restored. Calls that end the program arrive as
// a ProgramExit exception, so the tests can check the exit code and still read the screens.
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217, kBar = 179;

// The text inside the box, lines joined by one blank.
std::string box_text(const plat::VideoMemory& v, int lines) {
  std::string out;
  for (int i = 0; i < lines; ++i) {
    // The frame stands in columns 5 and 74 with its top in row 10, which leaves columns 6 to 73,
    // 68 characters, and text from row 11 on.
    std::string row = row_text(v, 11 + i, 6, 68);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // The blank replaces the one dropped at a wrap. After a hard cut it would add a blank the text
    // never had, so such lines are compared row by row instead.
    if (i) out += ' ';
    out += row;
  }
  return out;
}

TEST(WarningBox, ThreeLinesFromRow10To14) {
  Bench b;
  b.fill_screen();
  plat::VideoMemory before = plat::video();
  b.rt().screen.set_cursor(2, 7);
  // 9 + 171 + 1 characters of words: three lines of at most 68.
  std::string words;
  while (words.size() < 171) words += "parcel ";
  // The cut leaves 24 whole words and "par". The lines then hold 8 words after the prefix, 9
  // words, and 7 words with "par.", so the text fills rows 11 to 13 and the frame closes in row
  // 14.
  words.resize(171);
  b.type({scr::key::kEnter});
  EXPECT_EQ(prt::warning(b.rt(), "%s", words.c_str()), scr::key::kEnter);

  ASSERT_EQ(b.keys->seen.size(), 1u);
  const plat::VideoMemory& v = b.keys->seen[0];
  EXPECT_EQ(v.ch(10, 5), kTopLeft);
  EXPECT_EQ(v.ch(10, 74), kTopRight);
  EXPECT_EQ(v.ch(14, 5), kBottomLeft);
  EXPECT_EQ(v.ch(14, 74), kBottomRight);
  EXPECT_EQ(v.ch(12, 5), kBar);
  EXPECT_EQ(v.ch(15, 5), before.ch(15, 5));  // nothing below the box
  EXPECT_EQ(v.ch(9, 40), before.ch(9, 40));
  EXPECT_EQ(v.ch(12, 4), before.ch(12, 4));
  EXPECT_NE(row_text(v, 10, 5, 70).find(" Warning Message "), std::string::npos);
  EXPECT_NE(row_text(v, 14, 5, 70).find(" Press RETURN to continue "), std::string::npos);
  EXPECT_EQ(row_text(v, 11, 6, 9), "WARNING: ");
  EXPECT_EQ(box_text(v, 3), "WARNING: " + words + ".");
  EXPECT_EQ(v.attr(11, 6), b.rt().screen.attribute(9));

  // Everything as it was, cursor included.
  EXPECT_TRUE(boxtest::same_cells(plat::video(), before));
  EXPECT_EQ(plat::video().cursor.row, 2);
  EXPECT_EQ(plat::video().cursor.col, 7);
  EXPECT_EQ(b.rt().screen.save_level(), -1);
}

// The limit of 200 applies to the format, not to the finished text: through "%s" a longer text
// gets by, as the overflow test shows with 290 characters.
TEST(WarningBox, FormatCutTo200BeforeThePoint) {
  Bench b;
  std::string format(250, 'x');
  b.type({scr::key::kEnter});
  prt::warning(b.rt(), "%s", "");  // warm-up: an empty text still gets its point
  b.type({scr::key::kEnter});
  prt::warning_text(b.rt(), format);
  ASSERT_EQ(b.keys->seen.size(), 2u);
  EXPECT_EQ(row_text(b.keys->seen[0], 11, 6, 10), "WARNING: .");
  // After "WARNING:" the 201 characters have no blank: cut hard at 68, four lines, rows 10-15.
  const plat::VideoMemory& v = b.keys->seen[1];
  EXPECT_EQ(v.ch(15, 5), kBottomLeft);
  EXPECT_EQ(box_text(v, 1), "WARNING:");
  EXPECT_EQ(row_text(v, 12, 6, 68), std::string(68, 'x'));
  EXPECT_EQ(row_text(v, 13, 6, 68), std::string(68, 'x'));
  // Of the 200 letters, 136 fill the two rows above, so 64 remain, then the point and three blanks
  // up to the frame.
  EXPECT_EQ(row_text(v, 14, 6, 68), std::string(64, 'x') + ".   ");
  EXPECT_EQ(prt::cut_format(format.c_str()), std::string(200, 'x') + ".");
}

// A conversion that would cross character 200 is dropped as a whole, since half of one followed by
// the added point would be a broken format. With 198 letters "%d" ends exactly at 200 and stays;
// with 199 it would end at 201 and goes.
TEST(BoxText, CutFormatKeepsConversionsWhole) {
  std::string f = std::string(198, 'a') + "%d";
  EXPECT_EQ(prt::cut_format(f.c_str()), f + ".");
  f = std::string(199, 'a') + "%d";
  EXPECT_EQ(prt::cut_format(f.c_str()), std::string(199, 'a') + ".");
  f = std::string(198, 'a') + "%%x";
  EXPECT_EQ(prt::cut_format(f.c_str()), std::string(198, 'a') + "%%.");
  f = std::string(190, 'a') + "%-12.3s";
  EXPECT_EQ(prt::cut_format(f.c_str()), f + ".");
  f = std::string(195, 'a') + "%-12.3s";
  EXPECT_EQ(prt::cut_format(f.c_str()), std::string(195, 'a') + ".");
}

TEST(BoxText, WrapAtTheLastBlank) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string w68(68, 'w');
  // The break is the last blank within the first 69 characters, and that blank is dropped. With 60
  // a's, a blank and 20 b's it is character 61, so the b's move down whole.
  const Case cases[] = {
      {"short", {"short"}},
      {w68, {w68}},
      {w68 + " next", {w68, "next"}},                    // the blank at column 69 still lets it fit
      {w68 + "xy", {w68, "xy"}},                         // no blank: hard cut
      {w68 + " " + " two", {w68, " two"}},               // only one leading blank is skipped
      {std::string(60, 'a') + " " + std::string(20, 'b'), {std::string(60, 'a'), std::string(20, 'b')}},
      {"a " + w68 + "z", {"a", w68, "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(prt::wrap_lines(c.text), c.lines) << c.text;
  // The text would fill 120 lines of 68, but the result stops at 99.
  EXPECT_EQ(prt::wrap_lines(std::string(68 * 120, 'q')).size(), 99u);
}

TEST(WarningBox, ClosingKeys) {
  struct Case {
    prt::BoxKind kind;
    std::vector<uint16_t> keys;
    uint16_t closed_by;
    // Ignored keys count too, as every key read is one wait: F1, x, Esc and then RETURN make 4.
    // Ctrl-V closes a warning at once but is ignored by an informational box.
    size_t waits;
  };
  const Case cases[] = {
      {prt::BoxKind::kWarning, {prt::kCtrlV}, prt::kCtrlV, 1},
      {prt::BoxKind::kWarning, {scr::key::kF1, 'x', scr::key::kEsc, scr::key::kEnter}, scr::key::kEnter, 4},
      {prt::BoxKind::kInfo, {prt::kCtrlV, scr::key::kEnter}, scr::key::kEnter, 2},
  };
  for (const auto& c : cases) {
    Bench b;
    for (uint16_t k : c.keys) b.keys->keys.push_back(k);
    EXPECT_EQ(prt::show_box(b.rt(), c.kind, "x"), c.closed_by);
    EXPECT_EQ(b.keys->seen.size(), c.waits);
  }
}

TEST(InfoBox, TitlePrefixAndColour) {
  Bench b;
  b.type({scr::key::kEnter});
  prt::info(b.rt(), "%d pages queued", 3);
  const plat::VideoMemory& v = b.keys->seen[0];
  // Prefix and text take 30 characters; the 31st must be a blank, which proves that nothing
  // follows the point.
  EXPECT_EQ(row_text(v, 11, 6, 31), "INFORMATIONAL: 3 pages queued. ");
  EXPECT_NE(row_text(v, 10, 5, 70).find(" Informational Message "), std::string::npos);
  EXPECT_EQ(v.attr(11, 6), b.rt().screen.attribute(7));
}

TEST(ErrorBox, EndsThroughTheFatalExitWithCode0) {
  Bench b;
  b.type({prt::kCtrlV});
  try {
    prt::error(b.rt(), "loadpak() PAK file [%s] not found", "C:\\X.PAK");
    // Reached only if error() comes back to its caller, which it must not do even after the box is
    // closed.
    FAIL() << "error() returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.message, "");
  }
  const plat::VideoMemory& v = b.keys->seen[0];
  EXPECT_EQ(row_text(v, 11, 6, 47), "ERROR: loadpak() PAK file [C:\\X.PAK] not found.");
  EXPECT_NE(row_text(v, 10, 5, 70).find(" Error Message "), std::string::npos);
  EXPECT_EQ(v.attr(11, 6), b.rt().screen.attribute(10));
}

TEST(WarningBox, OverflowEndsWithCode1) {
  {
    Bench b;
    b.type({scr::key::kEnter});
    EXPECT_EQ(prt::warning(b.rt(), "%s", std::string(290, 'o').c_str()), scr::key::kEnter);  // 300: fits
  }

  Bench o;
  o.rt().screen.set_cursor(0, 0);
  o.type({'z'});
  try {
    // Prefix 9, text 291 and point 1 make 301, one more than the limit of 300.
    prt::warning(o.rt(), "%s", std::string(291, 'o').c_str());
    FAIL() << "no overflow";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  // The message starts in the row below the cursor set above and is still on the live screen after
  // the exit. One key ends the wait, here 'z', although the text names RETURN.
  EXPECT_EQ(row_text(plat::video(), 1, 0, 40), "warning() err_msgx overflow! Hit RETURN.");
  EXPECT_EQ(o.display->bells, 1);
  EXPECT_EQ(o.keys->seen.size(), 1u);
}

TEST(StopPrompt, Answers) {
  struct Case {
    std::vector<uint16_t> keys;
    int answer;
    // Each key that is no answer rings once and the prompt goes on waiting, so x and F1 make two
    // bells before N.
    int bells;
  };
  const Case cases[] = {
      {{scr::key::kEnter}, 1, 0}, {{'y'}, 1, 0}, {{'Y'}, 1, 0}, {{scr::key::kF3}, 1, 0},
      {{'n'}, 0, 0},              {{'x', scr::key::kF1, 'N'}, 0, 2},
  };
  for (const auto& c : cases) {
    Bench b;
    b.rt().screen.set_cursor(5, 9);
    for (uint16_t k : c.keys) b.keys->keys.push_back(k);
    EXPECT_EQ(prt::stop_prompt(b.rt()), c.answer);
    EXPECT_EQ(b.display->bells, c.bells);
    const plat::VideoMemory& v = b.keys->seen[0];
    EXPECT_EQ(row_text(v, 24, 0, 30), "Do you want to stop. Y/N <Y> _");
    EXPECT_EQ(v.attr(24, 0), b.rt().screen.attribute(5));
    EXPECT_EQ(v.cursor.row, 24);
    EXPECT_EQ(v.cursor.col, 29);
    // The prompt row is blanked in attribute 11, not put back as it was; only the cursor returns
    // to its old place.
    EXPECT_EQ(row_text(plat::video(), 24, 0, 80), std::string(80, ' '));
    EXPECT_EQ(plat::video().attr(24, 40), b.rt().screen.attribute(11));
    EXPECT_EQ(plat::video().cursor.row, 5);
    EXPECT_EQ(plat::video().cursor.col, 9);
  }
}

// The prompt takes a pushed key before it asks the keyboard, so no wait happens and no screen is
// recorded. If it emptied the buffer first, the 'n' would be lost.
TEST(StopPrompt, KeysPushedBackByTheProgramStay) {
  Bench b;
  b.rt().kb.push_key('n');
  EXPECT_EQ(prt::stop_prompt(b.rt()), 0);
  EXPECT_TRUE(b.keys->seen.empty());
}

}  // namespace
