// formpad's way out through the loader: the hand-overs to the file selector
// and the print program with the command slots they leave, the backup of the
// old report, the write-error prompt, the defaults report and the review
// file.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

using reportbytes::file_of;

class FormpadExit : public FormpadHome {};

TEST_F(FormpadExit, F3HandsOverToTheSelectorOfTheSettings) {
  struct Case {
    const char* selector_alt;
    const char* program;
  };
  for (const Case& c : {Case{"0", "ZOQ.EXE"}, Case{"1", "SELVO.EXE"}}) {
    SCOPED_TRACE(std::string("selector_alt ") + c.selector_alt);
    set_setting("selector_alt", c.selector_alt);
    spy_on("ZOQ.EXE");
    spy_on("SELVO.EXE");
    fs::remove(spy_log());
    write(data("SMITH.$R$"), "review");
    auto run = formpad("<F1><F3>", {"SMITH.ECA"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.last().program, "formpad");
    // The message goes over whatever row 23 showed.
    EXPECT_EQ(message_on_row_23(run.last()), "Loading File Selector...") << run.last().screen();
    EXPECT_EQ(read(spy_log()), std::string(c.program) + " \n");
    // The loader emptied next_command before it ran it; nothing comes back.
    EXPECT_EQ(slots_seen_by(c.program), std::make_pair(std::string(), std::string()));
    EXPECT_TRUE(fs::exists(data("SMITH.ECA")));
    EXPECT_FALSE(fs::exists(data("SMITH.$R$")));
  }
}

TEST_F(FormpadExit, AltPHandsOverToThePrintProgramAndComesBackToTheSameField) {
  spy_on("VANTEX.EXE");
  auto run = formpad("<PgDn>N<Down*3><snap:there><F1><A-p><snap:back><F1><F3><Esc>", {"SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("there")), "A-2-4");
  EXPECT_EQ(read(spy_log()), "VANTEX.EXE SMITH.ECA\n");
  // The print program found formpad's own command waiting in return_command.
  EXPECT_EQ(slots_seen_by("VANTEX.EXE"), std::make_pair(std::string(), std::string(kFormpad) + " SMITH.ECA"));
  // The print program ended without a word to the loader: return_command
  // started formpad again, on the screen and field it was left at.
  const auto& back = run.snap("back");
  EXPECT_EQ(back.program, "formpad");
  EXPECT_EQ(position_code(back), "A-2-4") << back.screen();
  bool print_message = false;
  for (const auto& s : run.snaps)
    print_message = print_message || (s.program == "formpad" && s.label == "end" &&
                                      message_on_row_23(s) == "Loading Print Program...");
  EXPECT_TRUE(print_message) << run.trail();
  EXPECT_EQ(run.last().program, "selector");
}

TEST_F(FormpadExit, KeepBackupKeepsTheOldReportUnderK) {
  reportbytes::FileCase file_case = empty_report();
  file_case.values[0] = std::string(60, 'c');  // cut to 47 by the next save
  const std::string old = file_of(file_case);
  struct Case {
    const char* keep_backup;
    bool existing;
    bool backup_expected;
  };
  const Case cases[] = {{"1", true, true}, {"1", false, false}, {"0", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keep_backup ") + c.keep_backup + (c.existing ? ", existing report" : ", new report"));
    set_setting("keep_backup", c.keep_backup);
    fs::remove(data("SMITH.ECA"));
    fs::remove(data("SMITH.ECK"));
    if (c.existing) write(data("SMITH.ECA"), old);
    auto run = formpad("<F1><F3><Esc>", {"SMITH.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const std::string saved = read(data("SMITH.ECA"));
    if (c.existing) {
      EXPECT_EQ(values_of(saved).at(0), std::string(47, 'c'));
    } else {
      expect_new_report(saved);
    }
    EXPECT_EQ(fs::exists(data("SMITH.ECK")), c.backup_expected);
    if (c.backup_expected) {
      EXPECT_EQ(read(data("SMITH.ECK")), old);
    }
  }
}

// A report that cannot be written: the prompt repeats on "R"; "A" tells why
// and asks whether to leave without the changes: "N" stays in the form with
// them, "Y" hands over with the old file as it was (and its backup made).
TEST_F(FormpadExit, WriteErrorPromptRetriesAndAbortHandsOverOnceConfirmed) {
  set_setting("keep_backup", "1");
  reportbytes::FileCase file_case = empty_report();
  file_case.values[0] = std::string(40, 'c');
  file_case.resume[0] = 'A';
  const std::string old = file_of(file_case);
  write(data("SMITH.ECA"), old);
  ::chmod(data("SMITH.ECA").c_str(), 0444);  // the DOS read-only attribute

  auto run = formpad(
      "new<F1><F3><snap:error>R<snap:again>x<snap:other>a<snap:told><Enter><snap:popup>N<snap:stayed>"
      "<F1><F3>A<Enter>Y<snap:notsaved><Enter><snap:selector><Esc>",
      {"SMITH.ECA"});
  EXPECT_EQ(run.exit_code, 0) << run.output << run.trail();
  const std::string prompt = "Error writing C:\\TAMBO\\DATA\\SMITH.ECA:  A=Abort/R=Retry ";
  for (const char* label : {"error", "again", "other"}) {
    SCOPED_TRACE(label);
    const auto& s = run.snap(label);
    EXPECT_EQ(s.program, "formpad");
    EXPECT_EQ(s.text(23, 4, static_cast<int>(prompt.size())), prompt) << s.screen();
    EXPECT_EQ(s.cursor_row, 23);
    EXPECT_EQ(s.cursor_col, 4 + static_cast<int>(prompt.size()) - 1);
  }
  // The system's reason on the row below.
  EXPECT_EQ(run.snap("error").text(24, 4, 14), "Read-only file") << run.snap("error").screen();
  EXPECT_GE(run.snap("other").bells, 1);  // a key the prompt does not take
  // "A": the cause, then the question before anything is left behind.
  EXPECT_EQ(run.snap("told").row(24).find("Report not saved: Read-only file"), 0u) << run.snap("told").screen();
  EXPECT_TRUE(run.snap("popup").contains("Exit Without Saving? (Y/N)")) << run.snap("popup").screen();
  // "N": back on the screen where the user was, with the typed value.
  const auto& stayed = run.snap("stayed");
  EXPECT_EQ(stayed.program, "formpad");
  EXPECT_EQ(testsupport::position_code(stayed), "A-1-1") << stayed.screen();
  EXPECT_TRUE(stayed.contains("new" + std::string(40, 'c'))) << stayed.screen();
  // "Y": the user is told that the changes were not saved.
  const auto& not_saved = run.snap("notsaved");
  EXPECT_NE(not_saved.row(24).find("The changes were not saved"), std::string::npos) << not_saved.screen();
  EXPECT_EQ(not_saved.row(23).find("Error writing"), std::string::npos) << not_saved.screen();
  EXPECT_EQ(run.snap("selector").program, "selector");
  ::chmod(data("SMITH.ECA").c_str(), 0644);
  EXPECT_EQ(read(data("SMITH.ECA")), old);
  EXPECT_EQ(read(data("SMITH.ECK")), old);
}

// Esc confirmed in the main menu leaves without saving (and so without a
// backup) and runs the file selector.
TEST_F(FormpadExit, EscConfirmedInTheMenuLeavesWithoutSaving) {
  set_setting("keep_backup", "1");
  reportbytes::FileCase file_case = empty_report();
  file_case.values[0] = std::string(60, 'c');
  file_case.resume[0] = 'A';
  const std::string old = file_of(file_case);
  write(data("SMITH.ECA"), old);
  auto run = formpad("<F1><Esc><snap:popup>Y<snap:selector><Esc>", {"SMITH.ECA"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(run.snap("popup").contains("Exit Without Saving? (Y/N)")) << run.snap("popup").screen();
  EXPECT_EQ(run.snap("selector").program, "selector");
  EXPECT_EQ(read(data("SMITH.ECA")), old);
  EXPECT_FALSE(fs::exists(data("SMITH.ECK")));
}

// The defaults report lives in DEFPATH; its review file is looked for in
// DATPATH all the same.
TEST_F(FormpadExit, DefaultsReportIsReadAndSavedInDefpath) {
  reportbytes::FileCase file_case = empty_report();
  file_case.values[0] = std::string(60, 'd');
  file_case.resume[0] = 'A';
  file_case.resume[1] = 1;
  file_case.resume[2] = 3;
  write(defaults("DEFAULTS.ECA"), file_of(file_case));
  write(data("DEFAULTS.$R$"), "review");
  write(defaults("DEFAULTS.$R$"), "not this one");

  auto run = formpad("<snap:first><F1><F3><Esc>", {"defaults.eca"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(position_code(run.snap("first")), "A-2-4") << run.snap("first").screen();
  EXPECT_EQ(values_of(read(defaults("DEFAULTS.ECA"))).at(0), std::string(47, 'd'));
  EXPECT_FALSE(fs::exists(data("DEFAULTS.ECA")));
  EXPECT_FALSE(fs::exists(data("defaults.eca")));
  EXPECT_FALSE(fs::exists(data("DEFAULTS.$R$")));
  EXPECT_TRUE(fs::exists(defaults("DEFAULTS.$R$")));
}

}  // namespace
}  // namespace fpe2e
