// Saves on a drive that is full to the last byte: a small tmpfs mounted as
// drive C: of a real installation, formpad on a real terminal through the
// loader. Every save road keeps the old file, says why nothing was saved
// and keeps the changes, which a save writes once there is room again.
// Mounting needs root; elsewhere the tests are skipped.
#ifdef HAVE_VTERM
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/formpad_terminal.h"
#include "tests/support/pty_session.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PtySession;

constexpr const char* kF1 = "\x1bOP";
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF3 = "\x1bOR";
constexpr const char* kF6 = "\x1b[17~";

class FullDisk : public ::testing::Test {
 public:
  fs::path report() const { return home_.data_file("SMITH.ECA"); }
  fs::path addendum() const { return home_.tambo_dir() / "ADDENDA" / "SMITH.ECA"; }
  fs::path library() const { return home_.tambo_dir() / "DOCS" / "A-1-1.ECD"; }

 protected:
  void SetUp() override {
    auto first = home_.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    // A saved report, and a document library for its first field.
    auto made = home_.run("Old value<F6><F6><F6><F1><F3><Esc>", {"C:\\TAMBO\\FORMPAD.EXE", "SMITH.ECA"});
    ASSERT_EQ(made.exit_code, 0) << made.output;
    ASSERT_TRUE(fs::exists(library()));

    // Drive C: moves onto a file system of its own, one megabyte.
    drive_ = home_.c_drive();
    const fs::path aside = home_.home() / "C-aside";
    fs::rename(drive_, aside);
    fs::create_directory(drive_);
    if (::mount("tmpfs", drive_.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
      const int err = errno;
      fs::remove(drive_);
      fs::rename(aside, drive_);
      GTEST_SKIP() << "no small file system to fill here: " << std::strerror(err);
    }
    mounted_ = true;
    fs::copy(aside, drive_, fs::copy_options::recursive);
    fill();
  }
  void TearDown() override {
    if (mounted_) ::umount2(drive_.c_str(), MNT_DETACH);
  }

  // The drive full to its last byte.
  void fill() {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<char> block(4096, 'x');
    for (size_t n = block.size(); n > 0;) {
      if (::write(fd, block.data(), n) < 0) {
        if (errno != ENOSPC) break;
        n /= 2;
      }
    }
    ::close(fd);
  }
  void make_room() { fs::remove(filler()); }

  std::unique_ptr<PtySession> start_formpad() { return testsupport::formpad_on_terminal(home_, "SMITH.ECA"); }

  fs::path filler() const { return drive_ / "FILLER"; }

  testsupport::SuiteHome home_;
  fs::path drive_;
  bool mounted_ = false;
};

// One step of a dialogue: keys to send, then a text to wait for on screen.
struct Step {
  std::string send;
  std::string shown;
};

// Each save road on the full disk (the old file stays, the cause is on the
// screen, the changes stay on it), then the same save with room again.
TEST_F(FullDisk, EverySaveRoadKeepsTheOldFileNamesTheCauseAndKeepsTheChanges) {
  struct Case {
    const char* road;
    std::vector<Step> full;
    fs::path (FullDisk::*file)() const;
    std::vector<Step> with_room;
    std::string saved;  // in the file at the end
  };
  const std::string not_saved = "Report not saved: drive C: is full (0 bytes free, ";
  const Case cases[] = {
      {"F2 in a field",
       {{"New ", "New Old value"},
        {kF2, "Disk Full!: A=Abort/R=Retry"},
        {"a", not_saved},
        {"\r", "A-1-1"}},
       &FullDisk::report,
       {{kF2, ""}, {std::string(kF1) + kF3, "Reports in"}},
       "New Old value"},
      {"leaving with F3",
       {{"New ", "New Old value"},
        {std::string(kF1) + kF3, "Disk Full!: A=Abort/R=Retry"},
        {"a", not_saved},
        {"\r", "Exit Without Saving? (Y/N)"},
        {"n", "New Old value"}},
       &FullDisk::report,
       {{std::string(kF1) + kF3, "Reports in"}},
       "New Old value"},
      {"F2 in the addendum editor",
       {{std::string(kF1) + "\x1b" "a\r", "Remaining Lines"},
        {"Roof replaced", "Roof replaced"},
        {kF2, "Error writing C:\\TAMBO\\ADDENDA\\SMITH.ECA:  A=Abort/R=Retry"},
        {"", "Disk full"},
        {"a", "Addendum not saved: Disk full."},
        {"\r", "Disk Full!: A=Abort/R=Retry"},
        {"a", not_saved},
        {"\r", "Roof replaced"}},
       &FullDisk::addendum,
       // F3 leaves the editor, then the sections menu, then formpad.
       {{std::string(kF3) + kF3 + kF3, "Reports in"}},
       "Roof replaced"},
      {"F6 F6 F6 into the library",
       {{"New ", "New Old value"},
        {std::string(kF6) + kF6 + kF6, "Document not saved: Disk full"},
        {"\r", "New Old value"}},
       &FullDisk::library,
       {{std::string(kF6) + kF6 + kF6, "<Doc saved as 2>"}, {std::string(kF1) + kF3, "Reports in"}},
       "New Old value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    if (!fs::exists(filler())) fill();
    const fs::path file = (this->*c.file)();
    const std::string before = testsupport::SuiteHome::read_file(file);
    auto p = start_formpad();
    ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
    for (const Step& s : c.full) {
      p->send(s.send);
      ASSERT_TRUE(p->wait_for_text(s.shown)) << s.shown << "\n" << p->screen_text();
    }
    EXPECT_EQ(testsupport::SuiteHome::read_file(file), before) << "the old file changed";
    make_room();
    for (const Step& s : c.with_room) {
      p->send(s.send);
      ASSERT_TRUE(p->wait_for_text(s.shown)) << s.shown << "\n" << p->screen_text();
    }
    EXPECT_NE(testsupport::SuiteHome::read_file(file).find(c.saved), std::string::npos) << "not saved with room";
  }
}

// A hang-up on the full drive: nothing can be saved there, so there is no
// note; the changes wait in the user's state folder and are offered back at
// the next start.
TEST_F(FullDisk, AHangUpKeepsTheChangesElsewhereForTheNextStart) {
  const std::string before = testsupport::SuiteHome::read_file(report());
  const fs::path aside = home_.home() / ".local/state/tambo/recovery";
  auto p = start_formpad();
  ASSERT_TRUE(p->wait_for_text("A-1-1")) << p->screen_text();
  p->send("New ");
  ASSERT_TRUE(p->wait_for_text("New Old value")) << p->screen_text();
  ::kill(p->pid(), SIGHUP);
  p->wait_exit(10000);
  p.reset();
  EXPECT_EQ(testsupport::SuiteHome::read_file(report()), before);
  EXPECT_FALSE(fs::exists(report().parent_path() / ".SMITH.ECA.saved-on-hangup"));
  ASSERT_TRUE(fs::is_directory(aside));
  EXPECT_FALSE(fs::is_empty(aside));

  make_room();
  auto again = start_formpad();
  ASSERT_TRUE(again->wait_for_text("Recover unsaved changes <Y/N>?")) << again->screen_text();
  again->send("Y");
  ASSERT_TRUE(again->wait_for_text("New Old value")) << again->screen_text();
  again->send(std::string(kF1) + kF3);
  ASSERT_TRUE(again->wait_for_text("Reports in")) << again->screen_text();
  const auto values = testsupport::report_values(testsupport::SuiteHome::read_file(report()));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0], "New Old value");
  EXPECT_TRUE(fs::is_empty(aside));
}

}  // namespace
#endif
