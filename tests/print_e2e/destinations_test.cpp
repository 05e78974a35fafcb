// Printing the sample report through the whole chain to each kind of
// destination: from formpad with Alt-P to a printer file, to a live CUPS
// queue of a scheduler started by the test, to a PDF and to the text file.
#include <stdlib.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/printed_pages.h"
#include "tests/print_e2e/cups_home.h"
#include "tests/print_e2e/print_home.h"
#include "tests/support/host_command.h"

namespace printe2e {
namespace {

inline constexpr const char* kSampleName = "Relocation Services of Ohio, Inc.";

using testsupport::command_output;

// Text lines without the blank ones (pdftotext does not keep those).
std::vector<std::string> non_blank(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text + "\n") {
    if (c != '\n' && c != '\f') {
      line += c;
      continue;
    }
    if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line);
    line.clear();
  }
  return out;
}

class Destinations : public PrintHome {
 protected:
  void SetUp() override {
    PrintHome::SetUp();
    values_item_a();
  }
};

TEST_F(Destinations, AltPPrintsItemAToThePrinterFileAndF3ComesBackToTheSameField) {
  const fs::path out = home_.home() / "prn.out";
  set_device("PRN", "file:" + out.string());
  auto run = formpad("<PgDn><Down><snap:there><F1><A-p><snap:menu><A-v><snap:preview><Esc>1<snap:printed><F3>Y"
                     "<snap:back><F1><F3><Esc>",
                     "SAMPLE.ECA");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const std::string field = position_code(run.snap("there"));
  ASSERT_NE(field, "");
  EXPECT_EQ(run.snap("menu").program, "VANTEX");
  EXPECT_NE(run.snap("preview").find_row(kSampleName), -1) << run.snap("preview").screen();
  EXPECT_EQ(item_rows(run.snap("printed")).size(), kShippedItems) << run.snap("printed").screen();
  const std::string bytes = read(out);
  EXPECT_EQ(count_of(bytes, kSampleName), 1u);
  EXPECT_EQ(count_of(bytes, "\f"), 1u);
  const auto& back = run.snap("back");
  EXPECT_EQ(back.program, "formpad") << run.trail();
  EXPECT_EQ(position_code(back), field) << back.screen();
}

TEST_F(Destinations, EveryShippedPrinterThroughTheMenusGivesItsGoldenOutput) {
  struct Case {
    const char* keys;  // Alt-A to the configuration
    const char* device;
    const char* golden;
  };
  const Case cases[] = {
      {"", "PRN", "page1_text.prn"},
      {"<A-a>", "LPT1", "page1_pcl.prn"},
      {"<A-a*2>", "LPT1", "page1_escp.prn"},
  };
  for (const Case& c : cases) {
    const fs::path file = home_.home() / (std::string(c.golden) + ".out");
    set_device(c.device, "file:" + file.string());
    auto run = vantex(std::string(c.keys) + "1<F3>Y", {"SAMPLE.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(read(file), read(fs::path(SUITE_SOURCE_DIR) / "tests/print_engine/golden" / c.golden)) << c.golden;
  }
}

TEST_F(Destinations, PdfFilePrinterMakesAPdfOfThePageImage) {
  // Configuration 5, "PDF file", prints on LPT2. Its bytes, caught in a file
  // first, are the page image that the PDF must show.
  const fs::path bytes_file = home_.home() / "lpt2.out";
  set_device("LPT2", "file:" + bytes_file.string());
  auto run = vantex("<A-a*4><snap:pdf>1<F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.snap("pdf").text(1, 5, 5), "LPT2 ");
  EXPECT_NE(run.snap("pdf").row(1).find("PDF file \u2192 " + bytes_file.string()), std::string::npos)
      << run.snap("pdf").row(1);
  const std::string bytes = read(bytes_file);
  ASSERT_EQ(count_of(bytes, kSampleName), 1u);

  // The installation maps LPT2 to the PDF device.
  const fs::path pdf = data("PRINTOUT.PDF");
  set_device("LPT2", "pdf:" + pdf.string());
  run = vantex("<A-a*4>1<F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  ASSERT_EQ(read(pdf).rfind("%PDF-", 0), 0u);
  // Read back at the printer's pitch (72 / 16.67 points a column), the text
  // stands in the page image's columns behind the quarter-inch margin.
  const std::string text = command_output("pdftotext -layout -fixed 4.3191 '" + pdf.string() + "' -");
  std::vector<std::string> expected;
  for (const std::string& l : non_blank(plat::pages_text(plat::lay_out_pages(bytes)))) expected.push_back("    " + l);
  EXPECT_EQ(non_blank(text), expected);
  EXPECT_NE(command_output("pdfinfo '" + pdf.string() + "'").find("Pages:           1\n"), std::string::npos);
  // The same print gives the same file.
  const std::string first = read(pdf);
  run = vantex("<A-a*4>1<F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(read(pdf), first);
}

TEST_F(Destinations, FilePrinterWritesPlainTextAndAddsEachRun) {
  // Configuration 4, "File", writes PRINTOUT in the current directory.
  const fs::path file = home_.tambo_dir() / "PRINTOUT";
  for (int runs = 1; runs <= 2; ++runs) {
    auto run = vantex("<A-a*3><snap:file>1<F3>Y", {"SAMPLE.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(trim(run.snap("file").text(1, 1, 45)), "PRINTOUT  File \u2192 C:\\TAMBO\\PRINTOUT");
    const std::string text = read(file);
    EXPECT_EQ(count_of(text, kSampleName), static_cast<size_t>(runs));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find(std::string(kSampleName) + "                      RS-2026-0412\n"), std::string::npos);
  }
}

// A scheduler of the test's own with a raw default queue "office"; these
// tests print the values of item A.
class CupsDestination : public WithCups<PrintHome> {
 protected:
  void SetUp() override {
    WithCups<PrintHome>::SetUp();
    values_item_a();
  }
};

TEST_F(CupsDestination, PageOneArrivesInTheQueueByteForByte) {
  EXPECT_NE(read(home_.config_file()).find("PRN = cups:office"), std::string::npos) << read(home_.config_file());
  auto run = vantex("1<F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string job = read(capture_);
  EXPECT_EQ(job, read(fs::path(SUITE_SOURCE_DIR) / "tests/print_engine/golden/page1_text.prn")) << cups_.log();
  // The same print to a file gives the same bytes.
  const fs::path file = home_.home() / "prn.out";
  set_device("PRN", "file:" + file.string());
  run = vantex("1<F3>Y", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(read(file), job);
}

// Printing from the shell to the queue: status 0 once the job is in, and
// a stopped queue is status 1 with one line on standard error.
TEST_F(CupsDestination, ThePrintCommandReachesTheQueueWithATrueStatus) {
  auto run = home_.run("", {"--print", "SAMPLE", "--item", "A"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "Printed 1 page to office\n");
  EXPECT_EQ(read(capture_), read(fs::path(SUITE_SOURCE_DIR) / "tests/print_engine/golden/page1_text.prn")) << cups_.log();

  std::string why;
  ASSERT_TRUE(cups_.stop_queue("office", why)) << why;
  const std::string before = read(capture_);
  run = home_.run("", {"--print", "SAMPLE"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.output.rfind("tambo: printing SAMPLE.ECA failed: ", 0), 0u) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  EXPECT_EQ(read(capture_), before);
}

TEST_F(CupsDestination, AStoppedQueueIsNotReadyAndEndsInTheErrorBox) {
  std::string why;
  ASSERT_TRUE(cups_.stop_queue("office", why)) << why;
  auto run = vantex("1<snap:critical>F<snap:error><Enter>", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& critical = run.snap("critical");
  EXPECT_NE(critical.find_row("DEVICE NOT READY"), -1) << critical.screen();
  EXPECT_NE(critical.find_row("PRN"), -1);
  const auto& error = run.snap("error");
  const std::string box = error.screen();
  EXPECT_NE(box.find("ERROR: prtopen() open error"), std::string::npos) << box;
  EXPECT_NE(box.find("CUPS queue office"), std::string::npos) << box;
  EXPECT_FALSE(fs::exists(capture_));
}

TEST_F(CupsDestination, AFailingBackendEndsInTheErrorBox) {
  std::ofstream(capture_ + ".fail") << "";
  auto run = vantex("1<snap:error><Enter>", {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string box = run.snap("error").screen();
  EXPECT_NE(box.find("ERROR: prtclose() close error"), std::string::npos) << box;
  EXPECT_NE(box.find("CUPS queue office"), std::string::npos) << box;
}

}  // namespace
}  // namespace printe2e
