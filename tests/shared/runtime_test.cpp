// The start-up check, the map file, make_path, the command slots, the program
// code and the guarded allocator.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/session_env.h"
#include "tests/support/runtime_fixture.h"

namespace {

using testsupport::ProgramExit;
using testsupport::RuntimeFixture;

// Leaves the runtime unstarted, so a test can still change the loader segment, the environment or
// the files before the start-up work reads them. The test then calls startup_check() itself or
// runs fx.start().
RuntimeFixture::Options not_started() {
  RuntimeFixture::Options o;
  o.start = false;
  return o;
}

// --- start-up check ------------------------------------------------------------

TEST(StartupCheck, AcceptsOnlyAProperLoaderSegment) {
  struct Case {
    const char* what;
    const char* psp;      // nullptr: unset
    bool segment_file;    // TAMBO_SEGMENT set
    uint8_t marker;
    uint8_t code;
    const char* message;  // nullptr: accepted
  };
  // A rejected row has one condition broken, except the last, which breaks both marker and code;
  // its expected text fixes the order of the two checks, marker first.
  const Case cases[] = {
      {"proper", "1000:0000", true, 0xAA, 171, nullptr},
      {"no segment word", "0000:0000", true, 0xAA, 171, "MUST RUN WITH TAMBO"},
      {"offset word not 0", "1000:0010", true, 0xAA, 171, "MUST RUN WITH TAMBO"},
      {"no PSP words", nullptr, true, 0xAA, 171, "MUST RUN WITH TAMBO"},
      {"no segment file", "1000:0000", false, 0xAA, 171, "MUST RUN WITH TAMBO"},
      {"marker not 0xAA", "1000:0000", true, 0xAB, 171, "MUST RUN WITH TAMBO"},
      {"program code 170", "1000:0000", true, 0xAA, 170, "Improper Logon"},
      {"bad marker wins over code", "1000:0000", true, 0x00, 170, "MUST RUN WITH TAMBO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeFixture fx(not_started());
    // The segment bytes and the environment have to be in place before startup_check() runs, since
    // that call judges them. A new fixture for each row keeps one row's damage out of the next.
    fx.loader().set_block_marker(c.marker);
    fx.loader().set_program_code_raw(c.code);
    if (c.psp) ::setenv(plat::env::kPspWords, c.psp, 1);
    else ::unsetenv(plat::env::kPspWords);
    if (!c.segment_file) ::unsetenv(plat::env::kSegment);
    sys::Runtime& rt = fx.runtime();
    if (!c.message) {
      EXPECT_NO_THROW(rt.startup_check());
      EXPECT_TRUE(rt.segment_valid());
      // The block begins two bytes after the marker at offset 252, so its address is fixed
      // relative to the segment.
      EXPECT_EQ(rt.seg().block(), rt.seg().segment() + 254);
      continue;
    }
    // Under the fixture the program's end arrives as a ProgramExit exception, which lets the test
    // go on and inspect the same runtime after the refusal.
    try {
      rt.startup_check();
      ADD_FAILURE() << "accepted";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 1);
      EXPECT_EQ(e.message, c.message);
    }
    // A rejected segment is never written to.
    EXPECT_FALSE(rt.segment_valid());
    // Both setters are called on the refused runtime and must leave the bytes alone. The row with
    // code 170 has a good marker, so there the marker alone cannot be what holds the writes back;
    // the failed start-up has to count as well.
    rt.set_next_command("VANTEX.EXE X");
    rt.set_program_code(12);
    EXPECT_EQ(fx.loader().next_command(), "");
    EXPECT_EQ(fx.loader().program_code(), c.code);
  }
}

TEST(StartupCheck, ASegmentFileTooShortIsNoSegment) {
  RuntimeFixture fx(not_started());
  const std::string short_file = fx.temp_dir() + "/short.bin";
  // With 300 bytes of 0xAA the byte at offset 252 is a valid marker, so a bad marker cannot
  // explain the refusal. The file's length has to be what gives this message.
  testsupport::write_host_file(short_file, std::string(300, '\xAA'));
  ::setenv(plat::env::kSegment, short_file.c_str(), 1);
  try {
    fx.runtime().startup_check();
    ADD_FAILURE() << "accepted";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.message, "MUST RUN WITH TAMBO");
  }
}

// --- map file ----------------------------------------------------------------

TEST(MapFile, EighthLineAfterTheMarkerIsTheReleaseVersion) {
  // The text after the Ctrl-Z and the digit counts as line one, so "rest of first" to "l7" are
  // seven lines, and whatever a row appends is the eighth.
  const std::string seven = "rest of first\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\n";
  struct Case {
    const char* what;
    std::string contents;  // nullptr-like: empty means no file
    const char* version;
  };
  const Case cases[] = {
      {"version with blanks", "header\x1a" "1" + seven + "2.05.17   \t\r\n", "2.05.17"},
      {"twenty characters", "\x1a" "1" + seven + "ABCDEFGHIJKLMNOPQRST\r\n", "ABCDEFGHIJKLMNO"},
      {"empty eighth line", "\x1a" "1" + seven + "   \r\n", "1.63.??"},
      {"last line without its end", "\x1a" "1" + seven + "3.00", "3.00"},
      {"digit other than 1", "\x1a" "2" + seven + "9.99\r\n", "1.63.??"},
      {"no Ctrl-Z", "1" + seven + "9.99\r\n", "1.63.??"},
      {"only six lines", "\x1a" "1l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\n", "1.63.??"},
      {"no file", "", "1.63.??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeFixture fx(not_started());
    // The map file must exist before fx.start(), which is when the release version is picked up.
    if (!c.contents.empty()) fx.write_file("ECA_MAP.FMI", c.contents);
    fx.start();
    EXPECT_STREQ(fx.runtime().module.release_version, c.version);
  }
}

TEST(MapFile, FourLetterFormCodeAndTheCurrentDirectory) {
  const std::string body = "\x1a" "1\nl2\nl3\nl4\nl5\nl6\nl7\n4.10\n";
  RuntimeFixture::Options o = not_started();
  // Puts the form code into the loader block before the runtime starts, because the map file's
  // name is built from it: "ERCA" gives ERCA_MAP.FMI. This file also ends its lines with a bare
  // LF, which must count the same as CR LF.
  o.prepare = [](ldr::LoaderSegment& s) { std::memcpy(s.block() + ldr::kFormCode, "ERCA", 4); };
  RuntimeFixture fx(o);
  // Only the current directory counts, not a path entry's.
  fx.write_file("DATA/ERCA_MAP.FMI", "\x1a" "1\nl2\nl3\nl4\nl5\nl6\nl7\nwrong\n");
  fx.write_file("ERCA_MAP.FMI", body);
  fx.start();
  EXPECT_STREQ(fx.runtime().module.release_version, "4.10");
  EXPECT_EQ(fx.runtime().module.compile_version(), "021892");
}

// --- make_path ------------------------------------------------------------------

TEST(MakePath, DriveAndDirectoryRules) {
  RuntimeFixture fx;
  const std::string drive_d = fx.temp_dir() + "/d";
  std::filesystem::create_directories(drive_d + "/WORK");
  std::filesystem::create_directories(fx.host("TAMBO"));
  dos::map_drive('D', drive_d);
  // Gives drive D a current directory of its own while C stays the current drive. The rows with an
  // empty directory depend on this: they must get the directory of the drive they name, not that
  // of the current one.
  ASSERT_EQ(dos::chdir("D:\\WORK"), 0);
  ASSERT_EQ(dos::chdir("C:\\TAMBO"), 0);
  ASSERT_EQ(dos::current_drive(), 'C');
  fx.loader().set_path(ldr::MASPATH, "D:", "\\MAS\\");

  struct Case {
    const char* drive;
    const char* dir;
    const char* file;
    const char* want;
  };
  // "0:" stands for the MASPATH entry, separately in each argument: as the drive it gives D:, as
  // the directory \MAS\. So an empty drive with directory "0:" gives C:\MAS\F, mixing the current
  // drive with MASPATH's directory. A drive letter keeps the case it was given in.
  const Case cases[] = {
      {"C:", "\\DATA\\", "X.ECA", "C:\\DATA\\X.ECA"},
      {"0:", "0:", "F.PAK", "D:\\MAS\\F.PAK"},
      {"0:", "", "F.PAK", "D:\\WORK\\F.PAK"},      // MASPATH's drive, that drive's directory
      {"", "", "F.PAK", "C:\\TAMBO\\F.PAK"},       // the current drive and its directory
      {"", "\\X\\", "F", "C:\\X\\F"},
      {"", "0:", "F", "C:\\MAS\\F"},
      {"d:", "", "", "d:\\WORK\\"},               // a directory alone
      {"C:", "", "F", "C:\\TAMBO\\F"},
  };
  sys::Runtime& rt = fx.runtime();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drive) + "|" + c.dir + "|" + c.file);
    EXPECT_STREQ(rt.make_path(c.drive, c.dir, c.file), c.want);
    // The result is the shared path_buf itself, so the next make_path() call overwrites it; a
    // caller that needs the path for longer must copy it.
    EXPECT_EQ(rt.make_path(c.drive, c.dir, c.file), rt.bufs.path_buf);
    EXPECT_FALSE(rt.path_was_cut());
    EXPECT_EQ(dos::current_drive(), 'C');  // the remembered drive is current again
  }
  // At a drive's root the directory is a lone backslash.
  ASSERT_EQ(dos::chdir("D:\\"), 0);
  EXPECT_STREQ(rt.make_path("D:", "", "F"), "D:\\F");

  // A result longer than path_buf is cut, and the caller is told.
  const std::string long_name(100, 'N');
  // "C:" and "\" plus 100 letters make 103 characters, of which 79 are kept.
  const std::string got = rt.make_path("C:", "\\", long_name);
  EXPECT_EQ(got.size(), 79u);
  EXPECT_TRUE(rt.path_was_cut());
}

TEST(MakePath, ReportDirectoryByTheDefaultsRule) {
  RuntimeFixture fx;
  fx.loader().set_path(ldr::DATPATH, "C:", "\\DAT\\");
  fx.loader().set_path(ldr::DEFPATH, "C:", "\\DEF\\");
  sys::Runtime& rt = fx.runtime();
  // The first eight letters decide, whatever their case. DEFAULTSX still matches and goes to
  // DEFPATH, while DEFAULT1 differs in the eighth letter and goes to DATPATH.
  EXPECT_STREQ(rt.report_path("defaults.ECA"), "C:\\DEF\\defaults.ECA");
  EXPECT_STREQ(rt.report_path("DEFAULTSX.ECA"), "C:\\DEF\\DEFAULTSX.ECA");
  EXPECT_STREQ(rt.report_path("DEFAULT1.ECA"), "C:\\DAT\\DEFAULT1.ECA");
  EXPECT_STREQ(rt.report_path("SMITH.ECA"), "C:\\DAT\\SMITH.ECA");
}

// --- command slots and program code -------------------------------------------------

TEST(PathEntries, TextIsTheDriveAndTheDirectoryEachCutToItsRoom) {
  RuntimeFixture fx;
  const std::string long_dir = "\\" + std::string(70, 'D');
  struct Case {
    std::string drive, dir, want;
  } cases[] = {
      {"C:", "\\TAMBO\\DATA\\", "C:\\TAMBO\\DATA\\"},
      {"", "", ""},
      {"D:X", long_dir, "D:" + long_dir.substr(0, ldr::kPathDirSize - 1)},
  };
  // The rows write the same entry one after another, so the empty row also shows that a shorter
  // text leaves nothing of the one before it.
  for (const Case& c : cases) {
    fx.loader().set_path(ldr::PAKPATH, c.drive, c.dir);
    EXPECT_EQ(fx.runtime().seg().path_text(ldr::PAKPATH), c.want) << c.drive << c.dir;
  }
  // The next entry is untouched by a long one.
  EXPECT_EQ(fx.runtime().seg().path_text(ldr::COMPATH), "C:\\");
}

TEST(CommandSlots, NeverWritePastTheirEnd) {
  RuntimeFixture fx;
  uint8_t* seg = fx.loader().segment();
  // Fills both command slots, bytes 0 to 125 and 126 to 251, with a pattern and stops short of the
  // marker at 252. A byte that still reads 0x55 later has not been written.
  std::memset(seg, 0x55, 252);
  sys::Runtime& rt = fx.runtime();

  EXPECT_TRUE(rt.set_next_command("VANTEX.EXE SMITH"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(seg), 17), std::string("VANTEX.EXE SMITH\0", 17));
  EXPECT_EQ(seg[17], 0);  // the second NUL
  EXPECT_EQ(seg[18], 0x55);

  // A slot takes 126 bytes: 124 characters and two NULs. The 124-letter text is therefore the
  // longest that fits whole, and the 200-letter one is cut to that length.
  const std::string t124(124, 'a'), t200(200, 'b');
  EXPECT_TRUE(rt.set_next_command(t124));
  EXPECT_EQ(fx.loader().next_command(), t124);
  EXPECT_FALSE(rt.set_next_command(t200));  // cut, and the caller is told
  EXPECT_EQ(fx.loader().next_command(), std::string(124, 'b'));
  EXPECT_EQ(seg[124], 0);
  EXPECT_EQ(seg[125], 0);
  EXPECT_EQ(seg[126], 0x55);

  // The return slot starts at 126, so 124 characters end at 249 and the NULs land on 250 and 251.
  // One byte more would destroy the marker at 252, on which set_program_code() depends.
  EXPECT_FALSE(rt.set_return_command(t200));
  EXPECT_EQ(rt.get_return_command(), std::string(124, 'b'));
  EXPECT_EQ(seg[250], 0);
  EXPECT_EQ(seg[251], 0);
  EXPECT_EQ(seg[252], ldr::kBlockMarker);
  EXPECT_EQ(fx.loader().next_command(), std::string(124, 'b'));
}

TEST(CommandSlots, ProgramCodeOnlyWithTheMarker) {
  RuntimeFixture fx;
  sys::Runtime& rt = fx.runtime();
  rt.set_program_code(12);
  EXPECT_EQ(fx.loader().program_code(), 12);
  // The marker is spoiled after a good start, so set_program_code() must look at it on each call
  // and not rely on the start-up result; 171 is dropped and 12 stays.
  fx.loader().set_block_marker(0);
  rt.set_program_code(171);
  EXPECT_EQ(fx.loader().program_code(), 12);
}

// --- shared buffers and guarded allocator ---------------------------------------------

TEST(SharedBuffers, AllocatedThroughTheAllocatorEmptyAndFreedAgain) {
  RuntimeFixture fx;
  sys::Runtime& rt = fx.runtime();
  // The terms add up to 5295 bytes, and the thirteen blocks match them: 1000, 80, 4096, 101 and
  // nine of 2. A change to a shared buffer's size or number has to be followed here.
  EXPECT_EQ(rt.heap.used_bytes(), 1000u + 80u + 4096u + 101u + 9u * 2u);
  EXPECT_EQ(rt.heap.block_count(), 13u);
  for (char* t : rt.bufs.short_texts) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0], '\0');
  }
  rt.free_shared_buffers();
  EXPECT_EQ(rt.heap.used_bytes(), 0u);
  EXPECT_EQ(rt.bufs.msg_buf, nullptr);
  EXPECT_EQ(rt.bufs.short_texts[9], nullptr);
}

TEST(Allocator, PrintProgramEndsAtOnceWithCode8) {
  RuntimeFixture fx;
  sys::Runtime& rt = fx.runtime();
  // Leaves room for 100 bytes. The block of 60 takes it down to 40, so the request for 50 fails;
  // once the 60 are given back, 90 fit again.
  rt.heap.set_capacity(rt.heap.used_bytes() + 100);
  void* p = rt.allocate(60);
  ASSERT_NE(p, nullptr);
  int saves = 0;
  rt.on_exit.save_report = [&](std::string&) { return ++saves, true; };  // no loop_active: never called
  try {
    rt.allocate(50);
    ADD_FAILURE() << "allocated";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 8);
    EXPECT_EQ(e.message, "\a\r\nMemory allocation error.\r\nmalloc()=0, size=50\n");
  }
  EXPECT_EQ(saves, 0);
  rt.free_and_clear(p);
  EXPECT_EQ(p, nullptr);
  rt.free_and_clear(p);  // a second call does nothing
  EXPECT_NE(rt.allocate(90), nullptr);
}

TEST(Allocator, EmergencySaveRetriesUntilSavedOrAbandoned) {
  struct Case {
    const char* keys;
    int failures;   // saves that fail before one succeeds
    int saves;      // save attempts made
    int bells;
  };
  // Row "rR": saves one and two fail, each key asks for another try, and the third save succeeds.
  // The program still ends with code 8 after a successful save, since the memory is missing either
  // way.
  const Case cases[] = {
      {"", 0, 1, 0},        // saved at once: no prompt
      {"r", 1, 2, 0},       // small r retries
      {"x<Enter>", 1, 2, 1},  // x rings; Enter retries
      {"rR", 2, 3, 0},
      {"A", 5, 1, 0},       // abandoned: no further save
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RuntimeFixture::Options o;
    o.script = c.keys;
    RuntimeFixture fx(o);
    sys::Runtime& rt = fx.runtime();
    bool loop_active = true;
    std::string order;
    int saves = 0;
    rt.on_exit.loop_active = &loop_active;
    rt.on_exit.pre_save = [&] { order += "pre "; };
    // The callback fills in the path that the prompt shows and returns whether the save worked;
    // with c.failures at 2, the third call is the first to return true.
    rt.on_exit.save_report = [&](std::string& path) {
      order += "save ";
      path = "C:\\DAT\\SMITH.ECA";
      return ++saves > c.failures;
    };
    // Setting the capacity to what is already in use makes the next request fail, however small.
    rt.heap.set_capacity(rt.heap.used_bytes());
    try {
      rt.allocate(10);
      ADD_FAILURE() << "allocated";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 8);
    } catch (const testsupport::OutOfKeys&) {
      // The key script ran out, which means the prompt asked for more answers than the row allows.
      ADD_FAILURE() << "waited for a key after " << saves << " saves";
    }
    EXPECT_EQ(saves, c.saves);
    EXPECT_EQ(order.substr(0, 4), "pre ");
    const plat::Snapshot s = fx.snap();
    EXPECT_EQ(s.bells, c.bells);
    if (c.failures > 0) {
      EXPECT_EQ(s.text(23, 2, 76), std::string(76, ' '));  // blanked after each answer
    }
  }
}

TEST(Allocator, PromptNamesThePathAtRow23Column4) {
  RuntimeFixture::Options o;
  // The snapshot is taken while the prompt waits for its key; the A that follows abandons the save
  // and ends the program.
  o.script = "<snap>A";
  RuntimeFixture fx(o);
  sys::Runtime& rt = fx.runtime();
  bool loop_active = true;
  rt.on_exit.loop_active = &loop_active;
  rt.on_exit.save_report = [](std::string& path) {
    path = "C:\\DAT\\SMITH.ECA";
    return false;
  };
  rt.heap.set_capacity(rt.heap.used_bytes());
  EXPECT_THROW(rt.allocate(10), ProgramExit);
  const auto all = plat::read_snapshots(fx.temp_dir() + "/snapshots.txt");
  ASSERT_FALSE(all.empty());
  const plat::Snapshot& s = all.front();
  const std::string prompt = "Error writing C:\\DAT\\SMITH.ECA:  A=Abort/R=Retry ";
  // The closing backspace steps the cursor back onto the last blank; it
  // leaves nothing on the screen after it.
  EXPECT_EQ(s.text(23, 4, static_cast<int>(prompt.size()) + 1), prompt + " ");
  EXPECT_EQ(s.cursor_row, 23);
  // The prompt is 49 characters long and starts at column 4, so its last blank, and the cursor,
  // are at column 52.
  EXPECT_EQ(s.cursor_col, 4 + static_cast<int>(prompt.size()) - 1);
}

}  // namespace
