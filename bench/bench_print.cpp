// A queue pass of VANTEX that prints page 1 of 1,000 filled reports to a
// file (item A of the shipped PAK folder on the shipped "Print to file
// PRINTOUT" printer), against `cat` of the same output bytes: one `cat` per
// report appending its page to a file, as a shell loop would print them, and
// one `cat` of the whole output. Prints the times and the ratios.
//   bench_print [reports]
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// Item A, once, the way the main print menu prints it.
void print_item_a(vtx::Vantex& v) {
  run::PrintRun& r = v.print;
  v.job.settings.current_printer = 4;
  prt::load_config_printer(v.rt, v.job.tables, 4, v.job.printer);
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
  const int reports = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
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
  for (const auto& e : fs::directory_iterator(fs::path(SUITE_DATA_DIR) / "files/PAK"))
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
  const std::string page_file = fx.temp_dir() + "/page.prn";
  testsupport::write_host_file(page_file, all.substr(0, page_bytes));

  const std::string cat_out = fx.temp_dir() + "/cat.out";
  t0 = Clock::now();
  for (int i = 0; i < reports; ++i)
    if (!run_cat(page_file, cat_out)) return 1;
  const double cats_ms = ms_since(t0);

  const std::string cat_all = fx.temp_dir() + "/cat_all.out";
  t0 = Clock::now();
  if (!run_cat(output, cat_all)) return 1;
  const double cat_all_ms = ms_since(t0);

  std::printf("queue pass, %d reports, page 1 each to a file: %.1f ms (%zu bytes)\n", reports, pass_ms, all.size());
  std::printf("cat of each report's page (%d runs):          %.1f ms\n", reports, cats_ms);
  std::printf("cat of the whole output (1 run):                %.1f ms\n", cat_all_ms);
  std::printf("ratio queue pass / cat per report: %.2f (goal <= 3)\n", pass_ms / cats_ms);
  std::printf("ratio queue pass / one cat:        %.1f\n", pass_ms / cat_all_ms);
  return 0;
}
