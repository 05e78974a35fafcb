// Streams with text mode, handles, share modes, attributes, find, temporary
// files, region locks, rename and delete.
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

#include "dos_fixture.h"

namespace {

using FileTest = DosTest;

std::string read_all(std::FILE* f) {
  std::string s;
  // The variable is an int so that a byte of 0xFF is not mistaken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

TEST_F(FileTest, TextModeWritesCrLf) {
  std::FILE* f = dos::fopen("T.TXT", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("a\nb\n\n", f);
  std::fprintf(f, "%d\n", 42);
  ASSERT_EQ(std::fclose(f), 0);
  // Each newline gets its own CR, including the second of two in a row and the one written through
  // fprintf.
  EXPECT_EQ(slurp(host("T.TXT")), "a\r\nb\r\n\r\n42\r\n");
  f = dos::fopen("B.BIN", "wb");
  ASSERT_NE(f, nullptr);
  // A binary stream has a host descriptor that fileno can return. For a text stream the tests ask
  // dos::stream_host_fd instead.
  EXPECT_GE(fileno(f), 0);
  std::fputs("a\nb", f);
  std::fclose(f);
  EXPECT_EQ(slurp(host("B.BIN")), "a\nb");
}

TEST_F(FileTest, TextModeReadsCrLfAndStopsAtCtrlZ) {
  // With 4095 characters in front, the CR is byte 4096 and the LF the first byte after it, so a
  // read of 4096 bytes ends between the two.
  std::string big(4095, 'x');
  // Only a CR directly before an LF is dropped: "\r\r\n" keeps its first CR, and a CR at the end
  // of the file stays. Byte 0x1A ends the text wherever it stands. The literal "ab\x1a" is kept
  // apart from "cd" because C++ would read c and d as further hex digits.
  struct Case {
    std::string raw, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb", "a\rb"},
      {"x\r", "x\r"},
      {"ab\x1a" "cd\r\n", "ab"},
      {"\r\n\x1a\r\n", "\n"},
      {"", ""},
      {"\n\n", "\n\n"},
      {"\r\r\n", "\r\n"},
      {big + "\r\nEND", big + "\nEND"},  // the pair split over two reads
  };
  for (const auto& c : cases) {
    put("R.TXT", c.raw);
    std::FILE* f = dos::fopen("r.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), c.text) << c.raw.substr(0, 20);
    std::fclose(f);
    // The same text is read again with fread, to cover block reads as well as single characters,
    // and with "rt", which must act like "r".
    f = dos::fopen("r.txt", "rt");
    ASSERT_NE(f, nullptr);
    // The 16 spare bytes would show up text returned past the expected end.
    std::string viaread(c.text.size() + 16, '\0');
    viaread.resize(std::fread(viaread.data(), 1, viaread.size(), f));
    EXPECT_EQ(viaread, c.text);
    std::fclose(f);
  }
  // R.TXT still holds the last case, and in binary mode its CR LF comes back whole.
  std::FILE* f = dos::fopen("r.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_all(f), big + "\r\nEND");
  std::fclose(f);
}

TEST_F(FileTest, TextModePositionsAreThoseOfTheFile) {
  put("P.TXT", "ab\r\ncd\r\nef");
  std::FILE* f = dos::fopen("P.TXT", "r");
  ASSERT_NE(f, nullptr);
  char line[16];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "ab\n");
  // Three characters were delivered, but the file position has moved by four because the CR
  // counts.
  EXPECT_EQ(std::ftell(f), 4);
  // "ab", CR LF, "cd", CR LF fill offsets 0 to 7, so "ef" begins at 8.
  ASSERT_EQ(std::fseek(f, 8, SEEK_SET), 0);
  EXPECT_EQ(read_all(f), "ef");
  std::rewind(f);
  EXPECT_EQ(std::fgetc(f), 'a');
  std::fclose(f);
  // The stream is opened inside the call and kept in f for the commit and the close below.
  EXPECT_GE(dos::stream_host_fd(f = dos::fopen("P.TXT", "r+")), 0);
  EXPECT_EQ(dos::commit_stream(f), 0);
  std::fclose(f);
}

TEST_F(FileTest, TextAppendDropsTheEndMark) {
  put("A.TXT", "old\r\n\x1a");
  // If the 0x1A stayed, a later text read would stop there and miss the added lines. Opening with
  // "ab" alters nothing, so a mark can be written that way.
  std::FILE* f = dos::fopen("A.TXT", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("new\n", f);
  std::fclose(f);
  EXPECT_EQ(slurp(host("A.TXT")), "old\r\nnew\r\n");
  f = dos::fopen("A.TXT", "ab");
  std::fputs("\x1a", f);
  std::fclose(f);
  EXPECT_EQ(slurp(host("A.TXT")), "old\r\nnew\r\n\x1a");
}

TEST_F(FileTest, ModesAndMissingFiles) {
  // A missing file in an existing folder and a missing folder give different error codes.
  EXPECT_EQ(dos::fopen("NONE.TXT", "r"), nullptr);
  EXPECT_EQ(dos::last_error(), dos::kFileNotFound);
  EXPECT_EQ(dos::fopen("NODIR\\X.TXT", "w"), nullptr);
  EXPECT_EQ(dos::last_error(), dos::kPathNotFound);
  EXPECT_EQ(dos::fopen("X.TXT", "q"), nullptr);
  EXPECT_EQ(dos::fopen("C:\\", "r"), nullptr);
  fs::create_directories(host("ADIR"));
  // A folder cannot be opened as a file, even for reading, and the error is access denied rather
  // than not found.
  EXPECT_EQ(dos::fopen("ADIR", "rb"), nullptr);
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
}

TEST_F(FileTest, Handles) {
  int h = dos::create("H.DAT");
  // DOS keeps handles 0 to 4 for the standard devices, so files start at 5.
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos::write(h, "hello world", 11), 11);
  EXPECT_EQ(dos::lseek(h, 5, SEEK_SET), 5);
  // The position is 5, so "hello world" is cut to "hello".
  EXPECT_EQ(dos::write(h, "", 0), 0);  // truncates here, as DOS does
  EXPECT_EQ(dos::lseek(h, 0, SEEK_END), 5);
  EXPECT_EQ(dos::commit(h), 0);
  EXPECT_GE(dos::host_fd(h), 5);
  EXPECT_EQ(dos::close(h), 0);
  // The first close gave the handle back, so the number is no longer valid.
  EXPECT_EQ(dos::close(h), -1);
  EXPECT_EQ(dos::last_error(), dos::kInvalidHandle);
  EXPECT_EQ(slurp(host("H.DAT")), "hello");
  EXPECT_EQ(dos::file_size("h.dat"), 5);

  // The low bits of the mode are the access: 0 for reading, 1 for writing, 2 for both. The value 3
  // has no meaning and is refused below.
  h = dos::open("h.dat", 0);
  ASSERT_GE(h, 5);
  char buf[16] = {};
  EXPECT_EQ(dos::read(h, buf, sizeof buf), 5);
  EXPECT_EQ(dos::write(h, "x", 1), -1);
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  dos::close(h);
  h = dos::open("h.dat", 1);
  EXPECT_EQ(dos::read(h, buf, 1), -1);
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  dos::close(h);
  EXPECT_EQ(dos::open("h.dat", 3), -1);
  EXPECT_EQ(dos::open("none.dat", 0), -1);
  EXPECT_EQ(dos::last_error(), dos::kFileNotFound);
}

TEST_F(FileTest, DenyAllKeepsOthersOut) {
  put("LIB.ECD", "docs");
  int h = dos::open("LIB.ECD", 0x12);  // read/write, deny all
  ASSERT_GE(h, 0);
  // The upper digit is the share mode: 1 denies all, 2 denies writing, 4 denies nothing. None of
  // them helps a newcomer, because the first opener's deny-all decides.
  for (int mode : {0x00, 0x40, 0x20, 0x12, 0x10}) {
    EXPECT_EQ(dos::open("lib.ecd", mode), -1) << mode;
    EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  }
  EXPECT_EQ(dos::fopen("LIB.ECD", "rb"), nullptr);
  EXPECT_EQ(dos::fopen("LIB.ECD", "ab"), nullptr);
  dos::close(h);
  // Both opens deny nothing, so they can exist side by side.
  int a = dos::open("LIB.ECD", 0x40);
  int b = dos::open("LIB.ECD", 0x42);
  EXPECT_GE(a, 0);
  EXPECT_GE(b, 0);
  // Deny-all is also a demand on those already there, so it fails while other handles are open.
  EXPECT_EQ(dos::open("LIB.ECD", 0x10), -1);  // others have it open
  dos::close(a);
  dos::close(b);
  // A read-only deny-all still excludes.
  h = dos::open("LIB.ECD", 0x10);
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos::open("LIB.ECD", 0x40), -1);
  dos::close(h);
}

TEST_F(FileTest, ReadOnlyFromTheWritePermission) {
  put("RO.TXT", "x");
  ASSERT_EQ(dos::set_attributes("ro.txt", dos::kReadOnly), 0);
  // Read-only is kept as the absence of the owner's write permission on the host file, so host
  // programs see it too.
  EXPECT_EQ(fs::status(host("RO.TXT")).permissions() & fs::perms::owner_write, fs::perms::none);
  uint8_t a = 0;
  ASSERT_EQ(dos::get_attributes("RO.TXT", a), 0);
  EXPECT_EQ(a, dos::kReadOnly);
  EXPECT_EQ(dos::open("RO.TXT", 2), -1);
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  EXPECT_EQ(dos::fopen("RO.TXT", "w"), nullptr);
  // Read-only blocks more than writing: the file can be neither deleted nor created anew until the
  // attribute is cleared.
  EXPECT_EQ(dos::remove("RO.TXT"), -1);
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  EXPECT_EQ(dos::create("RO.TXT"), -1);
  ASSERT_EQ(dos::set_attributes("RO.TXT", 0), 0);
  EXPECT_NE(fs::status(host("RO.TXT")).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(dos::remove("RO.TXT"), 0);
  EXPECT_FALSE(dos::exists("RO.TXT"));
}

TEST_F(FileTest, AttributesRoundTripThroughTheXattr) {
  put("F.TXT", "x");
  fs::create_directories(host("D"));
  // Not every file system takes user extended attributes. Writing a harmless one first tells
  // whether the rest of the test can work.
  if (setxattr(host("F.TXT").c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  // Each value replaces the one before it. The closing 0 checks that all the bits can be cleared
  // again.
  const uint8_t cases[] = {dos::kHidden, dos::kSystem, dos::kArchive, dos::kHidden | dos::kArchive,
                           dos::kHidden | dos::kSystem | dos::kArchive | dos::kReadOnly, 0};
  for (uint8_t want : cases) {
    ASSERT_EQ(dos::set_attributes("f.txt", want), 0) << int(want);
    // 0xFF is none of the wanted values, so a call that left the variable untouched would fail the
    // check.
    uint8_t got = 0xFF;
    ASSERT_EQ(dos::get_attributes("F.TXT", got), 0);
    EXPECT_EQ(got, want);
  }
  ASSERT_EQ(dos::set_attributes("F.TXT", dos::kHidden | dos::kArchive), 0);
  char buf[16] = {};
  ASSERT_GT(getxattr(host("F.TXT").c_str(), "user.DOSATTRIB", buf, sizeof buf), 0);
  // Hidden is 0x02 and archive 0x20, stored together as text in hexadecimal.
  EXPECT_STREQ(buf, "0x22");
  // Written by another program (Samba's text form).
  setxattr(host("F.TXT").c_str(), "user.DOSATTRIB", "0x4", 3, 0);
  uint8_t got = 0;
  dos::get_attributes("F.TXT", got);
  EXPECT_EQ(got, dos::kSystem);
  // The directory bit is accepted for a real folder and reported back. A plain file can be given
  // neither that bit nor the volume bit.
  ASSERT_EQ(dos::set_attributes("D", dos::kHidden | dos::kDirectory), 0);
  dos::get_attributes("d", got);
  EXPECT_EQ(got, dos::kHidden | dos::kDirectory);
  EXPECT_EQ(dos::set_attributes("F.TXT", dos::kDirectory), -1);
  EXPECT_EQ(dos::set_attributes("F.TXT", dos::kVolume), -1);
  EXPECT_EQ(dos::get_attributes("NONE", got), -1);
  EXPECT_EQ(dos::last_error(), dos::kFileNotFound);
}

TEST_F(FileTest, RenameAndRemove) {
  put("A.TXT", "a");
  put("B.TXT", "b");
  fs::create_directories(base_ + "/D");
  // Both drive roots are sibling folders on the host, so the refusal to rename between them comes
  // from the drive letters.
  dos::map_drive('D', base_ + "/D");
  // The failed renames must leave A.TXT in place, since the successful one below still needs it.
  EXPECT_EQ(dos::rename("a.txt", "b.txt"), -1);  // DOS never renames over a file
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  EXPECT_EQ(dos::rename("a.txt", "D:\\A.TXT"), -1);
  EXPECT_EQ(dos::last_error(), dos::kNotSameDevice);
  EXPECT_EQ(dos::rename("none.txt", "c.txt"), -1);
  EXPECT_EQ(dos::last_error(), dos::kFileNotFound);
  EXPECT_EQ(dos::rename("a.txt", "c.txt"), 0);
  EXPECT_EQ(slurp(host("C.TXT")), "a");
  // This call does replace an existing target: B.TXT ends up with the text of the former A.TXT.
  EXPECT_EQ(dos::rename_replace("c.txt", "b.txt"), 0);
  EXPECT_EQ(slurp(host("B.TXT")), "a");
  EXPECT_FALSE(fs::exists(host("C.TXT")));
  EXPECT_EQ(dos::remove("b.txt"), 0);
  EXPECT_EQ(dos::remove("b.txt"), -1);
  EXPECT_EQ(dos::last_error(), dos::kFileNotFound);
  fs::create_directories(host("DIR"));
  EXPECT_EQ(dos::remove("DIR"), -1);
}

class FindTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // LONGFILENAME.TXT and two.dots.txt do not fit the 8.3 form, and neither does the folder
    // "EMPTY.", so searches must pass over them. lower.eca does fit and is reported in upper case.
    // Each file holds 5 bytes, which a later test checks.
    for (const char* n : {"A.ECA", "B.ECA", "C.ECD", "NOEXT", "LONGFILENAME.TXT", "lower.eca", "HID.ECA",
                          "SYS.ECA", "two.dots.txt", "SUB/IN.TXT", "EMPTY./X"})
      put(n, "12345");
    dos::set_attributes("HID.ECA", dos::kHidden);
    dos::set_attributes("SYS.ECA", dos::kSystem);
  }
  // Names are kept in the order the search returns them, so the comparisons also check the order.
  std::vector<std::string> find(const std::string& pattern, uint8_t mask) {
    std::vector<std::string> out;
    dos::FindData fd;
    for (int rc = dos::find_first(pattern, mask, fd); rc == 0; rc = dos::find_next(fd)) out.emplace_back(fd.name);
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(FindTest, PatternsAndMasks) {
  // The hidden and system attributes need extended attributes, without which HID.ECA and SYS.ECA
  // would look like plain files.
  if (setxattr(host("A.ECA").c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  // The mask adds entries to the plain files and does not filter them out: kHidden brings in
  // HID.ECA beside the others. Each "?" stands for at most one character, so "?.EC?" leaves out
  // LOWER.ECA, and "*.E" does not match ECA. The entries "." and ".." appear in a subfolder when
  // directories are asked for, but not in the root.
  struct Case {
    const char* pattern;
    uint8_t mask;
    V names;
  } cases[] = {
      {"*.ECA", 0, {"A.ECA", "B.ECA", "LOWER.ECA"}},
      {"*.eca", dos::kHidden, {"A.ECA", "B.ECA", "HID.ECA", "LOWER.ECA"}},
      {"C:\\*.ECA", dos::kHidden | dos::kSystem, {"A.ECA", "B.ECA", "HID.ECA", "LOWER.ECA", "SYS.ECA"}},
      {"*.*", 0, {"A.ECA", "B.ECA", "C.ECD", "LOWER.ECA", "NOEXT"}},
      {"*.*", dos::kDirectory, {"A.ECA", "B.ECA", "C.ECD", "LOWER.ECA", "NOEXT", "SUB"}},
      {"?.EC?", 0, {"A.ECA", "B.ECA", "C.ECD"}},
      {"*", 0, {"NOEXT"}},  // no extension in the pattern: names without one
      {"A*.*", 0, {"A.ECA"}},
      {"*A.*", 0, {"A.ECA", "B.ECA", "C.ECD", "LOWER.ECA", "NOEXT"}},  // after "*" nothing counts
      {"*.E", 0, {}},
      {"B.ECA", 0, {"B.ECA"}},
      {"C:\\", 0, {"A.ECA", "B.ECA", "C.ECD", "LOWER.ECA", "NOEXT"}},
      {"SUB\\*.*", dos::kDirectory, {".", "..", "IN.TXT"}},
      {"sub\\*.*", 0, {"IN.TXT"}},
      {"*.*", dos::kVolume, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(find(c.pattern, c.mask), c.names) << c.pattern << " " << int(c.mask);
}

TEST_F(FindTest, EntryDetailsAndErrors) {
  dos::FindData fd;
  ASSERT_EQ(dos::find_first("B.ECA", 0, fd), 0);
  EXPECT_EQ(fd.size, 5u);
  EXPECT_EQ(fd.attr, 0);
  // A DOS date holds the day in the low 5 bits, the month in the next 4 and the years since 1980
  // above them. The value (1 << 5) | 1 = 33 is 1 January 1980, the earliest valid date.
  EXPECT_GT(fd.date, (1u << 5) | 1u);
  EXPECT_EQ(dos::find_next(fd), -1);
  EXPECT_EQ(dos::last_error(), dos::kNoMoreFiles);
  // Nothing found in an existing folder gives the same error as the end of a search; a missing
  // folder gives its own.
  EXPECT_EQ(dos::find_first("*.XYZ", 0, fd), -1);
  EXPECT_EQ(dos::last_error(), dos::kNoMoreFiles);
  EXPECT_EQ(dos::find_first("NOPE\\*.*", 0, fd), -1);
  EXPECT_EQ(dos::last_error(), dos::kPathNotFound);
  // The order of entries need not be known: the loop walks on to SUB, and its assertion ends the
  // test if the search runs out first.
  ASSERT_EQ(dos::find_first("*.*", dos::kDirectory, fd), 0);
  while (std::string(fd.name) != "SUB") ASSERT_EQ(dos::find_next(fd), 0);
  EXPECT_EQ(fd.attr, dos::kDirectory);
}

TEST_F(FileTest, TemporaryFilesAreUnique) {
  std::string n1, n2;
  int h1 = dos::create_temp("C:\\", n1);
  // "C:" without a backslash means the current directory of the drive, which is the root here.
  int h2 = dos::create_temp("C:", n2);
  ASSERT_GE(h1, 0);
  ASSERT_GE(h2, 0);
  EXPECT_NE(n1, n2);
  // The name is "C:\", 3 characters, and 8 hexadecimal digits, with no extension.
  ASSERT_EQ(n1.size(), 3u + 8u);
  EXPECT_EQ(n1.find_first_not_of("0123456789ABCDEF", 3), std::string::npos) << n1;
  // Dropping the first three characters leaves the name relative to the drive root. The file
  // exists as soon as the call returns.
  EXPECT_TRUE(fs::exists(host(n1.substr(3))));
  EXPECT_EQ(dos::write(h1, "x", 1), 1);
  dos::close(h1);
  dos::close(h2);
  EXPECT_EQ(dos::remove(n1), 0);
  std::string n3;
  EXPECT_EQ(dos::create_temp("C:\\NOPE\\", n3), -1);
  EXPECT_EQ(dos::last_error(), dos::kPathNotFound);
}

TEST_F(FileTest, RegionLocksBetweenOpenDescriptionsAndProcesses) {
  put("L.DAT", std::string(100, 'x'));
  int a = dos::open("L.DAT", 0x42);
  int b = dos::open("L.DAT", 0x42);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(dos::lock_region(a, 0, 10), 0);
  // Byte 5 lies within the locked bytes 0 to 9. A lock belongs to the handle that took it, so a
  // second handle in the same process is refused too.
  EXPECT_EQ(dos::lock_region(b, 5, 1), -1);
  EXPECT_EQ(dos::last_error(), dos::kLockViolation);
  EXPECT_EQ(dos::lock_region(b, 20, 1), 0);

  auto child_tries = [&](uint32_t off) {
    pid_t pid = fork();
    // The child opens the file itself, because a handle shared through fork would not compete with
    // the parent's. It leaves through _exit so that it does not run the parent's exit handlers or
    // flush its buffers a second time. Its status is 0 for a lock gained, 1 for one refused and 2
    // for a failed open.
    if (pid == 0) {
      int h = dos::open("L.DAT", 0x42);
      _exit(h < 0 ? 2 : dos::lock_region(h, off, 1) == 0 ? 0 : 1);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WEXITSTATUS(st);
  };
  EXPECT_EQ(child_tries(3), 1);
  // The lock on byte 50 goes when the child ends, so it does not affect the later checks.
  EXPECT_EQ(child_tries(50), 0);
  EXPECT_EQ(dos::unlock_region(a, 0, 10), 0);
  EXPECT_EQ(child_tries(3), 0);
  EXPECT_EQ(dos::lock_region(a, 3, 1), 0);
  dos::close(a);  // closing the handle releases its locks
  EXPECT_EQ(child_tries(3), 0);
  EXPECT_EQ(dos::lock_region(b, 3, 1), 0);
  dos::close(b);
  EXPECT_EQ(dos::lock_region(b, 0, 1), -1);
  EXPECT_EQ(dos::last_error(), dos::kInvalidHandle);
}

TEST_F(FileTest, FreeSpaceAndRemoteTest) {
  EXPECT_GT(dos::free_space('C'), 0);
  // Drive 0 stands for the current drive, which is C here; an unmapped drive gives -1.
  EXPECT_GT(dos::free_space(0), 0);
  EXPECT_EQ(dos::free_space('Q'), -1);
  unsetenv("TAMBO_REMOTE_C");
  EXPECT_FALSE(dos::is_remote('C'));  // the test folder is local
  // The setting outweighs what is found out about the folder, and it is looked up at the time of
  // the call, not just at start-up.
  setenv("TAMBO_REMOTE_C", "1", 1);
  EXPECT_TRUE(dos::is_remote('c'));
  unsetenv("TAMBO_REMOTE_C");
}

}  // namespace
