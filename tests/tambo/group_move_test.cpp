// Moving a report's group of files all or nothing: what undoing finds and
// does, the intent record, and kills at every change (the process kills
// itself just before its k-th change; the next start undoes the rest).
#include "tambo/group_move.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fd.h"

namespace fs = std::filesystem;
using namespace tambo::group;

namespace {

TEST(GroupMove, UndoActionsForWhatIsFound) {
  using A = Action;
  struct Case {
    const char* name;
    Op op;
    bool across;
    Seen seen;
    std::vector<Action> undo;
  };
  const Case cases[] = {
      {"not begun", Op::kMove, false, {true, false, false, false, false}, {}},
      {"renamed", Op::kMove, false, {false, true, false, false, false}, {A::kRenameBack}},
      {"copy to the other drive cut short", Op::kMove, true, {true, false, false, true, false}, {A::kRemoveToPart}},
      {"copied whole, source untouched", Op::kMove, true, {true, true, false, false, false}, {A::kRemoveTo}},
      {"source being removed", Op::kMove, true, {false, true, false, false, true}, {A::kCopyBack, A::kRemoveFromGone}},
      {"source removed", Op::kMove, true, {false, true, false, false, false}, {A::kCopyBack}},
      {"copy back cut short",
       Op::kMove,
       true,
       {false, true, true, false, true},
       {A::kRemoveFromPart, A::kCopyBack, A::kRemoveFromGone}},
      {"copied back, target not yet removed",
       Op::kMove,
       true,
       {true, true, false, false, true},
       {A::kRemoveTo, A::kRemoveFromGone}},
      {"copy cut short", Op::kCopy, true, {true, false, false, true, false}, {A::kRemoveToPart}},
      {"copy done", Op::kCopy, true, {true, true, false, false, false}, {A::kRemoveTo}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(undo_actions(c.op, c.across, c.seen), c.undo);
  }
}

TEST(GroupMove, IntentRecordReadsBackOnlyWhenWhole) {
  Plan p;
  p.op = Op::kCopy;
  p.subject = "SMITH.ECA";
  p.moves = {{"/d/DATA/SMITH.ECA", "/d/DATA/JONES.ECA", false, ""}, {"/d/PHOTOS/SMITH", "/e/PHOTOS/JONES", true, ""}};
  p.claims = {{"/d/DATA/.SMITH.ECA.claim", true, false, ""}};
  const std::string text = plan_text(p);
  auto back = parse_plan(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->op, Op::kCopy);
  EXPECT_EQ(back->subject, "SMITH.ECA");
  ASSERT_EQ(back->moves.size(), 2u);
  EXPECT_EQ(back->moves[1].from, "/d/PHOTOS/SMITH");
  EXPECT_EQ(back->moves[1].to, "/e/PHOTOS/JONES");
  EXPECT_TRUE(back->moves[1].across);
  ASSERT_EQ(back->claims.size(), 1u);
  EXPECT_TRUE(back->claims[0].make);
  EXPECT_FALSE(back->begun);
  EXPECT_TRUE(parse_plan(text + "go\n")->begun);
  // Every record cut short is no plan at all (nothing had moved).
  for (size_t n = 0; n < text.size(); ++n) EXPECT_FALSE(parse_plan(text.substr(0, n))) << n;
  EXPECT_FALSE(parse_plan(text + "go\ngo\n"));
  EXPECT_TRUE(is_group_temp(".SMITH.ECA.group-part"));
  EXPECT_TRUE(is_group_temp(".group-move-a1B2c3.journal"));
  EXPECT_FALSE(is_group_temp(".SMITH.ECA.recovery"));
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void write(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

// Two "drives" (folders), a report group on the first: the report, its
// hidden recovery copy, a backup and a photo folder of three photos.
class GroupKill : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "group_kill_XXXXXX").string();
    root = ::mkdtemp(t.data());
  }
  void TearDown() override { fs::remove_all(root); }

  // Relative names on drive C and what they hold.
  std::map<std::string, std::string> group_files() const {
    return {{"DATA/SMITH.ECA", "report"},
            {"DATA/.SMITH.ECA.recovery", "unsaved"},
            {"DATA/SMITH.ECK", "backup"},
            {"PHOTOS/SMITH/IMG_1.JPG", std::string(300000, 'a')},
            {"PHOTOS/SMITH/IMG_2.JPG", std::string(1000, 'b')},
            {"PHOTOS/SMITH/SUB/IMG_3.JPG", "c"}};
  }
  void lay_out() {
    fs::remove_all(root / "C");
    fs::remove_all(root / "D");
    for (const auto& [name, bytes] : group_files()) write(root / "C" / name, bytes);
    fs::create_directories(root / "D" / "ARCHIVE" / "PHOTOS");
    fs::create_directories(root / "C" / "ARCHIVE" / "PHOTOS");
  }
  // The plan: to drive D's archive (across), or renamed to JONES on C.
  Plan plan(Op op, bool across) const {
    Plan p;
    p.op = op;
    p.subject = "SMITH.ECA";
    const fs::path c = root / "C";
    const fs::path to = across ? root / "D" / "ARCHIVE" : c / "DATA";
    const std::string base = across ? "SMITH" : "JONES";
    p.moves = {
        {(c / "DATA/SMITH.ECA").string(), (to / (base + ".ECA")).string(), across, "SMITH.ECA"},
        {(c / "DATA/.SMITH.ECA.recovery").string(), (to / ("." + base + ".ECA.recovery")).string(), across, ""},
        {(c / "DATA/SMITH.ECK").string(), (to / (base + ".ECK")).string(), across, "SMITH.ECK"},
        {(c / "PHOTOS/SMITH").string(), ((across ? to / "PHOTOS" : c / "PHOTOS") / base).string(), across, "PHOTOS"}};
    p.claims = {{(c / "DATA/.SMITH.ECA.claim").string(), true, op == Op::kMove, "in use"}};
    if (!across) p.claims.push_back({(c / "DATA/.JONES.ECA.claim").string(), true, false, "in use"});
    return p;
  }
  // Where the group's files are: every one at its source, every one at its
  // target, or split; files lost; leftovers of the move.
  struct Found {
    bool at_source = true, at_target = true;
    int lost = 0, temps = 0;
  };
  Found look(const Plan& p) const {
    Found f;
    for (const Move& m : p.moves) {
      // The relative names below each end of the move.
      std::map<std::string, std::string> want;
      for (const auto& [name, bytes] : group_files()) {
        const std::string full = (root / "C" / name).string();
        if (full.compare(0, m.from.size(), m.from) == 0) want[full.substr(m.from.size())] = bytes;
      }
      for (const auto& [rel, bytes] : want) {
        const bool src = fs::exists(m.from + rel) && read(m.from + rel) == bytes;
        const bool dst = fs::exists(m.to + rel) && read(m.to + rel) == bytes;
        f.at_source = f.at_source && src && (p.op == Op::kCopy || !fs::exists(m.to + rel));
        f.at_target = f.at_target && dst && (p.op == Op::kCopy ? src : !fs::exists(m.from + rel));
        if (!src && !dst) ++f.lost;
      }
    }
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (is_group_temp(e.path().filename().string())) ++f.temps;
    // A claim file made for the group and not wanted afterwards is a leftover too.
    if (fs::exists(root / "C/DATA/.JONES.ECA.claim") && !fs::exists(root / "C/DATA/JONES.ECA")) ++f.temps;
    return f;
  }
  // Runs fn in a child; true when the child was killed.
  template <class Fn>
  static bool killed_in_child(Fn fn) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      fn();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  fs::path root;
};

TEST_F(GroupKill, AKillAtAnyChangeLeavesTheGroupWholeAfterTheNextStart) {
  struct Case {
    const char* name;
    Op op;
    bool across;
  };
  const Case cases[] = {{"archive to another drive", Op::kMove, true},
                        {"rename on one drive", Op::kMove, false},
                        {"copy", Op::kCopy, false},
                        {"copy to another drive", Op::kCopy, true}};
  int runs = 0, split = 0, lost = 0, temps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string journal_dir = (root / "C" / "DATA").string();
    bool done = false;
    for (int k = 0; !done && k < 500; ++k) {
      SCOPED_TRACE(k);
      lay_out();
      const Plan p = plan(c.op, c.across);
      const bool killed = killed_in_child([&] {
        std::string why;
        Options o;
        o.kill_before_change = k;
        if (!carry_out(p, journal_dir, why, o)) ::_exit(1);
      });
      done = !killed;
      (void)undo_cut_short_groups(journal_dir);
      const Found f = look(p);
      ++runs;
      if (!(killed ? f.at_source : f.at_target)) ++split;
      lost += f.lost;
      temps += f.temps;
      EXPECT_TRUE(killed ? f.at_source : f.at_target);
      EXPECT_EQ(f.lost, 0);
      EXPECT_EQ(f.temps, 0);
    }
    EXPECT_TRUE(done) << "never finished";
  }
  std::printf("kill -9 at every change: %d runs, %d groups split, %d files lost, %d temporary files left\n", runs,
              split, lost, temps);
}

// The undoing itself killed at each of its changes, then started again.
TEST_F(GroupKill, UndoingCutShortIsFinishedByTheNextStart) {
  const std::string journal_dir = (root / "C" / "DATA").string();
  int runs = 0, bad = 0;
  for (int k : {3, 7, 12, 20}) {
    bool undo_done = false;
    for (int j = 0; !undo_done && j < 200; ++j) {
      SCOPED_TRACE(std::to_string(k) + "/" + std::to_string(j));
      lay_out();
      const Plan p = plan(Op::kMove, true);
      ASSERT_TRUE(killed_in_child([&] {
        std::string why;
        Options o;
        o.kill_before_change = k;
        (void)carry_out(p, journal_dir, why, o);
      }));
      undo_done = !killed_in_child([&] {
        Options o;
        o.kill_before_change = j;
        (void)undo_cut_short_groups(journal_dir, o);
      });
      (void)undo_cut_short_groups(journal_dir);
      const Found f = look(p);
      ++runs;
      if (!f.at_source || f.lost || f.temps) ++bad;
      EXPECT_TRUE(f.at_source);
      EXPECT_EQ(f.lost, 0);
      EXPECT_EQ(f.temps, 0);
    }
  }
  std::printf("undo killed at every change: %d runs, %d not whole afterwards\n", runs, bad);
}

// A rename cut short while a formpad then opened the new name: the group
// waits until that formpad has let go, then is put back.
TEST_F(GroupKill, UndoingWaitsWhileANameIsOpen) {
  const std::string journal_dir = (root / "C" / "DATA").string();
  lay_out();
  const Plan p = plan(Op::kMove, false);
  ASSERT_TRUE(killed_in_child([&] {
    std::string why;
    Options o;
    o.kill_before_change = 4;  // the report and its recovery copy renamed
    (void)carry_out(p, journal_dir, why, o);
  }));
  ASSERT_TRUE(fs::exists(root / "C/DATA/JONES.ECA"));
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t formpad = ::fork();
  if (formpad == 0) {
    const int fd = ::open((root / "C/DATA/.JONES.ECA.claim").c_str(), O_RDWR | O_CREAT, 0666);
    char c = plat::try_lock_byte(fd, 0) == plat::LockTry::kTaken ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  const bool held = ::read(ready[0], &c, 1) == 1 && c == 'y';
  EXPECT_TRUE(held);
  EXPECT_TRUE(undo_cut_short_groups(journal_dir).empty());
  EXPECT_TRUE(fs::exists(root / "C/DATA/JONES.ECA")) << "moved under the open formpad";
  (void)!::write(done[1], "x", 1);
  ::waitpid(formpad, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  EXPECT_EQ(undo_cut_short_groups(journal_dir), std::vector<std::string>{"SMITH.ECA"});
  EXPECT_TRUE(look(p).at_source);
  EXPECT_EQ(look(p).temps, 0);
}

// A group that fails part-way (no room, here a target that is a file where
// a folder must go) is put back at once, and a target that exists is
// refused before anything moves.
TEST_F(GroupKill, AFailedOrRefusedGroupChangesNothing) {
  const std::string journal_dir = (root / "C" / "DATA").string();
  lay_out();
  Plan p = plan(Op::kMove, true);
  write(root / "D/ARCHIVE/SMITH.ECK", "older");
  std::string why;
  EXPECT_FALSE(carry_out(p, journal_dir, why));
  EXPECT_EQ(why, "SMITH.ECK exists already: nothing was changed.");
  EXPECT_EQ(read(root / "D/ARCHIVE/SMITH.ECK"), "older");
  fs::remove(root / "D/ARCHIVE/SMITH.ECK");
  EXPECT_TRUE(look(p).at_source);
  EXPECT_EQ(look(p).temps, 0);

  // The photo folder's target folder is missing: the step fails after the
  // files before it moved; they come back.
  fs::remove_all(root / "D/ARCHIVE/PHOTOS");
  EXPECT_FALSE(carry_out(p, journal_dir, why));
  EXPECT_NE(why.find("Cannot move PHOTOS"), std::string::npos) << why;
  const Found f = look(p);
  EXPECT_TRUE(f.at_source);
  EXPECT_EQ(f.temps, 0);
  EXPECT_FALSE(fs::exists(root / "D/ARCHIVE/SMITH.ECA"));
  EXPECT_FALSE(fs::exists(root / "C/DATA/.SMITH.ECA.claim")) << "the claim file made for the move";
}

}  // namespace
