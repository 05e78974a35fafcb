// A queue pass of VANTEX that prints page 1 of 1,000 filled reports to a
// file (item A of the benchmark's own PAK set, bench/print_set, on its
// "File" printer PRINTOUT), against the same bytes copied by one `cat`
// process and by the same copy done in this process (the floor without a
// process start). Prints the times, the time per report and the ratios.
//   bench_print [reports] [--cat-each] [--pass-only]
// --cat-each also times one `sh -c cat` per report, appending its page, as
// a shell loop would print them; --pass-only times the pass alone (for
// strace -c -f).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "print/app/job_queue.h"
#include "print/app/vantex_startup.h"
#include "print/output/printer_output.h"
#include "print/pak_run/pak_run.h"
#include "tambo/sample_report.h"
#include "tests/support/runtime_fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

bool run_cat(const std::string& from, const std::string& to) {
  const std::string cmd = "cat '" + from + "' >> '" + to + "'";
  const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One `cat FROM` process with its output going to TO (no shell).
bool run_cat_process(const std::string& from, const std::string& to) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const char* argv[] = {"cat", from.c_str(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "cat", &fa, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What that `cat` does, in this process: the floor without a process start.
bool copy_in_process(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  char buf[128 * 1024];
  for (ssize_t n; ok && (n = ::read(in, buf, sizeof buf)) != 0;) {
    ok = n > 0 && ::write(out, buf, static_cast<size_t>(n)) == n;
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}

// What the print work file alone costs the file system per report, in this
// process: a temporary file written beside its name, renamed in, and
// deleted after the job, in the folder of the reports.
bool work_file_cycles(const std::string& folder, int reports, const std::string& bytes) {
  for (int i = 0; i < reports; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/R%05dS.ECA", i % 100000);
    const std::string target = folder + name;
    std::string temp = folder + "/.work.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0 || ::unlink(target.c_str()) != 0) return false;
  }
  return true;
}

// Item A, once, the way the main print menu prints it.
void print_item_a(vtx::Vantex& v) {
  run::PrintRun& r = v.print;
  v.job.settings.current_printer = 4;
  prt::load_config_printer(v.rt, v.job.tables, 4, v.job.printer, v.job.files);
  const std::string path = *v.job.items[0].path;
  r.copies_key = '1';
  r.first_page = true;
  run::propak(r, path, run::kLoadOnly, false, 0, 0);
  run::config_ok(r, 0);
  prt::prtopen(r);
  prt::begin_run(r);
  r.copy_char = '1';
  run::doprint(r, 14, 3, path, run::kAllBlocks);
  prt::end_run(r);
  prt::prtclose(r);
}

}  // namespace

int main(int argc, char** argv) {
  int reports = 1000;
  bool cat_each = false, pass_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--cat-each")
      cat_each = true;
    else if (a == "--pass-only")
      pass_only = true;
    else
      reports = std::max(1, std::atoi(argv[i]));
  }
  // An installation's layout: the PAK folder, the report folder, and the
  // printer's file in the current folder.
  testsupport::RuntimeFixture::Options opt;
  opt.prepare = [](ldr::LoaderSegment& seg) {
    seg.set_path(ldr::PAKPATH, "C:", "\\PAK\\");
    seg.set_path(ldr::DATPATH, "C:", "\\DATA\\");
  };
  testsupport::RuntimeFixture fx(opt);
  sys::Runtime& rt = fx.runtime();
  const fs::path c = fx.drive_c();
  fs::create_directories(c / "PAK");
  for (const auto& e : fs::directory_iterator(fs::path(BENCH_PRINT_SET)))
    fs::copy_file(e.path(), c / "PAK" / e.path().filename());

  // The reports: the sample report, each with its own client file number.
  {
    form::FormDef def;
    rpt::Report report(def);
    auto image = tambo::sample_report_image();
    std::FILE* f = std::tmpfile();
    std::fwrite(image.data(), 1, image.size(), f);
    std::rewind(f);
    if (!report.load_stream(f)) return 1;
    std::fclose(f);
    std::string queue;
    for (int i = 0; i < reports; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "R%05d.ECA", i);
      report.set_value(1, "RS-2026-" + std::to_string(10000 + i));
      auto bytes = report.image();
      testsupport::write_host_file((c / "DATA" / name).string(), std::string(bytes.begin(), bytes.end()));
      queue += std::string(name) + "\r\n";
    }
    testsupport::write_host_file((c / "DATA" / "BATCH.ECQ").string(), queue);
  }

  vtx::Vantex v(rt);
  v.args = {"VANTEX.EXE", "BATCH.ECQ"};
  v.run_job = print_item_a;
  vtx::load_form_definition(v);

  auto t0 = Clock::now();
  vtx::queue_pass(v, rt.report_path("BATCH.ECQ"));
  const double pass_ms = ms_since(t0);

  const std::string output = (c / "PRINTOUT").string();
  const std::string all = testsupport::read_host_file(output);
  const size_t page_bytes = all.size() / static_cast<size_t>(reports);
  if (all.size() != page_bytes * static_cast<size_t>(reports)) {
    std::fprintf(stderr, "the pages differ in length\n");
    return 1;
  }
  std::printf("queue pass, %d reports, page 1 each to a file: %.1f ms (%.3f ms per report, %zu bytes)\n", reports,
              pass_ms, pass_ms / reports, all.size());
  if (pass_only) return 0;

  // The peers, best of five (the output is in the file cache by now).
  double cat_ms = 1e9, floor_ms = 1e9;
  for (int i = 0; i < 5; ++i) {
    t0 = Clock::now();
    if (!run_cat_process(output, fx.temp_dir() + "/cat.out")) return 1;
    cat_ms = std::min(cat_ms, ms_since(t0));
    t0 = Clock::now();
    if (!copy_in_process(output, fx.temp_dir() + "/copy.out")) return 1;
    floor_ms = std::min(floor_ms, ms_since(t0));
  }
  std::printf("one cat of the whole output (process):          %.2f ms\n", cat_ms);
  std::printf("the same copy in this process (floor):          %.2f ms\n", floor_ms);
  t0 = Clock::now();
  if (!work_file_cycles((c / "DATA").string(), reports, std::string(567, 'x'))) return 1;
  const double work_ms = ms_since(t0);
  std::printf("the work files alone (write beside, rename in, delete; in process): %.1f ms (%.3f ms per report)\n",
              work_ms, work_ms / reports);
  std::printf("ratio queue pass / one cat:     %.1f (goal <= 20)\n", pass_ms / cat_ms);
  std::printf("ratio work files alone / one cat: %.1f\n", work_ms / cat_ms);
  std::printf("ratio queue pass / floor copy:  %.1f\n", pass_ms / floor_ms);

  if (cat_each) {
    const std::string page_file = fx.temp_dir() + "/page.prn";
    testsupport::write_host_file(page_file, all.substr(0, page_bytes));
    const std::string cat_out = fx.temp_dir() + "/cat_each.out";
    t0 = Clock::now();
    for (int i = 0; i < reports; ++i)
      if (!run_cat(page_file, cat_out)) return 1;
    const double cats_ms = ms_since(t0);
    std::printf("sh -c cat of each report's page (%d runs):      %.1f ms\n", reports, cats_ms);
    std::printf("ratio queue pass / cat per report: %.2f\n", pass_ms / cats_ms);
  }
  return 0;
}
