// The file selector's start with a folder of many reports: the real tambo,
// headless, to the selector's list and out again by Esc, against `ls -l` of
// the same folder (a process) and what `ls -l` does done in this process
// (read the folder, stat each name: the floor without a process start).
// The same start with an empty folder says what the list itself costs. All
// with a warm file cache: each is run once before it is timed.
//   bench_selector [reports] [runs]
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shared/report_file.h"
#include "tambo/sample_report.h"
#include "tests/support/suite_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

bool run_ls(const std::string& folder) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"ls", "-l", folder.c_str(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "ls", &fa, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What `ls -l` reads, in this process.
size_t list_in_process(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  size_t n = 0;
  struct stat st;
  while (const dirent* e = ::readdir(d))
    if (::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++n;
  ::closedir(d);
  return n;
}

template <typename F>
double best_of(int runs, F&& f) {
  f();  // warms the file cache
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    if (!f()) return -1;
    best = std::min(best, ms_since(t0));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int reports = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  testsupport::SuiteHome home;
  // The first run sets up the installation; Esc leaves the selector.
  const auto started = [&] {
    auto r = home.run("<Esc>");
    return r.exit_code == 0 && !r.snaps.empty();
  };
  if (!started()) {
    std::fprintf(stderr, "tambo did not start\n");
    return 1;
  }
  const double empty_ms = best_of(runs, started);

  // The sample report, each with its own client file number.
  form::FormDef def;
  rpt::Report report(def);
  auto image = tambo::sample_report_image();
  std::FILE* f = std::tmpfile();
  std::fwrite(image.data(), 1, image.size(), f);
  std::rewind(f);
  if (!report.load_stream(f)) return 1;
  std::fclose(f);
  for (int i = 0; i < reports; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%05d.ECA", i);
    report.set_value(1, "RS-2026-" + std::to_string(10000 + i));
    auto bytes = report.image();
    testsupport::SuiteHome::write_file(home.data_file(name), std::string(bytes.begin(), bytes.end()));
  }
  const std::string folder = home.data_file("").string();
  const double full_ms = best_of(runs, started);
  const double ls_ms = best_of(runs, [&] { return run_ls(folder); });
  const double floor_ms = best_of(runs, [&] { return list_in_process(folder) >= static_cast<size_t>(reports); });

  std::printf("selector start, %d reports, to its list and out (tambo, headless): %.1f ms\n", reports, full_ms);
  std::printf("selector start, no reports:                                      %.1f ms\n", empty_ms);
  std::printf("ls -l of the folder (process):                                   %.1f ms\n", ls_ms);
  std::printf("read the folder and stat each name in this process (floor):      %.1f ms\n", floor_ms);
  std::printf("ratio selector / ls -l:        %.2f (goal <= 3)\n", full_ms / ls_ms);
  std::printf("ratio selector / floor:        %.2f\n", full_ms / floor_ms);
  std::printf("the list alone (with / without reports): %.1f ms, %.3f ms per report\n", full_ms - empty_ms,
              (full_ms - empty_ms) / reports);
  return 0;
}
