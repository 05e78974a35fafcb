// The selector's list of reports and the clients it keeps between starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "shared/report_file.h"
#include "tambo/sample_report.h"
#include "tambo/selector.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

class ReportList : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::RuntimeFixture::Options opt;
    opt.prepare = [](ldr::LoaderSegment& seg) { seg.set_path(ldr::DATPATH, "C:", "\\DATA\\"); };
    fx_ = std::make_unique<testsupport::RuntimeFixture>(opt);
    data_ = fs::path(fx_->drive_c()) / "DATA";
    fs::create_directories(data_);
    // The kept clients go to a cache folder of the test's own.
    const char* old = std::getenv("XDG_CACHE_HOME");
    // Copied before setenv below, which may invalidate the pointer getenv returned.
    if (old) old_cache_ = old;
    // A separate flag, because a variable set to an empty string is not the same as an unset one.
    had_cache_ = old != nullptr;
    cache_ = fx_->temp_dir() + "/cache";
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
  }
  void TearDown() override {
    if (had_cache_)
      setenv("XDG_CACHE_HOME", old_cache_.c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }
  // A report whose client is client.
  void write_report(const std::string& name, const std::string& client) {
    // Starts from the sample image and changes only field 0, the client. The image goes through a
    // temporary file because load_stream reads from a FILE.
    form::FormDef def;
    rpt::Report report(def);
    auto image = tambo::sample_report_image();
    std::FILE* f = std::tmpfile();
    std::fwrite(image.data(), 1, image.size(), f);
    std::rewind(f);
    ASSERT_TRUE(report.load_stream(f));
    std::fclose(f);
    report.set_value(0, client);
    auto bytes = report.image();
    testsupport::write_host_file((data_ / name).string(), std::string(bytes.begin(), bytes.end()));
  }
  std::string client_of(const std::string& name) {
    for (const auto& e : tambo::list_reports(fx_->runtime()))
      if (e.file == name) return e.client;
    // Tells a report missing from the list apart from one listed with an empty client.
    return "(not listed)";
  }
  // Lets file times age, so that a listing does not fall in the same moment as the write before
  // it.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }

  std::unique_ptr<testsupport::RuntimeFixture> fx_;
  fs::path data_;
  std::string cache_, old_cache_;
  bool had_cache_ = false;
};

TEST_F(ReportList, AReportChangedSinceTheLastListShowsItsNewClient) {
  write_report("SMITH.ECA", "SMITH");
  write_report("JONES.ECA", "JONES");
  settle();
  EXPECT_EQ(client_of("SMITH.ECA"), "SMITH");
  EXPECT_EQ(client_of("JONES.ECA"), "JONES");
  ASSERT_TRUE(fs::exists(cache_ + "/tambo")) << "the clients are kept";
  // The report folder holds nothing new.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(data_)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);

  // The cases build on each other, each rewriting the report the previous one left. Size alone
  // never gives the change away, and in the second case the modification time does not either. The
  // last case lists at once, without settling.
  struct Case {
    const char* what;
    const char* client;  // as long as "SMITH": the size stays
    bool keep_mtime;
    bool wait;
  } cases[] = {
      {"changed, same size", "SMYTH", false, true},
      {"changed, same size and modification time", "SMOTH", true, true},
      {"changed again within the same moment as listed", "SMATH", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct stat before {};
    // Taken before the rewrite, since these are the times to be put back.
    ASSERT_EQ(::stat((data_ / "SMITH.ECA").c_str(), &before), 0);
    write_report("SMITH.ECA", c.client);
    if (c.keep_mtime) {
      const timespec times[2] = {before.st_atim, before.st_mtim};
      // Restores the modification time, but the system still updates the file's change time, which
      // a program cannot set this way.
      ASSERT_EQ(::utimensat(AT_FDCWD, (data_ / "SMITH.ECA").c_str(), times, 0), 0);
    }
    if (c.wait) settle();
    EXPECT_EQ(client_of("SMITH.ECA"), c.client);
    EXPECT_EQ(client_of("JONES.ECA"), "JONES");
  }
}

TEST_F(ReportList, AKeptListThatCannotBeReadIsReadAgainFromTheReports) {
  write_report("SMITH.ECA", "SMITH");
  settle();
  EXPECT_EQ(client_of("SMITH.ECA"), "SMITH");
  // Replaces each kept file with lines that are malformed in different ways: no tabs, too few
  // fields, and empty fields.
  for (const auto& e : fs::directory_iterator(cache_ + "/tambo"))
    testsupport::write_host_file(e.path().string(), "garbage\nSMITH.ECA\tx\n\t\t\n");
  EXPECT_EQ(client_of("SMITH.ECA"), "SMITH");
  fs::remove_all(cache_);
  // A regular file now stands where the cache folder should be, so nothing can be kept below it;
  // the listing must still work from the reports alone.
  testsupport::write_host_file(cache_, "not a folder");
  EXPECT_EQ(client_of("SMITH.ECA"), "SMITH");
}

}  // namespace
