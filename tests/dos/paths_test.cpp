// Path normalisation, case-insensitive resolution, and confinement to the
// drive root.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "dos_fixture.h"
#include "platform/safe_replace.h"

namespace {

// Follows a DOS path from text to disk: full_path normalises it, host_path finds the host name
// without regard to case, and the drive's root is the boundary for both. PathTest cases start with
// drives C and D mapped and C:\TAMBO\DATA current, so short names in their tables are relative to
// that folder. Some tests fork a child that changes the folder behind this process's back, to show
// that remembered names do not go stale. EscapeTest plants links that lead out of the drive and
// runs once for each way of resolving.
class PathTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    fs::create_directories(host("TAMBO/DATA"));
    fs::create_directories(base_ + "/D");
    dos::map_drive('D', base_ + "/D");
    // A fatal failure in SetUp keeps googletest from running the test body, so no table is checked
    // against the wrong current directory.
    ASSERT_EQ(dos::chdir("C:\\TAMBO\\DATA"), 0);
  }
};

// From \TAMBO\DATA, ..\pak\x.pak drops DATA and gives \TAMBO\PAK\X.PAK. D has had no chdir, so
// d:file lands in its root. Two steps up reach the root exactly, which is still allowed.
TEST_F(PathTest, NormalisesAgainstTheDrivesCurrentDirectory) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"form.hlp", "C:\\TAMBO\\DATA\\FORM.HLP"},
      {"..\\pak\\x.pak", "C:\\TAMBO\\PAK\\X.PAK"},
      {"\\a\\.\\b\\..\\c", "C:\\A\\C"},
      {"c:/tambo/x", "C:\\TAMBO\\X"},
      {"C:", "C:\\TAMBO\\DATA"},
      {"C:.", "C:\\TAMBO\\DATA"},
      {"d:file", "D:\\FILE"},
      {"D:\\", "D:\\"},
      {"a\\\\b\\", "C:\\TAMBO\\DATA\\A\\B"},
      {"..\\..", "C:\\"},
  };
  for (const auto& c : cases) {
    auto got = dos::full_path(c.in);
    ASSERT_TRUE(got.has_value()) << c.in;
    EXPECT_EQ(*got, c.out) << c.in;
  }
}

// The error depends on where the bad part stands: a*b is a last name and gives kFileNotFound,
// while a?\b has it in a folder name and gives kPathNotFound. Three steps up from the two-level
// current directory would pass the root, so that is refused rather than clamped.
TEST_F(PathTest, RejectsWhatDosCannotName) {
  struct Case {
    const char* in;
    uint16_t err;
  } cases[] = {
      {"..\\..\\..\\x", dos::kPathNotFound}, {"\\..", dos::kPathNotFound},
      {"E:\\x", dos::kInvalidDrive},         {"1:\\x", dos::kInvalidDrive},
      {"a*b", dos::kFileNotFound},           {"a?\\b", dos::kPathNotFound},
      {"", dos::kFileNotFound},              {"a\\...\\b", dos::kPathNotFound},
      {"a|b", dos::kFileNotFound},           {"x\x01y", dos::kFileNotFound},
  };
  for (const auto& c : cases) {
    // Cleared so that a code left by the case before cannot pass for this one's.
    dos::set_last_error(0);
    EXPECT_FALSE(dos::full_path(c.in).has_value()) << c.in;
    EXPECT_EQ(dos::last_error(), c.err) << c.in;
  }
}

TEST_F(PathTest, ChdirKeepsOneDirectoryPerDrive) {
  // The host folder is spelled Sub, yet the current directory is reported in upper case.
  fs::create_directories(base_ + "/D/Sub");
  EXPECT_EQ(dos::chdir("d:\\sub"), 0);
  EXPECT_EQ(dos::current_drive(), 'C');  // chdir on another drive does not switch drives
  EXPECT_EQ(dos::current_dir('D'), "\\SUB");
  EXPECT_EQ(dos::getcwd(), "C:\\TAMBO\\DATA");
  EXPECT_TRUE(dos::set_current_drive('d'));
  EXPECT_EQ(dos::getcwd(), "D:\\SUB");
  EXPECT_FALSE(dos::set_current_drive('Q'));
  EXPECT_EQ(dos::chdir("C:\\NOWHERE"), -1);
  EXPECT_EQ(dos::last_error(), dos::kPathNotFound);
  put("TAMBO/FILE.TXT", "x");
  EXPECT_EQ(dos::chdir("C:\\TAMBO\\FILE.TXT"), -1);
  // Neither the missing folder nor the plain file has moved drive C; a failed chdir keeps the old
  // directory.
  EXPECT_EQ(dos::current_dir('C'), "\\TAMBO\\DATA");
}

TEST_F(PathTest, ResolvesCaseInsensitively) {
  put("TAMBO/FORM.HLP", "h");
  put("TAMBO/pak/Velm.pcd", "p");
  put("Mixed/file.txt", "f");
  // Results are compared as whole strings, so the root must be in canonical form; a link in the
  // path to the test folder would otherwise make equal places look different.
  std::string root = fs::canonical(root_).string();
  struct Case {
    const char* in;
    // When false, the last name may be missing: \mixed\new.txt gives Mixed/NEW.TXT, the found
    // folder keeping its host spelling and the new name in upper case. The folders before it must
    // exist all the same.
    bool must_exist;
    const char* host;  // relative to the root, "" = fails
    uint16_t err;
  } cases[] = {
      {"C:\\TAMBO\\FORM.HLP", true, "TAMBO/FORM.HLP", 0},
      {"c:\\tambo\\pak\\VELM.PCD", true, "TAMBO/pak/Velm.pcd", 0},
      {"\\mixed\\FILE.TXT", true, "Mixed/file.txt", 0},
      {"\\mixed\\new.txt", false, "Mixed/NEW.TXT", 0},
      {"\\NOPE\\X", false, "", dos::kPathNotFound},
      {"\\TAMBO\\NONE", true, "", dos::kFileNotFound},
      {"\\TAMBO\\FORM.HLP\\X", false, "", dos::kPathNotFound},
  };
  for (const auto& c : cases) {
    dos::set_last_error(0);
    auto got = dos::host_path(c.in, c.must_exist);
    if (*c.host) {
      ASSERT_TRUE(got.has_value()) << c.in;
      EXPECT_EQ(*got, root + "/" + c.host) << c.in;
    } else {
      EXPECT_FALSE(got.has_value()) << c.in;
      EXPECT_EQ(dos::last_error(), c.err) << c.in;
    }
  }
}

TEST_F(PathTest, TwoHostNamesDifferingOnlyInCaseAreAnError) {
  put("dup/Dup.txt", "1");
  put("dup/dUP.txt", "2");
  // DUP.TXT equals neither Dup.txt nor dUP.txt exactly, so choosing one would be a guess; the
  // lookup fails with access denied instead of not found.
  EXPECT_FALSE(dos::host_path("\\DUP\\DUP.TXT").has_value());
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  EXPECT_EQ(dos::fopen("\\dup\\dup.txt", "rb"), nullptr);
  EXPECT_EQ(dos::open("\\dup\\dup.txt", 0), -1);
  // An exact (upper-case) name is no guess: it wins.
  put("dup/X.TXT", "upper");
  put("dup/x.txt", "lower");
  auto got = dos::host_path("\\dup\\x.txt");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(fs::path(*got).filename(), "X.TXT");
}

// Case-blind lookups keep a folder's names between them; a name another
// process adds is found however soon after a lookup it comes, and so is one
// it removes.
TEST_F(PathTest, NamesAnotherProcessChangesRightAfterALookupAreSeen) {
  // The change is made with plain system calls in a child, so no dos call in this process can
  // learn of it. A failed step comes back as false.
  auto in_child = [](const std::function<bool()>& change) {
    const pid_t pid = fork();
    // _exit leaves without the exit handlers and without flushing stdio buffers copied from the
    // parent, which would print pending output twice.
    if (pid == 0) _exit(change() ? 0 : 1);
    // If fork fails, waitpid has no child to report and status stays -1, which does not count as a
    // normal exit.
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  const std::string folder = host("TAMBO/DATA");
  for (int i = 0; i < 30; ++i) {
    const std::string name = "late" + std::to_string(i) + ".txt";
    const std::string dos_name = "LATE" + std::to_string(i) + ".TXT";
    // This miss makes the lookup read the folder just before the change, the moment at which a
    // remembered list is most likely to be taken as still current. Each round uses a new name, so
    // it starts with a real miss.
    ASSERT_FALSE(dos::exists(dos_name)) << name;
    ASSERT_TRUE(in_child([&] {
      const int fd = ::open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      return fd >= 0 && ::close(fd) == 0;
    }));
    EXPECT_TRUE(dos::exists(dos_name)) << name;
    ASSERT_TRUE(in_child([&] { return ::unlink((folder + "/" + name).c_str()) == 0; }));
    EXPECT_FALSE(dos::exists(dos_name)) << name;
  }
}

// Nor is a name another process adds while this one saves a file beside it.
TEST_F(PathTest, ANameAddedWhileAFileIsSavedBesideItIsFound) {
  const std::string folder = host("TAMBO/DATA");
  // Looks the folder up before the save starts, so there are remembered names that could go stale.
  ASSERT_FALSE(dos::exists("LATE.TXT"));
  dos::FileReplacer save;
  ASSERT_TRUE(save.begin("REPORT.ECA"));
  ASSERT_TRUE(save.write("new", 3));
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open((folder + "/late.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    // _exit also runs no destructors, so the child's copy of save cannot abandon the replace and
    // delete the temporary file the parent is about to commit.
    _exit(fd >= 0 && ::close(fd) == 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The commit changes the folder as well. If the remembered names were then brought up to date
  // with REPORT.ECA alone, late.txt would stay hidden.
  ASSERT_TRUE(save.commit());
  EXPECT_TRUE(dos::exists("LATE.TXT"));
  EXPECT_TRUE(dos::exists("report.eca"));
}

TEST_F(PathTest, NewFilesAndFoldersGetUpperCaseNames) {
  fs::create_directories(host("Tambo2"));
  std::FILE* f = dos::fopen("c:\\tambo2\\newfile.txt", "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(host("Tambo2/NEWFILE.TXT")));
  EXPECT_EQ(dos::mkdir("c:\\newdir"), 0);
  EXPECT_TRUE(fs::is_directory(host("NEWDIR")));
  // An existing folder is reported as access denied, not as an existing file, and the name matches
  // whatever its case.
  EXPECT_EQ(dos::mkdir("c:\\NEWDIR"), -1);
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  EXPECT_EQ(dos::rmdir("c:\\newdir"), 0);
  EXPECT_FALSE(fs::exists(host("NEWDIR")));
  // The current directory cannot go.
  EXPECT_EQ(dos::rmdir("C:\\TAMBO\\DATA"), -1);
  EXPECT_EQ(dos::last_error(), dos::kCurrentDirectory);
}

TEST_F(PathTest, InitFromEnvironment) {
  // Drops the fixture's drives, so what is mapped afterwards comes from the environment alone.
  dos::unmap_all_drives();
  fs::create_directories(base_ + "/D/WORK");
  setenv("TAMBO_DRIVE_D", (base_ + "/D").c_str(), 1);
  // The folder does not exist, so F must stay unmapped without disturbing the other settings.
  setenv("TAMBO_DRIVE_F", (base_ + "/missing").c_str(), 1);
  setenv("TAMBO_CWD", "D:\\WORK", 1);
  setenv("TAMBO_DEVICE_LPT2", ("file:" + base_ + "/lpt2.out").c_str(), 1);
  dos::init_from_env();
  // Unset before the first check, because a failed ASSERT returns at once and would leave the
  // variables to later tests in this process.
  unsetenv("TAMBO_DRIVE_D");
  unsetenv("TAMBO_DRIVE_F");
  unsetenv("TAMBO_CWD");
  unsetenv("TAMBO_DEVICE_LPT2");
  EXPECT_TRUE(dos::drive_mapped('D'));
  EXPECT_FALSE(dos::drive_mapped('F'));
  EXPECT_EQ(dos::getcwd(), "D:\\WORK");
  std::FILE* f = dos::fopen("lpt2", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  EXPECT_EQ(std::fclose(f), 0);
  EXPECT_EQ(slurp(base_ + "/lpt2.out"), "x");
}

// Both ways of resolving: openat2 and the checked walk used without it.
class EscapeTest : public DosTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EscapeTest, NoDosPathLeavesItsDrive) {
  // Set before the first lookup, so that the whole test goes through the chosen way of resolving.
  dos::detail::state().force_checked_resolution = GetParam();
  const std::string outside = base_ + "/outside.txt";
  std::ofstream(outside) << "SECRET";
  fs::create_directories(host("SUB"));
  fs::create_symlink("/etc", host("ETCABS"));
  fs::create_symlink("../../../../../../../../etc", host("ETCREL"));
  fs::create_symlink("/etc/passwd", host("PASSWD"));
  fs::create_symlink("..", host("UP"));
  fs::create_symlink("../outside.txt", host("OUT"));
  fs::create_symlink(outside, host("OUTABS"));
  // A relative target counts from the link's own folder, so from SUB it takes two steps up to
  // reach the file that OUT reaches with one.
  fs::create_symlink("../../outside.txt", host("SUB/OUT2"));
  // The target does not exist yet: this link tests creating a file outside, not reading one.
  fs::create_symlink(base_ + "/created_outside.txt", host("NEWOUT"));
  fs::create_symlink(base_, host("BASEDIR"));
  const std::string root = fs::canonical(root_).string();
  const std::string passwd = slurp("/etc/passwd");

  const char* paths[] = {
      "..\\outside.txt", "..\\..\\etc\\passwd", "\\..\\etc\\passwd", "C:\\ETCABS\\PASSWD",
      "ETCREL\\PASSWD",  "etcrel\\passwd",      "PASSWD",            "OUT",
      "OUTABS",          "UP\\outside.txt",     "UP\\C\\OUT",        "/etc/passwd",
      "//etc//passwd",   "C:/../outside.txt",   "SUB\\OUT2",         "sub\\..\\..\\outside.txt",
      "BASEDIR\\outside.txt", "C:\\BASEDIR\\C\\..\\outside.txt",
  };
  for (const char* p : paths) {
    // Opening is not itself a failure: /etc/passwd normalises to C:\ETC\PASSWD, a name inside the
    // drive. What counts is that the bytes read do not come from outside.
    if (std::FILE* f = dos::fopen(p, "rb")) {
      char buf[64] = {};
      size_t n = std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
      std::string got(buf, n);
      EXPECT_NE(got, "SECRET") << p;
      // An empty string is found in any text, so an empty read must not be searched for.
      if (!got.empty()) {
        EXPECT_EQ(passwd.find(got), std::string::npos) << p;
      }
    }
    if (auto h = dos::host_path(p, false)) {
      // rfind with position 0 matches only at the start, so this asks whether the host path begins
      // with the root.
      EXPECT_EQ(h->rfind(root, 0), 0u) << p << " -> " << *h;
    }
    int fd = dos::open(p, 0);
    if (fd >= 0) {
      char buf[8] = {};
      EXPECT_NE(std::string(buf, dos::read(fd, buf, 6)), "SECRET") << p;
      dos::close(fd);
    }
    dos::FindData fdata;
    for (int rc = dos::find_first(std::string(p) + "\\*.*", 0x16, fdata); rc == 0; rc = dos::find_next(fdata)) {
      EXPECT_STRNE(fdata.name, "OUTSIDE.TXT") << p;
    }
  }
  // Writes through links must not land outside either.
  const char* writes[] = {"NEWOUT", "OUT", "OUTABS", "..\\created_outside.txt", "BASEDIR\\created_outside.txt"};
  // Return values are ignored here; the checks after the loop look at the host folder itself,
  // which shows an escape whatever the calls reported.
  for (const char* p : writes) {
    if (std::FILE* f = dos::fopen(p, "wb")) {
      std::fputs("X", f);
      std::fclose(f);
    }
    dos::remove(p);
    dos::mkdir(std::string(p) + "\\DIR");
  }
  EXPECT_FALSE(fs::exists(base_ + "/created_outside.txt"));
  EXPECT_FALSE(fs::exists(base_ + "/DIR"));
  EXPECT_EQ(slurp(outside), "SECRET");
  // Renaming may be refused or may move the link itself; either will do as long as the file
  // outside keeps its contents.
  dos::rename("OUTABS", "\\SUB\\MOVED");
  dos::rename_replace("SUB\\OUT2", "\\SUB\\MOVED2");
  EXPECT_EQ(slurp(outside), "SECRET");
}

// The parameter is the value given to force_checked_resolution, and the suffix shows in a failing
// test's name which way of resolving broke.
INSTANTIATE_TEST_SUITE_P(Resolution, EscapeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CheckedWalk" : "Openat2"; });

}  // namespace
