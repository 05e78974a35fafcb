// A print job of the shipped sample report on a temp drive C: with the
// shipped PAK folder, the printer definitions and a run state, the way the
// print program holds them; keys and the screens at each key wait are the
// test's.
#pragma once
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "print/devices/printer_defs.h"
#include "print/job/print_job.h"
#include "print/output/printer_output.h"
#include "print/pak_run/pak_run.h"
#include "shared/form_def.h"
#include "shared/report_file.h"
#include "tambo/sample_report.h"
#include "tests/support/runtime_fixture.h"

namespace enginetest {

namespace fs = std::filesystem;

// Keys for the prompts and boxes, read when asked for; the first `ahead` of
// them were typed ahead, so the stop key check sees them waiting.
class TypedKeys : public plat::KeySource {
 public:
  std::deque<uint16_t> keys;
  size_t ahead = 0;
  std::vector<plat::VideoMemory> seen;  // the screen at each key read
  bool key_available() override { return ahead > 0 && !keys.empty(); }
  bool read_key(uint16_t& code) override {
    seen.push_back(plat::video());
    if (keys.empty()) return false;
    code = keys.front();
    keys.pop_front();
    if (ahead > 0) --ahead;
    return true;
  }
  bool wait_key(int) override { return false; }
  // The prompt keys are never "waiting": a key wait reads them at once.
  bool exhausted() override { return ahead == 0; }
};

// The text of a screen row.
inline std::string screen_row(const plat::VideoMemory& v, int row) {
  std::string s;
  for (int c = 0; c < plat::kScreenCols; ++c) s += static_cast<char>(v.ch(row, c));
  return s;
}
// Every row of a screen, joined.
inline std::string screen_text(const plat::VideoMemory& v) {
  std::string s;
  for (int r = 0; r < plat::kScreenRows; ++r) s += screen_row(v, r) + "\n";
  return s;
}

struct Engine {
  testsupport::RuntimeFixture fx;
  TypedKeys* keys = nullptr;
  form::FormDef def;
  rpt::Report report{def};
  job::PrintJob job;
  std::unique_ptr<run::PrintRun> run_state;

  Engine() {
    auto k = std::make_unique<TypedKeys>();
    keys = k.get();
    plat::machine().keys = std::move(k);
    for (const auto& e : fs::directory_iterator(fs::path(SUITE_SOURCE_DIR) / "data/files/PAK"))
      fs::copy_file(e.path(), fs::path(fx.drive_c()) / e.path().filename());
    auto image = tambo::sample_report_image();
    fx.write_file(tambo::kSampleReportName, std::string(image.begin(), image.end()));
    sys::Runtime& rt = fx.runtime();
    report.allocate_values(&rt);
    job.report_name = tambo::kSampleReportName;
    if (!job::prepare_report(rt, report, job, std::string("C:\\") + tambo::kSampleReportName))
      throw std::runtime_error("sample report does not load");
    job::set_up_job(rt, job);
    run_state = std::make_unique<run::PrintRun>(rt, job, report);
    use_config(1);
    // Both printer ports into one file of the temp folder.
    dos::map_device("PRN", "file:" + out_path());
    dos::map_device("LPT1", "file:" + out_path());
  }
  ~Engine() {
    run_state.reset();
    dos::unmap_all_devices();
  }

  sys::Runtime& rt() { return fx.runtime(); }
  run::PrintRun& run() { return *run_state; }
  std::string out_path() const { return fx.temp_dir() + "/printer.out"; }
  std::string printed() const { return testsupport::read_host_file(out_path()); }
  void type(std::initializer_list<uint16_t> list) {
    for (uint16_t k : list) keys->keys.push_back(k);
  }
  void type_ahead(std::initializer_list<uint16_t> list) {
    type(list);
    keys->ahead += list.size();
  }

  void use_config(int n) {
    job.settings.current_printer = n;
    prt::load_config_printer(rt(), job.tables, n, job.printer);
  }
  // Loads a PAK written into the PAK folder and returns its DOS path.
  std::string pak(const std::string& name, const std::string& body) {
    fx.write_file(name, "V 110787\nT " + name + "\n" + body);
    return "C:\\" + name;
  }
  // Prints a PAK the way the main print menu prints an item.
  int print(const std::string& pak_path, char copies = '1') {
    run::PrintRun& r = run();
    r.copies_key = copies;
    r.first_page = true;
    run::propak(r, pak_path, run::kLoadOnly, false, 0, 0);
    run::config_ok(r, 0);
    prt::prtopen(r);
    prt::begin_run(r);
    int answer = 0;
    for (char n = '1'; n <= copies && answer != run::kStopped; ++n) {
      r.copy_char = n;
      answer = run::doprint(r, 14, 3, pak_path, run::kAllBlocks);
    }
    prt::end_run(r);
    prt::prtclose(r);
    return answer;
  }
  std::string item_a() const { return *job.items[0].path; }
};

// The texts of the boxes seen at key waits (row 11 of each screen).
inline std::vector<std::string> box_lines(const Engine& e) {
  std::vector<std::string> out;
  for (const auto& v : e.keys->seen) {
    std::string row = screen_row(v, 11).substr(6, 68);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out.push_back(row);
  }
  return out;
}

}  // namespace enginetest
