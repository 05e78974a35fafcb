// Saves cut short by kill -9 in every folder the programs save into: the
// next start of a program of the suite removes what they left, and leaves
// the file of a save that is still running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/safe_replace.h"
#include "tests/support/suite_run.h"

namespace {

namespace fs = std::filesystem;

// The hidden files of a folder and its sub-folders.
std::vector<std::string> hidden_files(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename().string()[0] == '.') out.push_back(e.path().string());
  return out;
}

TEST(SaveLeftovers, TheNextStartRemovesWhatKilledSavesLeftBehind) {
  testsupport::SuiteHome home;
  ASSERT_EQ(home.run("<Esc>").exit_code, 0);
  const fs::path tambo = home.tambo_dir();
  fs::create_directories(tambo / "ARCHIVE" / "ADDENDA");
  // The report, its addendum file, the defaults, a library, a custom PAK and
  // a copy into the archive, each killed half-way through its save.
  const fs::path targets[] = {tambo / "DATA" / "SMITH.ECA",        tambo / "ADDENDA" / "SMITH.ECA",
                              tambo / "DEFAULTS" / "DEFAULTS.ECA", tambo / "DOCS" / "A-1-1.ECD",
                              tambo / "PAK" / "CUSTOM.PAK",        tambo / "ARCHIVE" / "ADDENDA" / "SMITH.ECA"};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (const fs::path& t : targets) {
      auto* r = new dos::FileReplacer;  // never finished: the process dies first
      if (!r->begin_host(t.string()) || !r->write("half", 4)) _exit(1);
    }
    ::kill(::getpid(), SIGKILL);
    _exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  size_t before = 0;
  for (const auto& f : hidden_files(tambo)) before += f.find("-" + std::to_string(child) + ".") != std::string::npos;
  ASSERT_EQ(before, std::size(targets));

  // A save that runs now, in this process, keeps its file.
  dos::FileReplacer running;
  ASSERT_TRUE(running.begin_host((tambo / "DATA" / "JONES.ECA").string()));
  auto again = home.run("<Esc>");
  EXPECT_EQ(again.exit_code, 0) << again.output;
  const auto left = hidden_files(tambo);
  EXPECT_EQ(left, std::vector<std::string>{running.temp_host_path()});
  ASSERT_TRUE(running.write("x", 1));
  EXPECT_TRUE(running.commit());
  for (const fs::path& t : targets) EXPECT_FALSE(fs::exists(t)) << t;  // never half a file
}

}  // namespace
