// The safe file replace: what ends up on disk when it works, when it is
// refused and when it is cut short.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <vector>

#include "platform/safe_replace.h"
#include "tests/dos/dos_fixture.h"

namespace {

// Judges a safe replace by what is on the host disk afterwards. FileReplacer's begin, write and
// commit build the new contents in a hidden temporary file beside the target and then put it in
// place; replace_file and replace_host_file take the whole contents in one call. Listing the
// folder shows whether a temporary file was left behind. The last tests use child processes, ended
// or killed, to produce leftovers for sweep_replace_leftovers.
class ReplaceTest : public DosTest {
 protected:
  std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
  // Every name in the folder, to see that no temporary file is left behind.
  std::vector<std::string> names(const std::string& rel = "") const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(host(rel))) out.push_back(e.path().filename());
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }
  static mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits, so a regular file's 0100640 compares as 0640.
    return st.st_mode & 07777;
  }
};

TEST_F(ReplaceTest, NewAndExistingFiles) {
  ASSERT_EQ(dos::replace_file("C:\\NEW.DAT", bytes("one")), 0);
  EXPECT_EQ(slurp(host("NEW.DAT")), "one");
  // umask gives its value only by setting a new one, so it is called twice, the second time to put
  // the old mask back. With a mask of 022 the new file must have mode 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(mode_of(host("NEW.DAT")), 0666 & ~mask);

  // An existing file keeps its host name, its mode and its DOS attributes.
  put("old.dat", "before");
  ::chmod(host("old.dat").c_str(), 0640);
  // Not every file system keeps user extended attributes. Asked with size 0, getxattr returns the
  // stored length, so the DOS attributes are checked below only where they really reached the
  // disk.
  const bool xattrs = dos::set_attributes("OLD.DAT", dos::kHidden | dos::kArchive) == 0 &&
                      ::getxattr(host("old.dat").c_str(), "user.DOSATTRIB", nullptr, 0) > 0;
  ASSERT_EQ(dos::replace_file("old.dat", bytes("after")), 0);
  EXPECT_EQ(slurp(host("old.dat")), "after");
  EXPECT_EQ(mode_of(host("old.dat")), 0640u);
  if (xattrs) {
    uint8_t attr = 0;
    ASSERT_EQ(dos::get_attributes("OLD.DAT", attr), 0);
    EXPECT_EQ(attr, dos::kHidden | dos::kArchive);
  }
  // The file is still old.dat, although OLD.DAT is the form a new file's name would take.
  EXPECT_EQ(names(), (std::vector<std::string>{"NEW.DAT", "old.dat"}));
}

TEST_F(ReplaceTest, RefusedTargetsStayAsTheyWere) {
  put("RO.DAT", "keep");
  ::chmod(host("RO.DAT").c_str(), 0444);
  fs::create_directories(host("ADIR"));
  // The device writes to a host file, so a replace that wrongly reached it would show up as
  // printer.out.
  dos::map_device("PRN", "file:" + base_ + "/printer.out");
  struct Case {
    const char* path;
    dos::ReplaceOptions options;
    uint16_t error;
    const char* reason;
  };
  dos::ReplaceOptions create_only;
  create_only.create_only = true;
  // RO.DAT appears twice to fix the order of the checks: with create_only the answer is that the
  // file exists, not that it is read-only. LPT1.TXT shows that a folder and an extension do not
  // stop a name from being a device.
  const Case cases[] = {
      {"RO.DAT", {}, dos::kAccessDenied, "Read-only file"},
      {"ADIR", {}, dos::kAccessDenied, "A folder, not a file"},
      {"PRN", {}, dos::kAccessDenied, "A device, not a file"},
      {"C:\\ADIR\\..\\LPT1.TXT", {}, dos::kAccessDenied, "A device, not a file"},
      {"NODIR\\X.DAT", {}, dos::kPathNotFound, "Folder not found"},
      {"RO.DAT", create_only, dos::kFileExists, "File exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dos::replace_file(c.path, bytes("new"), c.options), -1);
    EXPECT_EQ(dos::last_error(), c.error);
    EXPECT_EQ(dos::last_error_reason(), c.reason);
  }
  EXPECT_EQ(slurp(host("RO.DAT")), "keep");
  EXPECT_FALSE(fs::exists(base_ + "/printer.out"));
  EXPECT_EQ(names(), (std::vector<std::string>{"ADIR", "RO.DAT"}));
  ::chmod(host("RO.DAT").c_str(), 0644);
}

TEST_F(ReplaceTest, ACutShortReplaceLeavesTheOldFileAndNoTemporary) {
  // The size goes with the limits below: 0 fails before any byte, 4096 part of the way, and 9999
  // with a single byte missing.
  const std::string big(10000, 'x');
  struct Case {
    long fail_after;
    bool before_rename;
  };
  // The last case sets no byte limit: all the data is written and the failure comes just before
  // the rename, hence a write fault instead of a full disk.
  for (const Case c : {Case{0, false}, Case{1, false}, Case{4096, false}, Case{9999, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.fail_after);
    put("R.DAT", "old contents");
    dos::ReplaceOptions o;
    o.fail_after_bytes = c.fail_after;
    o.fail_before_replace = c.before_rename;
    EXPECT_EQ(dos::replace_file("R.DAT", bytes(big), o), -1);
    EXPECT_EQ(dos::last_error(), c.before_rename ? dos::kWriteFault : dos::kDiskFull);
    if (!c.before_rename) {
      EXPECT_EQ(dos::last_error_reason(), "Disk full");
    }
    EXPECT_EQ(slurp(host("R.DAT")), "old contents");
    EXPECT_EQ(names(), std::vector<std::string>{"R.DAT"});
  }
  // Abandoned by hand, or by going out of scope.
  {
    dos::FileReplacer r;
    ASSERT_TRUE(r.begin("R.DAT"));
    ASSERT_TRUE(r.write("new", 3));
    // Two names are the target and its temporary file; the inner scope then ends without a commit,
    // and the destructor must remove the second.
    EXPECT_EQ(names().size(), 2u);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"R.DAT"});
  dos::FileReplacer r;
  ASSERT_TRUE(r.begin("R.DAT"));
  ASSERT_TRUE(r.write("new", 3));
  ASSERT_TRUE(r.commit());
  EXPECT_EQ(slurp(host("R.DAT")), "new");
  // After a commit the replacer takes no more data, and the refused write must not start another
  // temporary file.
  EXPECT_FALSE(r.write("more", 4));
  EXPECT_EQ(names(), std::vector<std::string>{"R.DAT"});
}

TEST_F(ReplaceTest, HostFilesAndCreateOnly) {
  const std::string file = base_ + "/conf.ini";
  dos::ReplaceOptions create_only;
  create_only.create_only = true;
  // The mode applies to the file being created; 0600 has no group or other bits for a usual mask
  // such as 022 to take away.
  create_only.new_mode = 0600;
  ASSERT_EQ(dos::replace_host_file(file, bytes("a=1\n"), create_only), 0);
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(dos::replace_host_file(file, bytes("a=2\n"), create_only), -1);
  EXPECT_EQ(dos::last_error(), dos::kFileExists);
  EXPECT_EQ(slurp(file), "a=1\n");
  ASSERT_EQ(dos::replace_host_file(file, bytes("a=3\n")), 0);
  EXPECT_EQ(slurp(file), "a=3\n");
  // Through a link the linked file is replaced and the link stays.
  fs::create_symlink(file, base_ + "/link.ini");
  // Had the rename been done on the link's own name, link.ini would have become a plain file and
  // conf.ini kept its old text.
  ASSERT_EQ(dos::replace_host_file(base_ + "/link.ini", bytes("a=4\n")), 0);
  EXPECT_TRUE(fs::is_symlink(base_ + "/link.ini"));
  EXPECT_EQ(slurp(file), "a=4\n");
}

// A process id that no longer runs: a child that has ended and been reaped.
pid_t ended_pid() {
  // The wait matters: an ended child keeps its process id until it is reaped, and would still look
  // like an existing process.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

TEST_F(ReplaceTest, TheSweepRemovesOnlyLeftoversOfEndedProcesses) {
  put("SMITH.ECA", "report");
  fs::create_directories(host("ADDENDA/DEEPER"));
  // The temporary name of a replace running now tells whose it is.
  dos::FileReplacer running;
  ASSERT_TRUE(running.begin("SMITH.ECA"));
  const std::string running_leaf = fs::path(running.temp_host_path()).filename();
  ASSERT_TRUE(dos::is_replace_temp(running_leaf, "SMITH.ECA")) << running_leaf;
  // The eight characters after the prefix name the workstation; a hyphen, the process id and a
  // six-character ending follow. Taking them from a live temporary name makes the made-up names
  // below match this machine.
  const std::string here = running_leaf.substr(std::string(".SMITH.ECA.").size(), 8);
  const std::string ended = here + "-" + std::to_string(ended_pid());
  // Swaps only the workstation part: if here were 1a2b3c4d and the process 4321, ended is
  // 1a2b3c4d-4321 and elsewhere 00000000-4321. The process id alone must not decide, since it
  // means nothing on another machine.
  const std::string elsewhere = (here == "00000000" ? "11111111" : "00000000") + ended.substr(8);
  const time_t now = ::time(nullptr);
  const time_t two_days_ago = now - 2 * 24 * 3600;
  struct Case {
    std::string name;
    time_t mtime;  // 0: now
    bool removed;
  };
  // A name with an owner on this workstation is judged by whether the process runs, so even a
  // fresh file goes. A name without an owner is judged by age: two days old is removed, one hour
  // old is kept.
  const Case cases[] = {
      {".SMITH.ECA." + ended + ".a1B2c3", 0, true},                  // this workstation, the process ended
      {".SMITH.ECAA." + ended + ".Qx9zzz", 0, true},                 // the addendum file's
      {"..SMITH.ECA.recovery." + ended + ".00abcd", 0, true},        // a hidden file's own
      {"ADDENDA/.SMITH.ECA." + ended + ".a1B2c3", 0, true},          // a sub-folder
      {running_leaf, 0, false},                                      // a replace running now
      {".SMITH.ECA." + elsewhere + ".a1B2c3", two_days_ago, false},  // another workstation's
      {".SMITH.ECA.a1B2c3", two_days_ago, true},                     // an older build's, a day old
      {".SMITH.ECA.a1B2c4", now - 3600, false},                      // an older build's, recent
      {".SMITH.ECA.intent", two_days_ago, false},                    // a hidden file named by a word
      {"SMITH.ECA." + ended + ".a1B2c3", 0, false},                  // not hidden: not ours
      {".SMITH.ECA." + ended + ".abc", 0, false},                    // not the pattern
      {".SMITH.ECA." + ended + "x.a1B2c3", 0, false},                // no owner, recent
      {"ADDENDA/DEEPER/.SMITH.ECA." + ended + ".a1B2c3", 0, false},  // two levels down
  };
  for (const Case& c : cases) {
    // This file already exists and is in use; writing to it here would spoil the replace that is
    // committed at the end.
    if (c.name == running_leaf) continue;
    put(c.name, "x");
    if (c.mtime) {
      const utimbuf times{c.mtime, c.mtime};
      ::utime(host(c.name).c_str(), &times);
    }
  }
  // This folder and the link below have names that fit the pattern in full, six-character endings
  // included, so only their kind can save them.
  fs::create_directories(host(".SMITH.ECA." + ended + ".folder"));
  fs::create_symlink("SMITH.ECA", host(".SMITH.ECA." + ended + ".link01"));
  // Five is the number of cases marked as removed, so a further file deleted by mistake would show
  // in the count too.
  EXPECT_EQ(dos::sweep_replace_leftovers("C:\\"), 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(host(c.name)), !c.removed);
  }
  EXPECT_TRUE(fs::is_directory(host(".SMITH.ECA." + ended + ".folder")));
  EXPECT_TRUE(fs::is_symlink(host(".SMITH.ECA." + ended + ".link01")));
  // The commit proves that the sweep left the running replace usable, not merely that its name was
  // still there.
  ASSERT_TRUE(running.write("new", 3));
  ASSERT_TRUE(running.commit());
  EXPECT_EQ(slurp(host("SMITH.ECA")), "new");
}

// kill -9 at any moment of saves that follow one another: each file is
// whole, old or new, and a sweep afterwards leaves no temporary file.
TEST_F(ReplaceTest, KilledAtAnyMomentFilesStayWholeAndTheSweepLeavesNothing) {
  const std::vector<std::string> targets = {"SMITH.ECA", "SMITH.ECAA", "A-1-1.ECD", "CUSTOM.PAK"};
  // Each version is one letter repeated, so a shortened file or a mixture of the two equals
  // neither.
  const std::string a(64 * 1024, 'a'), b(64 * 1024, 'b');
  for (const auto& t : targets) put(t, a);
  int runs = 0, left_behind = 0;
  // The pause before the kill varies with the run to hit different moments of a save: 500
  // microseconds for run 0, 8419 for run 1, 1338 for run 2, and never more than 15499.
  for (int run = 0; run < 40; ++run) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end, so the child never returns into the test runner; only the kill stops
      // it. It starts with b, because the files hold a on the first run.
      for (int n = 0;; ++n)
        for (const auto& t : targets) (void)dos::replace_file(t, bytes(n % 2 ? a : b));
    }
    ::usleep(static_cast<useconds_t>(500 + (run * 7919) % 15000));
    ::kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped nothing writes to the files any more, and its process id counts as
    // ended for the sweep.
    waitpid(child, &status, 0);
    ++runs;
    for (const auto& t : targets) {
      const std::string got = slurp(host(t));
      EXPECT_TRUE(got == a || got == b) << t << " after run " << run << ": " << got.size() << " bytes";
    }
  }
  // None of the targets starts with a dot, so each dotted name is a temporary file. There may be
  // none, if no kill fell in the middle of a save; the sweep's count must match either way.
  for (const auto& name : names()) left_behind += name[0] == '.';
  const int swept = dos::sweep_replace_leftovers("C:\\");
  EXPECT_EQ(swept, left_behind);
  size_t after = 0;
  for (const auto& name : names()) after += name[0] == '.';
  EXPECT_EQ(after, 0u);
  std::printf("kill -9 runs %d, temporary files left by them %d, after the sweep %zu\n", runs, left_behind, after);
}

}  // namespace
