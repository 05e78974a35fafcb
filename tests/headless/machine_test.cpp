/*
 * Drives the platform layer as a headless machine and checks its teletype console, scripted keys,
 * snapshots, program ends, fixed clock and Print Screen. A test starts the machine either with a
 * HeadlessSetup or through environment variables that machine_start() reads, then looks at video
 * memory directly or at the snapshot file. Where a program must end the process, the body runs in
 * a gtest death-test child, so its files in the temporary directory, its exit status and its error
 * output are what the parent can examine. The "end" snapshot is written when the machine stops, so
 * a test must stop it before reading the list.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <fstream>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "platform/session_env.h"
#include "platform/snapshot.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own directory. The machine and the environment belong to the whole process,
// so both are reset after each test; otherwise a later test would inherit a script or a snapshot
// path.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/headless_machine_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    // Comes before the directory is removed, because stopping can still write an "end" snapshot
    // there. It also runs after tests that have stopped the machine already or never started it,
    // so stopping twice must do no harm.
    plat::machine_stop();
    for (const char* name : {plat::env::kKeys, plat::env::kKeyPos, plat::env::kSnapshots, plat::env::kFixedTime})
      unsetenv(name);
    fs::remove_all(dir_);
  }
  std::string file(const char* name) const { return (dir_ / name).string(); }
  // Returns the path so that the call can sit inside setenv(). The unnamed stream is destroyed at
  // the end of this statement, so the text is on disk before the path is handed out; binary mode
  // keeps CR and LF as given.
  std::string write(const char* name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
    return file(name);
  }
  static void start(const std::string& script = "") {
    plat::HeadlessSetup s;
    s.script = script;
    plat::machine_start_headless("t", s);
  }
  fs::path dir_;
};

// Gives every cell a known character and attribute, so that the expectations do not depend on what
// the screen holds after a start.
void fill(plat::VideoMemory& v, uint8_t ch, uint8_t attr) {
  for (int r = 0; r < plat::kScreenRows; ++r)
    for (int c = 0; c < plat::kScreenCols; ++c) {
      v.ch(r, c) = ch;
      v.attr(r, c) = attr;
    }
}

TEST_F(Machine, ConsoleIsATeletypeThatKeepsTheCellAttribute) {
  start();
  plat::VideoMemory& v = plat::video();
  fill(v, ' ', 0x1E);
  plat::bios_set_cursor(v, 3, 5);
  // "ab" lands at 3,5 and 3,6, CR goes back to column 0 for "c", LF moves down from column 1, and
  // "d" at 4,1 leaves the cursor at 4,2.
  plat::console_write("ab\rc\nd");
  EXPECT_EQ(v.ch(3, 0), 'c');
  EXPECT_EQ(v.ch(3, 5), 'a');
  EXPECT_EQ(v.ch(3, 6), 'b');
  EXPECT_EQ(v.ch(4, 1), 'd') << "LF keeps the column";
  EXPECT_EQ(v.attr(3, 5), 0x1E);
  EXPECT_EQ(v.cursor.row, 4);
  EXPECT_EQ(v.cursor.col, 2);
  // From column 2, two backspaces reach column 0 and X moves on to column 1. Of the next three,
  // one gets back to column 0 and the other two stay there, so Y replaces X.
  plat::console_write("\b\bX\b\b\bY");
  EXPECT_EQ(v.ch(4, 0), 'Y') << "backspace stops at column 0";
  EXPECT_EQ(v.ch(4, 1), 'd') << "backspace does not erase";
  // The cursor is at column 1 after Y; the tab goes on to the next multiple of 8.
  plat::console_write("\tT");
  EXPECT_EQ(v.ch(4, 8), 'T');
}

TEST_F(Machine, ConsoleWrapsAtTheRightAndScrollsAtTheBottom) {
  start();
  plat::VideoMemory& v = plat::video();
  fill(v, '.', 0x1E);
  // Different marks in rows 0 and 1 show that the scroll takes in the top row; the dots in 0x1E
  // make the fresh blank row in 0x07 stand out.
  v.ch(0, 0) = 'T';
  v.ch(1, 0) = 'S';
  plat::bios_set_cursor(v, 24, 78);
  plat::console_write("xyz");
  // "x" at 24,78, "y" at 24,79, then the wrap scrolls and "z" lands at 24,0.
  EXPECT_EQ(v.ch(0, 0), 'S') << "the whole screen moved up";
  EXPECT_EQ(v.ch(23, 78), 'x');
  EXPECT_EQ(v.ch(23, 79), 'y');
  EXPECT_EQ(v.ch(24, 0), 'z');
  EXPECT_EQ(v.attr(24, 0), 0x07) << "the new bottom row is blank in 0x07";
  EXPECT_EQ(v.ch(24, 1), ' ');
  // LF on the bottom row scrolls once more: "z" moves up to row 23 while the cursor stays on row
  // 24.
  plat::console_write("\r\n");
  EXPECT_EQ(v.ch(23, 0), 'z');
  EXPECT_EQ(v.cursor.row, 24);
  EXPECT_EQ(v.cursor.col, 0);
}

TEST_F(Machine, ConsoleBellRingsAndWritesNothing) {
  std::string snaps = file("snaps");
  plat::HeadlessSetup s;
  s.snapshot_file = snaps;
  plat::machine_start_headless("t", s);
  plat::VideoMemory& v = plat::video();
  fill(v, ' ', 0x07);
  plat::bios_set_cursor(v, 0, 0);
  plat::console_write("\a\a");
  EXPECT_EQ(v.cursor.col, 0);
  // The bells are read from the snapshot, and the only one here is the one that stopping writes.
  plat::machine_stop();
  auto list = plat::read_snapshots(snaps);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].label, "end");
  EXPECT_EQ(list[0].bells, 2);
}

TEST_F(Machine, RunningOutOfKeysEndsWithAFinalSnapshotAndItsOwnCode) {
  std::string snaps = file("snaps");
  // Set before the death test, since the child takes its environment from this process.
  setenv(plat::env::kKeys, write("keys", "a<snap:one>").c_str(), 1);
  setenv(plat::env::kSnapshots, snaps.c_str(), 1);
  EXPECT_EXIT(
      {
        plat::machine_start("formpad");
        plat::video().ch(24, 0) = 'W';
        std::exit(plat::run_program([] {
          // The first read takes "a". The second meets the snapshot entry, takes it, finds no key
          // behind it and ends the program, so the return is not reached.
          plat::bios_read_key();
          plat::bios_read_key();
          return 0;
        }));
      },
      ::testing::ExitedWithCode(plat::kOutOfKeysExit), "");
  auto list = plat::read_snapshots(snaps);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].label, "one");
  EXPECT_EQ(list[1].label, "out of keys");
  EXPECT_EQ(list[1].seq, 2);
  EXPECT_EQ(list[1].program, "formpad");
  EXPECT_EQ(list[1].row(24), "W");
}

TEST_F(Machine, NoTerminalAndNoScriptIsHeadlessWithNoKeys) {
  std::string snaps = file("snaps");
  setenv(plat::env::kSnapshots, snaps.c_str(), 1);
  // Death tests run with standard input and output that are no terminal
  // (the test runner's output is captured).
  EXPECT_EXIT(
      {
        int devnull = ::open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        std::exit(plat::run_program([] {
          plat::machine_start("vantex");
          // A machine that came up on a terminal returns 1 here and does not get as far as the key
          // read.
          if (!plat::machine().headless) return 1;
          plat::bios_read_key();
          return 0;
        }));
      },
      ::testing::ExitedWithCode(plat::kOutOfKeysExit), "");
  auto list = plat::read_snapshots(snaps);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].label, "out of keys");
}

// Every way a program's body ends gives main its exit code; the machine is
// stopped (the "end" snapshot) on each of them.
TEST_F(Machine, TheEndOfAProgramIsItsExitCode) {
  struct Case {
    const char* what;
    int (*body)();
    int code;
  } cases[] = {
      {"the body returns", [] { return 3; }, 3},
      {"an end deep down", []() -> int { plat::end_program(4, "bye"); }, 4},
      {"an end a callback kept",
       [] {
         // end_program() works by throwing. This body catches the throw as a callback might, parks
         // it with hold_end() and returns 0, yet run_program() must answer 5: a held end outranks
         // the returned value.
         try {
           plat::end_program(5);
         } catch (...) {
           plat::hold_end(std::current_exception());
         }
         return 0;
       },
       5},
  };
  for (const Case& c : cases) {
    // One snapshot file per case, so that each list holds exactly one entry.
    const std::string snaps = file(c.what);
    plat::HeadlessSetup s;
    s.snapshot_file = snaps;
    plat::machine_start_headless("t", s);
    EXPECT_EQ(plat::run_program(c.body), c.code) << c.what;
    // An end still held would carry over into the next program run in this process.
    EXPECT_FALSE(plat::end_held()) << c.what;
    const auto list = plat::read_snapshots(snaps);
    ASSERT_EQ(list.size(), 1u) << c.what;
    EXPECT_EQ(list[0].label, "end") << c.what;
  }
}

// A terminal that went away ends the program as a hang-up does: the stop
// hook saves first, the stack unwinds, then SIGHUP ends the process.
TEST_F(Machine, ALostTerminalEndsByHangUpOnceTheStackHasUnwound) {
  // Has no key and will never get one; lost() is what tells it from a source that is merely idle.
  struct LostKeys : plat::KeySource {
    bool key_available() override { return false; }
    bool read_key(uint16_t&) override { return false; }
    bool wait_key(int) override { return false; }
    bool lost() const override { return true; }
  };
  // Leaves its mark only if the stack unwinds: a process killed outright by a signal runs no
  // destructors.
  struct Unwound {
    std::string path;
    ~Unwound() { std::ofstream(path, std::ios::app) << "unwound"; }
  };
  const std::string marks = file("marks");
  EXPECT_EXIT(
      {
        plat::run_program([&] {
          start();
          // Replaced after start(), so that the key read below meets this source.
          plat::machine().keys = std::make_unique<LostKeys>();
          plat::machine().on_stop = [&](int) { std::ofstream(marks, std::ios::app) << "saved "; };
          Unwound u{marks};
          plat::bios_read_key();
          return 0;
        });
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "");
  std::ifstream in(marks);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved unwound");
}

TEST_F(Machine, BadScriptEndsWithItsOwnCodeAndSaysWhy) {
  setenv(plat::env::kKeys, write("keys", "ok<Bogus>").c_str(), 1);
  const auto start = [] {
    // The body reads no key, so the error has to come from loading the script and not from
    // reaching <Bogus> after "ok".
    std::exit(plat::run_program([] {
      plat::machine_start("t");
      return 0;
    }));
  };
  EXPECT_EXIT(start(), ::testing::ExitedWithCode(plat::kBadScriptExit), "unknown key <Bogus>");
  setenv(plat::env::kKeys, file("missing").c_str(), 1);
  EXPECT_EXIT(start(), ::testing::ExitedWithCode(plat::kBadScriptExit), "cannot be read");
}

TEST_F(Machine, ChainOfProgramsSharesScriptPositionAndSnapshotNumbers) {
  std::string snaps = file("snaps");
  setenv(plat::env::kKeys, write("keys", "ab<snap:mid>c").c_str(), 1);
  // The two programs are separate processes, so the script position passes between them through
  // this file.
  setenv(plat::env::kKeyPos, file("pos").c_str(), 1);
  setenv(plat::env::kSnapshots, snaps.c_str(), 1);
  // First program: reads a and b, ends normally (end snapshot).
  EXPECT_EXIT(
      {
        std::exit(plat::run_program([]() -> int {
          plat::machine_start("formpad");
          // Stops right after "b". The snapshot entry behind it is taken by the next read, which
          // is why "mid" carries the second program's name.
          const bool ok = plat::bios_read_key() == 'a' && plat::bios_read_key() == 'b';
          plat::end_program(ok ? 0 : 1);
        }));
      },
      ::testing::ExitedWithCode(0), "");
  // Second program: the snapshot, then c, then out of keys.
  EXPECT_EXIT(
      {
        std::exit(plat::run_program([] {
          plat::machine_start("vantex");
          // A program that began the script again would get "a" here and end with 1.
          if (plat::bios_read_key() != 'c') plat::end_program(1);
          plat::bios_read_key();
          return 0;
        }));
      },
      ::testing::ExitedWithCode(plat::kOutOfKeysExit), "");
  auto list = plat::read_snapshots(snaps);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].label, "end");
  EXPECT_EQ(list[0].program, "formpad");
  EXPECT_EQ(list[1].label, "mid");
  EXPECT_EQ(list[1].program, "vantex");
  EXPECT_EQ(list[2].label, "out of keys");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i].seq, i + 1);
}

TEST_F(Machine, FixedTimeFixesTheDateAndWaitsOnlyMoveIt) {
  plat::HeadlessSetup s;
  s.fixed_time = "2024-02-29 13:45:10";
  plat::machine_start_headless("t", s);
  std::tm tm = plat::local_time();
  // std::tm counts years from 1900 and months from 0, so 2024 is 124 and February is 1.
  EXPECT_EQ(tm.tm_year, 124);
  EXPECT_EQ(tm.tm_mon, 1);
  EXPECT_EQ(tm.tm_mday, 29);
  EXPECT_EQ(tm.tm_hour, 13);
  EXPECT_EQ(tm.tm_min, 45);
  EXPECT_EQ(tm.tm_sec, 10);
  plat::Clock& clock = *plat::machine().clock;
  int64_t t0 = clock.monotonic_ms();
  // Three hours pass on the fixed clock without a real wait, and the local time follows: 13
  // becomes 16.
  clock.sleep_ms(3 * 3600 * 1000);
  EXPECT_EQ(clock.monotonic_ms() - t0, 3 * 3600 * 1000);
  EXPECT_EQ(plat::local_time().tm_hour, 16);
}

// The whole text must match, so a "T" separator or a trailing blank is refused, and the date must
// exist: February 29 passes in 2024 but not in 2023.
TEST(FixedTime, ParsesOnlyWellFormedDates) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"2024-02-29 13:45:10", true}, {"1999-12-31 23:59:59", true}, {"2023-02-29 10:00:00", false},
      {"2024-13-01 10:00:00", false}, {"2024-01-01 24:00:00", false}, {"2024-01-01 10:60:00", false},
      {"2024-01-01 10:00", false},    {"2024-01-01T10:00:00", false}, {"2024-01-01 10:00:00 ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::time_t t;
    EXPECT_EQ(plat::parse_fixed_time(c.text, t), c.ok) << c.text;
  }
}

TEST_F(Machine, PrintScreenSignalOnlySetsTheMark) {
  start();
  plat::machine().print_screen_pending = 0;
  // raise() returns after the handler has run in this thread, so the mark can be checked at once.
  // The machine must be started first, as SIGUSR1 ends a process by default.
  raise(SIGUSR1);
  EXPECT_EQ(plat::machine().print_screen_pending, 1);
}

TEST_F(Machine, PrintScreenTextStripsLinesAndEndsThemWithCrLf) {
  plat::VideoMemory v;
  fill(v, ' ', 0x07);
  v.ch(0, 0) = 0xDA;  // a frame corner stays a code page 437 byte
  v.ch(0, 1) = 'A';
  v.ch(2, 79) = 'Z';
  v.ch(3, 2) = 0;  // an empty cell inside a line prints as a blank
  v.ch(3, 3) = 'x';
  std::string text = plat::print_screen_text(v);
  // The literal is split after \xDA because "A" is a hex digit and would be read as part of the
  // escape.
  std::string want = "\xDA" "A\r\n\r\n" + std::string(79, ' ') + "Z\r\n  " + " x\r\n";
  for (int r = 4; r < 25; ++r) want += "\r\n";
  EXPECT_EQ(text, want);
}

TEST_F(Machine, PrintScreenServiceSendsTheScreenToPrn) {
  start();
  fill(plat::video(), ' ', 0x07);
  plat::video().ch(0, 0) = 'P';
  plat::video().ch(24, 1) = 'Q';
  std::string prn = file("prn");
  dos::map_drive('C', dir_.string());
  dos::set_current_drive('C');
  dos::map_device("PRN", "file:" + prn);
  plat::print_screen_service();
  plat::print_screen_service();  // the device appends
  // TearDown() does not undo these mappings, so it is done here; the last call below then finds no
  // printer.
  dos::unmap_all_devices();
  dos::unmap_all_drives();
  std::ifstream f(prn, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string one = "P\r\n";
  // Rows 1 to 23 are blank and shrink to bare line ends.
  for (int r = 1; r < 24; ++r) one += "\r\n";
  one += " Q\r\n";
  EXPECT_EQ(got, one + one);
  // Without a printer the service gives up quietly.
  plat::print_screen_service();
}

}  // namespace
