// The pages a printer makes of its bytes, and the PDF device that draws
// them: checked by reading the PDF back with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
      {"escape sequences print nothing", "\x1b" "E" "X\x1b&l8D\x1b(s0p16.67h8.5v0s0b0TY", {{"XY"}}},
      {"box and check characters kept", "\xda\xc4\xbf \xfb", {{"\xda\xc4\xbf \xfb"}}},
      {"a drawing command prints nothing", "A\x1b]line 1 2 3 4 0.5\x07" "B", {{"AB"}}},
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
      {"text in the page's first font", "text 306 40 c Hello, world", {text(306, 40, 'c', Face::kMono, 10, "Hello, world")}},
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
  EXPECT_EQ(doc.pages[0].ops,
            (std::vector<plat::DrawOp>{text(1, 2, 'l', Face::kSansBold, 12, "A"), text(3, 4, 'l', Face::kSansBold, 12, "B")}));
  EXPECT_EQ(doc.pages[1].ops, (std::vector<plat::DrawOp>{text(5, 6, 'l', Face::kMono, 10, "C")}));
  EXPECT_EQ(doc.info.title, "SMITH");
  EXPECT_EQ(doc.info.author, "A. Appraiser");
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
