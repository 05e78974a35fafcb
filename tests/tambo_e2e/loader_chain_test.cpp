// The loader as a user meets it: the real tambo in a fresh home folder,
// driven by key scripts, following the command slots from the file selector
// into formpad and on. What the programs left in the command slots is read
// back from the copies --keep-segments makes after each program.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/form_def.h"
#include "shared/loader_block.h"
#include "shared/report_file.h"
#include "shared/screen.h"
#include "tambo/install.h"
#include "tests/support/suite_run.h"

namespace fs = std::filesystem;

namespace {

// The loader segment as one program left it.
struct SegmentCopy {
  std::vector<uint8_t> bytes;
  ldr::LoaderSegment seg() { return ldr::LoaderSegment(bytes.data()); }
  // A slot's bytes as the loader reads them: the text, its NUL and the
  // second NUL behind it.
  bool slot_is(int offset, const std::string& text) const {
    if (text.size() + 2 > static_cast<size_t>(ldr::kSlotSize)) return false;
    return std::memcmp(bytes.data() + offset, text.c_str(), text.size() + 1) == 0 &&
           bytes[offset + text.size() + 1] == 0;
  }
};

// A home folder with the default installation in place (provisioned by a
// first run that leaves the selector at once).
class LoaderChain : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = home.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
  }

  fs::path segments() const { return home.home() / "segments"; }
  // Runs tambo with the arguments, keeping a copy of the segment after each
  // program (copies of earlier runs are removed first).
  testsupport::SuiteRun run(const std::string& keys, std::vector<std::string> args = {}) {
    fs::remove_all(segments());
    fs::create_directories(segments());
    args.insert(args.begin(), {"--keep-segments", segments().string()});
    return home.run(keys, args);
  }
  // The screen a program left when it ended.
  static const plat::Snapshot& end_of(const testsupport::SuiteRun& r, const std::string& program) {
    for (auto it = r.snaps.rbegin(); it != r.snaps.rend(); ++it)
      if (it->program == program && it->label == "end") return *it;
    throw std::runtime_error("no end snapshot of " + program + "; seen: " + r.trail());
  }
  // The segment after the n-th program of the last run (from 1).
  SegmentCopy segment_after(int n) const {
    SegmentCopy c;
    std::string s = testsupport::SuiteHome::read_file(segments() / (std::to_string(n) + ".seg"));
    c.bytes.assign(s.begin(), s.end());
    c.bytes.resize(4096, 0);
    return c;
  }
  int programs_run() const {
    int n = 0;
    while (fs::exists(segments() / (std::to_string(n + 1) + ".seg"))) ++n;
    return n;
  }
  // Replaces "key = old value" in the configuration.
  void set_config(const std::string& key, const std::string& value) {
    std::string text = testsupport::SuiteHome::read_file(home.config_file());
    size_t at = text.find("\n" + key + " = ");
    ASSERT_NE(at, std::string::npos) << key;
    size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, key + " = " + value);
    std::ofstream(home.config_file(), std::ios::binary | std::ios::trunc) << text;
  }
  // A small program on drive C: (C:\TAMBO\<name>), a shell script.
  void write_program(const std::string& name, const std::string& body) {
    fs::path p = home.tambo_dir() / name;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
  }

  testsupport::SuiteHome home;
};

TEST(LoaderFirstRun, EmptyHomeIsProvisionedAndShowsTheSelector) {
  testsupport::SuiteHome home;
  auto run = home.run("<snap:selector><Esc>");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const plat::Snapshot& s = run.snap("selector");
  EXPECT_EQ(s.program, "selector");
  EXPECT_TRUE(s.contains("Reports in C:\\TAMBO\\DATA\\")) << s.screen();
  EXPECT_TRUE(s.contains("SAMPLE.ECA")) << s.screen();
  // The layout of a DOS installation, the programs as launchers, the shipped
  // files and the configuration.
  for (const char* f : {"DATA", "DEFAULTS", "DOCS", "PICS", "ADDENDA", "TEXT", "PAK", "COM", "COPY", "ARCHIVE"})
    EXPECT_TRUE(fs::is_directory(home.tambo_dir() / f)) << f;
  for (const char* p : {"FORMPAD.EXE", "VANTEX.EXE", "ZOQ.EXE", "SELVO.EXE"})
    EXPECT_TRUE(fs::exists(home.tambo_dir() / p)) << p;
  EXPECT_TRUE(fs::exists(home.tambo_dir() / "PAK" / "velm.pcd") || fs::exists(home.tambo_dir() / "PAK" / "VELM.PCD"));
  EXPECT_TRUE(fs::exists(home.data_file("SAMPLE.ECA")));
  std::string config = testsupport::SuiteHome::read_file(home.config_file());
  EXPECT_NE(config.find("colours = color 1"), std::string::npos);
  EXPECT_NE(config.find("access_flags = 1"), std::string::npos);
  EXPECT_NE(config.find("form_code = ECA"), std::string::npos);
  EXPECT_NE(run.output.find("set up the default installation"), std::string::npos) << run.output;

  // A later run reuses the installation and keeps what the user changed.
  std::ofstream(home.config_file(), std::ios::app) << "; my own note\n";
  std::ofstream(home.data_file("SAMPLE.ECA"), std::ios::binary | std::ios::trunc) << "mine";
  auto again = home.run("<snap:again><Esc>");
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(again.output.find("set up the default installation"), std::string::npos) << again.output;
  EXPECT_NE(testsupport::SuiteHome::read_file(home.config_file()).find("; my own note"), std::string::npos);
  EXPECT_EQ(testsupport::SuiteHome::read_file(home.data_file("SAMPLE.ECA")), "mine");
}

TEST_F(LoaderChain, NewReportOpensInFormpadAndF3ComesBackToTheSelector) {
  auto r = run("N" "SMITH<Enter>" "<snap:formpad><F3>Y<snap:back><Esc>");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.snap("formpad").program, "formpad");
  EXPECT_EQ(r.snap("back").program, "selector");
  EXPECT_TRUE(r.snap("back").contains("SMITH.ECA")) << r.snap("back").screen();
  EXPECT_TRUE(fs::exists(home.data_file("SMITH.ECA")));
  EXPECT_EQ(end_of(r, "formpad").text(23, 0, 24), "Loading File Selector...");

  ASSERT_EQ(programs_run(), 3);
  // The selector asked for formpad on the new report and left no return.
  SegmentCopy sel = segment_after(1);
  EXPECT_TRUE(sel.slot_is(ldr::kNextCommand, "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA")) << sel.seg().next_command();
  EXPECT_TRUE(sel.slot_is(ldr::kReturnCommand, ""));
  // formpad's F3 names the file selector and nothing to return to.
  SegmentCopy fp = segment_after(2);
  EXPECT_TRUE(fp.slot_is(ldr::kNextCommand, "ZOQ.EXE")) << fp.seg().next_command();
  EXPECT_TRUE(fp.slot_is(ldr::kReturnCommand, "")) << fp.seg().return_command();
  EXPECT_EQ(fp.seg().block_marker(), 0xAA);
  EXPECT_EQ(fp.seg().program_code(), 171);
  EXPECT_EQ(fp.seg().form_code(), "ECA");
  EXPECT_STREQ(fp.seg().path_dir(ldr::DATPATH), "\\TAMBO\\DATA\\");
  EXPECT_EQ(fp.seg().byte(ldr::kAccessFlags), 1);
  // Esc in the selector leaves the suite: both slots empty.
  SegmentCopy last = segment_after(3);
  EXPECT_TRUE(last.slot_is(ldr::kNextCommand, ""));
  EXPECT_TRUE(last.slot_is(ldr::kReturnCommand, ""));
}

TEST_F(LoaderChain, SelectorAltNamesTheOtherSelector) {
  set_config("selector_alt", "1");
  auto r = run("N" "JONES<Enter>" "<F3>Y<snap:back><Esc>");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.snap("back").program, "selector");
  EXPECT_TRUE(segment_after(2).slot_is(ldr::kNextCommand, "selvo.exe")) << segment_after(2).seg().next_command();
}

TEST_F(LoaderChain, AltPLeavesThePrintCommandAndTheReturnCommand) {
  auto r = run("N" "SMITH<Enter>" "<F1><A-p><snap:print>");
  EXPECT_EQ(r.snap("print").program, "VANTEX") << r.trail();
  EXPECT_TRUE(r.snap("print").contains("SMITH")) << r.snap("print").screen();
  ASSERT_GE(programs_run(), 2);
  SegmentCopy fp = segment_after(2);
  EXPECT_TRUE(fp.slot_is(ldr::kNextCommand, "C:\\TAMBO\\VANTEX.EXE SMITH.ECA")) << fp.seg().next_command();
  EXPECT_TRUE(fp.slot_is(ldr::kReturnCommand, "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA")) << fp.seg().return_command();
  EXPECT_EQ(end_of(r, "formpad").text(23, 0, 24), "Loading Print Program...");
}

TEST_F(LoaderChain, PrintProgramHandsBackToFormpadThroughTheSavedReturnCommand) {
  auto r = run("N" "SMITH<Enter>" "<F1><A-p>" "<F3>Y" "<snap:back><F3>Y" "<snap:selector><Esc>");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.snap("back").program, "formpad") << r.trail();
  EXPECT_EQ(r.snap("selector").program, "selector") << r.trail();
  // selector, formpad, VANTEX, formpad, selector.
  ASSERT_EQ(programs_run(), 5) << r.trail();
  const std::string formpad = "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA";
  // VANTEX wrote the saved return command into next_command; the loader ran
  // it once and emptied both slots, so formpad's F3 is not followed by a
  // second formpad.
  SegmentCopy print = segment_after(3);
  EXPECT_TRUE(print.slot_is(ldr::kNextCommand, formpad)) << print.seg().next_command();
  EXPECT_TRUE(print.slot_is(ldr::kReturnCommand, formpad)) << print.seg().return_command();
  SegmentCopy back = segment_after(4);
  EXPECT_TRUE(back.slot_is(ldr::kNextCommand, "ZOQ.EXE")) << back.seg().next_command();
  EXPECT_EQ(back.seg().return_command(), "");
}

TEST_F(LoaderChain, LeavingFormpadKeepsTheBackupAndDeletesTheReviewFile) {
  auto created = run("N" "SMITH<Enter>" "<F3>Y<Esc>");
  ASSERT_EQ(created.exit_code, 0) << created.output;
  std::string first = testsupport::SuiteHome::read_file(home.data_file("SMITH.ECA"));
  ASSERT_FALSE(first.empty());
  set_config("keep_backup", "1");
  std::ofstream(home.data_file("SMITH.$R$")) << "review";
  auto r = run("<F3>Y<Esc>", {"C:\\TAMBO\\FORMPAD.EXE", "SMITH.ECA"});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(testsupport::SuiteHome::read_file(home.data_file("SMITH.ECK")), first);
  EXPECT_TRUE(fs::exists(home.data_file("SMITH.ECA")));
  EXPECT_FALSE(fs::exists(home.data_file("SMITH.$R$")));
}

TEST_F(LoaderChain, CompanionThatIgnoresTheLoaderIsFollowedByTheReturnCommand) {
  // A print program that knows nothing of the loader: it notes its arguments
  // and what the loader left in the return slot, and ends.
  fs::path note = home.home() / "companion.txt";
  write_program("NOPRINT.EXE", "echo \"$@\" > '" + note.string() + "'\n"
                               "dd if=\"$TAMBO_SEGMENT\" bs=1 skip=126 count=40 2>/dev/null | tr -d '\\000' >> '" +
                                   note.string() + "'\nexit 0\n");
  set_config("print_program", "NOPRINT.EXE");
  auto r = run("N" "SMITH<Enter>" "<F1><A-p>" "<snap:again><F3>Y<Esc>");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  // The loader emptied next_command before starting the companion; the
  // return command waited in its slot and brought formpad back.
  EXPECT_EQ(testsupport::SuiteHome::read_file(note), "SMITH.ECA\nC:\\TAMBO\\FORMPAD.EXE SMITH.ECA");
  EXPECT_EQ(r.snap("again").program, "formpad") << r.trail();
  // The companion left the slots as the loader gave them: next empty, the
  // return command taken afterwards.
  // selector, formpad, the companion, formpad again (left with F3), selector.
  ASSERT_EQ(programs_run(), 5);
  SegmentCopy after = segment_after(3);
  EXPECT_TRUE(after.slot_is(ldr::kNextCommand, ""));
  EXPECT_TRUE(after.slot_is(ldr::kReturnCommand, "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA"));
  EXPECT_TRUE(segment_after(4).slot_is(ldr::kNextCommand, "ZOQ.EXE"));
  EXPECT_TRUE(segment_after(4).slot_is(ldr::kReturnCommand, ""));
  // The foreign program in place of the print program was not replaced.
  EXPECT_EQ(testsupport::SuiteHome::read_file(home.tambo_dir() / "NOPRINT.EXE").find("tambo launcher"),
            std::string::npos);
}

TEST_F(LoaderChain, RefusedStartsGiveTheirMessagesAndCodes) {
  const std::string formpad = std::string(SUITE_BIN_DIR) + "/formpad";
  // Companions that start formpad on a loader segment that is not right.
  write_program("BADPSP.EXE", "TAMBO_PSP=2000:0010 exec '" + formpad + "' SMITH.ECA\n");
  write_program("BADCODE.EXE", "printf '\\252' | dd of=\"$TAMBO_SEGMENT\" bs=1 seek=253 conv=notrunc 2>/dev/null\n"
                               "exec '" + formpad + "' SMITH.ECA\n");
  struct Case {
    const char* access_flags;
    const char* command;
    int code;
    const char* message;  // on row 23; "" for a normal start
  };
  const Case cases[] = {
      {"0", "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA", 255, "Access Denied"},
      {"2", "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA", 255, "Access Denied"},
      {"4", "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA", 0, ""},
      {"1", "BADPSP.EXE", 1, "MUST RUN WITH TAMBO"},
      {"1", "BADCODE.EXE", 1, "Improper Logon"},
      {"1", "C:\\TAMBO\\FORMPAD.EXE", 0, "Loading Previous Program..."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.command) + " access_flags " + k.access_flags);
    set_config("access_flags", k.access_flags);
    auto r = run(*k.message ? "<snap:msg><Enter>" : "<snap:msg><F3>Y<Esc>", {k.command});
    EXPECT_EQ(r.exit_code, k.code) << r.output;
    if (*k.message) {
      const plat::Snapshot& s = r.has_snap("msg") ? r.snap("msg") : r.snap("end");
      EXPECT_EQ(s.program, "formpad");
      EXPECT_EQ(s.row(23), k.message) << s.screen();
      if (k.code != 0) {
        EXPECT_EQ(s.row(24), "Hit RETURN when ready") << s.screen();
      }
      EXPECT_FALSE(fs::exists(home.data_file("SMITH.ECA")));
    } else {
      EXPECT_EQ(r.snap("msg").program, "formpad");
      EXPECT_TRUE(fs::exists(home.data_file("SMITH.ECA")));
      fs::remove(home.data_file("SMITH.ECA"));
    }
  }
}

TEST_F(LoaderChain, BareNamesAreLookedUpInTheStartingDirectoryThenInProgramPath) {
  set_config("program_path", "C:\\TAMBO\\COM\\");
  fs::remove(home.tambo_dir() / "ZOQ.EXE");
  fs::remove(home.tambo_dir() / "SELVO.EXE");
  fs::path note = home.home() / "which.txt";
  write_program("HELLO.EXE", "echo start >> '" + note.string() + "'\n");
  write_program("COM/HELLO.EXE", "echo program_path >> '" + note.string() + "'\n");
  write_program("COM/ONLYHERE.EXE", "echo program_path >> '" + note.string() + "'\n");
  for (const char* command : {"HELLO.EXE", "ONLYHERE", "C:\\TAMBO\\COM\\HELLO.EXE"}) {
    auto r = run("<Esc>", {command});
    EXPECT_EQ(r.exit_code, 0) << command << r.output;
  }
  EXPECT_EQ(testsupport::SuiteHome::read_file(note), "start\nprogram_path\nprogram_path\n");
  // The selectors now live in program_path, where formpad's bare "ZOQ.EXE"
  // finds them.
  EXPECT_TRUE(fs::exists(home.tambo_dir() / "COM" / "ZOQ.EXE"));
  auto r = run("N" "SMITH<Enter>" "<F3>Y" "<snap:back><Esc>");
  EXPECT_EQ(r.snap("back").program, "selector") << r.trail();
}

TEST_F(LoaderChain, ProgramThatCannotRunIsNamedAndTheSelectorComesBack) {
  // A DOS program left in the tree, with and without the execute bit.
  for (const char* name : {"OLDDOS.EXE", "OLDDOSX.EXE"}) {
    fs::path p = home.tambo_dir() / name;
    std::ofstream(p, std::ios::binary) << "MZ\x90\x00\x03";
    if (std::string(name) == "OLDDOSX.EXE") fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
  }
  // A launcher whose program has gone: the loader starts the program
  // itself, so it is the loader that says it cannot.
  {
    fs::path p = home.tambo_dir() / "GONE.EXE";
    std::ofstream(p, std::ios::binary) << tambo::launcher_text((home.home() / "gone/formpad").string());
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
  }
  // A program that fills next_command to the end of its slot, no NUL.
  write_program("FILLSLOT.EXE", "printf '%0126d' 0 | dd of=\"$TAMBO_SEGMENT\" bs=1 conv=notrunc 2>/dev/null\n");
  struct Case {
    std::vector<std::string> command;
    const char* message;
  };
  const Case cases[] = {
      {{"C:\\TAMBO\\NOSUCH.EXE", "SMITH.ECA"}, "Program not found: C:\\TAMBO\\NOSUCH.EXE"},
      {{"NOSUCH"}, "Program not found: NOSUCH"},
      {{"OLDDOS.EXE"}, "Cannot start OLDDOS.EXE: not a program of this system"},
      {{"C:\\TAMBO\\OLDDOSX.EXE"}, "Cannot start C:\\TAMBO\\OLDDOSX.EXE: not a program of this system"},
      {{"GONE.EXE"}, "Cannot start GONE.EXE: No such file or directory"},
      {{"FILLSLOT.EXE"}, "longer than 124 characters; not run"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    auto r = run("<snap:sel><Esc>", k.command);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const plat::Snapshot& s = r.snap("sel");
    EXPECT_EQ(s.program, "selector");
    EXPECT_NE(s.row(24).find(k.message), std::string::npos) << s.screen();
    EXPECT_NE(r.output.find(k.message), std::string::npos) << r.output;
  }
}

TEST_F(LoaderChain, StopRequestEndsTheChainAndLeavesNoRuntimeFiles) {
  // The loader's private folder goes below XDG_RUNTIME_DIR.
  fs::path runtime = home.home() / "runtime";
  fs::create_directories(runtime);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // A program that asks the loader to stop (as a closing terminal would),
  // after leaving a command that must then not run.
  write_program("STOPME.EXE", "printf 'ZOQ.EXE\\000\\000' | dd of=\"$TAMBO_SEGMENT\" bs=1 conv=notrunc 2>/dev/null\n"
                              "kill -TERM $PPID\nexec sleep 5\n");
  auto stopped = run("<snap:never>", {"STOPME.EXE"});
  auto normal = run("<Esc>");
  if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");

  EXPECT_EQ(stopped.exit_code, 128 + 15) << stopped.output;
  EXPECT_NE(stopped.output.find("stopped by signal 15"), std::string::npos) << stopped.output;
  EXPECT_FALSE(stopped.has_snap("never")) << stopped.trail();
  EXPECT_EQ(normal.exit_code, 0) << normal.output;
  EXPECT_TRUE(fs::is_empty(runtime));
}

TEST_F(LoaderChain, SelectorListsReportsNewestFirstWithTheirClients) {
  fs::remove(home.data_file("SAMPLE.ECA"));
  // Twenty reports R01 (oldest) .. R20 (newest), an hour apart, and a file
  // that only has the extension.
  auto now = fs::file_time_type::clock::now();
  for (int i = 1; i <= 20; ++i) {
    form::FormDef def;
    rpt::Report report(def);
    report.allocate_values();
    report.set_value(0, "Client number " + std::to_string(i));
    std::vector<uint8_t> bytes = report.image();
    char name[16];
    std::snprintf(name, sizeof name, "R%02d.ECA", i);
    std::ofstream(home.data_file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    fs::last_write_time(home.data_file(name), now - std::chrono::hours(48 - i));
  }
  std::ofstream(home.data_file("JUNK.ECA")) << "not a report";
  fs::last_write_time(home.data_file("JUNK.ECA"), now - std::chrono::hours(100));
  std::ofstream(home.data_file("OTHER.TXT")) << "not listed";
  std::ofstream(home.data_file("PRN.ECA")) << "a device name";

  auto r = run("<snap:top><End><snap:bottom><Up><Enter><F3>Y<Esc>");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const plat::Snapshot& top = r.snap("top");
  int first = top.find_row("R20.ECA");
  ASSERT_GT(first, 0) << top.screen();
  EXPECT_NE(top.row(first).find("Client number 20"), std::string::npos) << top.screen();
  EXPECT_EQ(top.find_row("R19.ECA"), first + 1) << top.screen();
  EXPECT_FALSE(top.contains("OTHER.TXT"));
  EXPECT_FALSE(top.contains("PRN.ECA"));
  // End scrolls to the oldest, the file that is no report.
  const plat::Snapshot& bottom = r.snap("bottom");
  int last = bottom.find_row("JUNK.ECA");
  ASSERT_GT(last, 0) << bottom.screen();
  EXPECT_NE(bottom.row(last).find("(not a report)"), std::string::npos);
  EXPECT_EQ(bottom.find_row("R01.ECA"), last - 1) << bottom.screen();
  EXPECT_FALSE(bottom.contains("R20.ECA")) << bottom.screen();
  // Up and Enter open the oldest report in formpad.
  EXPECT_TRUE(segment_after(1).slot_is(ldr::kNextCommand, "C:\\TAMBO\\FORMPAD.EXE R01.ECA"))
      << segment_after(1).seg().next_command();
}

TEST_F(LoaderChain, SelectorDrawsInTheColoursOfTheLoaderBlock) {
  struct Case {
    const char* colours;
    std::array<uint8_t, 16> set;
  };
  std::array<uint8_t, 16> own{};
  for (int i = 0; i < 16; ++i) own[i] = static_cast<uint8_t>(0x10 + i);
  const Case cases[] = {{"color 1", scr::kColourSets[0]}, {"color 2", scr::kColourSets[2]},
                        {"10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F", own}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.colours);
    set_config("colours", k.colours);
    auto r = run("<snap:sel><Esc>");
    const plat::Snapshot& s = r.snap("sel");
    int title = static_cast<int>(s.row(0).find("ERC CONDOMINIUM ADDENDUM"));
    ASSERT_GT(title, 0) << s.screen();
    EXPECT_EQ(s.attr(0, title), k.set[0]);   // the title
    EXPECT_EQ(s.attr(24, 79), k.set[11]);    // the background
    EXPECT_EQ(segment_after(1).seg().colour(5), k.set[5]);
  }
}

TEST_F(LoaderChain, SelectorNamesAMissingReportFolderAndStartsNoNewReport) {
  set_config("DATPATH", "C:\\TAMBO\\NOPE\\");
  auto r = run("<snap:sel>N" "SMITH<Enter><snap:n><Esc>");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(r.snap("sel").contains("The report folder C:\\TAMBO\\NOPE\\ does not exist"))
      << r.snap("sel").screen();
  EXPECT_EQ(r.snap("n").program, "selector");
  EXPECT_EQ(programs_run(), 1);
  EXPECT_TRUE(segment_after(1).slot_is(ldr::kNextCommand, ""));
}

TEST_F(LoaderChain, SelectorRefusesNamesDosDoesNotAllow) {
  auto r = run("N" "SM.<snap:dot>" "<BS*2>ABCDEFGHI<snap:long>" "<Esc><snap:cancelled>"
               "N" "prn<Enter><snap:device><Esc><Esc>");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(r.snap("dot").contains("letters and digits only")) << r.snap("dot").screen();
  EXPECT_GE(r.snap("dot").bells, 1);
  EXPECT_TRUE(r.snap("long").contains("at most 8 characters")) << r.snap("long").screen();
  EXPECT_TRUE(r.snap("long").contains("ABCDEFGH"));
  EXPECT_FALSE(r.snap("long").contains("ABCDEFGHI"));
  EXPECT_EQ(r.snap("cancelled").program, "selector");
  EXPECT_TRUE(r.snap("device").contains("PRN is the name of a DOS device")) << r.snap("device").screen();
  // Nothing was opened or written.
  EXPECT_EQ(programs_run(), 1);
  EXPECT_TRUE(segment_after(1).slot_is(ldr::kNextCommand, ""));
  for (const auto& e : fs::directory_iterator(home.tambo_dir() / "DATA"))
    EXPECT_TRUE(e.path().filename() == "SAMPLE.ECA" || e.path().filename() == "PRINTER.PRN") << e.path();
}

TEST_F(LoaderChain, BadInputStartsNothing) {
  fs::path bad = home.home() / "bad.ini";
  std::string good = testsupport::SuiteHome::read_file(home.config_file());
  struct Case {
    std::string config;   // "" for no file
    std::vector<std::string> command;
    int code;
    std::string expect;   // part of the message
  };
  std::string missing_drive = good;
  missing_drive.replace(missing_drive.find("[drives]\n") + 9, 0, "D = " + (home.home() / "nowhere").string() + "\n");
  std::string long_command = "C:\\TAMBO\\FORMPAD.EXE " + std::string(104, 'A');  // 125 characters
  const Case cases[] = {
      {"", {}, 2, bad.string() + ": cannot be read"},
      {"[drives]\nC = /tmp\nthis is not a setting\n", {}, 2, bad.string() + ":3: "},
      {"[drives]\nC = /tmp\n[settings]\naccess_flags = 300\n", {}, 2, bad.string() + ":4: access_flags"},
      {"[drives]\nC = /tmp\n[settings]\nno_such_key = 1\n", {}, 2, bad.string() + ":4: unknown setting"},
      {missing_drive, {}, 2, "folder " + (home.home() / "nowhere").string() + " does not exist"},
      {good, {long_command}, 1, "longer than the 124 characters"},
      {"[drives]\nC = " + home.c_drive().string() + "\n[start]\ndirectory = C:\\NOPE\n", {}, 2,
       "the starting directory C:\\NOPE does not exist"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expect);
    fs::remove(bad);
    if (!k.config.empty()) std::ofstream(bad, std::ios::binary) << k.config;
    std::vector<std::string> args = {"--config", bad.string()};
    args.insert(args.end(), k.command.begin(), k.command.end());
    auto r = run("<Esc>", args);
    EXPECT_EQ(r.exit_code, k.code);
    EXPECT_NE(r.output.find(k.expect), std::string::npos) << r.output;
    EXPECT_TRUE(r.snaps.empty()) << r.trail();
    EXPECT_EQ(programs_run(), 0);
  }
}

}  // namespace
