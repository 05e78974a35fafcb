// The print program started by the loader with a DOS command line: without a
// report, with a bad stateline argument, on a missing report, on a queue
// file; and the error boxes of broken print files, after which the loader
// goes back to formpad.
#include <fstream>

#include "tests/print_e2e/print_home.h"

namespace printe2e {
namespace {

class Vantex : public PrintHome {};

TEST_F(Vantex, WithoutAReportShowsTheStartUpScreenAndLeaves) {
  auto run = vantex("<Esc>", {});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const auto& end = run.last();
  EXPECT_EQ(end.program, "VANTEX");
  EXPECT_EQ(end.text(10, 27, 26), " SETTING UP PRINT DATA... ");
  EXPECT_EQ(end.text(22, 56, 10), "Version:  ");
  EXPECT_NE(end.text(22, 66, 14), std::string(14, ' '));
  EXPECT_EQ(end.row(23), "Loading Previous Program...");
}

TEST_F(Vantex, MissingReportRunsNoJob) {
  auto run = vantex("<snap:never><Esc>", {"NONE.ECA"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(run.has_snap("never")) << run.trail();  // no key was waited for
  EXPECT_EQ(run.last().row(23), "Loading Previous Program...");
  EXPECT_FALSE(fs::exists(data("NONE.ECS")));
}

TEST_F(Vantex, UnknownStatelineFunctionWarnsAndRunsInteractively) {
  make_report("SMITH.ECA");
  auto run = vantex("<snap:warn><Enter><snap:menu><F3><F3>", {"SMITH.ECA", "Xyz~A1"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(box_rows(run.snap("warn")),
            (std::vector<std::string>{
                "┌───────────────────────── Warning Message ──────────────────────────┐",
                "│WARNING: Bad argv[2] <Xyz~A1>.                                      │",
                "└───────────────────── Press RETURN to continue ─────────────────────┘"}))
      << run.snap("warn").screen();
  // The box is gone and the menu waits for the user.
  EXPECT_EQ(run.snap("menu").find_row("Warning Message"), -1);
  EXPECT_EQ(item_rows(run.snap("menu")).size(), kShippedItems) << run.snap("menu").screen();
  EXPECT_EQ(run.last().row(23), "Loading Previous Program...");
}

// A queue file of three reports, the second already printed in this pass:
// the first and the third are printed (each job runs by itself from the
// built-in stateline and leaves), and every done mark is cleared at the end.
TEST_F(Vantex, QueuePassPrintsTheUnmarkedReportsAndClearsTheMarks) {
  make_report("R1.ECA");
  make_report("R3.ECA");
  const std::string lines = "R1.ECA\r\nR2.ECA\r\nR3.ECA\r\n";
  std::string queue = lines;
  queue[8] = static_cast<char>(queue[8] | 0x80);
  write(data("JOBS.ECQ"), queue);
  auto run = vantex("<snap:never><Esc>", {"JOBS.ECQ"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(run.has_snap("never")) << run.trail();
  const auto& end = run.last();
  EXPECT_EQ(end.program, "VANTEX");
  // Each job leaves its menu by the two F3 of the automatic run.
  EXPECT_EQ(end.row(12), std::string(33, ' ') + "Exiting print...") << end.screen();
  EXPECT_EQ(end.row(23), "Loading Previous Program...");
  EXPECT_EQ(read(data("JOBS.ECQ")), lines);
  EXPECT_FALSE(fs::exists(data("R1.ECS")));
  EXPECT_FALSE(fs::exists(data("R3.ECS")));
}

// A report file made by formpad, turned into one of an older layout: the
// header's version byte, and for version 4 the 317 fields it had (the 20
// custom fields came with version 5).
std::string older_report(const std::string& v5, uint8_t version) {
  std::string bytes = v5;
  bytes[6] = static_cast<char>(version);
  if (version == 4) {
    size_t pos = 129;
    for (int n = 0; n < 317 && pos < bytes.size(); ++n) pos = bytes.find('\0', pos) + 1;
    bytes.resize(pos);
  }
  return bytes;
}

TEST_F(Vantex, ReportOfAnOlderLayoutThatCannotBeReadAsksForTheConversion) {
  make_report("OLD.ECA");
  write(data("OLD.ECA"), older_report(read(data("OLD.ECA")), 2));
  auto run = vantex("<snap:old><Esc><snap:never>", {"OLD.ECA"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const auto& old = run.snap("old");
  EXPECT_EQ(old.row(23).substr(old.row(23).find_first_not_of(' ')),
            "First Run Maint to Convert Old ECA File (OLD.ECA).");
  EXPECT_EQ(old.bells, 1);
  // The message stands on the start-up screen.
  EXPECT_EQ(old.text(10, 27, 26), " SETTING UP PRINT DATA... ");
  EXPECT_EQ(old.text(22, 56, 10), "Version:  ");
  EXPECT_FALSE(run.has_snap("never")) << run.trail();
  EXPECT_EQ(run.last().row(23), "Loading Previous Program...");
  EXPECT_FALSE(fs::exists(data("OLD.ECS")));
}

// A version-5 report cut short: the message formpad shows, not a silent
// return; the file is left as it is.
TEST_F(Vantex, ADamagedReportIsNamedWithItsFault) {
  make_report("CUT.ECA");
  std::string bytes = read(data("CUT.ECA"));
  bytes.pop_back();
  write(data("CUT.ECA"), bytes);
  auto run = vantex("<snap:damaged><Enter><snap:never>", {"CUT.ECA"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const auto& s = run.snap("damaged");
  EXPECT_EQ(s.row(21), "Report CUT.ECA is cut short in field 337 of 337.") << s.screen();
  EXPECT_EQ(s.row(22), "Nothing is printed from it.") << s.screen();
  EXPECT_EQ(s.bells, 1);
  EXPECT_FALSE(run.has_snap("never")) << run.trail();
  EXPECT_EQ(read(data("CUT.ECA")), bytes);
}

// A work file that cannot be written is said, not skipped silently: the
// write-error prompt with the reason below; "A" skips the job and leaves no
// file of that name behind.
TEST_F(Vantex, AWorkFileThatCannotBeWrittenIsSaid) {
  make_report("SMITH.ECA");
  fs::create_directories(data("SMITH.ECS"));  // in the way of the work file
  auto run = vantex("<snap:error>R<snap:again>A<snap:never>", {"SMITH.ECA"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string prompt = "Error writing C:\\TAMBO\\DATA\\SMITH.ECS:  A=Abort/R=Retry";
  for (const char* label : {"error", "again"}) {
    const auto& s = run.snap(label);
    EXPECT_NE(s.row(23).find(prompt), std::string::npos) << s.screen();
    EXPECT_EQ(s.text(24, 4, 20), "A folder, not a file") << s.screen();
  }
  EXPECT_FALSE(run.has_snap("never")) << run.trail();
  EXPECT_TRUE(fs::is_directory(data("SMITH.ECS")));
}

// Version 4 is converted while loading: the report prints like any other.
TEST_F(Vantex, ReportOfVersion4IsConvertedAndPrinted) {
  make_report("OLD.ECA");
  write(data("OLD.ECA"), older_report(read(data("OLD.ECA")), 4));
  auto run = vantex("<snap:menu><F3><F3>", {"OLD.ECA"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const auto& menu = run.snap("menu");
  EXPECT_EQ(menu.find_row("First Run Maint"), -1) << menu.screen();
  EXPECT_EQ(item_rows(menu).size(), kShippedItems) << menu.screen();
  EXPECT_EQ(top_line_report(menu), "OLD");
}

// The work file a job writes, caught by a print script that copies it
// while the job runs, as a program it hands the file to would read it: a new
// report gives 195 CR LF lines, only the numbers and the composed address
// line hold anything, and the file is gone after the job.
TEST_F(Vantex, WorkFileOfANewReportHas195LinesAndIsDeletedAfterTheJob) {
  make_report("SMITH.ECA");
  const fs::path kept = home_.home() / "kept.ecs";
  write(pak("ERCCA0.PAK"), "V 110787\nT Copy item\nT page\nN 1 1 0 0 0\nS cp '" + data("SMITH.ECS").string() + "' '" +
                               kept.string() + "'\n*\n");
  auto run = vantex("1<F3>Y", {"SMITH.ECA"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(fs::exists(data("SMITH.ECS")));

  const std::string bytes = read(kept);
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t end = bytes.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "line " << lines.size() + 1 << " has no CR LF";
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_EQ(lines.size(), 195u);
  auto trim = [](std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    return t;
  };
  for (size_t n = 1; n <= lines.size(); ++n) {
    const std::string& l = lines[n - 1];
    switch (n) {
      case 6: EXPECT_EQ(l, ", "); break;  // address, a comma and a blank, unit
      case 15: case 45: case 46: EXPECT_EQ(l, "0") << "line " << n; break;
      case 66: EXPECT_NE(trim(l), "") << "the amount due as formpad shows it"; break;
      case 135: EXPECT_EQ(trim(l), trim(lines[65])) << "total and tax, formatted like the total"; break;
      default: EXPECT_EQ(l, "") << "line " << n;
    }
  }
}

// The number of the first line of a text that equals line, from 1.
int line_number(const std::string& text, const std::string& line) {
  int n = 1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (text.substr(pos, end - pos) == line) return n;
    ++n;
    pos = end + 1;
  }
  return 0;
}

// Broken print files: the print program shows its error box, and Enter
// ends it through the common exit, which hands the loader the return
// command so that formpad comes back.
TEST_F(Vantex, ErrorBoxesOfBrokenPrintFilesLeadBackToFormpad) {
  make_report("SMITH.ECA");
  const std::string shipped_pcd = read(pak("velm.pcd"));
  const std::string shipped_pak = read(pak("ERCCA0.PAK"));
  ASSERT_FALSE(shipped_pcd.empty());
  ASSERT_FALSE(shipped_pak.empty());
  std::string zero_copies = shipped_pcd;
  const size_t copies = zero_copies.find("\nT 1\n");
  ASSERT_NE(copies, std::string::npos);
  zero_copies.replace(copies, 5, "\nT 0\n");
  const int copies_line = line_number(zero_copies, "T 0");

  struct Case {
    const char* what;
    std::string pcd;                                        // velm.pcd, "" = missing
    std::vector<std::pair<std::string, std::string>> paks;  // PAK files besides the shipped one
    bool shipped_pak;
    std::string text;
    std::vector<std::string> top = {};  // rows from row 0 above the box, when they matter
  };
  const std::vector<Case> cases = {
      {"copies 0", zero_copies, {}, true,
       "ERROR: Number value out of range. {L" + std::to_string(copies_line) + " [C:\\TAMBO\\PAK\\velm.pcd]}."},
      {"no printer definitions", "", {}, true, "ERROR: loadpaper() Paper file [C:\\TAMBO\\PAK\\velm.pcd] not found."},
      {"no item A PAK", shipped_pcd, {}, false, "ERROR: No find ?0.PAK or ?-A.PAK. {L0 [C:\\TAMBO\\PAK\\ERCCA0.PAK]}."},
      {"item A PAK without version line", shipped_pcd,
       {{"ERCCA-A.PAK", "; my own pages\nT My pages\nT Page\nN 1 1 1 0 0\nP 1\n*\n"}}, true,
       "ERROR: Need version line. {L2 [C:\\TAMBO\\PAK\\ERCCA-A.PAK]}."},
      {"line too long in a C PAK", shipped_pcd,
       {{"ERCCA-X.PAK", "V 071387\nT Extra\nT " + std::string(119, 'x') + "\n"}}, true,
       "ERROR: Line to long. {L3 [C:\\TAMBO\\PAK\\ERCCA-X.PAK]}."},
      {"unknown version", shipped_pcd, {{"ERCCA-A.PAK", "V 102688\nT Mine\n"}}, true,
       "ERROR: Wrong file version. {L1 [C:\\TAMBO\\PAK\\ERCCA-A.PAK]}.",
       {"Print version: 102688", "", "PAK/PCD files. Version numbers that will work:", "    ??????", "    071387",
        "    091687", "    092687", "    100787", "    110787", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(pak("velm.pcd"));
    if (!c.pcd.empty()) write(pak("velm.pcd"), c.pcd);
    for (const char* n : {"ERCCA-A.PAK", "ERCCA-X.PAK", "ERCCA0.PAK"}) fs::remove(pak(n));
    if (c.shipped_pak) write(pak("ERCCA0.PAK"), shipped_pak);
    for (const auto& [name, bytes] : c.paks) write(pak(name), bytes);

    auto run = formpad("<snap:there><F1><A-p><snap:box><Enter><snap:back><F1><F3><Esc>", "SMITH.ECA");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto& box = run.snap("box");
    EXPECT_EQ(box.program, "VANTEX");
    const auto rows = box_rows(box);
    ASSERT_GE(rows.size(), 3u) << box.screen();
    EXPECT_NE(rows.front().find(" Error Message "), std::string::npos) << box.screen();
    EXPECT_NE(rows.back().find(" Press RETURN to continue "), std::string::npos) << box.screen();
    std::string text;
    for (size_t i = 1; i + 1 < rows.size(); ++i) {
      std::string inner = rows[i].substr(rows[i].find("│") + 3);
      inner = inner.substr(0, inner.rfind("│"));
      inner.erase(inner.find_last_not_of(' ') + 1);
      text += (text.empty() ? "" : " ") + inner;
    }
    EXPECT_EQ(text, c.text) << box.screen();
    for (size_t r = 0; r < c.top.size(); ++r) EXPECT_EQ(box.row(static_cast<int>(r)), c.top[r]) << box.screen();
    const auto& back = run.snap("back");
    EXPECT_EQ(back.program, "formpad") << run.trail();
    EXPECT_EQ(position_code(back), position_code(run.snap("there")));
  }
}

}  // namespace
}  // namespace printe2e
