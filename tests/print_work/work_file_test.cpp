// The print work file and the photo text file: the composed lines, their edge
// cases, and whole files of a filled sample report against golden files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "print/pages/work_file.h"
#include "shared/form_def.h"
#include "shared/number_text.h"
#include "shared/report_file.h"
#include "tests/support/runtime_fixture.h"

namespace {

using wrk::A1;
using wrk::C4;
using wrk::D;
using wrk::E;
using wrk::F1;
using wrk::G;

// A form definition with value buffers, filled field by field.
struct Sample {
  // Declared before report, which is built on it, as members are set up in declaration order.
  // set() writes through the report while lines() is given only def, so the values meet in def.
  form::FormDef def;
  rpt::Report report{def};
  num::NumberText num;
  wrk::HeaderNumbers numbers;
  Sample() { report.allocate_values(); }
  void set(int screen, int index, const char* text) {
    // The index counts within one screen, as in def.table(screen)[index]; adding the screen's
    // first field makes it the report-wide number.
    report.set_value(form::FormDef::first_field(screen) + index, text);
  }
  std::vector<std::string> lines() { return wrk::work_file_lines(def, numbers, num); }
};

void fill(Sample& s) {
  s.numbers = {12, 3, 0};
  s.set(A1, 0, "First Federal Relocation");
  s.set(A1, 1, "FF-2291");
  s.set(A1, 3, "1200 Harbor View Dr");
  s.set(A1, 4, "4B");
  s.set(A1, 5, "Boston");
  s.set(A1, 6, "MA");
  s.set(A1, 7, "02110");
  s.set(C4, 1, "Jane Q. Appraiser");
  s.set(C4, 2, "Certified Residential Appraiser");
  s.set(C4, 3, "March 15, 2024");
  // Listed by field index, with figures that agree: 350.00 + 75.00 is 425.00 at index 16, 6.25
  // percent of that is 26.56, and 425.00 + 26.56 - 100.00 is 351.56 at index 20.
  const char* d[] = {"03/15/2024", "INV-1042", "03/01/2024", "CASE-77", "PO-5531", "Condominium appraisal",
                     "Appraisal fee", "350.00", "Addendum", "75.00", "", "", "", "", "", "",
                     "425.00", "6.25", "26.56", "100.00", "351.56", "04-1234567", "Net 30", "Thank you", "",
                     "John Borrower"};
  for (int i = 0; i < 26; ++i) s.set(D, i, d[i]);
  // Index 14, the second address line of the firm, is empty on purpose, so the composed firm line
  // has a gap to close.
  const char* e[] = {"March 15, 2024", "Relocation Dept.", "First Federal Relocation Co.", "PO Box 100",
                     "Suite 5", "Boston, MA 02101", "Dear Sir or Madam:", "Sincerely,", "Jane Q. Appraiser",
                     "JQA", "Condominium unit", "Harbor Appraisal Group", "Real Estate Appraisers",
                     "15 State St", "", "Boston, MA 02109", "(617) 555-0100"};
  for (int i = 0; i < 17; ++i) s.set(E, i, e[i]);
  s.set(G, 0, "Custom one");
  s.set(G, 19, "Custom twenty");
  s.set(F1, 0, "Exterior views");
  // Each photo has twelve text lines: 7 to 18, 19 to 30 and 31 to 42. Filling the first and last
  // of these ranges shows a line that slips into the neighbouring photo.
  s.set(F1, 7, "Front of building");
  s.set(F1, 18, "last line of photo 1");
  s.set(F1, 19, "Rear view");
  s.set(F1, 31, "Street scene");
  s.set(F1, 42, "last line of photo 3");
}

TEST(WorkFileText, TrimmedAndCleaned) {
  struct Case { const char* in; const char* trimmed; const char* cleaned; };
  // cleaned() does not include trimmed(): it drops leading blanks but leaves tabs and line ends.
  // Its work is on commas, removing empty parts and the commas at either end, while blanks inside
  // a part stay.
  const Case cases[] = {
      {" \t\nabc \t\r\n", "abc", "\t\nabc \t\r\n"},
      {"", "", ""},
      {"Boston,    02110", "Boston,    02110", "Boston,    02110"},
      {"Boston, ", "Boston,", "Boston"},
      {", , A, , , B,", ", , A, , , B,", "A, B"},
      {"A,,B", "A,,B", "A,B"},
      {"A , , B", "A , , B", "A, B"},
      {",,, ,", ",,, ,", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrk::trimmed(c.in), c.trimmed) << c.in;
    EXPECT_EQ(wrk::cleaned(c.in), c.cleaned) << c.in;
  }
  // Parts are trimmed before they are joined; the join is cut to the work area.
  EXPECT_EQ(wrk::composed("%s, %s", {"  a  ", "\tb\n"}), "a, b");
  // The full text would be 153 characters, 150 and then ", y"; the first 99 remain.
  EXPECT_EQ(wrk::composed("%s, %s", {std::string(150, 'x'), "y"}), std::string(99, 'x'));
}

TEST(WorkFileLines, ComposedLineCases) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int, int, const char*>> values;
    int line;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"city line with an empty state", {{A1, 5, " Boston "}, {A1, 7, "02110"}}, 127, "Boston,    02110"},
      {"city and state with an empty state", {{A1, 5, "Boston"}, {A1, 7, "02110"}}, 128, "Boston"},
      {"city line", {{A1, 5, "Boston"}, {A1, 6, "MA"}, {A1, 7, "02110"}}, 127, "Boston, MA   02110"},
      {"client from A1", {{A1, 0, "  First Federal  "}}, 131, "First Federal"},
      {"client from E", {{A1, 0, "First Federal"}, {E, 2, "FF Co."}}, 131, "FF Co."},
      {"client address without E.3", {{E, 4, "Suite 5"}, {E, 5, "Boston"}}, 132, ""},
      {"client CSZ without E.3", {{E, 4, "Suite 5"}, {E, 5, "Boston"}}, 133, ""},
      {"client address", {{E, 3, "PO Box 1"}, {E, 4, "Suite 5"}}, 132, "PO Box 1, Suite 5"},
      {"client CSZ", {{E, 3, "PO Box 1"}, {E, 5, " Boston, MA, "}}, 133, "Boston, MA"},
      {"firm line without Add2", {{E, 13, "15 State St"}, {E, 15, "Boston"}}, 129, "15 State St, Boston"},
      {"firm line with phone only", {{E, 13, "15 State St"}, {E, 16, "555"}}, 130, "15 State St,    555"},
      {"one amount", {{D, 7, "350.00"}, {D, 16, "350.00"}}, 134, ""},
      {"two amounts", {{D, 7, "350.00"}, {D, 13, "5"}, {D, 16, " 355.0"}}, 134, " 355.0"},
      {"zero amounts do not count", {{D, 7, "0.00"}, {D, 9, "12"}, {D, 16, "12"}}, 134, ""},
      {"address and unit", {{A1, 3, "1 Main"}, {A1, 4, "4B"}}, 6, "1 Main, 4B"},
      {"address without unit", {{A1, 3, "1 Main"}}, 6, "1 Main, "},
      {"no client number", {}, 15, "0"},
  };
  for (const auto& c : cases) {
    // A new Sample for each case, so that no value of an earlier case remains in the buffers.
    Sample s;
    for (auto& [screen, index, text] : c.values) s.set(screen, index, text);
    auto lines = s.lines();
    // Has to stop the test here, because the next line indexes without a bounds check.
    ASSERT_EQ(lines.size(), 195u);
    EXPECT_EQ(lines[c.line - 1], c.want) << c.what;
  }
}

TEST(WorkFileLines, TotalWithTaxIsFormattedLikeTheTotal) {
  Sample s;
  s.set(D, 16, "425.00");
  s.set(D, 18, "26.56");
  // The sum borrows width, format and kind from the total's own field, so both amounts print
  // alike.
  const form::FieldRecord& total = s.def.table(D)[16];
  num::NumberText n;
  EXPECT_EQ(s.lines()[134], n.format(451.56, total.width, total.format, total.kind));
  EXPECT_EQ(s.lines()[134].size(), total.width);
  // Comparing with format() alone would also pass if both sides came out without the digits.
  EXPECT_NE(s.lines()[134].find("451.56"), std::string::npos);
}

TEST(WorkFileLines, EmptyReportHas195Lines) {
  Sample s;
  auto lines = s.lines();
  ASSERT_EQ(lines.size(), 195u);
  for (int i = 1; i <= 195; ++i) {
    // These lines print numbers, so an unset one shows as "0" and not as an empty line.
    if (i == 15 || i == 45 || i == 46) {
      EXPECT_EQ(lines[i - 1], "0") << i;
    } else if (i == 6) {
      EXPECT_EQ(lines[i - 1], ", ") << i;  // address, a comma and a blank, unit: not cleaned
    } else if (i != 135) {
      EXPECT_EQ(lines[i - 1], "") << i;
    }
  }
  auto photo = wrk::photo_file_lines(s.def, F1);
  ASSERT_EQ(photo.size(), 135u);
  for (int i = 1; i <= 135; ++i) EXPECT_EQ(photo[i - 1], i == 43 ? ", " : "") << i;
}

// --- whole files -------------------------------------------------------------

std::string golden_path(const char* name) { return std::string(SUITE_SOURCE_DIR) + "/tests/print_work/golden/" + name; }

// Compares line by line so that a difference names its line number. With
// UPDATE_GOLDEN set the golden file is written instead.
void expect_golden(const std::string& actual, const char* name) {
  // Written before the read below, so an update run compares the output with itself and passes.
  if (std::getenv("UPDATE_GOLDEN")) testsupport::write_host_file(golden_path(name), actual);
  std::string want = testsupport::read_host_file(golden_path(name));
  ASSERT_FALSE(want.empty()) << name;
  std::istringstream a(actual), w(want);
  std::string la, lw;
  int n = 0;
  while (true) {
    // Both streams are read in every round, even when the first has ended; otherwise the line
    // counts could not be compared.
    bool ga = static_cast<bool>(std::getline(a, la)), gw = static_cast<bool>(std::getline(w, lw));
    ++n;
    if (!ga || !gw) {
      EXPECT_EQ(ga, gw) << name << ": line counts differ at line " << n;
      break;
    }
    EXPECT_EQ(la, lw) << name << " line " << n;
  }
  // getline() hides whether the last line ends in a line feed: "a" and "a\n" both read as one
  // line. Only the comparison of the whole text sees that.
  EXPECT_EQ(actual, want) << name;
}

TEST(WorkFileGolden, SampleReport) {
  testsupport::RuntimeFixture fx;
  Sample s;
  fill(s);
  // An older file of the same name must be replaced completely; anything left of it would break
  // the line count or the golden comparison.
  fx.write_file("SAMPLE.ECS", "an older job's");
  ASSERT_TRUE(wrk::save_work_file("C:\\SAMPLE.ECS", s.def, s.numbers, s.num));
  std::string bytes = fx.read_file("SAMPLE.ECS");
  // Text mode: every one of the 195 lines ends with CR LF.
  size_t crlf = 0;
  // Each search starts after the pair just found, so a pair is counted once and the loop ends at
  // npos.
  for (size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++crlf;
  EXPECT_EQ(crlf, 195u);
  expect_golden(bytes, "sample.ecs");
}

TEST(WorkFileGolden, SamplePhotoPage) {
  testsupport::RuntimeFixture fx;
  Sample s;
  fill(s);
  // The photo file goes through its own writer, with F1 choosing the photo screen whose texts it
  // takes.
  ASSERT_TRUE(wrk::write_photo_file("C:\\SAMPLE.EC!", s.def, F1));
  std::string bytes = fx.read_file("SAMPLE.EC!");
  size_t crlf = 0;
  for (size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++crlf;
  EXPECT_EQ(crlf, 135u);
  expect_golden(bytes, "sample.ec!");
}

TEST(WorkFileErrors, PhotoFileThatCannotBeCreated) {
  testsupport::RuntimeFixture fx;
  Sample s;
  // A missing directory is reported through the return value, so the caller has to check it.
  EXPECT_FALSE(wrk::write_photo_file("C:\\NO\\SUCH\\DIR\\X.EC!", s.def, F1));
}

TEST(WorkFileErrors, AWorkFileThatCannotBeWrittenLeavesWhatWasThere) {
  testsupport::RuntimeFixture fx;
  Sample s;
  fill(s);
  EXPECT_FALSE(wrk::save_work_file("C:\\NO\\SUCH\\DIR\\X.ECS", s.def, s.numbers, s.num));
  // A read-only work file: refused, untouched, nothing beside it.
  fx.write_file("LOCKED.ECS", "kept");
  ::chmod(fx.host("LOCKED.ECS").c_str(), 0444);
  // The directory itself can be written to, so the refusal has to come from the read-only mark on
  // the file.
  EXPECT_FALSE(wrk::save_work_file("C:\\LOCKED.ECS", s.def, s.numbers, s.num));
  EXPECT_EQ(fx.read_file("LOCKED.ECS"), "kept");
  // Counts what is on the fixture's drive after both failed saves. One file means that only
  // LOCKED.ECS is there and no partly written one was left.
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(fx.host(""))) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST(WorkFileNames, Companions) {
  // Only the last letter of the extension changes, so ECA becomes ECS or EC!. A name without an
  // extension gets the first two letters of the given one plus the new letter.
  EXPECT_EQ(wrk::companion_name("SMITH.ECA", "ECA", 'S'), "SMITH.ECS");
  EXPECT_EQ(wrk::companion_name("SMITH.ECA", "ECA", '!'), "SMITH.EC!");
  EXPECT_EQ(wrk::companion_name("SMITH", "ECA", 'S'), "SMITH.ECS");
}

}  // namespace
