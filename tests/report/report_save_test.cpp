/*
 * Saves reports to a temp drive and checks the bytes written, the failures and what the user is
 * asked. Most tests set values in the fixture's report, save it by its DOS path and read the file
 * back by its host path, so the layout is checked without the loading code. Failures are brought
 * about through SaveOptions, file permissions or a scripted amount of free space, and the old file
 * must come through them unchanged. The later tests cover clearing values, the buffers behind them
 * and the real screen prompts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "shared/number_text.h"
#include "shared/report_file.h"
#include "tests/report/report_bytes.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

// Records what a save shows and answers the disk-full prompt from a list.
class ScriptedUi : public rpt::SaveUi {
 public:
  // One character of answers is used up per prompt: R tries again, A gives up.
  explicit ScriptedUi(std::string answers = "") : answers_(std::move(answers)) {}
  void saving() override { ++saving_shown; }
  char disk_full() override {
    ++prompts;
    // Giving up once the answers run out ends a save that would otherwise go on asking.
    if (answers_.empty()) return 'A';
    const char c = answers_[0];
    answers_.erase(0, 1);
    return c;
  }
  int saving_shown = 0;
  int prompts = 0;

 private:
  std::string answers_;
};

// Fixture with one report and a DATA folder on drive C:. The report and the scripted prompts last
// through a test, so values set for one save are still there for the next.
class ReportSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::unmap_all_drives();
    dos::map_drive('C', dir_.path());
    dos::set_current_drive('C');
    fs::create_directories(dir_.path() + "/DATA");
    report_.allocate_values();
  }
  // The folder gets its write permission back first: a test that stops early may leave it
  // read-only, and the temp files could then not be removed.
  void TearDown() override {
    ::chmod((dir_.path() + "/DATA").c_str(), 0755);
    dos::unmap_all_drives();
  }
  std::string host(const std::string& rel) const { return dir_.path() + "/" + rel; }
  std::string read(const std::string& rel) const { return testsupport::read_host_file(host(rel)); }
  // Gives back the report's own result: 0 for a written file, 1 for a failure, or kSaveGivenUp
  // after a refused prompt.
  int save(const rpt::SaveOptions& opt = {}) { return report_.save("C:\\DATA\\SMITH.ECA", ui_, opt); }
  // Files in DATA, to see that no temporary file is left behind.
  size_t files_in_data() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path() + "/DATA")) ++n;
    return n;
  }
  // Fills each field to its full width. The characters run from '!' (33) to 'z' (122), so none is
  // a NUL that would end a value early, and the step of 7 makes neighbours differ: field 0 starts
  // with '!', field 1 with '('.
  void fill_all() {
    for (int n = 0; n < form::kFieldCount; ++n) {
      const int w = def_.field(n).width;
      std::string v;
      for (int i = 0; i < w; ++i) v.push_back(static_cast<char>('!' + (n * 7 + i) % 90));
      report_.set_value(n, v);
    }
  }

  testsupport::TempDir dir_;
  form::FormDef def_;
  rpt::Report report_{def_};
  ScriptedUi ui_;
};

TEST_F(ReportSave, EmptyReportIs466BytesWithChecksumZero) {
  // 128 header bytes, the Ctrl-Z and one NUL for each of the 337 empty values.
  EXPECT_EQ(report_.size(), 466);
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(ui_.saving_shown, 1);
  const std::string bytes = read("DATA/SMITH.ECA");
  ASSERT_EQ(bytes.size(), 466u);
  // The length is given because the text contains NULs: the tag with its own NUL, a zero at offset
  // 5 and the version at offset 6.
  EXPECT_EQ(bytes.substr(0, 7), std::string("ECA:\0\0\x05", 7));
  EXPECT_EQ(bytes[127], 0);
  EXPECT_EQ(bytes[128], '\x1A');
  EXPECT_EQ(bytes.substr(129), std::string(337, '\0'));
}

TEST_F(ReportSave, ChecksumByteOfSavedValues) {
  struct Case {
    std::string value;
    uint8_t stored;
  };
  // 0xE9 counts -7, so alone it wraps to 249; after "Ab", which counts 3, it gives -4, stored as
  // 252. 0xFF takes the counter to 255, which is stored as 0.
  const Case cases[] = {{"Ab", 3}, {"\xE9", 249}, {"\xFF", 0}, {"Ab\xE9", 252}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    report_.set_value(0, c.value);
    ASSERT_EQ(save(), 0);
    const std::string bytes = read("DATA/SMITH.ECA");
    EXPECT_EQ(static_cast<uint8_t>(bytes[127]), c.stored);
    EXPECT_EQ(bytes.size(), 466u + c.value.size());
  }
}

TEST_F(ReportSave, HeaderFieldsAreLittleEndianAtTheirOffsets) {
  report_.client_no = 0x1234;
  report_.appr_no = -2;
  report_.rappr_no = 1;
  report_.resume = {'A', 1, 3};
  report_.stateline = "AN1F";
  ASSERT_EQ(save(), 0);
  const std::string b = read("DATA/SMITH.ECA");
  // Offsets 12 to 20: three 16-bit numbers, low byte first, then the resume section, page and
  // field. The literal is split before the A because it would otherwise be read as a digit of the
  // \x00 escape.
  EXPECT_EQ(b.substr(12, 9), std::string("\x34\x12\xFE\xFF\x01\x00" "A\x01\x03", 9));
  EXPECT_EQ(b.substr(33, 5), std::string("AN1F\0", 5));
  // The unused stretches between the header fields must be zero, including what follows the 75
  // bytes of the settings line up to the checksum at 127.
  EXPECT_EQ(b.substr(7, 5), std::string(5, '\0'));
  EXPECT_EQ(b.substr(21, 12), std::string(12, '\0'));
  EXPECT_EQ(b.substr(108, 19), std::string(19, '\0'));
}

TEST_F(ReportSave, EverySaveTakesTheResumeStateFromTheHookFirst) {
  report_.resume = {'A', 0, 0};
  int calls = 0;
  // The hook has to run before the header is built: the file must show its state and not the one
  // set above.
  report_.before_save = [&calls](rpt::Report& r) {
    ++calls;
    r.resume = {'C', 3, 255};
  };
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(read("DATA/SMITH.ECA").substr(18, 3), "C\x03\xFF");
}

TEST_F(ReportSave, StatelineIsKeptOnlyWhenShorterThan75) {
  for (size_t len : {74u, 75u, 90u}) {
    SCOPED_TRACE(len);
    report_.stateline = std::string(len, 'S');
    ASSERT_EQ(save(), 0);
    const std::string b = read("DATA/SMITH.ECA");
    // A line of 74 still leaves room for its NUL in the 75 bytes. From 75 on the line is dropped
    // whole, not cut.
    const std::string expected = len < 75 ? std::string(len, 'S') + std::string(75 - len, '\0') : std::string(75, '\0');
    EXPECT_EQ(b.substr(33, 75), expected);
  }
}

TEST_F(ReportSave, SavedReportLoadsBackWithEveryValue) {
  fill_all();
  report_.client_no = 5;
  report_.resume = {'B', 0, 12};
  ASSERT_EQ(save(), 0);
  const std::string bytes = read("DATA/SMITH.ECA");
  EXPECT_EQ(static_cast<long>(bytes.size()), report_.size());

  // The values hang on the form definition, so the second report needs one of its own; with a
  // shared one the comparison would set the values against themselves.
  form::FormDef def;
  rpt::Report back(def);
  ASSERT_TRUE(back.load("C:\\DATA\\SMITH.ECA"));
  EXPECT_TRUE(back.checksum_matches());
  for (int n = 0; n < form::kFieldCount; ++n) ASSERT_EQ(back.value(n), report_.value(n)) << n;
  // Needed before the images are compared: a load alone does not take over the client number.
  back.adopt_header_values(true);
  EXPECT_EQ(back.client_no, 5);
  EXPECT_EQ(back.resume.section, 'B');
  EXPECT_EQ(back.resume.field, 12);
  EXPECT_EQ(back.image(), report_.image());
}

TEST_F(ReportSave, AFailedSaveLeavesTheOldReportAsItWas) {
  report_.set_value(0, "old client");
  ASSERT_EQ(save(), 0);
  const std::string old = read("DATA/SMITH.ECA");
  fill_all();
  // Taken after fill_all, since the last cut point below must fall one byte short of the new,
  // larger file.
  const long size = report_.size();

  struct Case {
    const char* what;
    rpt::SaveOptions opt;
  };
  std::vector<Case> cases;
  // Cuts before the first byte, inside the header, just after the Ctrl-Z, among the values and
  // before the last byte.
  for (long at : {0L, 1L, 127L, 129L, 300L, size - 1}) {
    rpt::SaveOptions o;
    o.fail_after_bytes = at;
    cases.push_back({"write fails part-way", o});
  }
  rpt::SaveOptions before_replace;
  before_replace.fail_before_replace = true;
  // Has to stay the last case: the write fault checked after the loop is the error it leaves,
  // while a write that stops part-way leaves kDiskFull.
  cases.push_back({"fails before the new file takes its place", before_replace});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.opt.fail_after_bytes));
    EXPECT_EQ(save(c.opt), 1);
    EXPECT_EQ(read("DATA/SMITH.ECA"), old);
    EXPECT_EQ(files_in_data(), 1u);  // no temporary file left
    form::FormDef def;
    rpt::Report back(def);
    EXPECT_TRUE(back.load("C:\\DATA\\SMITH.ECA"));
    EXPECT_EQ(back.value(0), "old client");
  }
  EXPECT_EQ(dos::last_error(), dos::kWriteFault);
}

TEST_F(ReportSave, AFullDiskPartWayIsReportedAsDiskFull) {
  rpt::SaveOptions o;
  o.fail_after_bytes = 200;
  EXPECT_EQ(save(o), 1);
  EXPECT_EQ(dos::last_error(), dos::kDiskFull);
  EXPECT_FALSE(fs::exists(host("DATA/SMITH.ECA")));
  EXPECT_EQ(files_in_data(), 0u);
}

TEST_F(ReportSave, ReadOnlyFolderOrFileFails) {
  ASSERT_EQ(save(), 0);
  const std::string old = read("DATA/SMITH.ECA");
  report_.set_value(0, "new");

  // Replacing a file by a rename needs no write permission on the old file itself, so the
  // read-only attribute must be honoured separately.
  ASSERT_EQ(dos::set_attributes("C:\\DATA\\SMITH.ECA", dos::kReadOnly), 0);
  EXPECT_EQ(save(), 1);
  EXPECT_EQ(read("DATA/SMITH.ECA"), old);
  // Lifted before the folder is tried, so that each obstacle is tested alone.
  ASSERT_EQ(dos::set_attributes("C:\\DATA\\SMITH.ECA", 0), 0);

  if (::geteuid() != 0) {  // root writes into any folder
    ::chmod(host("DATA").c_str(), 0555);
    EXPECT_EQ(save(), 1);
    EXPECT_EQ(read("DATA/SMITH.ECA"), old);
    ::chmod(host("DATA").c_str(), 0755);
  }
  // With both obstacles gone the same save succeeds, which ties the failures above to them.
  EXPECT_EQ(save(), 0);
  EXPECT_NE(read("DATA/SMITH.ECA"), old);
}

// A save does not create the folder, and a drive that is not mapped fails in the same way. SetUp
// maps C: alone, so Q: is unknown.
TEST_F(ReportSave, MissingFolderFails) {
  EXPECT_EQ(report_.save("C:\\NOWHERE\\SMITH.ECA", ui_), 1);
  EXPECT_EQ(report_.save("Q:\\SMITH.ECA", ui_), 1);
}

TEST_F(ReportSave, BackupKeepsTheOldContents) {
  const char* kReport = "C:\\DATA\\SMITH.ECA";
  const char* kBackup = "C:\\DATA\\SMITH.ECK";
  // Without a report file no backup is made.
  EXPECT_EQ(rpt::keep_backup(kReport, kBackup), 1);
  EXPECT_FALSE(fs::exists(host("DATA/SMITH.ECK")));
  report_.set_value(0, "first");
  ASSERT_EQ(save(), 0);
  const std::string first = read("DATA/SMITH.ECA");

  ASSERT_EQ(rpt::keep_backup(kReport, kBackup), 0);
  EXPECT_EQ(read("DATA/SMITH.ECA"), first);  // the report keeps its name meanwhile
  report_.set_value(0, "second");
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(read("DATA/SMITH.ECK"), first);
  const std::string second = read("DATA/SMITH.ECA");
  EXPECT_NE(second, first);

  // An older backup is replaced; a save that fails after the backup leaves
  // the old report under both names.
  ASSERT_EQ(rpt::keep_backup(kReport, kBackup), 0);
  report_.set_value(0, "third");
  rpt::SaveOptions broken;
  broken.fail_after_bytes = 100;
  // The failed save leaves "third" in memory, and the later save without a limit writes it.
  EXPECT_EQ(save(broken), 1);
  EXPECT_EQ(read("DATA/SMITH.ECK"), second);
  EXPECT_EQ(read("DATA/SMITH.ECA"), second);
  EXPECT_EQ(files_in_data(), 2u);
  // The backup is a file of its own: the next save does not change it.
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(read("DATA/SMITH.ECK"), second);
  EXPECT_NE(read("DATA/SMITH.ECA"), second);
}

TEST_F(ReportSave, SavingKeepsTheFileNameTheDriveAlreadyHas) {
  // The host name is in lower case while the save asks for SMITH.ECA. The save must find this file
  // and keep both its name and its 0640 mode, not add a second file beside it.
  testsupport::write_host_file(host("DATA/smith.eca"), "old");
  ::chmod(host("DATA/smith.eca").c_str(), 0640);
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(files_in_data(), 1u);
  EXPECT_EQ(read("DATA/smith.eca").size(), 466u);
  struct stat st {};
  ASSERT_EQ(::stat(host("DATA/smith.eca").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ReportSave, DiskFullPromptRetriesOrGivesUp) {
  const long need = report_.size();
  int calls = 0;
  rpt::SaveOptions o;
  o.free_space = [&](char letter) -> int64_t {
    EXPECT_EQ(letter, 'C');
    // One byte too few twice, then exactly enough: this gives two prompts and shows that space
    // equal to the size is accepted.
    return ++calls < 3 ? need - 1 : need;
  };
  ScriptedUi retry("RR");
  EXPECT_EQ(report_.save("C:\\DATA\\SMITH.ECA", retry, o), 0);
  EXPECT_EQ(retry.prompts, 2);
  EXPECT_TRUE(fs::exists(host("DATA/SMITH.ECA")));

  // Starting the count again makes the disk look full for the next save too.
  calls = 0;
  ScriptedUi give_up("A");
  report_.set_value(0, "not written");
  const std::string before = read("DATA/SMITH.ECA");
  // Giving up writes nothing, and says so: the caller keeps the changes.
  EXPECT_EQ(report_.save("C:\\DATA\\SMITH.ECA", give_up, o), rpt::kSaveGivenUp);
  EXPECT_EQ(give_up.prompts, 1);
  EXPECT_EQ(read("DATA/SMITH.ECA"), before);
  // The size is worked out afresh: the 11 characters of "not written" raise it from 466 to 477,
  // with 465 bytes free. Both are below 1,000, so plain to_string matches here; the next check
  // covers the thousands commas.
  EXPECT_EQ(report_.save_problem(), "drive C: is full (" + std::to_string(need - 1) + " bytes free, " +
                                        std::to_string(report_.size()) + " needed)");
  EXPECT_EQ(rpt::disk_full_text('D', 1234567, 1466), "drive D: is full (1,234,567 bytes free, 1,466 needed)");

  o.free_space = [](char) -> int64_t { return -1; };  // unknown drive: unlimited
  EXPECT_EQ(report_.save("C:\\DATA\\SMITH.ECA", give_up, o), 0);
  // Still the one prompt from before, so the unknown drive raised no question.
  EXPECT_EQ(give_up.prompts, 1);
}

TEST_F(ReportSave, ClearAllEmptiesValuesAndShowsZeroTexts) {
  fill_all();
  num::NumberText num;
  report_.clear_all(num);
  for (int n = 0; n < form::kFieldCount; ++n) {
    SCOPED_TRACE(n);
    if (def_.field(n).field_kind() == form::kShown) {
      // Shown fields are not left blank: they get zero in their own width and format, as field 156
      // does with "0.00" set to the right in 10 characters.
      EXPECT_EQ(report_.value(n), num.format(0.0, def_.field(n).width, def_.field(n).format, def_.field(n).kind));
      EXPECT_FALSE(report_.value(n).empty());
    } else {
      EXPECT_EQ(report_.value(n), "");
    }
  }
  EXPECT_EQ(report_.value(156), "      0.00");
}

TEST_F(ReportSave, ClearTableTouchesOnlyThatTable) {
  fill_all();
  num::NumberText num;
  report_.clear_table(1, num);
  // Table 1 is fields 17 to 38. The fields on either side keep their text, which would reveal a
  // range that is off by one.
  EXPECT_FALSE(report_.value(16).empty());
  for (int n = 17; n < 39; ++n) EXPECT_EQ(report_.value(n), "") << n;
  EXPECT_FALSE(report_.value(39).empty());
}

TEST_F(ReportSave, StartNewGivesATaggedHeaderAndClearValues) {
  fill_all();
  num::NumberText num;
  report_.start_new(num);
  EXPECT_TRUE(report_.header_tagged());
  EXPECT_EQ(report_.header_version(), 5);
  EXPECT_EQ(report_.value(0), "");
}

TEST(ReportValues, BuffersComeFromTheGuardedHeap) {
  testsupport::RuntimeFixture::Options opt;
  opt.headless = false;
  testsupport::RuntimeFixture fx(opt);
  sys::Runtime& rt = fx.runtime();
  const size_t before = rt.heap.block_count();
  form::FormDef def;
  {
    rpt::Report report(def);
    report.allocate_values(&rt);
    EXPECT_EQ(rt.heap.block_count(), before + form::kFieldCount);
    report.set_value(0, std::string(100, 'x'));
    // Field 0 is 47 characters wide, so 100 are cut to 47 and the NUL lands at index 47 of the
    // buffer.
    EXPECT_EQ(report.value(0).size(), 47u);
    EXPECT_EQ(def.field(0).value[47], '\0');
    static char own[] = "static";
    def.field(3).value = own;  // a program's own text stays
    report.free_values();
    // The count returns to its start although field 3 no longer pointed to its buffer, so the
    // release cannot rest on the pointers in the fields. Field 0 is set to null, while the text
    // put into field 3 is left alone.
    EXPECT_EQ(rt.heap.block_count(), before);
    EXPECT_EQ(def.field(0).value, nullptr);
    EXPECT_EQ(def.field(3).value, own);
  }
}

TEST(ReportValues, ScreenSaveUiShowsSavingAndTheDiskFullPrompt) {
  testsupport::RuntimeFixture::Options opt;
  // The keys the prompt will read: one it does not accept, then Enter.
  opt.script = "x<Enter>";
  testsupport::RuntimeFixture fx(opt);
  sys::Runtime& rt = fx.runtime();
  rpt::ScreenSaveUi ui(rt);
  ui.saving();
  // Reads the 80 characters of row 24, where both the saving message and the prompt appear.
  auto row24 = [&rt] {
    std::string s;
    for (int c = 0; c < 80; ++c) s.push_back(static_cast<char>(rt.screen.cell_char(24, c)));
    return s;
  };
  EXPECT_EQ(row24().substr(0, 22), " Saving...            ");
  EXPECT_EQ(rt.screen.cell_attr(24, 1), rt.screen.attribute(5));
  EXPECT_EQ(ui.disk_full(), 'R');  // "x" rings the bell, Enter retries
  // Once answered, the prompt clears its row, and nothing of the saving message is left either.
  EXPECT_EQ(row24().substr(0, 76), std::string(76, ' '));
}

}  // namespace
