// Alt-X through the loader: a whole section copied from another report of
// the form (golden files of versions 5 and 4 in golden/, made once with the
// values "C<n> ..." in section C and "v<n>" / "w<n>" elsewhere), the prompts
// and their errors, nothing copied from a bad report, section D recomputed,
// and the other report unchanged byte for byte.
#include <sys/stat.h>

#include <array>
#include <memory>

#include "formpad/addendum/addendum_file.h"
#include "shared/form_def.h"
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

constexpr int kFirstC = 96, kLastC = 135;

std::string golden(const std::string& name) {
  return testsupport::SuiteHome::read_file(fs::path(SUITE_SOURCE_DIR) / "tests/calc_e2e/golden" / name);
}

// Field n of the golden version-5 report, cut to the field's width.
std::string golden_value(int n) {
  form::FormDef def;
  return values_of(golden("JUNE5.ECA"))[static_cast<size_t>(n)].substr(0, def.field(n).width);
}

struct Stamp {
  long long mtime_ns = 0;
  bool operator==(const Stamp&) const = default;
};
Stamp stamp_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

class ExtractionE2e : public FormpadHome {
 protected:
  // Section C, page 2 of a new SMITH.ECA, then Alt-X with the answers.
  testsupport::SuiteRun extract_on_c2(const std::string& answers) {
    fs::remove(data("SMITH.ECA"));
    return formpad("<F1>C<PgDn>N<snap:before><A-x><snap:prompt>" + answers + "<snap:after><F1><F3><Esc>",
                   {"SMITH.ECA"});
  }
  form::FormDef def_;
};

TEST_F(ExtractionE2e, CopiesAllOfSectionCFromVersion5And4Reports) {
  struct Case {
    const char* file;
    const char* typed;
  };
  for (const Case& c : {Case{"JUNE5.ECA", "june5"}, Case{"MAY4.ECA", "C:may4.old"}}) {
    SCOPED_TRACE(c.file);
    const std::string other = golden(c.file);
    ASSERT_FALSE(other.empty());
    write(data(c.file), other);
    const Stamp before = stamp_of(data(c.file));
    auto run = extract_on_c2(std::string(c.typed) + "<Enter>n<Enter>");
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();

    const plat::Snapshot& prompt = run.snap("prompt");
    EXPECT_EQ(prompt.text(10, 26, 27), "Extract Section From Report") << prompt.screen();
    EXPECT_EQ(prompt.text(12, 13, 12), "Report Name:");
    EXPECT_EQ(prompt.text(24, 74, 6), " TEXT ");
    EXPECT_EQ(prompt.cursor_row, 12);
    EXPECT_EQ(prompt.cursor_col, 26);
    // Back on the field it was called from, the window gone and the page's
    // new values shown.
    const plat::Snapshot& after = run.snap("after");
    EXPECT_EQ(position_code(after), "C-2-1") << after.screen();
    EXPECT_FALSE(after.contains("Extract Section")) << after.screen();
    EXPECT_TRUE(after.contains("C127")) << after.screen();

    const auto from = values_of(other);
    const auto saved = values_of(read(data("SMITH.ECA")));
    ASSERT_EQ(saved.size(), static_cast<size_t>(kFields));
    for (int n = kFirstC; n <= kLastC; ++n)
      EXPECT_EQ(saved[n], from[n].substr(0, def_.field(n).width)) << "field " << n;
    // Other sections are not touched.
    EXPECT_EQ(saved[0], "");
    EXPECT_EQ(saved[95], "");
    EXPECT_EQ(saved[kLastC + 1], "");
    // The other report is as it was.
    EXPECT_EQ(read(data(c.file)), other);
    EXPECT_EQ(stamp_of(data(c.file)), before);
  }
}

TEST_F(ExtractionE2e, BadAnswersAndBadReportsCopyNothing) {
  const std::string june = golden("JUNE5.ECA");
  write(data("JUNE5.ECA"), june);
  std::string other_form = june;
  other_form[2] = 'B';  // "ECB:": a report of another form
  write(data("OTHERFRM.ECA"), other_form);
  // Cut in the middle of section C: the copy must not stop half way.
  write(data("CUT.ECA"), june.substr(0, june.find("C120 from")));
  struct Case {
    const char* what;
    const char* answers;
    const char* message;  // row 12 or 13 of the "prompt2" snapshot
    int row, col;
  };
  const Case cases[] = {
      {"no such report, then Esc", "NOPE<Enter><snap:prompt2><Esc>", "Error...File not found!", 13, 13},
      {"a device name", "prn<Enter><snap:prompt2><Esc>", "Error...File not found!", 13, 13},
      {"no such report, then empty", "NOPE<Enter><snap:prompt2><Enter>", "Error...File not found!", 13, 13},
      {"another form", "OTHERFRM<Enter><snap:prompt2>x", "Error...Incompatible or Bad Report!", 12, 22},
      {"a cut report", "CUT<Enter><snap:prompt2>x", "Error...Incompatible or Bad Report!", 12, 22},
      {"Esc at once", "<Esc>", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = extract_on_c2(c.answers);
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    if (*c.message) {
      const plat::Snapshot& s = run.snap("prompt2");
      EXPECT_EQ(s.text(c.row, c.col, static_cast<int>(std::string(c.message).size())), c.message) << s.screen();
      EXPECT_EQ(s.bells, 1);
    }
    const plat::Snapshot& after = run.snap("after");
    EXPECT_EQ(position_code(after), "C-2-1") << after.screen();
    EXPECT_FALSE(after.contains("Extract Section")) << after.screen();
    const auto saved = values_of(read(data("SMITH.ECA")));
    ASSERT_EQ(saved.size(), static_cast<size_t>(kFields));
    for (int n = kFirstC; n <= kLastC; ++n) EXPECT_EQ(saved[n], "") << "field " << n;
  }
  EXPECT_EQ(read(data("JUNE5.ECA")), june);
}

TEST_F(ExtractionE2e, SectionDRecomputesTotalTaxAndAmountDue) {
  // The invoice of another report: two amounts, a wrong total, a tax rate
  // and an amount paid, no tax and no amount due.
  auto spec = empty_report();
  const int d = 136;
  spec.values[d + 6] = "Appraisal";
  spec.values[d + 7] = "100";
  spec.values[d + 8] = "Travel";
  spec.values[d + 9] = "50";
  spec.values[d + 16] = "999";
  spec.values[d + 17] = "10";
  spec.values[d + 19] = "20";
  write(data("INVOICE.ECA"), reportbytes::file_of(spec));
  fs::remove(data("SMITH.ECA"));
  auto run = formpad("<F1>D<A-x>invoice<Enter><snap:after><F1><F3><Esc>", {"SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const auto saved = values_of(read(data("SMITH.ECA")));
  ASSERT_EQ(saved.size(), static_cast<size_t>(kFields));
  auto number = [](std::string s) {
    std::string digits;
    for (char ch : s)
      if (ch != ' ' && ch != ',') digits += ch;
    return digits.empty() ? -1.0 : std::stod(digits);
  };
  EXPECT_EQ(saved[d + 6], "Appraisal");
  EXPECT_DOUBLE_EQ(number(saved[d + 16]), 150);  // total
  EXPECT_DOUBLE_EQ(number(saved[d + 18]), 15);   // tax
  EXPECT_DOUBLE_EQ(number(saved[d + 20]), 145);  // amount due
  const plat::Snapshot& after = run.snap("after");
  EXPECT_EQ(position_code(after), "D-1-1") << after.screen();
}

}  // namespace
}  // namespace fpe2e

namespace fpe2e {
namespace {

// An addendum file whose sections hold the given texts (one line each; "" none).
std::string addendum_file(const std::array<std::string, fp::add::kSectionCount>& texts) {
  auto pool = std::make_unique<fp::add::LinePool>();
  for (int s = 0; s < fp::add::kSectionCount; ++s) {
    const int16_t i = pool->append(s);
    pool->operator[](i).set_text(texts[static_cast<size_t>(s)]);
    if (!texts[static_cast<size_t>(s)].empty()) pool->operator[](i).line_flags = fp::add::kEnd;
  }
  bool counted = false;
  const fp::add::Bytes b = fp::add::addendum_image(*pool, counted);
  return std::string(b.begin(), b.end());
}

// The texts of a section of an addendum file, line by line.
std::vector<std::string> section_lines(const std::string& file, int section) {
  auto pool = std::make_unique<fp::add::LinePool>();
  const fp::add::Bytes bytes(file.begin(), file.end());
  (void)fp::add::load_addendum(*pool, fp::add::LoadMode::kReport, -1, &bytes, true, nullptr);
  std::vector<std::string> out;
  for (int16_t i = pool->head(section); i != fp::add::kNone; i = pool->operator[](i).next)
    out.emplace_back(pool->operator[](i).text);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

class ExtractionAddendumE2e : public FormpadHome {
 protected:
  fs::path addenda(const std::string& name) const { return home_.tambo_dir() / "ADDENDA" / name; }
  void SetUp() override {
    FormpadHome::SetUp();
    write(data("JUNE5.ECA"), golden("JUNE5.ECA"));
    write(addenda("JUNE5.ECA"), addendum_file({"", "June fees", "June charges", "", "", "", ""}));
  }
};

TEST_F(ExtractionAddendumE2e, SectionCTakesItsAddendumTextOnlyWhenAsked) {
  struct Case {
    const char* answer;
    std::vector<std::string> fees;  // section "C-1-14" afterwards
  };
  for (const Case& c : {Case{"y", {"June fees"}}, Case{"N", {"Mine"}}, Case{"", {"Mine"}}, Case{"<Esc>", {"Mine"}}}) {
    SCOPED_TRACE(c.answer);
    fs::remove(data("SMITH.ECA"));
    write(addenda("SMITH.ECA"), addendum_file({"", "Mine", "", "", "", "", ""}));
    auto run = formpad("<F1>C<A-x>june5<Enter><snap:question>q<Enter><snap:invalid>" + std::string(c.answer) +
                           (std::string(c.answer) == "<Esc>" ? "" : "<Enter>") + "<snap:after><F1><F3><Esc>",
                       {"SMITH.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    const plat::Snapshot& q = run.snap("question");
    EXPECT_EQ(q.text(12, 13, 36), "Extract Addendum with Section (Y/N):") << q.screen();
    const plat::Snapshot& invalid = run.snap("invalid");
    EXPECT_EQ(invalid.text(13, 13, 25), "Error...Invalid Response!") << invalid.screen();
    EXPECT_EQ(position_code(run.snap("after")), "C-1-1");
    EXPECT_EQ(section_lines(read(addenda("SMITH.ECA")), 1), c.fees);
    // The values are copied whatever the answer.
    EXPECT_EQ(values_of(read(data("SMITH.ECA")))[96], golden_value(96));
  }
}

TEST_F(ExtractionAddendumE2e, AltXInTheEditorInsertsAppendsOrReplaces) {
  struct Case {
    const char* keys;  // typed in the editor of the first section
    std::vector<std::string> lines;
  };
  write(addenda("JUNE5.ECA"), addendum_file({"June opening", "", "", "", "", "", ""}));
  const Case cases[] = {
      {"Mine<A-x>june5<Enter>A<Enter>", {"Mine", "June opening"}},
      {"Mine<A-x>june5<Enter>r<Enter>", {"June opening"}},
      {"Mine<Left*2><A-x>june5<Enter>I<Enter>", {"Mi", "June opening", "ne"}},
      {"Mine<A-x>june5<Enter><Esc>", {"Mine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    fs::remove(data("SMITH.ECA"));
    fs::remove(addenda("SMITH.ECA"));
    auto run = formpad("<F1><A-a>1<Enter>" + std::string(c.keys) + "<snap:after><F3><Esc><F3><Esc>", {"SMITH.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_FALSE(run.snap("after").contains("Extract Section")) << run.snap("after").screen();
    EXPECT_EQ(section_lines(read(addenda("SMITH.ECA")), 0), c.lines) << run.snap("after").screen();
  }
  EXPECT_EQ(read(data("JUNE5.ECA")), golden("JUNE5.ECA"));
}

}  // namespace
}  // namespace fpe2e
