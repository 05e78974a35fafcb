// One print run, one document: a PAK whose commands close and reopen the
// output ("S", a "D" detour and back) and copy a sheet file with drawing
// commands ("B") still gives one PDF file, or one CUPS job, holding every
// page; each report prints into its own PDF, and the run says where.
#include <stdlib.h>
#include <sys/stat.h>

#include "tests/print_e2e/cups_home.h"
#include "tests/print_e2e/print_home.h"
#include "tests/support/host_command.h"

namespace printe2e {
namespace {

using testsupport::command_output;

// A sheet as a sheet program writes it for the PDF printer: drawing
// commands, grid text and the form feed that ends the sheet.
constexpr const char* kSheet =
    "\x1b]meta title SAMPLE - Relocation Services of Ohio, Inc.\x07"
    "\x1b]box 36 36 540 720 1\x07\x1b]font sans-bold 16\x07\x1b]text 306 72 c Letter of Transmittal\x07"
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n          Dear client,\r\n\f";

class Document : public PrintHome {
 protected:
  void SetUp() override {
    PrintHome::SetUp();
    write(data("SHEET.TXT"), kSheet);
    // The form page, a DOS command, the sheet, a detour to a file and back.
    write(pak("ERCCA-A.PAK"),
          "V 110787\nT Every sheet\n"
          "T form\nN 1 1 1 0 0\nP 1\nC 0CH\nS echo ran >> LOG.TXT\n*\n"
          "T sheet\nN 1 1 1 0 0\nB &DATPATH&SHEET.TXT\nD &DATPATH&ASIDE.TXT\nC \"aside\"\nD\n"
          "C \"after the detour\" 0CH\n*\n");
  }
  static std::string pdf_text(const fs::path& pdf) {
    return command_output("pdftotext -layout '" + pdf.string() + "' -");
  }
  static std::string pdf_info(const fs::path& pdf) { return command_output("pdfinfo '" + pdf.string() + "'"); }
  fs::path pdf_file(const std::string& report) const { return home_.tambo_dir() / "PDF" / (report + ".PDF"); }
};

TEST_F(Document, AReopenedRunIsOnePdfOfItsReportAndSaysWhereItWent) {
  EXPECT_NE(read(home_.config_file()).find("LPT2 = pdf:C:\\TAMBO\\PDF\\{report}.PDF"), std::string::npos);
  ASSERT_FALSE(fs::exists(home_.tambo_dir() / "PDF"));  // made by the first print
  auto run = home_.run("", {"--print", "SAMPLE", "--item", "A", "--printer", "5"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The detour to a file is a document of its own.
  const std::string aside = "Printed 1 page to C:\\TAMBO\\DATA\\ASIDE.TXT\n";
  EXPECT_EQ(run.output, "Printed 3 pages to C:\\TAMBO\\PDF\\SAMPLE.PDF\n" + aside);
  const fs::path pdf = pdf_file("SAMPLE");
  ASSERT_TRUE(fs::exists(pdf));
  const std::string info = pdf_info(pdf);
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           SAMPLE - Relocation Services of Ohio, Inc.\n"), std::string::npos) << info;
  const std::string text = pdf_text(pdf);
  for (const char* want :
       {"Relocation Services of Ohio, Inc.", "Letter of Transmittal", "Dear client,", "after the detour"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("aside"), std::string::npos);
  EXPECT_EQ(read(data("ASIDE.TXT")), "aside");
  EXPECT_NE(read(home_.tambo_dir() / "LOG.TXT").find("ran"), std::string::npos);
  // Nothing within a quarter inch of an edge (18 points of 612 x 792).
  const std::string boxes = command_output("pdftotext -bbox '" + pdf.string() + "' -");
  for (size_t at = boxes.find("<word xMin=\""); at != std::string::npos; at = boxes.find("<word xMin=\"", at + 1)) {
    double x0, y0, x1, y1;
    ASSERT_EQ(std::sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0,
                          &x1, &y1),
              4);
    EXPECT_GE(x0, 18);
    EXPECT_GE(y0, 18);
    EXPECT_LE(x1, 594);
    EXPECT_LE(y1, 774);
  }

  // Another report's print is a file of its own: the first one stays.
  const std::string first = read(pdf);
  make_report("R1.ECA");
  run = home_.run("", {"--print", "R1", "--item", "A", "--printer", "5"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "Printed 3 pages to C:\\TAMBO\\PDF\\R1.PDF\n" + aside);
  EXPECT_TRUE(fs::exists(pdf_file("R1")));
  EXPECT_EQ(read(pdf), first);
  // A report without a title of its own: the device names the report.
  write(data("SHEET.TXT"), std::string(kSheet).substr(std::string(kSheet).find('\x07') + 1));
  run = home_.run("", {"--print", "R1", "--item", "A", "--printer", "5"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(pdf_info(pdf_file("R1")).find("Title:           R1\n"), std::string::npos) << pdf_info(pdf_file("R1"));
}

TEST_F(Document, ThePrintMenuShowsWhereTheOutputGoesAndWhatWasPrinted) {
  auto run = vantex("<A-a*4><snap:before>1<snap:after><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& before = run.snap("before");
  EXPECT_EQ(before.text(1, 5, 5), "LPT2 ");
  EXPECT_NE(before.row(1).find("PDF file \u2192 C:\\TAMBO\\PDF\\SAMPLE.PDF"), std::string::npos) << before.row(1);
  EXPECT_EQ(run.snap("after").text(16, 3, 43), "Printed 3 pages to C:\\TAMBO\\PDF\\SAMPLE.PDF;");
  EXPECT_TRUE(fs::exists(pdf_file("SAMPLE")));
}

// The single page menu says it too, below its list: the sheet block chosen,
// its two pages printed.
TEST_F(Document, TheSinglePageMenuSaysWhatWasPrinted) {
  auto run = vantex("<A-a*4><Down><Enter>B1<snap:pages><Esc><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(trim(run.snap("pages").text(20, 3, 75)),
            "Printed 2 pages to C:\\TAMBO\\PDF\\SAMPLE.PDF; Printed 1 page to C:\\TAMBO\\DATA")
      << run.snap("pages").screen();
  EXPECT_NE(pdf_text(pdf_file("SAMPLE")).find("Letter of Transmittal"), std::string::npos);
}

// The e-mail size of tambo.ini reaches the PDF device: a photo of the
// report's sheet is made smaller so that the PDF stays under it.
TEST_F(Document, TheEmailSizeOfTheConfigurationKeepsThePdfSmall) {
  ASSERT_EQ(
      command_output("convert -size 1200x900 plasma:fractal -quality 95 '" + data("BIG.JPG").string() + "' && echo ok"),
      "ok\n");
  ASSERT_GT(fs::file_size(data("BIG.JPG")), 300000u);
  write(data("SHEET.TXT"), "\x1b]image 36 36 216 162 C:\\TAMBO\\DATA\\BIG.JPG\x07\f");
  auto run = home_.run("", {"--print", "SAMPLE", "--item", "A", "--printer", "5"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_GT(fs::file_size(pdf_file("SAMPLE")), fs::file_size(data("BIG.JPG")));
  write(home_.config_file(), read(home_.config_file()) + "\n[pdf]\nemail_size = 200KB\n");
  run = home_.run("", {"--print", "SAMPLE", "--item", "A", "--printer", "5"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_LE(fs::file_size(pdf_file("SAMPLE")), 200u * 1024);
  EXPECT_NE(command_output("pdfimages -list '" + pdf_file("SAMPLE").string() + "'").find("jpeg"), std::string::npos);
}

// A hand-over ends the print program and so the document: the PDF holds
// the pages before it when the program runs, and the pages after it make a
// new document in its place.
TEST_F(Document, AHandOverEndsTheDocument) {
  const fs::path helper = home_.tambo_dir() / "HELPER.EXE", first = home_.home() / "first.pdf";
  write(helper, "#!/bin/sh\ncp '" + pdf_file("SAMPLE").string() + "' '" + first.string() + "'\n");
  ::chmod(helper.c_str(), 0755);
  write(pak("ERCCA-A.PAK"),
        "V 110787\nT Hand-over\nT form\nN 1 1 1 0 0\nP 1\nC 0CH\nO HELPER.EXE\nC \"after\" 0CH\n*\n");
  auto run = vantex("<A-a*4>1<snap:back><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  ASSERT_TRUE(fs::exists(first));
  EXPECT_NE(pdf_info(first).find("Pages:           1\n"), std::string::npos);
  EXPECT_NE(pdf_text(first).find("Relocation Services of Ohio, Inc."), std::string::npos);
  EXPECT_NE(pdf_text(pdf_file("SAMPLE")).find("after"), std::string::npos);
  EXPECT_EQ(pdf_text(pdf_file("SAMPLE")).find("Relocation Services of Ohio, Inc."), std::string::npos);
}

// The preview shows the text of every page, drawn text included, and none
// of the drawing commands.
TEST_F(Document, ThePreviewShowsTheTextOfTheSheets) {
  auto run = vantex("<A-a*4><A-v><snap:form><PgDn><snap:sheet><Esc><F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.snap("form").row(0).find("Page 1 of 3"), std::string::npos) << run.snap("form").screen();
  const std::string sheet = run.snap("sheet").screen();
  EXPECT_NE(sheet.find("Letter of Transmittal"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Dear client,"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("box 36"), std::string::npos) << sheet;
  EXPECT_FALSE(fs::exists(pdf_file("SAMPLE")));  // nothing printed
}

// The same run to a CUPS queue: one job with every byte of the run.
using CupsDocument = WithCups<Document>;

TEST_F(CupsDocument, AReopenedRunIsOneJob) {
  auto run = home_.run("", {"--print", "SAMPLE", "--item", "A", "--printer", "1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "Printed 3 pages to office\nPrinted 1 page to C:\\TAMBO\\DATA\\ASIDE.TXT\n");
  std::string jobs;
  ASSERT_TRUE(cups_.tool("lpstat -W completed -o office", jobs)) << jobs;
  EXPECT_EQ(count_of(jobs, "office-"), 1u) << jobs;
  const std::string job = read(capture_);
  EXPECT_EQ(count_of(job, kSheet), 1u);                               // the sheet file, byte for byte
  EXPECT_EQ(count_of(job, "Relocation Services of Ohio, Inc."), 2u);  // page 1 and the sheet's title
  EXPECT_NE(job.find("after the detour"), std::string::npos);
  EXPECT_EQ(job.find("aside"), std::string::npos);
}

}  // namespace
}  // namespace printe2e
