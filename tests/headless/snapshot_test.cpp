/*
 * Checks that a screen written as snapshot text reads back the same, and that the reader finds
 * whole snapshots among broken or misleading text. sample_screen() builds a screen with the
 * awkward cells in it, format_snapshot() turns it into text, and parse_snapshots() returns a list
 * to compare.
 */
#include <gtest/gtest.h>

#include "platform/snapshot.h"

namespace {

plat::VideoMemory sample_screen() {
  plat::VideoMemory v;
  for (int r = 0; r < plat::kScreenRows; ++r)
    for (int c = 0; c < plat::kScreenCols; ++c) {
      v.ch(r, c) = ' ';
      v.attr(r, c) = 0x07;
    }
  const char* title = "MUST RUN WITH TAMBO";
  for (int i = 0; title[i]; ++i) {
    v.ch(23, 10 + i) = static_cast<uint8_t>(title[i]);
    v.attr(23, 10 + i) = 0x4E;
  }
  v.ch(0, 0) = 0xDA;   // frame corner
  v.ch(0, 1) = 0xC4;   // frame line
  v.ch(0, 2) = 0x82;   // é
  v.ch(0, 3) = 0;      // empty cell shows as a blank
  v.ch(0, 4) = 0x0A;   // a control byte is a glyph, not a line end
  v.ch(0, 5) = 'x';
  v.attr(24, 79) = 0xFF;
  // The cursor sits on the first letter of the title, and with this shape the snapshot has to
  // report it as hidden.
  v.cursor = {23, 10, 15, 0};
  v.border = 3;
  return v;
}

TEST(Snapshot, FormatReadsBackCellForCell) {
  plat::VideoMemory v = sample_screen();
  std::string text = plat::format_snapshot(v, 7, "formpad", "after: F3", 2) +
                     plat::format_snapshot(v, 8, "vantex", "", 0);
  auto list = plat::parse_snapshots(text);
  ASSERT_EQ(list.size(), 2u);
  const plat::Snapshot& s = list[0];
  EXPECT_EQ(s.seq, 7);
  EXPECT_EQ(s.program, "formpad");
  EXPECT_EQ(s.label, "after: F3");
  EXPECT_EQ(s.row(23), std::string(10, ' ') + "MUST RUN WITH TAMBO");
  EXPECT_EQ(s.text(23, 10, 4), "MUST");
  // Positions and widths count cells, not bytes: six cells come back as six glyphs although
  // several take two or three bytes in UTF-8.
  EXPECT_EQ(s.text(0, 0, 6), "\u250C\u2500\u00E9 \u25D9x");
  EXPECT_EQ(s.text(0, 2, 1), "\u00E9");
  EXPECT_EQ(s.row(1), "");
  EXPECT_EQ(s.attr(23, 10), 0x4E);
  EXPECT_EQ(s.attr(24, 79), 0xFF);
  EXPECT_EQ(s.attr(0, 0), 0x07);
  EXPECT_EQ(s.cursor_row, 23);
  EXPECT_EQ(s.cursor_col, 10);
  EXPECT_TRUE(s.cursor_hidden());
  EXPECT_EQ(s.border, 3);
  EXPECT_EQ(s.bells, 2);
  EXPECT_TRUE(s.contains("WITH TAMBO"));
  EXPECT_EQ(s.find_row("TAMBO"), 23);
  EXPECT_EQ(s.find_row("nowhere"), -1);
  EXPECT_EQ(list[1].seq, 8);
  EXPECT_EQ(list[1].program, "vantex");
  EXPECT_EQ(list[1].label, "");
}

TEST(Snapshot, TruncatedOrDamagedSnapshotsAreSkipped) {
  plat::VideoMemory v = sample_screen();
  std::string good = plat::format_snapshot(v, 1, "p", "good", 0);
  std::string cut = good.substr(0, good.size() / 2);
  std::string damaged = good;
  // The marker line is 14 characters long with its line end, so "zz" replaces the first two digits
  // of the attributes, and neither is a hex digit.
  damaged.replace(damaged.find("@@ attributes\n") + 14, 2, "zz");
  // The good snapshot comes last, so it is found only if the reader gets past both bad ones.
  auto list = plat::parse_snapshots(cut + damaged + good);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].label, "good");
  EXPECT_TRUE(plat::parse_snapshots("").empty());
  EXPECT_TRUE(plat::read_snapshots("/nonexistent/snaps").empty());
}

TEST(Snapshot, ScreenTextStartingLikeAHeaderDoesNotConfuseTheReader) {
  plat::VideoMemory v = sample_screen();
  const char* fake = "@@ snapshot 99 x y";
  for (int i = 0; fake[i]; ++i) v.ch(0, i) = static_cast<uint8_t>(fake[i]);
  // Row 0 now reads like a header with number 99; the one snapshot returned must still have number
  // 1.
  auto list = plat::parse_snapshots(plat::format_snapshot(v, 1, "p", "l", 0));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].seq, 1);
  EXPECT_EQ(list[0].row(0).substr(0, 18), fake);
}

}  // namespace
