/*
 * Exercises the loader, the installer, the selector and the formpad's path helpers, mostly through
 * tables of cases giving an input and its expected result. The loader tests go from splitting a
 * command line to choosing the next command from the slots of a segment held in plain memory. The
 * install tests build a whole home folder below a temporary directory and run provisioning on it,
 * sometimes repeatedly, so later steps depend on the state earlier ones left. Tests that need DOS
 * paths map drive Q to a host folder and unmap it at the end, because the mapping outlives the
 * local objects.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "formpad/app/exit_path.h"
#include "platform/dos.h"
#include "shared/form_def.h"
#include "shared/loader_block.h"
#include "shared/report_file.h"
#include "tambo/app.h"
#include "tambo/install.h"
#include "tambo/loader.h"
#include "tambo/sample_report.h"
#include "tambo/selector.h"

namespace fs = std::filesystem;

namespace {

// A directory that lives as long as the object. mkdtemp writes the unique name over the X's, so it
// needs the writable string t. The destructor uses the error_code form of remove_all, so a failed
// removal does not throw out of a destructor.
struct TempDir {
  std::string path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "tambo_unit_XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A missing file reads as an empty string, so a comparison with non-empty text also proves that
// the file exists.
std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Creates missing parent folders and replaces old contents. The stream is a temporary, closed at
// the end of its statement, so the bytes can be read back straight away.
void write_file(const std::string& p, const std::string& s) {
  fs::create_directories(fs::path(p).parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

TEST(Loader, SplitsCommandLinesOnBlanks) {
  // Leading, repeated and trailing blanks must not produce empty arguments: exactly two remain
  // after the program.
  auto c = tambo::split_command("  C:\\TAMBO\\VANTEX.EXE   SMITH.ECA  F~A1 ");
  EXPECT_EQ(c.program, "C:\\TAMBO\\VANTEX.EXE");
  ASSERT_EQ(c.args.size(), 2u);
  EXPECT_EQ(c.args[0], "SMITH.ECA");
  EXPECT_EQ(c.args[1], "F~A1");
  // A line of blanks gives an empty program instead of an argument made of spaces.
  EXPECT_TRUE(tambo::split_command("   ").program.empty());
}

TEST(Loader, TakesNextThenReturnAndEmptiesTheSlot) {
  struct Case {
    const char* next;
    const char* ret;
    const char* run;
    const char* next_after;
    const char* ret_after;
  };
  // The next slot wins over the return slot. In the third row VANTEX runs and the FORMPAD command
  // stays in the return slot; with next now empty, another take would run it, as in the fourth
  // row. When both slots hold the same command, as in the last row, both are emptied, or the same
  // command would run a second time.
  const Case cases[] = {
      {"", "", "", "", ""},                                    // nothing left: the loader ends
      {"ZOQ.EXE", "", "ZOQ.EXE", "", ""},                      // selector hand-over
      {"VANTEX.EXE A.ECA", "FORMPAD.EXE A.ECA", "VANTEX.EXE A.ECA", "", "FORMPAD.EXE A.ECA"},
      {"", "FORMPAD.EXE A.ECA DRAW", "FORMPAD.EXE A.ECA DRAW", "", ""},  // companion ignored the loader
      {"FORMPAD.EXE A.ECA", "FORMPAD.EXE A.ECA", "FORMPAD.EXE A.ECA", "", ""},  // print program came back
  };
  for (const Case& k : cases) {
    // A new zeroed buffer for each case starts with empty slots, so no text carries over from the
    // row before.
    std::vector<uint8_t> bytes(4096, 0);
    ldr::LoaderSegment seg(bytes.data());
    seg.write_slot(ldr::kNextCommand, k.next);
    seg.write_slot(ldr::kReturnCommand, k.ret);
    // This call empties slots as it chooses, so the two slot checks have to come after it.
    EXPECT_EQ(tambo::take_next_command(seg), k.run) << k.next << " / " << k.ret;
    EXPECT_EQ(seg.next_command(), k.next_after);
    EXPECT_EQ(seg.return_command(), k.ret_after);
  }
}

TEST(Loader, OptionsAndHelp) {
  auto o = tambo::parse_options({"--config", "/x.ini", "C:\\TAMBO\\FORMPAD.EXE", "SMITH.ECA"});
  EXPECT_EQ(o.config_file, "/x.ini");
  // The first word that is not an option starts the command, and the remaining words are joined to
  // it with single blanks.
  EXPECT_EQ(o.command, "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA");
  EXPECT_TRUE(o.error.empty());
  // An option without its value, or an unknown one, is reported as text in error; an empty error
  // means the options were accepted.
  EXPECT_FALSE(tambo::parse_options({"--config"}).error.empty());
  EXPECT_FALSE(tambo::parse_options({"--bogus"}).error.empty());
  EXPECT_TRUE(tambo::parse_options({"--keytest"}).keytest);
  EXPECT_EQ(tambo::parse_options({"--keep-segments", "/tmp/s", "ZOQ.EXE"}).keep_segments, "/tmp/s");
  EXPECT_FALSE(tambo::parse_options({"--keep-segments"}).error.empty());
  // Words after the command belong to it, options included.
  EXPECT_EQ(tambo::parse_options({"X.EXE", "--help"}).command, "X.EXE --help");
  std::string h = tambo::help_text();
  EXPECT_NE(h.find("--config"), std::string::npos);
  EXPECT_NE(h.find("C:\\TAMBO"), std::string::npos);
}

TEST(Install, ShippedFilesGoWhereTheProgramsLook) {
  struct Case {
    const char* file;
    const char* folder;
  };
  // An empty folder means the install folder itself. The extension decides without regard to case,
  // but DEFAULTS.ECA goes to DEFAULTS while SAMPLE.ECA goes to DATA. The bare name .ECD must still
  // count as an ECD file, though std::filesystem sees no extension in a name whose only dot is the
  // first character.
  const Case cases[] = {
      {"FORM.HLP", ""},           {"ercca.frm", ""},         {"ECA_MAP.FMI", ""},
      {"ERCCA.PAK", "PAK"},        {"velm.pcd", "PAK"},       {"LETTER.PAP", "PAK"},
      {"SAMPLE.ECA", "DATA"},     {"SAMPLE.ECS", "DATA"},    {"DEFAULTS.ECA", "DEFAULTS"},
      {"C-1-14.ECD", "DOCS"},     {".ECD", "DOCS"},          {"SAMPLE.ECK", "DATA"},
  };
  for (const Case& k : cases) EXPECT_EQ(tambo::shipped_folder_for(k.file), k.folder) << k.file;
}

TEST(Install, FirstRunProvisionsAndLaterRunsKeepUserFiles) {
  TempDir home;
  tambo::InstallPaths p;
  p.shipped_list = home.path + "/data/tambo/shipped.lst";
  p.config_dir = home.path + "/config/tambo";
  p.config_file = p.config_dir + "/tambo.ini";
  p.data_dir = home.path + "/data/tambo";
  p.drive_c = p.data_dir + "/C";
  tambo::BuiltFiles built;
  built.data_dir = home.path + "/shipped";
  write_file(built.data_dir + "/FORM.HLP", "help v1");
  write_file(built.data_dir + "/ERCCA.PAK", "pak v1");
  write_file(built.data_dir + "/SAMPLE.ECA", "report");
  write_file(built.data_dir + "/.ECD", "library");
  // Lies beside the shipped files in the build folder but must not be installed.
  write_file(built.data_dir + "/cmake_install.cmake", "not shipped");

  std::vector<std::string> notes;
  std::string err;
  ASSERT_TRUE(tambo::provision(p, built, notes, err)) << err;
  for (const std::string& f : tambo::kInstallFolders) EXPECT_TRUE(fs::is_directory(p.drive_c + "/TAMBO/" + f)) << f;
  EXPECT_EQ(read_file(p.drive_c + "/TAMBO/FORM.HLP"), "help v1");
  EXPECT_EQ(read_file(p.drive_c + "/TAMBO/PAK/ERCCA.PAK"), "pak v1");
  EXPECT_EQ(read_file(p.drive_c + "/TAMBO/DATA/SAMPLE.ECA"), "report");
  EXPECT_EQ(read_file(p.drive_c + "/TAMBO/DOCS/.ECD"), "library");
  // Installed names are put in upper case, as extra.pak shows further down, hence the spelling
  // looked for here.
  EXPECT_FALSE(fs::exists(p.drive_c + "/TAMBO/PAK/CMAKE_INSTALL.CMAKE"));

  auto read = tambo::load_config(p.config_file);
  ASSERT_TRUE(read) << read.why().text();
  // Not const, because looking up devices with square brackets below needs a map that can be
  // changed.
  tambo::Config& c = *read;
  EXPECT_EQ(c.drives.at('C'), p.drive_c);
  EXPECT_EQ(c.form_code, "ECA");
  EXPECT_EQ(c.paths[1], (tambo::PathText{"C:", "\\TAMBO\\DATA\\"}));
  EXPECT_EQ(c.paths[7], (tambo::PathText{"C:", "\\TAMBO\\PAK\\"}));
  EXPECT_EQ(c.access_flags & 1, 1);
  EXPECT_EQ(c.colours, scr::kColourSets[0]);
  // Checked first, because the square brackets in the next check would insert an empty entry for a
  // missing device.
  ASSERT_TRUE(c.devices.count("PRN"));
  // The device depends on whether the machine running the test has a default print queue, so
  // either kind is accepted. rfind with position 0 tests for a prefix only.
  EXPECT_TRUE(c.devices["PRN"].rfind("cups:", 0) == 0 || c.devices["PRN"].rfind("file:" + p.drive_c, 0) == 0);

  // The user changes a shipped file and the configuration; a newer build
  // ships a changed help file and a new PAK file.
  write_file(p.drive_c + "/TAMBO/FORM.HLP", "my help");
  // The added line makes the file differ from what provisioning wrote, so a rewritten
  // configuration would be noticed.
  write_file(p.config_file, read_file(p.config_file) + "; my note\n");
  std::string my_config = read_file(p.config_file);
  write_file(built.data_dir + "/FORM.HLP", "help v2");
  write_file(built.data_dir + "/extra.pak", "new pak");
  notes.clear();
  ASSERT_TRUE(tambo::provision(p, built, notes, err)) << err;
  // The user's text wins even though the build now ships "help v2", while the new PAK file below
  // still arrives on this later run.
  EXPECT_EQ(read_file(p.drive_c + "/TAMBO/FORM.HLP"), "my help");
  EXPECT_EQ(read_file(p.config_file), my_config);
  EXPECT_EQ(read_file(p.drive_c + "/TAMBO/PAK/EXTRA.PAK"), "new pak");
  // A file present under another case counts as present.
  fs::rename(p.drive_c + "/TAMBO/PAK/EXTRA.PAK", p.drive_c + "/TAMBO/PAK/extra.pak");
  // On a case-sensitive file system, an exact name check would miss extra.pak and put a second
  // copy beside it.
  ASSERT_TRUE(tambo::provision(p, built, notes, err)) << err;
  EXPECT_FALSE(fs::exists(p.drive_c + "/TAMBO/PAK/EXTRA.PAK"));
  // A shipped file the user deleted stays deleted.
  fs::remove(p.drive_c + "/TAMBO/PAK/extra.pak");
  fs::remove(p.drive_c + "/TAMBO/DATA/SAMPLE.ECA");
  // Both files are still in the build folder, and an absent file looks the same whether it was
  // deleted or is new. Provisioning therefore has to remember what it installed in earlier runs.
  ASSERT_TRUE(tambo::provision(p, built, notes, err)) << err;
  EXPECT_FALSE(fs::exists(p.drive_c + "/TAMBO/PAK/EXTRA.PAK"));
  EXPECT_FALSE(fs::exists(p.drive_c + "/TAMBO/DATA/SAMPLE.ECA"));
}

TEST(Install, WithoutAShippedSampleTheFilledSampleReportIsWritten) {
  TempDir home;
  tambo::InstallPaths p;
  p.config_dir = home.path + "/config/tambo";
  p.config_file = p.config_dir + "/tambo.ini";
  p.data_dir = home.path + "/data/tambo";
  p.drive_c = p.data_dir + "/C";
  p.shipped_list = p.data_dir + "/shipped.lst";
  tambo::BuiltFiles built;
  // This folder is never created, so provisioning must also succeed when there are no shipped
  // files to copy.
  built.data_dir = home.path + "/shipped";
  std::vector<std::string> notes;
  std::string err;
  ASSERT_TRUE(tambo::provision(p, built, notes, err)) << err;
  std::string file = p.drive_c + "/TAMBO/DATA/SAMPLE.ECA";
  std::vector<uint8_t> image = tambo::sample_report_image();
  std::string bytes = read_file(file);
  ASSERT_EQ(bytes, std::string(image.begin(), image.end()));

  // It is a whole report of this version with its checksum, resuming at the
  // first field of the first screen, with values on several screens.
  form::FormDef def;
  rpt::Report r(def);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(r.load_stream(f));
  std::fclose(f);
  EXPECT_TRUE(r.checksum_matches());
  EXPECT_EQ(r.header_version(), rpt::kVersion);
  EXPECT_EQ(r.header_resume().section, 'A');
  EXPECT_EQ(r.header_resume().page, 0);
  EXPECT_EQ(r.value(0), tambo::kSampleClient);
  // Counts the filled fields of each table. The braces start every count at zero; only the first
  // four tables are then required to have at least three.
  std::array<int, form::kTableCount> filled{};
  for (int n = 0; n < form::kFieldCount; ++n)
    if (!r.value(n).empty()) ++filled[form::FormDef::table_of(n)];
  for (int t = 0; t < 4; ++t) EXPECT_GE(filled[t], 3) << "screen " << t;
  // Q stands for the root of drive C's host folder, so the DOS path below reaches the file just
  // checked.
  dos::map_drive('Q', p.drive_c);
  EXPECT_EQ(tambo::read_client("Q:\\TAMBO\\DATA\\SAMPLE.ECA"), tambo::kSampleClient);
  dos::unmap_all_drives();
}

TEST(Install, PrinterIsTheDefaultCupsQueueWhenThereIsOne) {
  struct Case {
    const char* lpstat;
    const char* device;
  };
  // An empty device means no usable queue. A name holding a blank, a semicolon or a dollar sign is
  // dropped whole, not cut at the bad character: "x;rm -rf ~" gives an empty string, not "cups:x".
  const Case cases[] = {
      {"system default destination: Office_Laser\n", "cups:Office_Laser"},
      {"system default destination: hp-4050@printhost\n", "cups:hp-4050@printhost"},
      {"no system default destination\n", ""},
      {"", ""},
      {"system default destination: \n", ""},
      {"system default destination: x;rm -rf ~\n", ""},
      {"system default destination: $(reboot)\n", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(tambo::cups_device_from_lpstat(k.lpstat), k.device) << k.lpstat;
}

TEST(Install, LaunchersAreRefreshedButForeignFilesLeftAlone) {
  TempDir d;
  std::string f = d.path + "/FORMPAD.EXE";
  std::string err;
  ASSERT_TRUE(tambo::write_launcher(f, "/old/bin/formpad", err)) << err;
  EXPECT_TRUE(tambo::is_launcher(f));
  // The target is in single quotes, so the shell takes it literally, and "$@" passes the arguments
  // on without splitting them again.
  EXPECT_NE(read_file(f).find("exec '/old/bin/formpad' \"$@\""), std::string::npos);
  struct stat sb;
  ASSERT_EQ(::stat(f.c_str(), &sb), 0);
  EXPECT_TRUE(sb.st_mode & S_IXUSR);
  ASSERT_TRUE(tambo::write_launcher(f, "/new/it's/formpad", err)) << err;
  // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
  // added and the quoting reopened: it's becomes it'\''s.
  EXPECT_NE(read_file(f).find("exec '/new/it'\\''s/formpad'"), std::string::npos);

  std::string dos_exe = d.path + "/VANTEX.EXE";
  write_file(dos_exe, "MZ\x90");
  // A file that is not a launcher is refused, and its bytes must be the same afterwards.
  EXPECT_FALSE(tambo::write_launcher(dos_exe, "/bin/vantex", err));
  EXPECT_EQ(read_file(dos_exe), "MZ\x90");
}

TEST(Install, ALauncherNamesItsProgramOnlyAsTamboWroteIt) {
  TempDir d;
  std::string err;
  // Reading the target back has to undo the quoting exactly, so the paths include a blank, one
  // quote and a pair of quotes.
  for (const char* target : {"/usr/libexec/tambo/formpad", "/home/o'neil/my suite/bin/vantex", "/a/b'c'/d"}) {
    SCOPED_TRACE(target);
    const std::string f = d.path + "/FORMPAD.EXE";
    ASSERT_TRUE(tambo::write_launcher(f, target, err)) << err;
    EXPECT_EQ(tambo::launcher_target(f), std::optional<std::string>(target));
  }
  const std::string ours = tambo::launcher_text("/bin/formpad");
  struct Case {
    const char* what;
    std::string text;
  };
  // Each text differs from what write_launcher produces, the first two only slightly. The replace
  // call removes zero characters, so it inserts " -x" just before the arguments. Any difference
  // must give no target, even where the exec line is intact.
  const Case others[] = {
      {"a line added", ours + "echo after\n"},
      {"an option added", std::string(ours).replace(ours.find(" \"$@\""), 0, " -x")},
      {"another script", "#!/bin/sh\nexec /bin/formpad \"$@\"\n"},
      {"a DOS program", "MZ\x90"},
      {"empty", ""},
  };
  for (const Case& k : others) {
    SCOPED_TRACE(k.what);
    const std::string f = d.path + "/OTHER.EXE";
    write_file(f, k.text);
    EXPECT_EQ(tambo::launcher_target(f), std::nullopt);
  }
}

TEST(Selector, ReportNamesAndStamps) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Names have one to eight characters, without blanks, dots or backslashes. DOS device names are
  // refused in either case, but only as the whole name, so PRN1 and CONSOLE pass.
  const Case cases[] = {{"SMITH", true}, {"A1", true}, {"ABCDEFGH", true}, {"ABCDEFGHI", false},
                        {"", false},     {"SM ITH", false}, {"SM.TH", false}, {"..", false}, {"A\\B", false},
                        {"PRN", false},  {"con", false},    {"Lpt1", false},  {"COM2", false}, {"NUL", false},
                        {"AUX", false},  {"PRN1", true},    {"CONSOLE", true}};
  for (const Case& k : cases) {
    std::string why;
    EXPECT_EQ(tambo::valid_report_name(k.name, why), k.ok) << k.name;
    if (!k.ok) {
      EXPECT_FALSE(why.empty());
    }
  }
  // 2024-03-15 10:30
  uint16_t date = static_cast<uint16_t>(((2024 - 1980) << 9) | (3 << 5) | 15);
  // DOS packs a date as years since 1980 from bit 9, month from bit 5 and day below: 44, 3 and 15
  // give 22639. The time has hours from bit 11 and minutes from bit 5: 10:30 gives 21440, with the
  // seconds left at zero.
  uint16_t time = static_cast<uint16_t>((10 << 11) | (30 << 5));
  EXPECT_EQ(tambo::format_dos_stamp(date, time), "03/15/24 10:30");

  std::vector<tambo::ReportEntry> list = {{"OLD.ECA", 100, 5, ""}, {"NEW.ECA", 200, 1, ""},
                                          {"B.ECA", 100, 6, ""},  {"A.ECA", 100, 6, ""}};
  // The second member sorts first and the third breaks ties, larger values leading; names then go
  // in ascending order. NEW leads with 200, A and B tie at 100 and 6, and OLD comes last with 100
  // and 5.
  tambo::sort_newest_first(list);
  EXPECT_EQ(list[0].file, "NEW.ECA");
  EXPECT_EQ(list[1].file, "A.ECA");
  EXPECT_EQ(list[2].file, "B.ECA");
  EXPECT_EQ(list[3].file, "OLD.ECA");
}

TEST(Selector, ReportFolderExists) {
  TempDir d;
  fs::create_directories(d.path + "/DATA");
  write_file(d.path + "/FILE.ECA", "x");
  dos::map_drive('Q', d.path);
  EXPECT_TRUE(tambo::folder_exists("Q:\\"));
  EXPECT_TRUE(tambo::folder_exists("Q:\\DATA\\"));
  EXPECT_TRUE(tambo::folder_exists("q:\\data"));
  EXPECT_FALSE(tambo::folder_exists("Q:\\NOPE\\"));
  // The name exists but is a regular file, so a trailing backslash must not make it pass as a
  // folder.
  EXPECT_FALSE(tambo::folder_exists("Q:\\FILE.ECA\\"));
  EXPECT_FALSE(tambo::folder_exists("R:\\"));
  dos::unmap_all_drives();
}

TEST(FormpadNames, BackupReviewAndCommands) {
  // The backup keeps the form's extension except for its last letter, which becomes K: ECA gives
  // ECK.
  EXPECT_EQ(fp::backup_path("C:\\TAMBO\\DATA\\SMITH.ECA", "ECA"), "C:\\TAMBO\\DATA\\SMITH.ECK");
  // The dot in the folder name must not be taken for the start of the extension.
  EXPECT_EQ(fp::backup_path("C:\\MY.DIR\\SMITH.ECA", "ECA"), "C:\\MY.DIR\\SMITH.ECK");
  EXPECT_EQ(fp::with_extension("C:\\TAMBO\\DATA\\SMITH.ECA", "$R$"), "C:\\TAMBO\\DATA\\SMITH.$R$");
  EXPECT_EQ(fp::with_extension("C:SMITH", "$R$"), "C:SMITH.$R$");

  std::vector<uint8_t> bytes(4096, 0);
  ldr::LoaderSegment seg(bytes.data());
  seg.set_path(ldr::ENTRY_PATH, "C:", "\\TAMBO\\");
  seg.set_text(ldr::kEntryProgram, ldr::kProgramNameSize, "ERCCA.EXE");
  seg.set_path(ldr::PRINT_PATH, "D:", "\\PRINT\\");
  seg.set_text(ldr::kPrintProgram, ldr::kProgramNameSize, "VANTEX.EXE");
  EXPECT_EQ(fp::own_command(seg, "SMITH.ECA"), "C:\\TAMBO\\ERCCA.EXE SMITH.ECA");
  EXPECT_EQ(fp::print_command(seg, "SMITH.ECA"), "D:\\PRINT\\VANTEX.EXE SMITH.ECA");
  // The selector's command for opening a report comes from the same entry path and program as the
  // formpad's own command.
  EXPECT_EQ(tambo::open_command(seg, "NEW.ECA"), "C:\\TAMBO\\ERCCA.EXE NEW.ECA");
  sys::ModuleRecord module;
  EXPECT_EQ(fp::selector_command(seg, module), "ZOQ.EXE");
  // The zeroed buffer left this byte at 0, which chose ZOQ.EXE above; setting it switches to the
  // other selector.
  seg.set_byte(ldr::kSelectorAlt, 1);
  EXPECT_EQ(fp::selector_command(seg, module), "selvo.exe");
}

}  // namespace
