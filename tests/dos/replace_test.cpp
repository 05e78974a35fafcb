// The safe file replace: what ends up on disk when it works, when it is
// refused and when it is cut short.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>

#include <algorithm>
#include <vector>

#include "platform/safe_replace.h"
#include "tests/dos/dos_fixture.h"

namespace {

// Runs the replace calls on files in the fixture's folder, then compares contents, modes and
// directory listings on the host side. Tests hand over DOS names such as C:\NEW.DAT and read back
// through host(), so a check doesn't pass merely because the DOS layer agrees with itself.
// Refusals are judged by the return value, last_error() and its reason, read straight after the
// call. names() closes most scenarios, since a leftover temporary shows up there as an extra
// entry.
class ReplaceTest : public DosTest {
 protected:
  std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
  // Every name in the folder, to see that no temporary file is left behind.
  std::vector<std::string> names(const std::string& rel = "") const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(host(rel))) out.push_back(e.path().filename());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with literal lists. The order is by byte: capitals come first, as in NEW.DAT before old.dat.
    std::sort(out.begin(), out.end());
    return out;
  }
  static mode_t mode_of(const std::string& path) {
    // Zeroed first, so a failed stat yields mode 0 and the comparison in the test fails instead of
    // reading garbage.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Drops the file type bits; the permission, setuid, setgid and sticky bits remain.
    return st.st_mode & 07777;
  }
};

TEST_F(ReplaceTest, NewAndExistingFiles) {
  ASSERT_EQ(dos::replace_file("C:\\NEW.DAT", bytes("one")), 0);
  EXPECT_EQ(slurp(host("NEW.DAT")), "one");
  // The umask can only be read by setting it, so it is set and put back at once. It belongs to the
  // whole process.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // With a umask of 022 this expects 0644.
  EXPECT_EQ(mode_of(host("NEW.DAT")), 0666 & ~mask);

  // An existing file keeps its host name, its mode and its DOS attributes.
  put("old.dat", "before");
  ::chmod(host("old.dat").c_str(), 0640);
  // Both halves are needed: the call must succeed and the attribute must really be on the host
  // file. Where the file system holds no user attributes, the later attribute check is skipped.
  // With a null buffer and size 0, getxattr just returns the value's length.
  const bool xattrs = dos::set_attributes("OLD.DAT", dos::kHidden | dos::kArchive) == 0 &&
                      ::getxattr(host("old.dat").c_str(), "user.DOSATTRIB", nullptr, 0) > 0;
  ASSERT_EQ(dos::replace_file("old.dat", bytes("after")), 0);
  EXPECT_EQ(slurp(host("old.dat")), "after");
  // Under the common umask 022 a new file would get 0644, so 0640 shows that the old mode was
  // carried over.
  EXPECT_EQ(mode_of(host("old.dat")), 0640u);
  if (xattrs) {
    uint8_t attr = 0;
    ASSERT_EQ(dos::get_attributes("OLD.DAT", attr), 0);
    EXPECT_EQ(attr, dos::kHidden | dos::kArchive);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"NEW.DAT", "old.dat"}));
}

TEST_F(ReplaceTest, RefusedTargetsStayAsTheyWere) {
  put("RO.DAT", "keep");
  ::chmod(host("RO.DAT").c_str(), 0444);
  fs::create_directories(host("ADIR"));
  // PRN is sent to a host file so that a write slipping through to the device would leave a
  // visible printer.out.
  dos::map_device("PRN", "file:" + base_ + "/printer.out");
  struct Case {
    const char* path;
    dos::ReplaceOptions options;
    uint16_t error;
    const char* reason;
  };
  // Used on RO.DAT, which is read-only as well: the expected kFileExists shows that create-only is
  // decided ahead of the read-only refusal.
  dos::ReplaceOptions create_only;
  create_only.create_only = true;
  // The LPT1.TXT row checks that a device name is still recognised with an extension and behind a
  // ".." step.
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
  const std::string big(10000, 'x');
  struct Case {
    long fail_after;
    bool before_rename;
  };
  // The limits cover nothing written, one byte, 4096 bytes and 9999, one short of the full 10000.
  // The last case fails after the writing and before the rename, so it expects kWriteFault instead
  // of kDiskFull.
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
    // R.DAT and the temporary beside it. Both lie in one folder, and a rename can't cross file
    // systems.
    EXPECT_EQ(names().size(), 2u);
  }
  // The destructor of the uncommitted replacer has removed its temporary.
  EXPECT_EQ(names(), std::vector<std::string>{"R.DAT"});
  dos::FileReplacer r;
  ASSERT_TRUE(r.begin("R.DAT"));
  ASSERT_TRUE(r.write("new", 3));
  ASSERT_TRUE(r.commit());
  EXPECT_EQ(slurp(host("R.DAT")), "new");
  // A committed replacer takes no more data, and the refused write must not start another
  // temporary.
  EXPECT_FALSE(r.write("more", 4));
  EXPECT_EQ(names(), std::vector<std::string>{"R.DAT"});
}

TEST_F(ReplaceTest, HostFilesAndCreateOnly) {
  const std::string file = base_ + "/conf.ini";
  dos::ReplaceOptions create_only;
  create_only.create_only = true;
  create_only.new_mode = 0600;
  // The file doesn't exist yet, so create-only succeeds here and new_mode applies. The same call
  // fails just below because the file is now there.
  ASSERT_EQ(dos::replace_host_file(file, bytes("a=1\n"), create_only), 0);
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(dos::replace_host_file(file, bytes("a=2\n"), create_only), -1);
  EXPECT_EQ(dos::last_error(), dos::kFileExists);
  EXPECT_EQ(slurp(file), "a=1\n");
  ASSERT_EQ(dos::replace_host_file(file, bytes("a=3\n")), 0);
  EXPECT_EQ(slurp(file), "a=3\n");
  // Through a link the linked file is replaced and the link stays.
  fs::create_symlink(file, base_ + "/link.ini");
  ASSERT_EQ(dos::replace_host_file(base_ + "/link.ini", bytes("a=4\n")), 0);
  EXPECT_TRUE(fs::is_symlink(base_ + "/link.ini"));
  // Read by the file's own path, not through the link, to prove that the new text reached the
  // target.
  EXPECT_EQ(slurp(file), "a=4\n");
}

TEST_F(ReplaceTest, StaleTemporariesOfOneFileAreRemovedWhenOlder) {
  put("SMITH.ECA", "report");
  const std::vector<std::string> own_stale = {".SMITH.ECA.a1B2c3", ".SMITH.ECA.ZZZZZZ"};
  const std::vector<std::string> kept = {
      ".SMITH.ECA.new001",  // newer than the cut-off: a save running now
      ".SMITH.ECA.abc",     // not the pattern
      ".SMITH.ECA.ab-def",  // not the pattern
      ".JONES.ECA.a1B2c3",  // another report's
      "SMITH.ECA.a1B2c3",   // not hidden: not ours
  };
  const time_t now = ::time(nullptr);
  for (const auto& n : own_stale) put(n, "x");
  for (const auto& n : kept) put(n, "x");
  const utimbuf old_times{now - 100, now - 100};
  for (const auto& n : own_stale) ::utime(host(n).c_str(), &old_times);
  // Starts at 1 so that .new001 keeps its fresh time. The others are made as old as the stale
  // ones, so only their names can save them.
  for (size_t i = 1; i < kept.size(); ++i) ::utime(host(kept[i]).c_str(), &old_times);
  // The cut-off of now - 10 lies between the aged files at now - 100 and the one just written.
  EXPECT_EQ(dos::remove_stale_replace_temps("SMITH.ECA", now - 10), 2);
  for (const auto& n : own_stale) EXPECT_FALSE(fs::exists(host(n))) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(host(n))) << n;
  EXPECT_TRUE(dos::is_replace_temp(".SMITH.ECA.a1B2c3", "SMITH.ECA"));
  // Five characters after the last dot; the pattern wants six.
  EXPECT_FALSE(dos::is_replace_temp(".SMITH.ECA.a1B2c", "SMITH.ECA"));
}

}  // namespace
