/*
 * Types scripted keys into a headless machine and checks when a program gets to see them. The
 * usual path is setup(), machine_start_headless() and then get_key(), which polls, serves Print
 * Screen, waits and reads; some cases drive a ScriptKeys object directly instead. A script that
 * runs dry throws Starved, so a test can expect it and carry on. The machine is shared global
 * state: one run is stopped before the next starts, and the fixture stops it after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/headless.h"
#include "platform/snapshot.h"

namespace {

namespace fs = std::filesystem;

struct Starved : std::runtime_error {
  Starved() : std::runtime_error("starved") {}
};

// A temporary folder per test.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the six X's, so the template has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/headless_test_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

// The key-wait loop as the library runs it: poll, wait, serve Print Screen.
uint16_t get_key(int* prtsc = nullptr) {
  plat::Machine& m = plat::machine();
  while (!plat::bios_key_available()) {
    // The mark is looked at on each round without a key, so a Print Screen raised by one wait is
    // served before the next wait can type a key.
    if (m.print_screen_pending) {
      m.print_screen_pending = 0;
      if (prtsc) ++*prtsc;
    }
    m.keys->wait_key(10);
  }
  return plat::bios_read_key();
}

class ScriptKeys : public ::testing::Test {
 protected:
  // GoogleTest calls this before the fixture's members are destroyed, so the machine is stopped
  // before dir deletes the folder with its files.
  void TearDown() override { plat::machine_stop(); }
  TempDir dir;
};

plat::HeadlessSetup setup(const std::string& script, const std::string& snaps = "", const std::string& pos = "") {
  plat::HeadlessSetup s;
  s.script = script;
  s.snapshot_file = snaps;
  s.position_file = pos;
  s.on_out_of_keys = [] { throw Starved(); };
  return s;
}

TEST_F(ScriptKeys, KeysAreTypedOnlyWhenTheProgramWaits) {
  plat::machine_start_headless("t", setup("ab"));
  EXPECT_FALSE(plat::bios_key_available()) << "nothing is typed before a wait";
  EXPECT_EQ(get_key(), 'a');
  EXPECT_FALSE(plat::bios_key_available()) << "b is typed at the next wait only";
  // The read waits by itself, which is what types b; the next read finds the script empty and
  // throws.
  EXPECT_EQ(plat::bios_read_key(), 'b');
  EXPECT_THROW(plat::bios_read_key(), Starved);
}

TEST_F(ScriptKeys, AheadKeysAreWaitingForPolls) {
  plat::machine_start_headless("t", setup("A<ahead>PQ</ahead>Y"));
  EXPECT_EQ(get_key(), 'A');
  // P and Q were typed together with A: a poll sees them.
  ASSERT_TRUE(plat::bios_key_available());
  EXPECT_EQ(plat::bios_read_key(), 'P');
  ASSERT_TRUE(plat::bios_key_available());
  EXPECT_EQ(plat::bios_read_key(), 'Q');
  EXPECT_FALSE(plat::bios_key_available());
  EXPECT_EQ(get_key(), 'Y');
}

TEST_F(ScriptKeys, AheadAtTheStartIsWaitingBeforeTheFirstWait) {
  plat::machine_start_headless("t", setup("<ahead>xy</ahead>"));
  EXPECT_TRUE(plat::bios_key_available());
  EXPECT_EQ(plat::bios_read_key(), 'x');
  EXPECT_TRUE(plat::bios_key_available());
}

TEST_F(ScriptKeys, SnapshotIsTakenWhenTheProgramWaitsAfterTheKeysBefore) {
  std::string snaps = dir.file("snaps");
  plat::machine_start_headless("formpad", setup("a<snap:after a>b", snaps));
  EXPECT_EQ(get_key(), 'a');
  plat::video().ch(0, 0) = 'Z';  // the program's answer to "a"
  plat::ring_bell();
  // Only this wait reaches the snapshot item, so the picture holds the Z and the bell that came
  // after "a" was read.
  EXPECT_EQ(get_key(), 'b');
  auto list = plat::read_snapshots(snaps);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].label, "after a");
  EXPECT_EQ(list[0].program, "formpad");
  EXPECT_EQ(list[0].row(0), "Z");
  EXPECT_EQ(list[0].bells, 1);
}

TEST_F(ScriptKeys, PrintScreenItemIsServedByTheWaitLoopBeforeTheNextKey) {
  plat::machine_start_headless("t", setup("<PrtSc>k"));
  int served = 0;
  EXPECT_EQ(get_key(&served), 'k');
  EXPECT_EQ(served, 1);
}

TEST_F(ScriptKeys, WaitingWithNoKeyLeftEndsAsStarvedInVirtualTime) {
  plat::machine_start_headless("t", setup(""));
  int64_t t0 = plat::machine().clock->monotonic_ms();
  EXPECT_THROW(get_key(), Starved);
  // The idle limit passed in virtual time only.
  EXPECT_GE(plat::machine().clock->monotonic_ms() - t0, 10 * 60 * 1000);
}

TEST_F(ScriptKeys, SpinningOnPollsWithNoKeyLeftEndsAsStarved) {
  plat::ScriptKeys::Options o;
  o.spin_poll_limit = 1000;
  int starved = 0;
  o.on_starved = [&] { ++starved; };
  plat::ScriptKeys keys({}, o);
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(keys.key_available());
  // The limit is inclusive: 1000 empty polls pass and the 1001st reports.
  EXPECT_EQ(starved, 0);
  keys.key_available();
  EXPECT_EQ(starved, 1);
  // A wait in between is not a spin: the count starts again.
  keys.wait_key(0);
  for (int i = 0; i < 1000; ++i) keys.key_available();
  EXPECT_EQ(starved, 1);
}

TEST_F(ScriptKeys, PositionIsCarriedAcrossTwoMachineRuns) {
  std::string pos = dir.file("pos");
  const std::string script = "12<snap>3<ahead>45</ahead>6";
  plat::machine_start_headless("first", setup(script, "", pos));
  EXPECT_EQ(get_key(), '1');
  EXPECT_EQ(get_key(), '2');
  EXPECT_EQ(get_key(), '3');  // also types 4 and 5 ahead
  EXPECT_EQ(plat::bios_read_key(), '4');
  plat::machine_stop();

  plat::machine_start_headless("second", setup(script, "", pos));
  // 5 was typed but not read: it is still in the keyboard buffer.
  EXPECT_TRUE(plat::bios_key_available());
  EXPECT_EQ(plat::bios_read_key(), '5');
  EXPECT_EQ(get_key(), '6');
  plat::machine_stop();

  std::ifstream f(pos);
  // The file holds the number of items read, then the number typed. Both end at 7: the six keys 1
  // to 6 and the snapshot, which counts as an item.
  size_t read = 0, typed = 0;
  f >> read >> typed;
  EXPECT_EQ(read, 7u);
  EXPECT_EQ(typed, 7u);
}

TEST_F(ScriptKeys, SavedPositionIsTakenUpAgainAfterAChild) {
  std::string pos = dir.file("pos");
  plat::machine_start_headless("parent", setup("pcq", "", pos));
  EXPECT_EQ(get_key(), 'p');
  // A ScriptKeys takes up its place from the file when it is built, so the parent saves first. The
  // child then reads c and saves, and the load below moves the parent past it to q.
  plat::save_key_position();
  {
    // The child program reads one key from the same script.
    plat::ScriptKeys::Options o;
    o.position_file = pos;
    o.display = plat::machine().display.get();
    std::vector<plat::ScriptItem> items;
    std::string err;
    ASSERT_TRUE(plat::parse_key_script("pcq", items, err));
    plat::ScriptKeys child(items, o);
    uint16_t code = 0;
    ASSERT_TRUE(child.read_key(code));
    EXPECT_EQ(code, 'c');
    child.save_position();
  }
  plat::load_key_position();
  EXPECT_EQ(get_key(), 'q');
}

TEST_F(ScriptKeys, BadOrMissingPositionFileStartsAtTheBeginning) {
  for (const char* content : {"", "garbage", "-3", "999 999"}) {
    std::string pos = dir.file("pos");
    // The unnamed stream closes at the end of this statement, so the content is written out before
    // the ScriptKeys below reads it.
    std::ofstream(pos) << content;
    plat::ScriptKeys::Options o;
    o.position_file = pos;
    plat::ScriptKeys keys({plat::ScriptItem{plat::ScriptItem::kKey, 'a', "", false}}, o);
    if (std::string(content) == "999 999")
      EXPECT_EQ(keys.position(), 1u) << "clamped to the script's end";
    else
      EXPECT_EQ(keys.position(), 0u) << content;
  }
}

TEST_F(ScriptKeys, BadScriptTextIsRefusedBySetup) {
  EXPECT_THROW(plat::machine_start_headless("t", setup("<Nope>")), std::invalid_argument);
}

}  // namespace
