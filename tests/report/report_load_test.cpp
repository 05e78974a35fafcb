/*
 * Loads hand-built report files and checks what the report object makes of them. A test fills a
 * FileCase, file_of turns it into bytes, and load_bytes writes these to the temp drive and loads
 * them by their DOS path. Expected values come from the FileCase itself, cut to the widths of the
 * form definition. Some tests load several files into one report, so they also show what one load
 * leaves behind for the next. The checksum and conversion tests call their functions directly, and
 * the last test covers the copies kept of damaged files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "shared/number_text.h"
#include "shared/report_damage.h"
#include "shared/report_file.h"
#include "tests/report/report_bytes.h"
#include "tests/support/runtime_fixture.h"

namespace {

using reportbytes::FileCase;
using reportbytes::file_of;
using reportbytes::numbered_values;

// A report file on a temp drive C: and a form with its values.
class ReportLoad : public ::testing::Test {
 protected:
  // Drive mappings are program-wide state, so those left by other tests go first, and TearDown
  // clears them again.
  void SetUp() override {
    dos::unmap_all_drives();
    dos::map_drive('C', dir_.path());
    dos::set_current_drive('C');
    report_.allocate_values();
  }
  void TearDown() override { dos::unmap_all_drives(); }

  // Returns 0 when the load succeeds and 1 when it fails. The file has one fixed name, so a second
  // call overwrites the first file while report_ lives on between the calls.
  int load_bytes(const std::string& bytes) {
    testsupport::write_host_file(dir_.path() + "/SMITH.ECA", bytes);
    return report_.load("C:\\SMITH.ECA").ok() ? 0 : 1;
  }
  // The text field n should hold after loading v: its first width characters, or the whole of v
  // when it is shorter.
  std::string cut(int n, const std::string& v) const { return v.substr(0, def_.field(n).width); }

  testsupport::TempDir dir_;
  // Must stay declared before report_, which is constructed from it and destroyed before it.
  form::FormDef def_;
  rpt::Report report_{def_};
};

// The remainder keeps the sign of the byte, so a byte from 0x80 up can lower the 8-bit counter,
// which then wraps. 0x82 is -126 = -15 x 8 - 6 and gives 250; two 0x7F bytes give 7 + 7 = 14. The
// stored form is the counter modulo 255, so 255 becomes 0 while 254 stays.
TEST(ReportChecksum, SignedRemainderOfEachByte) {
  struct Case {
    std::string bytes;
    uint8_t counter;
  };
  const Case cases[] = {
      {"", 0},
      {"Ab", 3},                         // 65 % 8 + 98 % 8
      {"\xE9", static_cast<uint8_t>(-7)},  // -23 = -2 x 8 - 7
      {"\x82", static_cast<uint8_t>(-6)},
      {"\xFF", 255},                     // stored as 0
      {"\x7F\x7F", 14},
  };
  for (const Case& c : cases) {
    uint8_t counter = 0;
    for (unsigned char b : c.bytes) counter = rpt::checksum_add(counter, b);
    EXPECT_EQ(counter, c.counter) << c.bytes;
  }
  EXPECT_EQ(rpt::stored_checksum(255), 0);
  EXPECT_EQ(rpt::stored_checksum(254), 254);
}

// Each pair is the first field, in version 5 numbering, that the older file lacks and how many
// follow on from it. Version 3 lacks 1 + 129 + 20 = 150 of the 337 fields and so holds 187 values;
// version 4 lacks 20 and holds 317.
TEST(ReportConversion, ListsOfVersionsThreeAndFour) {
  using List = std::vector<std::pair<int, int>>;
  EXPECT_EQ(rpt::build_conversion_list(3), (List{{131, 1}, {188, 129}, {317, 20}}));
  EXPECT_EQ(rpt::build_conversion_list(4), (List{{317, 20}}));
  // An empty list does not mean that the version loads: 5 needs no conversion, while 2 and 6 are
  // refused by the load itself, as FilesThatFail shows.
  for (uint8_t v : {0, 1, 2, 5, 6, 255}) EXPECT_TRUE(rpt::build_conversion_list(v).empty()) << int(v);
}

TEST_F(ReportLoad, VersionFiveLoadsEveryValueCutToItsWidth) {
  FileCase s;
  s.values = numbered_values(337, "value ");
  // The three numbers try the 16-bit header fields: 7 fits the low byte, -2 is FE FF and needs the
  // sign kept, and 300 is 2C 01 and needs both bytes.
  s.client_no = 7;
  s.appr_no = -2;
  s.rappr_no = 300;
  s.resume[0] = 'A';
  s.resume[1] = 1;
  s.resume[2] = 3;
  s.stateline = "AN1";
  ASSERT_EQ(load_bytes(file_of(s)), 0);
  for (int n = 0; n < 337; ++n) ASSERT_EQ(report_.value(n), cut(n, s.values[n])) << n;
  EXPECT_TRUE(report_.checksum_matches());
  EXPECT_EQ(report_.header_client_no(), 7);
  EXPECT_EQ(report_.header_appr_no(), -2);
  EXPECT_EQ(report_.header_rappr_no(), 300);
  EXPECT_EQ(report_.header_resume().section, 'A');
  EXPECT_EQ(report_.header_resume().field, 3);
  EXPECT_EQ(report_.stateline, "AN1");
  EXPECT_EQ(report_.client_no, 0);  // taken only when the caller adopts them
  // Adopting copies the header's numbers and resume state into the report. The resume bytes are
  // section, page and field in that order, so the middle byte 1 comes out as the page.
  report_.adopt_header_values(true);
  EXPECT_EQ(report_.client_no, 7);
  EXPECT_EQ(report_.rappr_no, 300);
  EXPECT_EQ(report_.resume.page, 1);
}

TEST_F(ReportLoad, AValueLongerThanItsFieldLoadsItsFirstCharacters) {
  FileCase s;
  s.values.assign(337, "");
  ASSERT_EQ(def_.field(136 + 1).width, 12);  // "Invoice #:"
  ASSERT_EQ(def_.field(136 + 7).width, 10);  // the first amount
  s.values[136 + 7] = "123456789012345";
  // Longer than the 1000-byte gathering buffer: no harm, first width kept.
  s.values[136 + 1] = std::string(5000, 'Q');
  ASSERT_EQ(load_bytes(file_of(s)), 0);
  EXPECT_EQ(report_.value(136 + 7), "1234567890");
  EXPECT_EQ(report_.value(136 + 1), std::string(12, 'Q'));
  // The checksum covers the bytes of the file, not the characters kept. 5000 Q's add 5000 and the
  // fifteen digits 44, which is 180 modulo 256; the kept characters alone would give 12 + 29 = 41
  // and no match.
  EXPECT_TRUE(report_.checksum_matches());
}

TEST_F(ReportLoad, VersionFourGainsAnEmptyCustomSection) {
  FileCase s;
  s.version = 4;
  s.values = numbered_values(317);
  // Old text in the fields the file lacks shows that the load empties them instead of passing them
  // over.
  for (int n = 317; n < 337; ++n) report_.set_value(n, "old");
  ASSERT_EQ(load_bytes(file_of(s)), 0);
  for (int n = 0; n < 317; ++n) ASSERT_EQ(report_.value(n), cut(n, s.values[n])) << n;
  for (int n = 317; n < 337; ++n) EXPECT_EQ(report_.value(n), "") << n;
  EXPECT_TRUE(report_.checksum_matches());
}

TEST_F(ReportLoad, VersionThreeGainsField131ThePhotoPagesAndTheCustomSection) {
  FileCase s;
  s.version = 3;
  s.values = numbered_values(187);
  ASSERT_EQ(load_bytes(file_of(s)), 0);
  int from_file = 0;
  // from_file moves on only at fields the file holds. Past the gap at 131 the two numberings
  // differ by one: field 132 takes v131 and field 187 takes v186, the last of the 187 values.
  for (int n = 0; n < 337; ++n) {
    SCOPED_TRACE(n);
    if (n == 131 || n >= 188) {
      EXPECT_EQ(report_.value(n), "");
    } else {
      EXPECT_EQ(report_.value(n), cut(n, s.values[from_file++]));
    }
  }
  EXPECT_EQ(from_file, 187);
  EXPECT_TRUE(report_.checksum_matches());
}

TEST_F(ReportLoad, FilesThatFail) {
  // Builds an intact version 5 file with one change made to it, so that a case fails for the
  // reason it names.
  auto file_with = [](auto change) {
    FileCase s;
    s.values = numbered_values(337);
    change(s);
    return file_of(s);
  };
  const std::string good = file_with([](FileCase&) {});
  using F = rpt::LoadFault;
  struct Case {
    const char* what;
    std::string bytes;
    bool old_format;
    F fault;
    int fields_read;
  };
  // The old-format flag and the fault are separate: a version 3 file cut short has the flag set,
  // yet its fault is the cut. fields_read counts values whose NUL was found. At 600 bytes, 471
  // follow the Ctrl-Z: 30 for v0 to v9, 360 for v10 to v99 and 81 for five-byte values, 16 of them
  // whole, hence 10 + 90 + 16 = 116.
  const Case cases[] = {
      {"version 2", file_with([](FileCase& s) { s.version = 2; s.values.resize(150); }), true, F::kOldFormat, 0},
      {"version 6", file_with([](FileCase& s) { s.version = 6; }), true, F::kOldFormat, 0},
      {"version 3 cut short", file_with([](FileCase& s) { s.version = 3; s.values.resize(100); }), true, F::kCutShort, 100},
      {"foreign tag", file_with([](FileCase& s) { s.tag = std::string("XYZ:\0", 5); }), false, F::kNotAReport, 0},
      {"tag without its NUL", file_with([](FileCase& s) { s.tag = "ECA:X"; }), false, F::kNotAReport, 0},
      {"no Ctrl-Z", file_with([](FileCase& s) { s.ctrl_z = false; }), false, F::kNoTextMark, 0},
      {"empty file", "", false, F::kNoFile, 0},
      {"short header", good.substr(0, 127), false, F::kShortHeader, 0},
      {"header only", good.substr(0, 128), false, F::kNoTextMark, 0},
      {"cut in a value", good.substr(0, 600), false, F::kCutShort, 116},
      {"last NUL missing", good.substr(0, good.size() - 1), false, F::kCutShort, 336},
      {"one value too few", file_with([](FileCase& s) { s.values.pop_back(); }), false, F::kCutShort, 336},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load_bytes(c.bytes), 1);
    EXPECT_EQ(report_.header_old_format(), c.old_format);
    EXPECT_EQ(report_.load_fault(), c.fault);
    EXPECT_EQ(report_.fields_read(), c.fields_read);
  }
  EXPECT_FALSE(report_.load("C:\\MISSING.ECA"));
  // The case before had a valid tag, so this shows that a missing file also clears the header of
  // an earlier load.
  EXPECT_FALSE(report_.header_tagged());
  EXPECT_EQ(report_.load_fault(), F::kNoFile);
  // Bytes after the last value: every value is read, and the fault is told.
  EXPECT_EQ(load_bytes(good + "junk"), 0);
  EXPECT_EQ(report_.load_fault(), F::kTrailingBytes);
  EXPECT_EQ(report_.value(336), cut(336, "v336"));
  // A clean load resets the fault of the one before it.
  EXPECT_EQ(load_bytes(good), 0);
  EXPECT_EQ(report_.load_fault(), F::kNone);
}

// A file cut at every tenth byte: what the load says of it and which values
// the user keeps.
TEST_F(ReportLoad, CutAtEveryTenthByte) {
  FileCase s;
  s.values = numbered_values(337);
  const std::string good = file_of(s);
  for (size_t at = 10; at < good.size(); at += 10) {
    SCOPED_TRACE(at);
    ASSERT_EQ(load_bytes(good.substr(0, at)), 1);
    const std::string fault = rpt::damage_text(report_);
    if (at < 128) {
      EXPECT_EQ(fault, "is cut short in its header");
    } else if (at == 128) {
      EXPECT_EQ(fault, "is damaged after its header");
    } else {
      // Whole values before the cut: the NULs among the bytes after Ctrl-Z.
      const int whole = static_cast<int>(std::count(good.begin() + 129, good.begin() + static_cast<long>(at), '\0'));
      EXPECT_EQ(report_.fields_read(), whole);
      // The message counts fields from 1. A cut at 140 leaves 11 bytes after the Ctrl-Z: three
      // whole values of 3 bytes and part of v3, so field 4 is named.
      EXPECT_EQ(fault, "is cut short in field " + std::to_string(whole + 1) + " of 337");
      EXPECT_EQ(rpt::damage_left_values(report_), whole > 0);
      for (int n = 0; n < whole; ++n) ASSERT_EQ(report_.value(n), cut(n, s.values[n])) << n;
    }
  }
}

// The failure of a load carries the words the user is told, taken when the
// load failed (later DOS calls do not change them).
TEST_F(ReportLoad, AFailedLoadSaysWhyInWords) {
  const auto missing = report_.load("C:\\MISSING.ECA");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.why(), "is not there or is empty");
  // A missing file has a reason for the failed load but is not damaged, so the damage text stays
  // empty.
  EXPECT_EQ(rpt::damage_text(report_), "");
  ::mkdir((dir_.path() + "/FOLDER.ECA").c_str(), 0755);
  const auto folder = report_.load("C:\\FOLDER.ECA");
  ASSERT_FALSE(folder);
  EXPECT_EQ(report_.load_fault(), rpt::LoadFault::kUnreadable);
  (void)dos::exists("C:\\MISSING.ECA");
  EXPECT_EQ(rpt::damage_text(report_), folder.why());
  // The prefix must stand at the very start, and the next check wants a reason after it.
  EXPECT_EQ(folder.why().rfind("cannot be read: ", 0), 0u) << folder.why();
  EXPECT_NE(folder.why(), "cannot be read: ");
  testsupport::write_host_file(dir_.path() + "/SMITH.ECA", "ECA:");
  const auto cut = report_.load("C:\\SMITH.ECA");
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.why(), "is cut short in its header");
}

TEST_F(ReportLoad, AFileThatCannotBeOpenedIsNotANewReport) {
  if (::geteuid() == 0) GTEST_SKIP() << "the administrator reads every file";
  // Called just to put the file in place; the result of this load does not matter.
  load_bytes(file_of(FileCase{}));
  ::chmod((dir_.path() + "/SMITH.ECA").c_str(), 0);
  EXPECT_FALSE(report_.load("C:\\SMITH.ECA"));
  // A different fault from kNoFile, so a caller can tell a report it may not read from one that
  // does not exist.
  EXPECT_EQ(report_.load_fault(), rpt::LoadFault::kUnreadable);
  EXPECT_EQ(rpt::damage_text(report_), "cannot be read: Access denied");
}

// A print settings line comes only from a report's own header, and a new
// report starts without one.
TEST_F(ReportLoad, PrintSettingsLineOnlyFromAReportHeader) {
  FileCase foreign;
  foreign.tag = std::string("XYZ:\0", 5);
  foreign.stateline = "N~F~junk";
  report_.stateline = "from before";
  EXPECT_EQ(load_bytes(file_of(foreign)), 1);
  EXPECT_EQ(report_.stateline, "");

  FileCase cut;
  cut.values = numbered_values(337);
  cut.stateline = "N~F~kept";
  // 300 bytes hold the whole header and part of the values: the load fails, but the settings line
  // was already taken from a good header.
  EXPECT_EQ(load_bytes(file_of(cut).substr(0, 300)), 1);
  EXPECT_EQ(report_.stateline, "N~F~kept");
  num::NumberText num;
  report_.start_new(num);
  EXPECT_EQ(report_.stateline, "");
  EXPECT_TRUE(report_.header_tagged());
}

TEST_F(ReportLoad, ShortHeaderLeavesNoHeader) {
  FileCase s;
  s.version = 3;
  // The first 20 bytes do contain the tag and the version 3 byte, yet nothing is taken from an
  // incomplete header.
  EXPECT_EQ(load_bytes(file_of(s).substr(0, 20)), 1);
  EXPECT_FALSE(report_.header_tagged());
  EXPECT_FALSE(report_.header_old_format());
}

TEST_F(ReportLoad, DamagedChecksumStillLoadsTheValues) {
  FileCase s;
  s.values = numbered_values(337);
  // Stays within 0 to 254 and always differs from the right checksum: 254 becomes 0. A negative
  // number would make header_of store the right one.
  s.checksum = (reportbytes::checksum_of(s.values) + 1) % 255;
  s.client_no = 9;
  ASSERT_EQ(load_bytes(file_of(s)), 0);
  EXPECT_FALSE(report_.checksum_matches());
  EXPECT_EQ(report_.value(0), "v0");
  EXPECT_EQ(report_.header_client_no(), 9);
}

TEST_F(ReportLoad, ChecksumCounterOf255MatchesStoredZero) {
  FileCase s;
  s.values.assign(337, "");
  // 0xFF is -1 as a signed byte and takes the counter from 0 to 255; the empty values add nothing.
  s.values[0] = "\xFF";
  s.checksum = 0;
  ASSERT_EQ(load_bytes(file_of(s)), 0);
  EXPECT_EQ(report_.running_checksum(), 255);
  EXPECT_TRUE(report_.checksum_matches());
}

TEST_F(ReportLoad, FailingPartWayKeepsWhatWasRead) {
  FileCase s;
  s.values = numbered_values(337);
  for (int n = 0; n < 337; ++n) report_.set_value(n, "old");
  const std::string bytes = file_of(s);
  // Cut right after the NUL of field 9.
  size_t pos = 129;
  // Each round steps past one NUL. The ten values take 3 bytes each, so pos goes from 129 to 159.
  for (int n = 0; n < 10; ++n) pos = bytes.find('\0', pos) + 1;
  ASSERT_EQ(load_bytes(bytes.substr(0, pos)), 1);
  EXPECT_EQ(report_.value(9), cut(9, "v9"));
  // The field being read when the file ended is left empty; those after it were not reached and
  // keep their old text.
  EXPECT_EQ(report_.value(10), "");
  EXPECT_EQ(report_.value(11), cut(11, "old"));
}

TEST_F(ReportLoad, LoadsWithoutAllocatingFirst) {
  form::FormDef def;
  rpt::Report fresh(def);
  FileCase s;
  s.values = numbered_values(337);
  testsupport::write_host_file(dir_.path() + "/X.ECA", file_of(s));
  ASSERT_TRUE(fresh.load("C:\\x.eca"));
  EXPECT_TRUE(fresh.values_allocated());
  // The loaded text hangs on the form definition's fields, so code that reads the definition sees
  // it too.
  EXPECT_EQ(std::string(def.field(5).value), "v5");
}

}  // namespace

namespace {

// A damaged file is kept under an 8.3 name DOS workstations list, the first
// of NAME.BAD, NAME.B01 ... that no file has: an earlier copy, or a file of
// another form with that name, is never written over.
TEST(DamagedCopy, TakesTheFirstFreeEightThreeName) {
  testsupport::RuntimeFixture fx;
  // Takes the second name of the series, so the copies must go from .BAD straight to .B02.
  fx.write_file("SMITH.B01", "someone else's");
  struct Case {
    const char* contents;
    const char* kept_as;
  };
  const Case cases[] = {
      {"damaged once", "C:\\SMITH.BAD"},
      {"damaged twice", "C:\\SMITH.B02"},
      {"damaged again", "C:\\SMITH.B03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept_as);
    // Put in place as every save does, by a rename (the copy may be a
    // second name of the old file).
    fx.write_file("NEW.TMP", c.contents);
    std::filesystem::rename(fx.host("NEW.TMP"), fx.host("SMITH.ECA"));
    EXPECT_EQ(rpt::keep_damaged_copy("C:\\SMITH.ECA"), c.kept_as);
    // Dropping the first 3 characters, the drive and backslash, leaves the name the fixture
    // expects.
    EXPECT_EQ(fx.read_file(std::string(c.kept_as).substr(3)), c.contents);
  }
  EXPECT_EQ(fx.read_file("SMITH.BAD"), "damaged once");
  EXPECT_EQ(fx.read_file("SMITH.B01"), "someone else's");
  dos::FindData fd;
  ASSERT_EQ(dos::find_first("C:\\SMITH.B*", 0, fd), 0);
  EXPECT_EQ(std::string(fd.name).substr(0, 7), "SMITH.B");
  // With no file to keep, the returned name is empty.
  EXPECT_EQ(rpt::keep_damaged_copy("C:\\NONE.ECA"), "");
}

}  // namespace
