// The suite's drive C served by a real Samba server (smbd started by the
// test with the office configuration of docs/office-share.smb.conf), with
// smbclient as another workstation: names, bytes, the hidden marks both
// ways, byte-range locks. This machine's programs work on the shared folder
// itself, as on the file server; TAMBO_REMOTE_C=1 makes it a network drive
// for them, so that they claim and mark what they open.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos.h"
#include "shared/runtime.h"
#include "tests/support/pty_session.h"
#include "tests/support/samba_records.h"
#include "tests/support/samba_server.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::bin;
using testsupport::PtySession;
using testsupport::SambaServer;
using testsupport::SuiteHome;

class SambaShare : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = home_.run("<Esc>");  // provisions the installation
    ASSERT_EQ(first.exit_code, 0) << first.output;
    smb_ = std::make_unique<SambaServer>(home_.c_drive());
    if (!smb_->missing().empty()) GTEST_SKIP() << smb_->missing();
    ASSERT_EQ(smb_->start_error(), "");
    ::setenv("TAMBO_REMOTE_C", "1", 1);
  }
  void TearDown() override {
    for (const char* v : {"TAMBO_REMOTE_C", "TAMBO_REMOTE_D", "TAMBO_STALE_CLAIMS", "TAMBO_DOS_SHARED_C"})
      ::unsetenv(v);
    dos::unmap_all_drives();
  }

  // formpad on a report through the loader, on a terminal.
  std::unique_ptr<PtySession> start_formpad(const std::string& report) {
    const std::string home = home_.home().string();
    return std::make_unique<PtySession>([home, report] {
      ::setenv("HOME", home.c_str(), 1);
      ::unsetenv("XDG_CONFIG_HOME");
      ::unsetenv("XDG_DATA_HOME");
      ::setenv("TAMBO_TIME", "2026-12-22 10:00:00", 1);
      if (::chdir(home.c_str()) != 0) return 127;
      const std::string tambo = bin("tambo");
      std::vector<char*> argv = {const_cast<char*>(tambo.c_str()), const_cast<char*>("C:\\TAMBO\\FORMPAD.EXE"),
                                 const_cast<char*>(report.c_str()), nullptr};
      ::execv(argv[0], argv.data());
      return 127;
    });
  }
  // Another formpad on the report, headless: what row 23 says at first.
  // Refused, it waits for a key and goes back to the selector; let in, it
  // leaves with F1, F3.
  std::string second_formpad(const std::string& report, bool refused) {
    auto run = home_.run(refused ? "<snap:first><Enter><Esc>" : "<snap:first><F1><F3><Esc>",
                         {"C:\\TAMBO\\FORMPAD.EXE", report});
    return run.has_snap("first") ? run.snap("first").row(22) : "<no screen> " + run.output;
  }
  std::string client_get(const std::string& name) {
    const fs::path local = home_.home() / "got.bin";
    fs::remove(local);
    std::string out;
    if (!smb_->client("get " + name + " " + local.string(), out)) return "<get failed> " + out;
    return SuiteHome::read_file(local);
  }
  void map_drive_c() {
    dos::unmap_all_drives();
    dos::map_drive('C', home_.c_drive().string());
    ASSERT_TRUE(dos::set_current_drive('C'));
  }

  SuiteHome home_;
  std::unique_ptr<SambaServer> smb_;
};

// A report a workstation puts under a lower-case name lands under the
// upper-case one and opens; while formpad has it open the workstation sees
// it hidden, after formpad has saved and left it is not, and what formpad
// saved reads back through the share byte for byte, Samba's record (its
// creation time) kept.
TEST_F(SambaShare, NamesBytesAndTheMarkOfAnOpenReport) {
  const std::string sample = SuiteHome::read_file(home_.data_file("SAMPLE.ECA"));
  ASSERT_FALSE(sample.empty());
  std::string out;
  ASSERT_TRUE(smb_->client("put " + home_.data_file("SAMPLE.ECA").string() + " tambo/data/smb1.eca", out)) << out;
  EXPECT_TRUE(fs::exists(home_.data_file("SMB1.ECA"))) << "default case = upper";
  const std::string created = smb_->create_time("TAMBO\\DATA\\SMB1.ECA");
  EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\SMB1.ECA"), "A");

  EXPECT_EQ(SuiteHome::read_file(home_.data_file("SMB1.ECA")), sample);
  const auto inode = [&] {
    struct stat st {};
    return ::stat(home_.data_file("SMB1.ECA").c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  const ino_t before = inode();

  auto fp = start_formpad("SMB1.ECA");
  ASSERT_TRUE(fp->wait_for_text("A-1-1")) << fp->screen_text();
  EXPECT_EQ(smb_->attributes("tambo\\data\\smb1.eca"), "HA") << "the open report's mark";
  fp->send("\x1bOP\x1bOR");  // F1, F3: save and leave
  ASSERT_TRUE(fp->wait_for_text("Reports in")) << fp->screen_text();
  fp->send("\x1b");
  fp->wait_exit(5000);

  EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\SMB1.ECA"), "A") << "the mark goes with formpad";
  EXPECT_EQ(smb_->create_time("TAMBO\\DATA\\SMB1.ECA"), created);
  ASSERT_NE(inode(), before) << "formpad saved nothing (a save puts a new file in place)";
  const std::string saved = SuiteHome::read_file(home_.data_file("SMB1.ECA"));
  EXPECT_EQ(client_get("tambo/data/Smb1.Eca"), saved);
}

// A library the suite claims is hidden for the workstations until it is
// released; the claim keeps Samba's record (creation time, archive).
TEST_F(SambaShare, ALibraryClaimSeenByTheWorkstation) {
  std::string out;
  const fs::path lib = home_.home() / "lib.ecd";
  SuiteHome::write_file(lib, "library");
  ASSERT_TRUE(smb_->client("put " + lib.string() + " tambo/data/ercca.ecd", out)) << out;
  const std::string created = smb_->create_time("TAMBO\\DATA\\ERCCA.ECD");
  map_drive_c();
  {
    sys::Runtime rt;
    ASSERT_TRUE(rt.claim_file("C:\\TAMBO\\DATA\\ERCCA.ECD"));
    EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\ERCCA.ECD"), "HA");
    ASSERT_TRUE(rt.release_file("C:\\TAMBO\\DATA\\ERCCA.ECD"));
    EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\ERCCA.ECD"), "A");
    EXPECT_EQ(smb_->create_time("TAMBO\\DATA\\ERCCA.ECD"), created);
  }
}

// Each change of the attributes a workstation makes gives the record smbd
// writes (version 5: the word as the client set it, the creation time of
// the file's first record kept), and the suite reads hidden, system and
// archive from it. The read-only mark lives in the record only (the file
// stays writable on the server), so the suite does not see it.
TEST_F(SambaShare, TheRecordsSmbdWritesForAWorkstationsChanges) {
  namespace rec = testsupport::samba_records;
  std::string out;
  const fs::path lib = home_.home() / "lib.ecd";
  SuiteHome::write_file(lib, "library");
  ASSERT_TRUE(smb_->client("put " + lib.string() + " tambo/data/marks.ecd", out)) << out;
  const fs::path file = home_.data_file("MARKS.ECD");
  const auto stored = [&] {
    std::string v(256, '\0');
    const ssize_t n = ::getxattr(file.c_str(), "user.DOSATTRIB", v.data(), v.size());
    v.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return v;
  };
  const std::string first = stored();
  ASSERT_EQ(first.size(), 24u) << "a version 5 record";
  const std::string created = first.substr(16);
  EXPECT_EQ(first, rec::v5("20").substr(0, 16) + created) << "put: archive";
  struct Case {
    const char* setmode;
    const char* word;  // the record's attribute word, low byte
    uint8_t suite;     // what the suite reads
  };
  const Case cases[] = {
      {"+h", "22", dos::kHidden | dos::kArchive},
      {"+s", "26", dos::kHidden | dos::kSystem | dos::kArchive},
      {"-a", "06", dos::kHidden | dos::kSystem},
      {"+r", "07", dos::kHidden | dos::kSystem},
      {"-r", "06", dos::kHidden | dos::kSystem},
      {"-h", "04", dos::kSystem},
      {"-s", "00", 0},
      {"+a", "20", dos::kArchive},
      {"+hsa", "26", dos::kHidden | dos::kSystem | dos::kArchive},
      {"+rhsa", "27", dos::kHidden | dos::kSystem | dos::kArchive},
      {"-rhsa", "00", 0},
      {"+rh", "03", dos::kHidden},
  };
  map_drive_c();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setmode);
    ASSERT_TRUE(smb_->client(std::string("setmode tambo/data/marks.ecd ") + c.setmode, out)) << out;
    const std::string want = rec::v5(c.word).substr(0, 16) + created;
    EXPECT_EQ(rec::hex(stored()), rec::hex(want));
    uint8_t attr = 0xFF;
    ASSERT_EQ(dos::get_attributes("C:\\TAMBO\\DATA\\MARKS.ECD", attr), 0);
    EXPECT_EQ(attr, c.suite);
  }
}

// The suite's change of a mark in each version of Samba's record is what
// smbd shows its client, the creation time the record keeps included.
TEST_F(SambaShare, MarksChangedInEveryRecordVersion) {
  namespace rec = testsupport::samba_records;
  struct Case {
    const char* what;
    std::string record;  // hidden and archive
    bool timed;          // smbd takes the creation time from it
  };
  // smbd 4.17 takes no times from a version 2 record (the file's own stand in).
  const Case cases[] = {
      {"version 5 (smbd's own)", rec::v5("22"), true},        {"version 4", rec::bytes(rec::kV4HiddenArchive), true},
      {"version 3", rec::bytes(rec::kV3HiddenArchive), true}, {"version 2", rec::bytes(rec::kV2HiddenArchive), false},
      {"version 1", rec::bytes(rec::kV1HiddenArchive), true},
  };
  map_drive_c();
  const fs::path file = home_.data_file("REC.ECD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SuiteHome::write_file(file, "library");
    ASSERT_EQ(::setxattr(file.c_str(), "user.DOSATTRIB", c.record.data(), c.record.size(), 0), 0);
    EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\REC.ECD"), "HA");
    const std::string created = smb_->create_time("TAMBO\\DATA\\REC.ECD");
    uint8_t attr = 0;
    ASSERT_EQ(dos::get_attributes("C:\\TAMBO\\DATA\\REC.ECD", attr), 0);
    EXPECT_EQ(attr, dos::kHidden | dos::kArchive);
    ASSERT_EQ(dos::set_attributes("C:\\TAMBO\\DATA\\REC.ECD", dos::kSystem), 0);  // a shorter text: the record moves
    EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\REC.ECD"), "S");
    if (c.timed) {
      EXPECT_EQ(smb_->create_time("TAMBO\\DATA\\REC.ECD"), created);
    }
    fs::remove(file);
  }
  // A read-only mark a Windows user set stays in the record through the
  // suite's claim and release of the (still writable) file.
  SuiteHome::write_file(file, "library");
  std::string out;
  ASSERT_TRUE(smb_->client("setmode tambo/data/rec.ecd +r", out)) << out;
  ASSERT_EQ(smb_->attributes("TAMBO\\DATA\\REC.ECD"), "R");
  {
    sys::Runtime rt;
    ASSERT_TRUE(rt.claim_file("C:\\TAMBO\\DATA\\REC.ECD"));
    EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\REC.ECD"), "RH");
    ASSERT_TRUE(rt.release_file("C:\\TAMBO\\DATA\\REC.ECD"));
  }
  EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\REC.ECD"), "R");
}

// A hidden mark a workstation sets through Samba (a DOS program's claim)
// counts where the drive is said to be shared with DOS or Windows
// workstations, or with TAMBO_STALE_CLAIMS=honour; otherwise it is a mark
// no lock backs, taken over and cleared.
TEST_F(SambaShare, AWorkstationsMarkCounts) {
  std::string out;
  ASSERT_TRUE(smb_->client("setmode tambo/data/sample.eca +h", out)) << out;
  ASSERT_TRUE(smb_->client("put " + home_.data_file("SAMPLE.ECA").string() + " tambo/data/doslib.ecd", out)) << out;
  ASSERT_TRUE(smb_->client("setmode tambo/data/doslib.ecd +h", out)) << out;
  const std::string config = SuiteHome::read_file(home_.config_file());
  struct Case {
    const char* what;
    const char* stale;      // TAMBO_STALE_CLAIMS
    bool dos_workstations;  // tambo.ini [dos workstations] C = yes
    bool counts;
  };
  const Case cases[] = {
      {"TAMBO_STALE_CLAIMS=honour", "honour", false, true},
      {"[dos workstations] C = yes", nullptr, true, true},
      {"neither: taken over", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stale) ::setenv("TAMBO_STALE_CLAIMS", c.stale, 1);
    SuiteHome::write_file(home_.config_file(),
                          c.dos_workstations ? config + "\n[dos workstations]\nC = yes\n" : config);
    const std::string row = second_formpad("SAMPLE.ECA", c.counts);
    if (c.counts) {
      EXPECT_EQ(row, "Report in use on another workstation");
      EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\SAMPLE.ECA"), "H");
    } else {
      EXPECT_NE(row, "Report in use on another workstation");
      EXPECT_EQ(smb_->attributes("TAMBO\\DATA\\SAMPLE.ECA"), "") << "the stale mark cleared";
    }
    // The library claims count the same marks (the loader passes the drive's setting on).
    if (c.dos_workstations) ::setenv("TAMBO_DOS_SHARED_C", "1", 1);
    map_drive_c();
    {
      sys::Runtime rt;
      EXPECT_EQ(rt.claim_file("C:\\TAMBO\\DATA\\DOSLIB.ECD"), !c.counts);
    }
    ::unsetenv("TAMBO_STALE_CLAIMS");
    ::unsetenv("TAMBO_DOS_SHARED_C");
  }
}

// A workstation's byte-range lock lands on the file as a lock the kernel
// holds for smbd: a region lock of the suite on the same bytes is refused.
// The claims lock a byte far beyond any data, which a DOS program's record
// locks never reach: its locks and the suite's claims do not meet, unless a
// workstation locks that very byte: then the first to take it has it, the
// workstation's lock waiting for the suite's claim to end.
TEST_F(SambaShare, AWorkstationsByteRangeLock) {
  std::string out;
  const fs::path lib = home_.home() / "lib.ecd";
  SuiteHome::write_file(lib, std::string(4096, 'x'));
  ASSERT_TRUE(smb_->client("put " + lib.string() + " tambo/data/locked.ecd", out)) << out;
  testsupport::SmbSession ws(*smb_);
  const std::string fnum = ws.open("TAMBO/DATA/LOCKED.ECD") /* POSIX names: case counts */;
  ASSERT_FALSE(fnum.empty()) << ws.pending();
  ASSERT_TRUE(ws.lock(fnum, "0", "1000")) << ws.pending();

  map_drive_c();
  const int h = dos::open("C:\\TAMBO\\DATA\\LOCKED.ECD", 2);
  ASSERT_GE(h, 0);
  EXPECT_NE(dos::lock_region(h, 0x10, 1), 0) << "the workstation's lock is on the file";
  EXPECT_EQ(dos::lock_region(h, 0x2000, 1), 0) << "beyond it the file is free";
  dos::unlock_region(h, 0x2000, 1);
  dos::close(h);
  {
    sys::Runtime rt;
    EXPECT_TRUE(rt.claim_file("C:\\TAMBO\\DATA\\LOCKED.ECD")) << "a record lock is not a claim";
    // The workstation's lock of the claim's byte (smbclient asks for one
    // that waits) waits for the claim, and has the byte once it is released.
    EXPECT_FALSE(ws.lock(fnum, "4000000000000010", "1", 1500)) << "the suite's claim is on the file";
    EXPECT_TRUE(rt.release_file("C:\\TAMBO\\DATA\\LOCKED.ECD"));
    EXPECT_EQ(ws.wait_for("lock failed|lock-done"), "lock-done") << ws.pending();
  }
  {
    sys::Runtime rt;
    EXPECT_FALSE(rt.claim_file("C:\\TAMBO\\DATA\\LOCKED.ECD")) << "the claim's byte is the workstation's";
  }
}

// Two workstations' formpads on one report, the second on a Linux
// workstation that mounts the share through FUSE (smbnetfs) as its drive D
// with the data folders, its programs on its own drive C: it sees the
// first one's mark through the mount and is refused.
TEST_F(SambaShare, TwoFormpadsOneThroughAFuseMount) {
  auto first = start_formpad("SAMPLE.ECA");
  ASSERT_TRUE(first->wait_for_text("A-1-1")) << first->screen_text();
  ASSERT_EQ(smb_->attributes("TAMBO\\DATA\\SAMPLE.ECA"), "H");
  testsupport::SmbnetfsMount mount(*smb_);
  if (!mount.missing().empty()) GTEST_SKIP() << mount.missing();
  ASSERT_EQ(mount.error(), "");
  const fs::path report = mount.share() / "TAMBO/DATA/SAMPLE.ECA";
  ASSERT_TRUE(fs::exists(report));
  char value[64];
  if (::getxattr(report.c_str(), "user.DOSATTRIB", value, sizeof value) < 0) {
    const int err = errno;
    // Nor does it carry locks: that workstation's formpad opens the report
    // (docs/claims.md, what is not safe).
    GTEST_SKIP() << "smbnetfs carries no extended attributes here (" << std::strerror(err)
                 << "): a formpad there cannot see the other one's claim";
  }
  // The second workstation: its programs on its own drive C, the data
  // folders on drive D, the share through the mount.
  const std::string config = SuiteHome::read_file(home_.config_file());
  const size_t at = config.find("[drives]\n");
  ASSERT_NE(at, std::string::npos) << config;
  SuiteHome::write_file(home_.config_file(), config.substr(0, at + 9) + "D = " + mount.share().string() + "\n" +
                                                 config.substr(at + 9) + "\n[dos workstations]\nD = yes\n");
  ASSERT_TRUE(home_.set_config("DATPATH", "D:\\TAMBO\\DATA\\"));
  ASSERT_TRUE(home_.set_config("ADDPATH", "D:\\TAMBO\\ADDENDA\\"));
  ::setenv("TAMBO_REMOTE_D", "1", 1);
  EXPECT_EQ(second_formpad("SAMPLE.ECA", true), "Report in use on another workstation");
  ::unsetenv("TAMBO_REMOTE_D");
  SuiteHome::write_file(home_.config_file(), config);
  first->send("\x1bOR\x1b");  // F3, Esc
  first->wait_exit(5000);
}

}  // namespace
#endif
