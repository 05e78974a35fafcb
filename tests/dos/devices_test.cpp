// Device names and their mappings, and critical errors reaching the handler.
#include <cerrno>
#include <csignal>

#include "dos_fixture.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace {

using DeviceTest = DosTest;

// Checks DOS devices from the name to the error a caller sees. A name is recognized first, then
// its mapping sends the bytes to a host file, a command or a device node, while CON goes to the
// screen. When the host refuses, its errno becomes a critical code, the handler is asked, and its
// answer decides between another try and a failed call that leaves its reason in the last error.
// The same path is run through plain handles and through stdio streams, where buffering moves the
// failure to the flush or the close.
TEST(DeviceNames, AnyCaseAnyExtensionAnyDirectory) {
  struct Case {
    const char* name;
    bool device;
  } cases[] = {
      {"PRN", true},        {"lpt1", true},     {"Lpt3", true},        {"C:\\X\\prn.txt", true},
      {"aux.dat", true},    {"COM2", true},     {"con", true},         {"LPT4", false},
      {"CONFIG.SYS", false}, {"COM3", false},   {"NUL", false},        {"PRNT", false},
      {"C:\\PRN\\A.TXT", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::is_device_name(c.name), c.device) << c.name;
}

// A result of -1 means the handler is not asked and the error stays an ordinary one. The same
// errno can go either way: EBUSY is "not ready", 2, on a device but plain on a file. For EIO the
// operation picks the code: 10 writing, 11 reading, 12 otherwise.
TEST(CriticalCodes, FromErrno) {
  using dos::IoOp;
  struct Case {
    int err;
    bool device;
    IoOp op;
    int code;
  } cases[] = {
      {EROFS, false, IoOp::kWrite, 0}, {ENXIO, true, IoOp::kOther, 2},   {ENODEV, true, IoOp::kOther, 2},
      {EBUSY, true, IoOp::kWrite, 2},  {EBUSY, false, IoOp::kWrite, -1}, {ENOSPC, true, IoOp::kWrite, 9},
      {ENOSPC, false, IoOp::kWrite, -1}, {EPIPE, true, IoOp::kWrite, 10}, {EIO, false, IoOp::kWrite, 10},
      {EIO, false, IoOp::kRead, 11},   {EIO, true, IoOp::kOther, 12},    {ENOENT, false, IoOp::kOther, -1},
      {EACCES, true, IoOp::kOther, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos::critical_code_for_errno(c.err, c.device, c.op), c.code) << c.err << " " << c.device;
}

TEST_F(DeviceTest, FileMappingAppends) {
  const std::string out = base_ + "/prn.out";
  dos::map_device("PRN", "file:" + out);
  std::FILE* f = dos::fopen("prn", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("line\n", f);
  ASSERT_EQ(std::fclose(f), 0);
  // LPT1 is PRN; a device in any folder, with any extension.
  f = dos::fopen("C:\\ANY\\LPT1.TXT", "wb");
  // Opening for writing must not empty the file behind the mapping, or the line written before
  // would be lost.
  ASSERT_NE(f, nullptr);
  std::fputs("raw\n", f);
  ASSERT_EQ(std::fclose(f), 0);
  int h = dos::open("Prn", 1);
  ASSERT_GE(h, 0);
  // On a DOS file a write of no bytes cuts the file at the current position; on a device it must
  // leave the earlier output alone.
  EXPECT_EQ(dos::write(h, "", 0), 0);
  EXPECT_EQ(dos::write(h, "H", 1), 1);
  EXPECT_EQ(dos::lseek(h, 0, SEEK_END), 0);
  EXPECT_EQ(dos::close(h), 0);
  // The first stream was opened in text mode, so its line end became CR LF; the second was binary
  // and kept the bare LF; the handle added its byte unchanged.
  EXPECT_EQ(slurp(out), "line\r\nraw\nH");
  EXPECT_TRUE(dos::exists("PRN"));
}

TEST_F(DeviceTest, CommandMappingTakesTheBytesOnStdin) {
  const std::string out = base_ + "/cmd.out";
  dos::map_device("LPT2", "cmd:cat > '" + out + "'");
  std::FILE* f = dos::fopen("LPT2", "wb");
  ASSERT_NE(f, nullptr);
  std::string data(200000, 'z');  // more than a pipe holds
  EXPECT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
  ASSERT_EQ(std::fclose(f), 0);  // waits for the command
  EXPECT_EQ(slurp(out), data);
  EXPECT_EQ(dos::fopen("LPT2", "r"), nullptr);  // nothing to read from a command
}

TEST_F(DeviceTest, AFailingCommandFailsTheClose) {
  // The command reads all its input before it fails, so the writing itself succeeds and only the
  // exit status, collected at the close, can report the failure.
  dos::map_device("PRN", "cmd:cat >/dev/null; exit 3");
  std::FILE* f = dos::fopen("PRN", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  EXPECT_EQ(std::fclose(f), EOF);
  EXPECT_EQ(dos::last_error(), dos::kWriteFault);
}

TEST_F(DeviceTest, UnmappedPrinterIsNotReady) {
  // A mapping may also come from the environment, so both names of the first printer are cleared
  // to leave it truly unmapped.
  unsetenv("TAMBO_DEVICE_PRN");
  unsetenv("TAMBO_DEVICE_LPT1");
  EXPECT_EQ(dos::fopen("PRN", "wb"), nullptr);
  EXPECT_EQ(dos::last_error(), dos::kNotReady);
  // The handler sees it; fixing the cause and answering retry succeeds.
  std::vector<dos::CritError> seen;
  const std::string out = base_ + "/late.out";
  dos::set_critical_handler([&](const dos::CritError& e) {
    seen.push_back(e);
    // The mapping is made under LPT1 while PRN is being opened: both name the same printer, so the
    // retry finds it and the handler is asked just once.
    dos::map_device("LPT1", "file:" + out);
    return dos::CritAnswer::kRetry;
  });
  std::FILE* f = dos::fopen("PRN", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, 2);
  EXPECT_FALSE(seen[0].is_disk);
  EXPECT_EQ(seen[0].device, "PRN");
}

TEST_F(DeviceTest, OutOfPaperRetryThenFail) {
  // On Linux /dev/full opens normally and refuses each write with ENOSPC, which on a device counts
  // as out of paper, code 9.
  dos::map_device("PRN", "dev:/dev/full");
  std::vector<dos::CritError> seen;
  dos::set_critical_handler([&](const dos::CritError& e) {
    seen.push_back(e);
    // The first call asks for another try, which fails the same way, and the second gives up. That
    // makes two entries for one write.
    return seen.size() == 1 ? dos::CritAnswer::kRetry : dos::CritAnswer::kFail;
  });
  int h = dos::open("PRN", 1);
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos::write(h, "x", 1), -1);
  EXPECT_EQ(dos::last_error(), dos::kOutOfPaper);
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& e : seen) {
    EXPECT_EQ(e.code, 9);
    EXPECT_TRUE(e.writing);
    EXPECT_EQ(e.device, "PRN");
  }
  dos::close(h);

  // Through a stream the failure shows as the stream's error flag.
  seen.clear();
  std::FILE* f = dos::fopen("PRN", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("page", f);
  EXPECT_EQ(std::fflush(f), EOF);
  EXPECT_TRUE(std::ferror(f));
  std::fclose(f);
  EXPECT_EQ(seen.size(), 2u);
}

// A handler that ends the program (Quit) inside a stream's write: the end
// does not unwind through stdio. The write fails, nothing more is asked, and
// the end goes on where the program looks for it.
TEST_F(DeviceTest, AnEndInsideAStreamWriteWaitsOutsideStdio) {
  dos::map_device("PRN", "dev:/dev/full");
  int calls = 0;
  dos::set_critical_handler([&](const dos::CritError&) -> dos::CritAnswer {
    ++calls;
    // Ending the program normally throws, but here C code of the stream library lies between the
    // handler and the catch below.
    plat::end_program(1, "quit");
  });
  std::FILE* f = dos::fopen("PRN", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("page", f);
  EXPECT_EQ(std::fflush(f), EOF);
  EXPECT_TRUE(std::ferror(f));
  EXPECT_TRUE(plat::end_held());
  std::fputs("more", f);
  // With an end already waiting, this write fails without asking the handler, which keeps the
  // count at 1.
  EXPECT_EQ(std::fflush(f), EOF);
  std::fclose(f);
  EXPECT_EQ(calls, 1);
  try {
    // The held end is thrown here with its code and message, and is used up by it: the second call
    // below finds nothing to throw.
    plat::end_if_held();
    ADD_FAILURE() << "the end was lost";
  } catch (const plat::ProgramEnd& end) {
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(end.message, "quit");
  }
  EXPECT_FALSE(plat::end_held());
  EXPECT_NO_THROW(plat::end_if_held());
  dos::set_critical_handler({});
}

TEST_F(DeviceTest, AbortAndIgnoreAreTakenAsFail) {
  dos::map_device("PRN", "dev:/dev/full");
  for (auto answer : {dos::CritAnswer::kAbort, dos::CritAnswer::kIgnore}) {
    int calls = 0;
    dos::set_critical_handler([&](const dos::CritError&) {
      // One call for each answer shows that neither is taken as a retry. Ignore does not turn the
      // failed write into a success either.
      ++calls;
      return answer;
    });
    int h = dos::open("PRN", 1);
    EXPECT_EQ(dos::write(h, "x", 1), -1);
    EXPECT_EQ(calls, 1);
    dos::close(h);
  }
  dos::set_critical_handler({});
  int h = dos::open("PRN", 1);
  EXPECT_EQ(dos::write(h, "x", 1), -1);  // no handler: the call fails
  EXPECT_EQ(dos::last_error(), dos::kOutOfPaper);
  dos::close(h);
}

TEST_F(DeviceTest, ACommandThatWentAwayIsAWriteFault) {
  dos::map_device("COM1", "cmd:exit 0");
  int faults = 0;
  dos::set_critical_handler([&](const dos::CritError& e) {
    if (e.code == 10) ++faults;
    return dos::CritAnswer::kFail;
  });
  int h = dos::open("COM1", 1);
  ASSERT_GE(h, 0);
  std::string chunk(65536, 'x');
  long rc = 0;
  // The pipe can take some data before the command is gone, so the first writes may succeed. The
  // loop offers up to 4 MiB and stops at the first failure.
  for (int i = 0; i < 64 && rc >= 0; ++i) rc = dos::write(h, chunk.data(), chunk.size());
  EXPECT_EQ(rc, -1);  // and the program is still here: no SIGPIPE
  EXPECT_EQ(faults, 1);
  EXPECT_EQ(dos::last_error(), dos::kWriteFault);
  dos::close(h);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was merely blocked during the write would stay pending and could end the
  // program once unblocked, so it must have been consumed as well.
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST_F(DeviceTest, ConsoleWritesGoToTheScreen) {
  plat::VideoMemory& v = plat::video();
  plat::bios_set_cursor(v, 5, 0);
  std::FILE* f = dos::fopen("CON", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("HI", f);
  // The close flushes the stream's buffer, so the characters are looked for only after it.
  std::fclose(f);
  EXPECT_EQ(v.ch(5, 0), 'H');
  EXPECT_EQ(v.ch(5, 1), 'I');
  EXPECT_EQ(dos::fopen("CON", "r"), nullptr);
}

}  // namespace
