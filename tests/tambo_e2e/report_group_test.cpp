// A report's whole group through the file selector: a report open in
// formpad stays where it is; the hidden files beside it, its PDF and photo
// folder go with it; a selector killed during an archive to another drive
// leaves every group whole after the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SuiteHome;

// A process that holds a report's claim, as a formpad that has it open does.
class ClaimHolder {
 public:
  explicit ClaimHolder(const fs::path& claim_file) {
    int ready[2], stop[2];
    if (::pipe(ready) != 0 || ::pipe(stop) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(stop[1]);
      ::close(ready[0]);
      const int fd = ::open(claim_file.c_str(), O_RDWR | O_CREAT, 0666);
      const bool held = fd >= 0 && plat::try_lock_byte(fd, 0) == plat::LockTry::kTaken;
      char c = held ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(stop[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
    stop_ = stop[1];
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(stop[0]);
  }
  ~ClaimHolder() {
    if (pid_ <= 0) return;
    ::close(stop_);
    ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  bool held_ = false;
};

class ReportGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = home.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    sample = SuiteHome::read_file(at("DATA/SAMPLE.ECA"));
    ASSERT_FALSE(sample.empty());
  }
  fs::path at(const std::string& rel) const { return home.tambo_dir() / rel; }
  // SMITH with every kind of file that belongs to it; name -> contents.
  std::map<std::string, std::string> smith_files() const {
    return {{"DATA/SMITH.ECA", sample},
            {"DATA/.SMITH.ECA.recovery", "unsaved changes"},
            {"DATA/.SMITH.ECA.saved-on-hangup", "note"},
            {"DATA/SMITH.ECK", "backup"},
            {"ADDENDA/SMITH.ECA", "addendum"},
            {"PICS/SMITH.ECP", "picture"},
            {"PDF/SMITH.PDF", "%PDF-1.5 report"},
            {"PHOTOS/SMITH/IMG_1.JPG", "photo 1"},
            {"PHOTOS/SMITH/IMG_2.JPG", "photo 2"}};
  }
  void make_smith() {
    for (const auto& [rel, bytes] : smith_files()) SuiteHome::write_file(at(rel), bytes);
  }
  // The files of SMITH's group that are where they were, by name.
  std::vector<std::string> present(const std::string& from = "SMITH", const std::string& to = "SMITH",
                                   const std::string& archive = "") const {
    std::vector<std::string> found;
    for (const auto& [rel, bytes] : smith_files()) {
      std::string name = rel;
      for (size_t p = 0; (p = name.find(from, p)) != std::string::npos; p += to.size())
        name.replace(p, from.size(), to);
      if (!archive.empty())
        name = archive + (name.rfind("DATA/", 0) == 0 || name.rfind("PICS/", 0) == 0 ? name.substr(5) : name);
      if (SuiteHome::read_file(at(name)) == bytes) found.push_back(name);
    }
    return found;
  }
  SuiteHome home;
  std::string sample;
};

TEST_F(ReportGroup, AReportOpenElsewhereIsNeitherMovedNorCopiedNorWrittenOver) {
  make_smith();
  SuiteHome::write_file(at("DATA/WHITE.ECA.keep"), "");  // so that DATA holds more than SMITH
  struct Case {
    const char* name;
    const char* holder;  // the claim file held
    const char* keys;    // after finding SMITH
    const char* message;
  };
  const Case cases[] = {
      {"archive", "DATA/.SMITH.ECA.claim", "<Del>", " Report in use on another workstation: nothing was changed."},
      {"rename", "DATA/.SMITH.ECA.claim", "<F6>", " Report in use on another workstation: nothing was changed."},
      {"copy", "DATA/.SMITH.ECA.claim", "<F7>", " Report in use on another workstation: nothing was changed."},
      // WHITE is open in formpad, new and never saved: no copy goes under it.
      {"rename onto a report open", "DATA/.WHITE.ECA.claim", "<F6>WHITE<Enter>",
       " WHITE.ECA is in use on another workstation: nothing was changed."},
      {"copy onto a report open", "DATA/.WHITE.ECA.claim", "<F7>WHITE<Enter>",
       " WHITE.ECA is in use on another workstation: nothing was changed."},
  };
  const std::vector<std::string> whole = present();
  ASSERT_EQ(whole.size(), smith_files().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimHolder formpad(at(c.holder));
    ASSERT_TRUE(formpad.held());
    auto run = home.run(std::string("SM") + c.keys + "<snap:after><Esc>");
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_EQ(run.snap("after").row(24), c.message) << run.snap("after").screen();
    EXPECT_EQ(present(), whole);
    EXPECT_FALSE(fs::exists(at("DATA/WHITE.ECA")));
    EXPECT_FALSE(fs::exists(at("ARCHIVE/SMITH.ECA")));
  }
  // Once formpad has let go, the rename goes ahead.
  auto run = home.run("SM<F6>WHITE<Enter><snap:after><Esc>");
  EXPECT_EQ(run.snap("after").row(24), " SMITH.ECA and its 5 companion files renamed to WHITE.ECA.");
}

TEST_F(ReportGroup, HiddenFilesPdfAndPhotoFolderGoWithTheReport) {
  struct Case {
    const char* name;
    const char* keys;  // after finding SMITH
    const char* message;
    std::string to, archive;  // where the group is afterwards
    bool copy;
  };
  const Case cases[] = {
      {"rename", "<F6>WHITE<Enter>", " SMITH.ECA and its 5 companion files renamed to WHITE.ECA.", "WHITE", "", false},
      {"copy", "<F7>JONES<Enter>", " SMITH.ECA and its 5 companion files copied to JONES.ECA.", "JONES", "", true},
      {"archive", "<Del>Y", " SMITH.ECA was moved to C:\\TAMBO\\ARCHIVE\\.", "SMITH", "ARCHIVE/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_smith();
    auto run = home.run(std::string("SM") + c.keys + "<snap:after><Esc>");
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_EQ(run.snap("after").row(24), c.message) << run.snap("after").screen();
    EXPECT_EQ(present("SMITH", c.to, c.archive).size(), smith_files().size()) << "not all at the target";
    EXPECT_EQ(present().size(), c.copy ? smith_files().size() : 0u) << "the source";
    fs::remove_all(at("ARCHIVE"));
    fs::create_directories(at("ARCHIVE"));
    for (const char* n : {"WHITE", "JONES"})
      for (const auto& [rel, bytes] : smith_files()) {
        std::string name = rel;
        name.replace(name.find("SMITH"), 5, n);
        fs::remove_all(at(name));
      }
  }
}

TEST_F(ReportGroup, UnsavedChangesOfTheNewNameAreNotTakenOver) {
  make_smith();
  // WHITE was never saved; formpad was killed, its changes wait for it.
  SuiteHome::write_file(at("DATA/.WHITE.ECA.recovery"), sample);
  auto run = home.run("SM<F6>WHITE<Enter><snap:after><Esc>");
  EXPECT_EQ(run.snap("after").row(24), " WHITE.ECA (not saved, recoverable) exists already: nothing was changed.")
      << run.snap("after").screen();
  EXPECT_EQ(present().size(), smith_files().size());
  EXPECT_EQ(SuiteHome::read_file(at("DATA/.WHITE.ECA.recovery")), sample);
}

// The archive on another drive (a copy and a removal there, not a rename),
// the selector and the loader killed after t ms, for t over the whole run.
TEST_F(ReportGroup, KillDuringAnArchiveToAnotherDriveLeavesTheGroupWholeAfterTheNextStart) {
  const fs::path d = home.home() / "D";
  fs::create_directories(d / "ARCHIVE");
  ASSERT_TRUE(home.set_config("C", home.c_drive().string() + "\nD = " + d.string()));
  ASSERT_TRUE(home.set_config("ARCPATH", "D:\\ARCHIVE\\"));
  auto big = [] { return std::string(3 << 20, 'p'); };
  auto lay_out = [&] {
    fs::remove_all(d / "ARCHIVE");
    fs::create_directories(d / "ARCHIVE");
    make_smith();
    for (int i = 3; i <= 6; ++i) SuiteHome::write_file(at("PHOTOS/SMITH/IMG_" + std::to_string(i) + ".JPG"), big());
  };
  auto archived = [&](const std::string& rel) {
    std::string name = rel.rfind("DATA/", 0) == 0 || rel.rfind("PICS/", 0) == 0 ? rel.substr(5) : rel;
    return d / "ARCHIVE" / name;
  };
  auto group = [&] {
    auto files = smith_files();
    for (int i = 3; i <= 6; ++i) files["PHOTOS/SMITH/IMG_" + std::to_string(i) + ".JPG"] = big();
    return files;
  };
  // How long an archive takes, not cut short.
  lay_out();
  const auto t0 = std::chrono::steady_clock::now();
  auto whole = home.run("SM<Del>Y<Esc>");
  const int total_ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  ASSERT_EQ(whole.exit_code, 0) << whole.output;
  ASSERT_TRUE(fs::exists(archived("PHOTOS/SMITH/IMG_6.JPG"))) << whole.output;

  int runs = 0, split = 0, lost = 0, temps = 0, undone = 0;
  const int kRuns = 30;
  for (int i = 0; i < kRuns; ++i) {
    const int after_ms = total_ms * i / kRuns;
    SCOPED_TRACE(after_ms);
    lay_out();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      ::setenv("TMPDIR", home.home().c_str(), 1);  // the loader's private folder goes with the home
      (void)home.run("SM<Del>Y<Esc>");
      ::_exit(0);
    }
    ::setpgid(pid, pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The next start puts back what was cut short.
    auto next = home.run("<snap:start><Esc>");
    ASSERT_EQ(next.exit_code, 0) << next.output;
    if (next.snap("start").row(24).find("cut short was undone") != std::string::npos) ++undone;
    int here = 0, there = 0;
    for (const auto& [rel, bytes] : group()) {
      const bool in_data = SuiteHome::read_file(at(rel)) == bytes;
      const bool in_archive = SuiteHome::read_file(archived(rel)) == bytes;
      here += in_data;
      there += in_archive;
      if (!in_data && !in_archive) ++lost;
    }
    const int n = static_cast<int>(group().size());
    ++runs;
    if (!((here == n && there == 0) || (here == 0 && there == n))) ++split;
    for (const fs::path& top : {home.c_drive(), d})
      for (const auto& e : fs::recursive_directory_iterator(top)) {
        const std::string leaf = e.path().filename().string();
        if (leaf.find(".group-") != std::string::npos) ++temps;
      }
  }
  std::printf(
      "kill -9 during an archive to another drive: %d runs (%d undone at the next start), %d groups split, "
      "%d files lost, %d temporary files left\n",
      runs, undone, split, lost, temps);
  EXPECT_EQ(split, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(temps, 0);
}

}  // namespace
