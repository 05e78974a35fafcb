// The pages a printer makes of its bytes, and the PDF device that draws
// them: checked by reading the PDF back with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/image_info.h"
#include "platform/printed_pages.h"
#include "tests/dos/dos_fixture.h"
#include "tests/support/host_command.h"

namespace {

using Lines = std::vector<std::string>;

std::vector<Lines> pages_of(const std::string& bytes) {
  std::vector<Lines> out;
  for (const auto& p : plat::lay_out_pages(bytes)) out.push_back(p.lines);
  return out;
}

struct LayoutCase {
  const char* what;
  std::string bytes;
  std::vector<Lines> pages;
};

TEST(PrintedPages, LinePrinterModel) {
  const std::vector<LayoutCase> cases = {
      {"nothing printed", "", {}},
      {"control bytes only", "\r\n\x1b", {}},
      {"text without form feed", "AB\r\nCD", {{"AB", "CD"}}},
      {"form feed ends a page", "one\r\n\ftwo\r\n\f", {{"one"}, {"two"}}},
      {"a form feed alone ejects a blank sheet", "\fX", {{}, {"X"}}},
      {"carriage return overprints", "ABC\rx", {{"xBC"}}},
      {"line feed keeps the column", "AB\nC", {{"AB", "  C"}}},
      {"tab to the next eighth column", "A\tB", {{"A       B"}}},
      {"trailing blanks cut, blank lines kept", "A   \r\n\r\n\r\nB  \r\n\r\n", {{"A", "", "", "B"}}},
      {"escape sequences print nothing",
       "\x1b"
       "E"
       "X\x1b&l8D\x1b(s0p16.67h8.5v0s0b0TY",
       {{"XY"}}},
      {"box and check characters kept", "\xda\xc4\xbf \xfb", {{"\xda\xc4\xbf \xfb"}}},
      {"a drawing command prints nothing",
       "A\x1b]line 1 2 3 4 0.5\x07"
       "B",
       {{"AB"}}},
      {"a command cut by a line feed is dropped", "A\x1b]text 1 2 l X\nB", {{"A", " B"}}},
      {"an unterminated command prints nothing", "A\x1b]text 1 2 l X", {{"A"}}},
      {"a page with only a drawing is a page", "\x1b]box 1 2 3 4 1\x07\fX", {{}, {"X"}}},
      {"a font or meta command alone makes no page", "\x1b]font sans 9\x07\x1b]meta title T\x07", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pages_of(c.bytes), c.pages) << c.what;
    // The page counter counts the same sheets, however the bytes come.
    plat::PageCounter whole, bytewise;
    whole.add(c.bytes);
    for (char b : c.bytes) bytewise.add(std::string_view(&b, 1));
    EXPECT_EQ(whole.pages(), static_cast<int>(c.pages.size())) << c.what;
    EXPECT_EQ(bytewise.pages(), static_cast<int>(c.pages.size())) << c.what;
  }
}

// The drawing commands of a page as operations, fonts resolved.
TEST(PrintedPages, DrawingCommands) {
  using plat::DrawKind;
  using plat::Face;
  auto op = [](DrawKind k, double x, double y, double x2, double y2, double v) {
    plat::DrawOp o;
    o.kind = k, o.x = x, o.y = y, o.x2 = x2, o.y2 = y2, o.value = v;
    return o;
  };
  auto text = [](double x, double y, char a, Face f, double size, std::string t) {
    plat::DrawOp o;
    o.kind = DrawKind::kText, o.x = x, o.y = y, o.align = a, o.face = f, o.size = size, o.text = std::move(t);
    return o;
  };
  plat::DrawOp image = op(DrawKind::kImage, 18, 20.5, 252, 360, 0);
  image.text = "C:\\TAMBO\\PHOTOS\\SMITH\\IMG 1.JPG";
  struct Case {
    const char* what;
    std::string command;  // between ESC ] and BEL
    std::vector<plat::DrawOp> ops;
  };
  const std::vector<Case> cases = {
      {"line", "line 18 30.5 594 30.5 0.75", {op(DrawKind::kLine, 18, 30.5, 594, 30.5, 0.75)}},
      {"box", "box 18 18 100 50 1", {op(DrawKind::kBox, 18, 18, 100, 50, 1)}},
      {"fill", "fill 18 18 100 .5 0.9", {op(DrawKind::kFill, 18, 18, 100, 0.5, 0.9)}},
      {"text in the page's first font",
       "text 306 40 c Hello, world",
       {text(306, 40, 'c', Face::kMono, 10, "Hello, world")}},
      {"text keeps its blanks", "text 1 2 r  two  blanks ", {text(1, 2, 'r', Face::kMono, 10, " two  blanks ")}},
      {"font then text", "font serif-bold 14.5", {}},
      {"image path with blanks", "image 18 20.5 252 360 C:\\TAMBO\\PHOTOS\\SMITH\\IMG 1.JPG", {image}},
      {"unknown verb", "circle 1 2 3", {}},
      {"no arguments", "line", {}},
      {"too few numbers", "line 1 2 3 4", {}},
      {"too many numbers", "box 1 2 3 4 5 6", {}},
      {"a bad number", "box 1 2 3 4x 5", {}},
      {"a negative number", "line -1 2 3 4 1", {}},
      {"two points", "line 1.2.3 2 3 4 1", {}},
      {"two blanks between numbers", "line 1  2 3 4 1", {}},
      {"grey above white", "fill 1 2 3 4 1.5", {}},
      {"bad alignment", "text 1 2 x Hi", {}},
      {"empty text", "text 1 2 l ", {}},
      {"unknown face", "font comic 12", {}},
      {"font size zero", "font sans 0", {}},
      {"image without a size", "image 1 2 0 4 A.JPG", {}},
      {"image without a path", "image 1 2 3 4 ", {}},
      {"meta of an unknown key", "meta colour red", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto pages = plat::lay_out_pages("\x1b]" + c.command + "\x07");
    if (c.ops.empty()) {
      EXPECT_TRUE(pages.empty());
      continue;
    }
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].ops, c.ops);
    EXPECT_TRUE(pages[0].lines.empty());
  }
  // A font holds for the texts after it, until the page ends.
  const auto doc = plat::lay_out_document(
      "\x1b]font sans-bold 12\x07\x1b]text 1 2 l A\x07\x1b]font bad\x07\x1b]text 3 4 l B\x07\f\x1b]text 5 6 l C\x07"
      "\x1b]meta title SMITH - Ann Client\x07\x1b]meta author A. Appraiser\x07\x1b]meta title SMITH\x07");
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(doc.pages[0].ops, (std::vector<plat::DrawOp>{text(1, 2, 'l', Face::kSansBold, 12, "A"),
                                                         text(3, 4, 'l', Face::kSansBold, 12, "B")}));
  EXPECT_EQ(doc.pages[1].ops, (std::vector<plat::DrawOp>{text(5, 6, 'l', Face::kMono, 10, "C")}));
  EXPECT_EQ(doc.info.title, "SMITH");
  EXPECT_EQ(doc.info.author, "A. Appraiser");
}

// A text view of a sheet shows the text of its drawing commands in the
// cells nearest to where it is drawn (baseline of grid line n: 25 + 9n).
TEST(PrintedPages, TextCellsOfDrawnText) {
  const double col10 = plat::kGridLeft + 10 * plat::kGridColumn;
  auto cmd = [](double x, int line, char align, const char* t) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "\x1b]text %.2f %d %c %s\x07", x, 25 + 9 * line, align, t);
    return std::string(buf);
  };
  const auto pages = plat::lay_out_pages("grid\r\n" + cmd(col10, 0, 'l', "left") + cmd(col10, 2, 'r', "right") +
                                         cmd(col10, 3, 'c', "mid") + cmd(plat::kGridLeft, 0, 'l', "under") + "\f");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(plat::text_cells(pages[0]), (Lines{"grid      left", "", "     right", "         mid"}));
}

TEST(PrintedPages, EdgesOfTheSheet) {
  // A line past the bottom starts the next sheet.
  std::string bytes;
  for (int i = 0; i < plat::kSheetLines + 1; ++i) bytes += "L" + std::to_string(i) + "\r\n";
  auto pages = plat::lay_out_pages(bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines.size(), static_cast<size_t>(plat::kSheetLines));
  EXPECT_EQ(pages[1].lines, Lines{"L84"});
  // Line feeds past the bottom make no blank sheet before a form feed.
  EXPECT_EQ(plat::lay_out_pages("A" + std::string(plat::kSheetLines, '\n') + "\f").size(), 1u);
  // Characters past the right edge are lost.
  pages = plat::lay_out_pages(std::string(plat::kSheetColumns, 'a') + "bcd");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lines[0], std::string(plat::kSheetColumns, 'a'));
}

using testsupport::command_output;

// pdftotext -layout read at the printer's pitch (72 / 16.67 points a column)
// keeps the columns, with the quarter-inch margin as four blanks in front,
// but not the blank lines; it ends every page with a form feed. So both
// sides are compared without blank lines.
std::string without_blank_lines(const std::string& text) {
  std::string out, line;
  for (char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.find_first_not_of(" \f") != std::string::npos || line.find('\f') != std::string::npos) out += line + "\n";
    line.clear();
  }
  return out + line;
}
std::string pdf_text(const std::string& path) {
  return without_blank_lines(command_output("pdftotext -layout -fixed 4.3191 '" + path + "' -"));
}

class PdfDevice : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    ::setenv("TAMBO_TIME", "2027-01-01 09:30:00", 1);
    ::setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    ::unsetenv("TAMBO_TIME");
    ::unsetenv("TAMBO_PDF_EMAIL_SIZE");
    DosTest::TearDown();
  }
  static void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Prints bytes through a device and closes it.
  static void print(const char* device, const std::string& bytes) {
    const int h = dos::open(device, 1);
    ASSERT_GE(h, 0);
    ASSERT_EQ(dos::write(h, bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
    ASSERT_EQ(dos::close(h), 0);
  }
};

// A full page image: 84 rows of 103 columns with a frame of box characters,
// a check mark and text at both edges.
std::string page_image(const std::string& title) {
  std::string p;
  for (int r = 0; r < 84; ++r) {
    std::string row(103, ' ');
    if (r == 0 || r == 83) row = "\xda" + std::string(101, '\xc4') + "\xbf";
    else if (r == 1) row.replace(0, title.size(), title);
    else if (r == 40) row.replace(0, 12, "[\xfb] Checked");
    else if (r == 82) row.replace(103 - 5, 5, "RIGHT");
    p += row + "\r\n";
  }
  return p + "\f";
}

TEST_F(PdfDevice, PrintedBytesBecomeAPdfWhoseTextIsThePageImage) {
  const std::string pdf = base_ + "/out.pdf";
  dos::map_device("LPT2", "pdf:" + pdf);
  const std::string bytes = page_image("Page one") + page_image("Page two");
  int h = dos::open("LPT2", 1);
  ASSERT_GE(h, 0);
  ASSERT_EQ(dos::write(h, bytes.data(), static_cast<uint16_t>(bytes.size())), static_cast<int>(bytes.size()));
  ASSERT_EQ(dos::close(h), 0);
  ASSERT_EQ(slurp(pdf).rfind("%PDF-", 0), 0u);

  std::string margined;
  bool line_start = true;
  for (char c : without_blank_lines(plat::pages_text(plat::lay_out_pages(bytes)) + "\f")) {
    if (line_start && c != '\f' && c != '\n') margined += "    ";
    margined += c;
    line_start = c == '\n' || c == '\f';
  }
  EXPECT_EQ(pdf_text(pdf), margined);
  const std::string info = command_output("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
  EXPECT_NE(info.find("CreationDate:    Fri Jan  1 09:30:00 2027 UTC"), std::string::npos) << info;
  EXPECT_NE(command_output("pdffonts '" + pdf + "'").find("DejaVuSansMono"), std::string::npos);

  // The same bytes give the same file: the creation date is fixed under TAMBO_TIME.
  const std::string first = slurp(pdf);
  h = dos::open("LPT2", 1);
  ASSERT_GE(h, 0);
  ASSERT_EQ(dos::write(h, bytes.data(), static_cast<uint16_t>(bytes.size())), static_cast<int>(bytes.size()));
  ASSERT_EQ(dos::close(h), 0);
  EXPECT_EQ(slurp(pdf), first);
}

TEST_F(PdfDevice, AFolderThatCannotBeMadeFailsTheClose) {
  write_file(base_ + "/plain", "a file, not a folder");
  dos::map_device("PRN", "pdf:" + base_ + "/plain/folder/out.pdf");
  std::FILE* f = dos::fopen("PRN", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x\f", f);
  EXPECT_EQ(std::fclose(f), EOF);
  EXPECT_EQ(dos::last_error(), dos::kWriteFault);
  EXPECT_EQ(dos::fopen("PRN", "rb"), nullptr);  // nothing to read from a printer
}

}  // namespace

namespace {

// A JPEG with an EXIF block saying how it is turned.
std::string with_orientation(const std::string& jpeg, int orientation) {
  std::string exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 32);
  exif[25] = static_cast<char>(orientation);
  const size_t len = exif.size() + 2;
  return jpeg.substr(0, 2) + "\xff\xe1" + static_cast<char>(len >> 8) + static_cast<char>(len & 0xFF) + exif +
         jpeg.substr(2);
}

// The colour of a pixel of a page drawn at 72 dots per inch (one per point).
struct Rgb {
  int r, g, b;
};
Rgb pixel(const std::string& ppm, int x, int y) {
  int w = 0, h = 0, max = 0, used = 0;
  std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used);
  const size_t at =
      static_cast<size_t>(used + 1) + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
  if (at + 2 >= ppm.size()) return {-1, -1, -1};
  auto c = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(ppm[i])); };
  return {c(at), c(at + 1), c(at + 2)};
}

std::string command(const std::string& verb) { return "\x1b]" + verb + "\x07"; }

}  // namespace

TEST(ImageInfo, SizeKindAndOrientation) {
  // SOI, an APP0, a baseline frame of 300 x 200 (height first) with 3 components.
  const std::string jpeg = std::string("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x0b\x08\x00\xc8\x01\x2c\x03", 18) +
                           std::string(3, '\0');
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x90\0\0\0\x64", 24);
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    plat::ImageKind kind;
    int width, height, orientation;
  };
  const std::vector<Case> cases = {
      {"baseline JPEG", jpeg, true, plat::ImageKind::kJpeg, 300, 200, 1},
      {"EXIF turned a quarter", with_orientation(jpeg, 6), true, plat::ImageKind::kJpeg, 300, 200, 6},
      {"EXIF out of range", with_orientation(jpeg, 9), true, plat::ImageKind::kJpeg, 300, 200, 1},
      {"progressive frame", std::string(jpeg).replace(9, 1, "\xc2"), true, plat::ImageKind::kJpeg, 300, 200, 1},
      {"JPEG cut before its frame", jpeg.substr(0, 12), false, plat::ImageKind::kJpeg, 0, 0, 0},
      {"PNG", png, true, plat::ImageKind::kPng, 400, 100, 1},
      {"PNG cut short", png.substr(0, 20), false, plat::ImageKind::kPng, 0, 0, 0},
      {"text", "not a picture at all", false, plat::ImageKind::kJpeg, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto info = plat::image_info(c.bytes);
    ASSERT_EQ(info.has_value(), c.ok);
    if (!info) continue;
    EXPECT_EQ(info->kind, c.kind);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->orientation, c.orientation);
  }
}

// Drawing commands, photos and the grid's text on one sheet.
TEST_F(PdfDevice, DrawingCommandsPhotosAndTheGridShareTheSheet) {
  const std::string pdf = base_ + "/out.pdf";
  dos::map_device("LPT2", "pdf:" + pdf);
  // A photo 200 x 100, red on its left half and blue on its right, stored
  // turned: its EXIF says to show it a quarter turn clockwise.
  ASSERT_EQ(command_output("convert -size 100x100 xc:red -size 100x100 xc:blue +append '" + host("RAW.JPG") +
                           "' && convert -size 60x60 xc:lime '" + host("PIC.PNG") + "' && echo ok"),
            "ok\n");
  const std::string photo = with_orientation(slurp(host("RAW.JPG")), 6);
  write_file(host("TURNED.JPG"), photo);
  write_file(host("NOTAPIC.JPG"), "text, not a photo");
  const std::string bytes =
      command("meta title SMITH - Ann Client") + command("font serif-bold 14") +
      command("text 306 60 c Letter of Transmittal") + command("box 100 100 100 100 1") +
      command("image 100 100 100 100 C:\\TURNED.JPG") + command("image 300 100 100 100 C:\\PIC.PNG") +
      command("image 100 300 200 100 C:\\NOTAPIC.JPG") + command("image 300 300 200 100 C:\\GONE.JPG") +
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "      Grid text below\f";
  print("LPT2", bytes);
  const std::string text = command_output("pdftotext -layout '" + pdf + "' -");
  for (const char* want : {"Letter of Transmittal", "Grid text below", "C:\\NOTAPIC.JPG", "C:\\GONE.JPG"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  const std::string info = command_output("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Title:           SMITH - Ann Client\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  // The JPEG is in the PDF as it is, EXIF and all; the PNG as an image.
  const std::string list = command_output("pdfimages -list '" + pdf + "'");
  EXPECT_NE(list.find("200   100  rgb     3   8  jpeg"), std::string::npos) << list;
  EXPECT_NE(list.find("60    60  rgb     3   8  image"), std::string::npos) << list;
  ASSERT_EQ(command_output("cd '" + base_ + "' && pdfimages -j '" + pdf + "' img && echo ok"), "ok\n");
  EXPECT_EQ(slurp(base_ + "/img-000.jpg"), photo);
  // Shown turned, fitted into its frame: 50 wide and 100 high, centred,
  // the stored left half (red) on top.
  const std::string ppm = command_output("pdftoppm -r 72 -f 1 -l 1 '" + pdf + "'");
  const Rgb top = pixel(ppm, 150, 125), bottom = pixel(ppm, 150, 175), beside = pixel(ppm, 110, 150);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 80);
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 80);
  EXPECT_GT(beside.r + beside.g + beside.b, 700);  // white beside the photo
  EXPECT_GT(pixel(ppm, 350, 150).g, 200);          // the PNG
}

// The e-mail size: photos made smaller until the PDF is under it, first in
// pixels down to what their frames need (200 per inch), then in quality;
// without it the photo stays as it is.
TEST_F(PdfDevice, TheEmailSizeShrinksPhotos) {
  const std::string pdf = base_ + "/out.pdf";
  dos::map_device("LPT2", "pdf:" + pdf);
  ASSERT_EQ(command_output("convert -size 1200x900 plasma:fractal -quality 95 '" + host("BIG.JPG") + "' && echo ok"),
            "ok\n");
  const size_t photo = slurp(host("BIG.JPG")).size();
  ASSERT_GT(photo, 300000u);
  const std::string bytes =
      command("image 36 36 216 162 C:\\BIG.JPG") + command("image 36 450 108 81 C:\\BIG.JPG") + "\f";
  print("LPT2", bytes);
  const size_t whole = slurp(pdf).size();
  EXPECT_GT(whole, photo);
  EXPECT_LT(whole, photo + photo / 10);  // the photo once, as it is
  ::setenv("TAMBO_PDF_EMAIL_SIZE", "150000", 1);
  print("LPT2", bytes);
  EXPECT_LE(slurp(pdf).size(), 150000u);
  const std::string list = command_output("pdfimages -list '" + pdf + "'");
  EXPECT_NE(list.find("jpeg"), std::string::npos) << list;
  EXPECT_NE(list.find(" 600   450  rgb"), std::string::npos) << list;
}

// The PDF of a pattern: each report its own file, the folder made when missing.
TEST_F(PdfDevice, APatternNamesEachReportsOwnFile) {
  dos::map_device("LPT2", "pdf:C:\\TAMBO\\PDF\\{report}.PDF");
  struct Case {
    const char* report;
    const char* file;  // below the drive
  };
  for (const Case c : {Case{"SMITH", "TAMBO/PDF/SMITH.PDF"}, Case{"JONES", "TAMBO/PDF/JONES.PDF"},
                       Case{"", "TAMBO/PDF/PRINTOUT.PDF"}}) {
    SCOPED_TRACE(c.report);
    dos::set_print_job({c.report, c.report});
    EXPECT_EQ(
        dos::device_destination("LPT2"), std::string("C:\\") + [&] {
          std::string f = c.file;
          for (char& ch : f) ch = ch == '/' ? '\\' : ch;
          return f;
        }());
    print("LPT2", std::string(c.report) + "\f");
    ASSERT_TRUE(fs::exists(host(c.file)));
    if (*c.report) {
      EXPECT_NE(
          command_output("pdfinfo '" + host(c.file) + "'").find(std::string("Title:           ") + c.report + "\n"),
          std::string::npos);
    }
  }
  EXPECT_TRUE(fs::exists(host("TAMBO/PDF/SMITH.PDF")));  // not written over by JONES
  EXPECT_EQ(dos::pdf_file_for("/home/ann/PDF/{REPORT}.pdf", "SMITH"), "/home/ann/PDF/SMITH.pdf");
  EXPECT_EQ(dos::pdf_file_for("/home/ann/out.pdf", "SMITH"), "/home/ann/out.pdf");
  EXPECT_EQ(dos::pdf_file_for("C:\\PDF\\{report}.PDF", "..\\X:/Y"), "C:\\PDF\\..XY.PDF");
  dos::set_print_job({});
}
