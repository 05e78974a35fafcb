// The draw menu's hand-overs through the loader, with stand-in draw and
// sketch programs that record how they were started: the command slots
// formpad leaves (character by character), the arguments and directory the
// stand-in gets, the sketch information file, and formpad started again on
// the field the user left.
#include <stdlib.h>

#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

using reportbytes::file_of;

// APEX3 for the runs of one test.
class Apex3 {
 public:
  explicit Apex3(const char* value) {
    if (value) ::setenv("APEX3", value, 1);
    else ::unsetenv("APEX3");
  }
  ~Apex3() { ::unsetenv("APEX3"); }
};

class CompanionsE2e : public FormpadHome {
 protected:
  fs::path drive_c() const { return home_.c_drive(); }
  fs::path log() const { return home_.home() / "companion.log"; }
  fs::path segments() const { return home_.home() / "segs"; }

  // A program that writes its arguments (one per line, in brackets), the
  // DOS directory it was given and the host folder it runs in, and ends.
  void stand_in(const fs::path& file) {
    write(file, "#!/bin/sh\n"
                "{ for a in \"$@\"; do echo \"[$a]\"; done; echo \"cwd $TAMBO_CWD\"; pwd; } > '" +
                    log().string() + "'\n");
    ::chmod(file.c_str(), 0755);
  }

  // formpad on a report (SMITH.ECA) with the segments kept after every program.
  testsupport::SuiteRun run_smith(const std::string& keys, const std::string& report = "SMITH.ECA") {
    fs::remove_all(segments());
    fs::create_directories(segments());
    fs::remove(log());
    return home_.run(keys, {"--keep-segments", segments().string(), kFormpad, report});
  }
  // The slots as formpad left them (the first program of the run).
  std::pair<std::string, std::string> slots_left_by_formpad() {
    std::string bytes = read(segments() / "1.seg");
    if (bytes.size() < 256) return {"<no segment copy>", ""};
    ldr::LoaderSegment seg(reinterpret_cast<uint8_t*>(bytes.data()));
    return {seg.next_command(), seg.return_command()};
  }
  static bool ended_with(const testsupport::SuiteRun& run, const std::string& message) {
    for (const auto& s : run.snaps)
      if (s.program == "formpad" && s.label == "end" && message_on_row_23(s) == message) return true;
    return false;
  }
};

// The keys that reach the draw menu from field A-1-3 and choose an item.
constexpr const char* kToMenu = "<Down*2><snap:there><F1><A-d><snap:menu>";

TEST_F(CompanionsE2e, DrawProgramGetsThePicturesAndFormpadComesBackToTheField) {
  struct Case {
    const char* what;
    bool defaults_picture;  // DEFAULTS.ECP in DEFPATH
    const char* argument;   // draw_argument of the configuration
    const char* next;
  };
  const Case cases[] = {
      {"default picture in DEFPATH, a draw argument", true, "\"Maker (c) 1990\"",
       "C:\\TAMBO\\DRAW.EXE C:\\TAMBO\\PICS\\SMITH.ECP C:\\TAMBO\\DEFAULTS\\DEFAULTS.ECP -Maker_(c)_1990"},
      {"no default picture in DEFPATH, no argument", false, "\"\"",
       "C:\\TAMBO\\DRAW.EXE C:\\TAMBO\\PICS\\SMITH.ECP C:\\TAMBO\\PICS\\DEFAULTS.ECP"},
  };
  stand_in(home_.tambo_dir() / "DRAW.EXE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_setting("draw_argument", c.argument);
    fs::remove(defaults("DEFAULTS.ECP"));
    if (c.defaults_picture) write(defaults("DEFAULTS.ECP"), "picture");
    fs::remove(data("SMITH.ECA"));
    auto run = run_smith(std::string(kToMenu) + "<Enter><snap:back><F1><F3><Esc>");
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    const plat::Snapshot& menu = run.snap("menu");
    EXPECT_EQ(menu.text(10, 35, 9), "DRAW MENU") << menu.screen();
    EXPECT_EQ(menu.text(12, 33, 10), "1. Drafton") << menu.screen();
    EXPECT_EQ(menu.text(13, 33, 10), "2. Apex II") << menu.screen();
    EXPECT_EQ(slots_left_by_formpad(), std::make_pair(std::string(c.next), std::string(kFormpad) + " SMITH.ECA DRAW"));
    EXPECT_TRUE(ended_with(run, "Loading Draw Program...")) << run.trail();
    // The report was saved before the hand-over.
    EXPECT_TRUE(fs::exists(data("SMITH.ECA")));
    // The stand-in got the command's words as its arguments.
    std::string args;
    for (size_t b = std::string(c.next).find(' '); b != std::string::npos;) {
      size_t e = std::string(c.next).find(' ', b + 1);
      args += "[" + std::string(c.next).substr(b + 1, e == std::string::npos ? e : e - b - 1) + "]\n";
      b = e;
    }
    EXPECT_EQ(read(log()).substr(0, args.size()), args);
    // The loader started formpad again with "DRAW": it is back on A-1-3.
    const plat::Snapshot& back = run.snap("back");
    EXPECT_EQ(back.program, "formpad");
    EXPECT_EQ(position_code(back), "A-1-3") << back.screen();
  }
}

// The defaults report keeps its picture beside it in DEFPATH.
TEST_F(CompanionsE2e, DefaultsReportsPictureIsInDefpath) {
  stand_in(home_.tambo_dir() / "DRAW.EXE");
  auto run = run_smith(std::string(kToMenu) + "<Enter><F1><F3><Esc>", "DEFAULTS.ECA");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(slots_left_by_formpad(),
            std::make_pair(std::string("C:\\TAMBO\\DRAW.EXE C:\\TAMBO\\DEFAULTS\\DEFAULTS.ECP C:\\TAMBO\\PICS\\DEFAULTS.ECP"),
                           std::string(kFormpad) + " DEFAULTS.ECA DRAW"));
  EXPECT_TRUE(fs::exists(defaults("DEFAULTS.ECA")));
}

TEST_F(CompanionsE2e, SketchProgramStartsInItsOwnDirectoryWithTheInformationFile) {
  auto spec = empty_report();
  spec.values[0] = "Acme Relocation";
  spec.values[1] = "F-77";
  spec.values[3] = "12 Oak St";
  spec.values[4] = "4B";
  spec.values[5] = "Springfield";
  spec.values[6] = "IL";
  spec.values[7] = "62701";
  spec.values[136 + 25] = "Jones";
  struct Case {
    const char* what;
    const char* apex3;
    fs::path program;   // host file of the stand-in
    const char* dos_dir;
    const char* next;
  };
  const Case cases[] = {
      {"APEX3 with DIR:", "/S DIR:C:\\SKETCH;/M", drive_c() / "SKETCH" / "APEX.EXE", "C:\\SKETCH",
       "C:\\SKETCH\\APEX.EXE SMITH._EC -x C:\\TAMBO NUL SMITH"},
      {"no APEX3", nullptr, drive_c() / "APEX" / "APEX.EXE", "C:\\APEX",
       "\\APEX\\APEX.EXE SMITH._EC -x C:\\TAMBO NUL SMITH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Apex3 env(c.apex3);
    fs::remove_all(drive_c() / "SKETCH");
    fs::remove_all(drive_c() / "APEX");
    stand_in(c.program);
    write(data("SMITH.ECA"), file_of(spec));
    // The report opens in the main menu (its header names no field): "A" first.
    auto run = run_smith(std::string("A") + kToMenu + "2<Enter><snap:back><F1><F3><Esc>");
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_EQ(slots_left_by_formpad(), std::make_pair(std::string(c.next), std::string(kFormpad) + " SMITH.ECA APEX"));
    EXPECT_TRUE(ended_with(run, "Loading APEX II Program...")) << run.trail();
    EXPECT_EQ(read(log()), "[SMITH._EC]\n[-x]\n[C:\\TAMBO]\n[NUL]\n[SMITH]\ncwd " + std::string(c.dos_dir) + "\n" +
                               c.program.parent_path().string() + "\n");
    EXPECT_EQ(read(c.program.parent_path() / "SMITH.API"),
              "F-77\r\nJones\r\n12 Oak St, 4B\r\nSpringfield\r\n\r\nIL\r\n62701\r\nAcme Relocation\r\n\r\n");
    const plat::Snapshot& back = run.snap("back");
    EXPECT_EQ(back.program, "formpad");
    EXPECT_EQ(position_code(back), "A-1-3") << back.screen();
  }
}

// An information file that cannot be written is skipped without a word.
TEST_F(CompanionsE2e, SketchProgramStartsWithoutAnInformationFileItCannotWrite) {
  Apex3 env("DIR:C:\\SKETCH");
  stand_in(drive_c() / "SKETCH" / "APEX.EXE");
  fs::create_directories(drive_c() / "SKETCH" / "SMITH.API");  // a folder where the file would go
  auto run = run_smith(std::string(kToMenu) + "2<Enter><snap:back><F1><F3><Esc>");
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(read(log()).substr(0, 12), "[SMITH._EC]\n");
  EXPECT_TRUE(fs::is_directory(drive_c() / "SKETCH" / "SMITH.API"));
  EXPECT_EQ(run.snap("back").program, "formpad");
}

TEST_F(CompanionsE2e, MissingProgramsAndCommandsTooLongStayInTheMenu) {
  Apex3 env(nullptr);
  struct Case {
    const char* what;
    const char* choose;
    std::string line12, line13;
    int col;
  };
  const std::string long_dir = "C:\\TAMBO\\" + std::string(50, 'P');
  const Case cases[] = {
      {"no DRAW.EXE", "<Enter>", "Error...Cannot find Draw program", "", 24},
      {"no APEX.EXE", "2<Enter>", "Error...Cannot find APEX II program", "\\APEX\\APEX.EXE", 22},
      {"draw command over 124 characters", "<Enter>", "Error...Command line too long", "(paths over 124 characters)", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(home_.tambo_dir() / "DRAW.EXE");
    if (c.line12.find("too long") != std::string::npos) {
      stand_in(home_.tambo_dir() / "DRAW.EXE");
      ASSERT_TRUE(home_.set_config("PIMPATH", long_dir));
      fs::create_directories(drive_c() / "TAMBO" / std::string(50, 'P'));
    }
    auto run = run_smith(std::string(kToMenu) + c.choose + "<snap:popup>x<snap:after><F3><Esc>");
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    const plat::Snapshot& popup = run.snap("popup");
    EXPECT_EQ(popup.text(12, c.col, static_cast<int>(c.line12.size())), c.line12) << popup.screen();
    if (!c.line13.empty()) {
      EXPECT_EQ(popup.text(13, c.col, static_cast<int>(c.line13.size())), c.line13) << popup.screen();
    }
    EXPECT_EQ(popup.bells, 1);
    // Any key closes it; the main menu is back and nothing was handed over.
    const plat::Snapshot& after = run.snap("after");
    EXPECT_FALSE(after.contains(c.line12)) << after.screen();
    EXPECT_TRUE(after.contains("Please Make a Selection")) << after.screen();
    EXPECT_EQ(read(log()), "");
    EXPECT_EQ(slots_left_by_formpad().second, "");
  }
}

}  // namespace
}  // namespace fpe2e
