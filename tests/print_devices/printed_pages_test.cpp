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
  };
  for (const auto& c : cases) EXPECT_EQ(pages_of(c.bytes), c.pages) << c.what;
}

TEST(PrintedPages, EdgesOfTheSheet) {
  // A line past the bottom starts the next sheet.
  std::string bytes;
  for (int i = 0; i < plat::kSheetLines + 1; ++i) bytes += "L" + std::to_string(i) + "\r\n";
  auto pages = plat::lay_out_pages(bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines.size(), static_cast<size_t>(plat::kSheetLines));
  EXPECT_EQ(pages[1].lines, Lines{"L88"});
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

class PdfDevice : public DosTest {};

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
  EXPECT_NE(info.find("CreationDate:    Sat Jan  1 00:00:00 2000 UTC"), std::string::npos) << info;
  EXPECT_NE(command_output("pdffonts '" + pdf + "'").find("DejaVuSansMono"), std::string::npos);

  // The same bytes give the same file: the creation date is fixed.
  const std::string first = slurp(pdf);
  h = dos::open("LPT2", 1);
  ASSERT_GE(h, 0);
  ASSERT_EQ(dos::write(h, bytes.data(), static_cast<uint16_t>(bytes.size())), static_cast<int>(bytes.size()));
  ASSERT_EQ(dos::close(h), 0);
  EXPECT_EQ(slurp(pdf), first);
}

TEST_F(PdfDevice, AFolderThatCannotBeWrittenFailsTheClose) {
  dos::map_device("PRN", "pdf:" + base_ + "/no/such/folder/out.pdf");
  std::FILE* f = dos::fopen("PRN", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x\f", f);
  EXPECT_EQ(std::fclose(f), EOF);
  EXPECT_EQ(dos::last_error(), dos::kWriteFault);
  EXPECT_EQ(dos::fopen("PRN", "rb"), nullptr);  // nothing to read from a printer
}

}  // namespace
