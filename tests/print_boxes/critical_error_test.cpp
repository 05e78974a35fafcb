// The critical-error box: its texts and fields, and what each answer leaves.
#include <gtest/gtest.h>

#include "platform/dos.h"
#include "print/console/critical_error.h"
#include "tests/print_boxes/box_probe.h"

namespace {

using boxtest::Bench;
using boxtest::row_text;
using testsupport::ProgramExit;

// Code 9 picks the tenth text, "PRINTER OUT OF PAPER", and gives the extended error 28, which is
// 19 + 9.
dos::CritError printer_out_of_paper() {
  dos::CritError e;
  e.code = 9;
  e.is_disk = false;
  e.writing = true;
  e.device = "LPT1";
  return e;
}

TEST(CriticalBox, LinesAreFramedAndFortyOneWide) {
  const auto lines = prt::critical_box_lines();
  for (const auto& l : lines) EXPECT_EQ(l.size(), 41u) << l;
  // The corners and sides are line-drawing characters of code page 437, above 127, so they are
  // compared as unsigned bytes.
  EXPECT_EQ(static_cast<uint8_t>(lines[0][0]), 218);
  EXPECT_EQ(static_cast<uint8_t>(lines[0][40]), 191);
  EXPECT_EQ(static_cast<uint8_t>(lines[18][0]), 192);
  EXPECT_EQ(static_cast<uint8_t>(lines[18][40]), 217);
  for (int i = 1; i < 18; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(lines[i][0]), 179);
    EXPECT_EQ(lines[i][1], ' ');
    EXPECT_EQ(static_cast<uint8_t>(lines[i][40]), 179);
  }
  // Labels start at column 2 and are 24 wide, so a value begins at column 26 of the box. With the
  // box at screen column 18 that is column 44, where the next test looks for the values.
  EXPECT_EQ(lines[4].substr(2, 24), "Device name.............");
  EXPECT_EQ(lines[10].substr(2, 24), "Locus...................");
  EXPECT_EQ(lines[17].substr(2, 29), "       (R)etry (F)ail (Q)uit?");
}

TEST(CriticalBox, PrinterOutOfPaperThenRetry) {
  Bench b;
  b.fill_screen();
  b.rt().screen.set_cursor(12, 33);
  // This shape differs from the 0 to 7 that the box sets, so the check after the answer can tell
  // whether it was put back.
  b.rt().screen.cursor_shape(6, 7);
  const plat::VideoMemory before = plat::video();
  // Only the second key is an answer: "x" rings and the box waits again, which makes two pictures,
  // the first taken before any key was read.
  b.type({'x', 'r'});
  EXPECT_EQ(prt::critical_error_box(b.rt(), printer_out_of_paper()), dos::CritAnswer::kRetry);

  ASSERT_EQ(b.keys->seen.size(), 2u);
  const plat::VideoMemory& v = b.keys->seen[0];
  const auto lines = prt::critical_box_lines();
  // Line n of the box lies on screen row 3 + n, from column 18 to 58. Rows 2 and 22, just outside
  // it, must keep their pattern.
  EXPECT_EQ(row_text(v, 3, 18, 41), lines[0]);
  EXPECT_EQ(row_text(v, 4, 18, 41), lines[1]);
  EXPECT_EQ(row_text(v, 21, 18, 41), lines[18]);
  EXPECT_EQ(row_text(v, 20, 18, 41), lines[17]);
  EXPECT_EQ(row_text(v, 2, 18, 41), row_text(before, 2, 18, 41));
  EXPECT_EQ(row_text(v, 22, 18, 41), row_text(before, 22, 18, 41));
  EXPECT_EQ(row_text(v, 5, 23, 20), "PRINTER OUT OF PAPER");
  EXPECT_EQ(row_text(v, 7, 44, 5), "LPT1 ");
  EXPECT_EQ(row_text(v, 8, 44, 2), "9 ");
  EXPECT_EQ(row_text(v, 9, 44, 6), "0xa0c0");
  EXPECT_EQ(row_text(v, 10, 44, 3), "28 ");
  EXPECT_EQ(v.attr(5, 23), b.rt().screen.attribute(8));
  EXPECT_EQ(v.attr(4, 20), b.rt().screen.attribute(9));
  // The cursor waits on the prompt's row, one blank after the question mark in column 48.
  EXPECT_EQ(v.cursor.row, 20);
  EXPECT_EQ(v.cursor.col, 50);
  EXPECT_EQ(v.cursor.start_line, 0);
  EXPECT_EQ(v.cursor.end_line, 7);
  EXPECT_EQ(b.display->bells, 2);  // the box's own bell and one for "x"

  // Restored exactly.
  EXPECT_TRUE(boxtest::same_cells(plat::video(), before));
  // The comparison of cells leaves the cursor out, so its place and shape are checked by
  // themselves.
  EXPECT_EQ(plat::video().cursor.row, 12);
  EXPECT_EQ(plat::video().cursor.col, 33);
  EXPECT_EQ(plat::video().cursor.start_line, 6);
  EXPECT_EQ(plat::video().cursor.end_line, 7);
  // The flag is still set after a retry, so code that runs once the box has closed can see that an
  // error occurred.
  EXPECT_NE(b.rt().critical_error, 0);
}

TEST(CriticalBox, FailAndQuit) {
  {
    // A block of its own ends this bench before the next one puts its keys and display into the
    // shared machine.
    Bench b;
    b.fill_screen();
    const plat::VideoMemory before = plat::video();
    b.type({'F'});
    EXPECT_EQ(prt::critical_error_box(b.rt(), printer_out_of_paper()), dos::CritAnswer::kFail);
    EXPECT_TRUE(boxtest::same_cells(plat::video(), before));
  }
  Bench b;
  b.fill_screen();
  const plat::VideoMemory before = plat::video();
  b.type({'q'});
  // Under the test runtime, ending the program arrives as a ProgramExit exception. The screen is
  // compared after the catch, so Q too must restore it before leaving.
  try {
    prt::critical_error_box(b.rt(), printer_out_of_paper());
    FAIL() << "Q returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_TRUE(boxtest::same_cells(plat::video(), before));
}

TEST(CriticalBox, DeviceAndTexts) {
  dos::CritError disk;
  disk.is_disk = true;
  // A drive is given either as a number from 0 or as a letter of either case.
  disk.drive = 0;
  EXPECT_EQ(prt::critical_device_text(disk), "Drive A:");
  disk.drive = 'c';
  EXPECT_EQ(prt::critical_device_text(disk), "Drive C:");
  dos::CritError dev;
  dev.device = "PRINTER12345";
  // Device names are cut to 8 characters.
  EXPECT_EQ(prt::critical_device_text(dev), "PRINTER1");

  const char* texts[] = {"WRITE-PROTECTED", "UNKNOWN UNIT", "DEVICE NOT READY", "UNKNOWN COMMAND",
                         "(CRC) ERROR IN DATA", "BAD REQUEST STRUCTURE LENGTH", "SEEK ERROR",
                         "UNKNOWN MEDIA TYPE", "SECTOR NOT FOUND", "PRINTER OUT OF PAPER", "WRITE FAULT",
                         "READ FAULT", "GENERAL FAILURE", "INVALID DISK CHANGE"};
  // The error code is the index into the list; from 14 on, the general text stands in.
  for (unsigned i = 0; i < 14; ++i) EXPECT_STREQ(prt::critical_error_text(i), texts[i]);
  EXPECT_STREQ(prt::critical_error_text(14), "DOS ERROR");
  EXPECT_STREQ(prt::critical_error_text(200), "DOS ERROR");

  // Before DOS 3 there is no extended error information.
  prt::ExtendedError x = prt::extended_error_for(printer_out_of_paper(), 2);
  EXPECT_EQ(x.error, 0);
  EXPECT_EQ(x.locus, 0);
  x = prt::extended_error_for(disk, 3);
  // No code was set on this error, so 19 + 0 relies on the code starting out as 0.
  EXPECT_EQ(x.error, 19);  // write-protected
  EXPECT_EQ(x.locus, 2);
}

TEST(CriticalBox, InstalledAsTheDosHandler) {
  Bench b;
  prt::install_critical_handler(b.rt());
  b.type({'r'});
  EXPECT_EQ(dos::raise_critical(printer_out_of_paper()), dos::CritAnswer::kRetry);
  b.type({'f'});
  EXPECT_EQ(dos::raise_critical(printer_out_of_paper()), dos::CritAnswer::kFail);
  // The handler was installed with this bench's runtime, so it is taken out before the bench goes;
  // a later error would otherwise reach a runtime that no longer exists.
  dos::set_critical_handler({});
  EXPECT_EQ(b.keys->seen.size(), 2u);
}

}  // namespace
