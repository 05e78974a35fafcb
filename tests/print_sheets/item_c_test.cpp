// Item C, the complete report, printed from the shell on every shipped
// printer: the letter, the form page, the addendum, the photo pages and
// the invoice of one fixture report, byte for byte for the character
// printers, and for the PDF the texts pdftotext finds and the photos.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "shared/number_text.h"
#include "tests/support/sheet_report.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;

class ItemC : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = home_.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    form::FormDef def;
    rpt::Report report(def);
    num::NumberText number;
    report.allocate_values();
    report.start_new(number);
    testsupport::fill_sheet_report(report);
    const auto image = report.image();
    write(home_.data_file("FULL.ECA"), std::string(image.begin(), image.end()));
    const auto add = testsupport::sheet_addendum();
    write(home_.tambo_dir() / "ADDENDA" / "FULL.ECA", std::string(add.begin(), add.end()));
    // Three photos, named so that only natural order puts IMG_2 first.
    const auto& jpg = testsupport::small_jpeg();
    for (const char* n : {"IMG_10.JPG", "img_2.jpg", "IMG_3.jpeg", "NOTES.TXT"})
      write(home_.tambo_dir() / "PHOTOS" / "FULL" / n, std::string(jpg.begin(), jpg.end()));
  }
  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    testsupport::SuiteHome::write_file(p, bytes);
  }
  std::string print(int printer) {
    const fs::path out = home_.home() / "printer.out";
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(home_.tambo_dir() / "PRINTOUT", ec);
    EXPECT_TRUE(home_.set_config("PRN", "file:" + out.string()));
    EXPECT_TRUE(home_.set_config("LPT1", "file:" + out.string()));
    auto run = home_.run("", {"--print", "FULL", "--printer", std::to_string(printer)});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const fs::path got = printer == 4 ? home_.tambo_dir() / "PRINTOUT" : out;
    return fs::exists(got) ? testsupport::SuiteHome::read_file(got) : "";
  }
  testsupport::SuiteHome home_;
};

TEST_F(ItemC, EveryCharacterPrinterGetsEverySheet) {
  struct Golden {
    int printer;
    const char* file;
  };
  const Golden cases[] = {
      {1, "itemc_text.prn"},  // plain text printer on PRN
      {2, "itemc_pcl.prn"},   // HP LaserJet (PCL 5) on LPT1
      {3, "itemc_escp.prn"},  // Epson ESC/P on LPT1
      {4, "itemc_file.txt"},  // the File printer, UTF-8 text in C:\TAMBO\PRINTOUT
  };
  for (const Golden& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string printed = print(c.printer);
    const std::string golden = std::string(SUITE_SOURCE_DIR) + "/tests/print_sheets/golden/" + c.file;
    if (std::getenv("UPDATE_GOLDEN")) testsupport::SuiteHome::write_file(golden, printed);
    EXPECT_EQ(printed, testsupport::SuiteHome::read_file(golden));
    // Letter, form page, two addendum pages' worth, two photo pages, invoice.
    for (const char* s : {"Dear Ms. Porter:", "ERC CONDOMINIUM ADDENDUM (ERCCA)", "Page 1 of 1", "4,620.50",
                          "Subject Photographs", "Unit Interior", "INVOICE", "396.80"})
      EXPECT_NE(printed.find(s), std::string::npos) << s;
    // The photos in natural order on the slots of the photo pages.
    const size_t p2 = printed.find("img_2.jpg"), p3 = printed.find("IMG_3.jpeg"), p10 = printed.find("IMG_10.JPG");
    EXPECT_TRUE(p2 < p3 && p3 < p10 && p10 != std::string::npos);
  }
}

// Item A is the form page alone, on plain paper the whole form; item I
// the values alone for the pre-printed form, after the alignment prompt.
TEST_F(ItemC, ItemAIsTheWholeFormAndItemITheValuesAlone) {
  struct Case {
    const char* keys;
    bool labels;
  };
  const fs::path out = home_.home() / "printer.out";
  ASSERT_TRUE(home_.set_config("PRN", "file:" + out.string()));
  for (const Case& c : {Case{"A1<F3>Y", true}, Case{"I1<snap:align><Enter><F3>Y", false}}) {
    SCOPED_TRACE(c.keys);
    std::error_code ec;
    fs::remove(out, ec);
    auto run = home_.run(c.keys, {"C:\\TAMBO\\VANTEX.EXE", "FULL.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    if (!c.labels) {
      EXPECT_NE(run.snap("align").find_row("Press RETURN to print or SPACE to align paper."), -1);
    }
    const std::string printed = testsupport::SuiteHome::read_file(out);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 1);
    EXPECT_NE(printed.find("Margaret and Daniel Whitfield"), std::string::npos);
    EXPECT_EQ(printed.find("ERC CONDOMINIUM ADDENDUM (ERCCA)") != std::string::npos, c.labels);
    EXPECT_EQ(printed.find("Budget appears:") != std::string::npos, c.labels);
  }
}

// Alt-V of item C shows every sheet's pages and prints nothing; the sheet
// file made for the preview is gone afterwards.
TEST_F(ItemC, ThePreviewShowsEverySheet) {
  const fs::path out = home_.home() / "printer.out";
  ASSERT_TRUE(home_.set_config("PRN", "file:" + out.string()));
  auto run = home_.run("C<A-v><snap:letter><PgDn><snap:form><PgDn><PgDn><PgDn><PgDn><snap:invoice><Esc><F3>Y",
                       {"C:\\TAMBO\\VANTEX.EXE", "FULL.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The letter, the form page, the addendum, two photo pages, the invoice.
  EXPECT_NE(run.snap("letter").row(0).find("Page 1 of 6"), std::string::npos) << run.snap("letter").screen();
  EXPECT_NE(run.snap("letter").find_row("Okafor Appraisal Group"), -1) << run.snap("letter").screen();
  EXPECT_NE(run.snap("form").find_row("ERC CONDOMINIUM ADDENDUM (ERCCA)"), -1) << run.snap("form").screen();
  EXPECT_NE(run.snap("invoice").find_row("INVOICE"), -1) << run.snap("invoice").screen();
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(home_.data_file("FULL.ECT")));
}

std::string command_output(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

TEST_F(ItemC, ThePdfHoldsEverySheetAndThePhotos) {
  print(5);
  const fs::path pdf = home_.tambo_dir() / "PDF" / "FULL.PDF";
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = command_output("pdftotext -layout '" + pdf.string() + "' -");
  for (const char* s : {// the form page: labels and values
                        "ERC CONDOMINIUM ADDENDUM (ERCCA)", "Homeowner:", "Margaret", "Harbor Pointe Condominiums",
                        "Stories:", "Lakeview Property", "MARKETABILITY", "Budget appears:",
                        // the addendum
                        "ADDENDUM", "Beginning Addenda", "fourteenth floor", "4,620.50", "Page 1 of 1",
                        // the invoice
                        "INVOICE", "425.00", "460.00", "396.80", "34-1234567",
                        // the letter
                        "Okafor Appraisal Group", "Dear Ms. Porter:", "Sincerely,",
                        // the photo pages' captions
                        "Front of the building", "Living room with"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  const std::string images = command_output("pdfimages -list '" + pdf.string() + "'");
  EXPECT_GE(std::count(images.begin(), images.end(), '\n'), 2 + 3) << images;  // two heading lines, three photos
}

}  // namespace
