// The file selector's keys as an appraiser meets them, through the loader:
// archive, rename and copy a report with its companion files, a new report
// under a name in use, sorting, finding by typing, scroll marks and help.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SuiteHome;

class SelectorKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = home.run("<Esc>");  // the default installation, with SAMPLE.ECA
    ASSERT_EQ(first.exit_code, 0) << first.output;
    sample = SuiteHome::read_file(data("SAMPLE.ECA"));
    ASSERT_FALSE(sample.empty());
  }
  fs::path data(const std::string& n) const { return home.tambo_dir() / "DATA" / n; }
  fs::path in(const std::string& folder, const std::string& n) const { return home.tambo_dir() / folder / n; }
  // A report NAME.ECA with a backup, an addendum file and a picture file.
  void make_report_with_companions(const std::string& name) {
    SuiteHome::write_file(data(name + ".ECA"), sample);
    SuiteHome::write_file(data(name + ".ECK"), "backup of " + name);
    SuiteHome::write_file(in("ADDENDA", name + ".ECA"), "addendum of " + name);
    SuiteHome::write_file(in("PICS", name + ".ECP"), "picture of " + name);
  }
  // Where each of the four files of a report is now: the folders that hold them.
  std::vector<std::string> files_of(const std::string& name, const std::string& folder_data = "DATA") const {
    std::vector<std::string> found;
    for (const auto& [folder, file] : std::vector<std::pair<std::string, std::string>>{
             {folder_data, name + ".ECA"}, {folder_data, name + ".ECK"}, {"ADDENDA", name + ".ECA"},
             {"PICS", name + ".ECP"}, {"ARCHIVE", name + ".ECA"}, {"ARCHIVE", name + ".ECK"},
             {"ARCHIVE", name + ".ECP"}})
      if (fs::exists(in(folder, file))) found.push_back(folder + "/" + file);
    return found;
  }

  SuiteHome home;
  std::string sample;
};

TEST_F(SelectorKeys, DeleteMovesTheReportAndItsCompanionsToTheArchiveAfterAQuestion) {
  make_report_with_companions("SMITH");
  // "SM" finds SMITH; Del asks (N keeps it), Del again and Y moves it.
  auto run = home.run("SM<Del><snap:ask>N<snap:kept><Del>Y<snap:moved><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("ask").row(24), " Move SMITH.ECA and its 3 companion files to C:\\TAMBO\\ARCHIVE\\ <Y/N>? N")
      << run.snap("ask").screen();
  EXPECT_TRUE(run.snap("kept").contains("SMITH.ECA"));
  EXPECT_FALSE(run.snap("moved").contains("SMITH.ECA    ")) << run.snap("moved").screen();
  EXPECT_EQ(run.snap("moved").row(24), " SMITH.ECA was moved to C:\\TAMBO\\ARCHIVE\\.");
  // The addendum file, named as the report, has a folder of its own there.
  EXPECT_EQ(SuiteHome::read_file(in("ARCHIVE", "SMITH.ECA")), sample);
  EXPECT_EQ(SuiteHome::read_file(home.tambo_dir() / "ARCHIVE" / "ADDENDA" / "SMITH.ECA"), "addendum of SMITH");
  EXPECT_FALSE(fs::exists(in("ADDENDA", "SMITH.ECA")));
  EXPECT_EQ(SuiteHome::read_file(in("ARCHIVE", "SMITH.ECK")), "backup of SMITH");
  EXPECT_EQ(SuiteHome::read_file(in("ARCHIVE", "SMITH.ECP")), "picture of SMITH");
  EXPECT_FALSE(fs::exists(data("SMITH.ECA")));
  EXPECT_FALSE(fs::exists(data("SMITH.ECK")));
  EXPECT_FALSE(fs::exists(in("PICS", "SMITH.ECP")));

  // A second SMITH is not archived over the first.
  make_report_with_companions("SMITH");
  auto again = home.run("SM<Del>Y<snap:refused><Esc>");
  EXPECT_EQ(again.snap("refused").row(24), " The archive holds a SMITH.ECA already: rename this one (F6) first.");
  EXPECT_EQ(SuiteHome::read_file(home.tambo_dir() / "ARCHIVE" / "ADDENDA" / "SMITH.ECA"), "addendum of SMITH");
  EXPECT_TRUE(fs::exists(data("SMITH.ECA")));
  EXPECT_TRUE(fs::exists(in("ADDENDA", "SMITH.ECA")));
}

TEST_F(SelectorKeys, RenameAndCopyTakeTheCompanionsAndRefuseNamesInUseOrNotAllowed) {
  make_report_with_companions("SMITH");
  make_report_with_companions("BROWN");
  struct Case {
    const char* name;
    const char* keys;  // after finding SMITH
    const char* message;
    std::vector<std::string> smith, jones;
  };
  const Case cases[] = {
      {"rename to a name in use", "<F6>BROWN<Enter>", " C:\\TAMBO\\DATA\\BROWN.ECA exists already: nothing was changed.",
       {"DATA/SMITH.ECA", "DATA/SMITH.ECK", "ADDENDA/SMITH.ECA", "PICS/SMITH.ECP"}, {}},
      {"rename to a device name", "<F6>PRN<Enter><Esc>", " PRN is the name of a DOS device; choose another name.",
       {"DATA/SMITH.ECA", "DATA/SMITH.ECK", "ADDENDA/SMITH.ECA", "PICS/SMITH.ECP"}, {}},
      {"copy", "<F7>jones<Enter>", " SMITH.ECA and its 3 companion files copied to JONES.ECA.",
       {"DATA/SMITH.ECA", "DATA/SMITH.ECK", "ADDENDA/SMITH.ECA", "PICS/SMITH.ECP"},
       {"DATA/JONES.ECA", "DATA/JONES.ECK", "ADDENDA/JONES.ECA", "PICS/JONES.ECP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = home.run(std::string("SM") + c.keys + "<snap:after><Esc>");
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_EQ(run.snap("after").row(24), c.message) << run.snap("after").screen();
    EXPECT_EQ(files_of("SMITH"), c.smith);
    EXPECT_EQ(files_of("JONES"), c.jones);
  }
  // Rename: everything goes under the new name, the list shows it.
  auto run = home.run("SM<F6>WHITE<Enter><snap:after><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("after").row(24), " SMITH.ECA and its 3 companion files renamed to WHITE.ECA.");
  EXPECT_TRUE(run.snap("after").contains("WHITE.ECA"));
  EXPECT_EQ(files_of("SMITH"), std::vector<std::string>{});
  EXPECT_EQ(files_of("WHITE"),
            (std::vector<std::string>{"DATA/WHITE.ECA", "DATA/WHITE.ECK", "ADDENDA/WHITE.ECA", "PICS/WHITE.ECP"}));
  EXPECT_EQ(SuiteHome::read_file(in("ADDENDA", "WHITE.ECA")), "addendum of SMITH");
}

TEST_F(SelectorKeys, NewReportUnderANameInUseAsksWhetherToOpenIt) {
  auto run = home.run("N" "sample<Enter><snap:ask>N<snap:back>" "N" "SAMPLE<Enter>Y<snap:open><F3>Y<Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("ask").row(24), " SAMPLE.ECA exists already. Open it <Y/N>? Y") << run.snap("ask").screen();
  EXPECT_EQ(run.snap("back").program, "selector");
  const auto& open = run.snap("open");
  EXPECT_EQ(open.program, "formpad") << run.trail();
  EXPECT_TRUE(open.contains("SAMPLE")) << open.screen();
  EXPECT_EQ(SuiteHome::read_file(data("SAMPLE.ECA")).substr(129, 10), sample.substr(129, 10)) << "still the sample";
}

TEST_F(SelectorKeys, SortFindScrollMarksAndHelp) {
  // Twenty reports: more than the fifteen rows of the list.
  for (int i = 0; i < 20; ++i) SuiteHome::write_file(data("R" + std::to_string(100 + i) + ".ECA"), sample);
  auto run = home.run("<snap:start><F4><snap:by_name><End><snap:bottom>" "r11<snap:found><Del>N" "x<snap:none>"
                      "<F1><snap:help> <snap:closed><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const auto& start = run.snap("start");
  EXPECT_EQ(start.text(20, 78, 1), "\u25bc") << start.screen();  // ▼ more below
  EXPECT_EQ(start.text(6, 78, 1), "\u2502");                      // nothing above
  EXPECT_EQ(start.text(4, 62, 16), "    newest first");
  const auto& by_name = run.snap("by_name");
  EXPECT_EQ(by_name.text(4, 62, 16), "  sorted by name");
  EXPECT_EQ(by_name.text(6, 4, 8), "R100.ECA") << by_name.screen();
  EXPECT_EQ(by_name.text(7, 4, 8), "R101.ECA");
  const auto& end = run.snap("bottom");
  EXPECT_EQ(end.text(6, 78, 1), "\u25b2") << end.screen();  // ▲ more above
  EXPECT_EQ(end.text(20, 78, 1), "\u2502");
  EXPECT_EQ(end.text(20, 4, 10), "SAMPLE.ECA");
  // Typing finds by the start of the name: "r11" is R110.
  EXPECT_EQ(run.snap("found").row(24), " Find: r11   (Backspace takes back, Esc ends)");
  EXPECT_TRUE(run.has_snap("none"));
  EXPECT_EQ(run.snap("none").bells, 1) << "no report starts with the letter";
  const auto& help = run.snap("help");
  EXPECT_TRUE(help.contains("The list of reports: keys")) << help.screen();
  EXPECT_TRUE(help.contains("F6         rename the report and its files"));
  EXPECT_FALSE(run.snap("closed").contains("The list of reports: keys"));
}

}  // namespace
