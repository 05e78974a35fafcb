// Load and save of a report with every field filled to its width, against
// `cp` of the same bytes, and that copy done in this process (the floor
// without a process start). Prints microseconds per operation.
//   bench_report_io [runs] [folder]   (folder: where the files go; default a temp folder)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "shared/report_file.h"

// Builds one report in memory and saves it as FULL.ECA, which is then the input of the timed
// loops: load reads it back, cp and the in-process copy duplicate its bytes, and save writes the
// loaded report to a second file. Each loop yields a mean per operation, and the ratios printed at
// the end divide these means. Drive C is mapped to the folder first, so the DOS names given to the
// report code and the host paths given to the copies reach the same files.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Gives the mean over the loop, not its best run: 200 runs that take 50 ms together come out as
// 250 us each.
double micros_since(Clock::time_point t0, int runs) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / runs;
}

bool run_cp(const std::string& from, const std::string& to) {
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What that `cp` does, in this process.
bool copy_in_process(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  char buf[64 * 1024];
  // A read of 0 is the end of the file. A read of -1 makes ok false, and so does a write that
  // takes fewer bytes than were read, so a short copy counts as a failure.
  for (ssize_t n; ok && (n = ::read(in, buf, sizeof buf)) != 0;)
    ok = n > 0 && ::write(out, buf, static_cast<size_t>(n)) == n;
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::string folder;
  bool made = false;
  if (argc > 2) {
    folder = argv[2];
  } else {
    // mkdtemp needs the six X at the end and writes the name it made over them, so folder holds
    // the real path afterwards.
    folder = std::filesystem::temp_directory_path().string() + "/bench_report_XXXXXX";
    if (!mkdtemp(folder.data())) return 1;
    made = true;
  }
  dos::map_drive('C', folder);
  dos::set_current_drive('C');

  form::FormDef def;
  rpt::Report report(def);
  report.allocate_values();
  for (int n = 0; n < form::kFieldCount; ++n) {
    std::string v;
    // The first letter moves on with the field number: a width of 3 gives ABC for field 0 and ZAB
    // for field 25.
    for (int i = 0; i < def.field(n).width; ++i) v.push_back(static_cast<char>('A' + (n + i) % 26));
    report.set_value(n, v);
  }
  rpt::SaveUi quiet;
  if (report.save("C:\\FULL.ECA", quiet) != 0) {
    std::fprintf(stderr, "save failed\n");
    return 1;
  }
  const std::string src = folder + "/FULL.ECA";
  const long bytes = report.size();

  auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i) {
    if (!report.load("C:\\FULL.ECA")) return 1;
  }
  const double load_us = micros_since(t0, runs);

  t0 = Clock::now();
  for (int i = 0; i < runs; ++i) {
    if (report.save("C:\\SAVED.ECA", quiet) != 0) return 1;
  }
  const double save_us = micros_since(t0, runs);

  t0 = Clock::now();
  for (int i = 0; i < runs; ++i) {
    if (!run_cp(src, folder + "/COPY.ECA")) {
      std::fprintf(stderr, "cp failed\n");
      return 1;
    }
  }
  const double cp_us = micros_since(t0, runs);

  t0 = Clock::now();
  for (int i = 0; i < runs; ++i)
    if (!copy_in_process(src, folder + "/COPY2.ECA")) return 1;
  const double floor_us = micros_since(t0, runs);

  std::printf("report of %ld bytes, %d runs, folder %s\n", bytes, runs, folder.c_str());
  std::printf("load          %9.1f us\n", load_us);
  std::printf("save (fsync)  %9.1f us\n", save_us);
  std::printf("cp            %9.1f us\n", cp_us);
  std::printf("copy in this process (floor) %6.1f us\n", floor_us);
  std::printf("load / cp     %9.2f\n", load_us / cp_us);
  std::printf("save / cp     %9.2f\n", save_us / cp_us);
  std::printf("load+save / cp %8.2f   (goal: at most 2)\n", (load_us + save_us) / cp_us);
  std::printf("load / floor  %9.2f\n", load_us / floor_us);
  std::printf("load+save / floor %5.2f\n", (load_us + save_us) / floor_us);

  dos::unmap_all_drives();
  // A folder named on the command line is kept, with the files written into it.
  if (made) std::filesystem::remove_all(folder);
  return 0;
}
