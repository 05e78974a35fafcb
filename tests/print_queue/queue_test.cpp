// VANTEX's job runs: the queue pass with its done marks, the item table from
// the PAK files present, and the ways out through the saved return command.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "print/app/job_queue.h"
#include "print/app/vantex_startup.h"
#include "print/job/print_job.h"
#include "print/stateline/stateline_job.h"
#include "shared/report_file.h"
#include "tests/support/runtime_fixture.h"

namespace {

const char* kItemPak =
    "V 071387\n"
    "T Sample form pages\n"
    "T Page one\n"
    "N 1 1 0 0 0\n"
    "C 12\n"
    "*\n";

std::string shipped_pcd() {
  return testsupport::read_host_file(std::string(SUITE_SOURCE_DIR) + "/data/files/PAK/velm.pcd");
}

// A drive C: holding the shipped velm.pcd, item PAKs and reports.
class VantexFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<testsupport::RuntimeFixture>();
    fx->write_file("velm.pcd", shipped_pcd());
    fx->loader().write_slot(ldr::kReturnCommand, "C:\\FORMPAD.EXE SMITH.ECA");
    v = std::make_unique<vtx::Vantex>(fx->runtime());
    v->saved_return = fx->runtime().get_return_command();
    v->terminate = [](int code) { throw testsupport::ProgramExit(code, "terminate"); };
    vtx::load_form_definition(*v);
  }

  void write_report(const std::string& name, int16_t client = 0, const std::string& stateline = "") {
    form::FormDef def;
    rpt::Report r(def);
    r.allocate_values();
    r.start_new(fx->runtime().num);
    r.set_value(0, "Client of " + name);
    r.client_no = client;
    r.stateline = stateline;
    rpt::SaveUi ui;
    ASSERT_EQ(r.save("C:\\" + name, ui), 0) << name;
  }

  // Records the jobs that ran and the work file each one found.
  void record_jobs() {
    v->run_job = [this](vtx::Vantex& vx) {
      ran.push_back(vx.job.report_name);
      work_file_seen.push_back(dos::exists(job::work_file_path(vx.rt, vx.job.report_name)));
      args_seen.push_back(vx.args.size() > 2 ? vx.args[2] : "");
      if (on_job) on_job();
    };
  }

  std::unique_ptr<testsupport::RuntimeFixture> fx;
  std::unique_ptr<vtx::Vantex> v;
  std::vector<std::string> ran;
  std::vector<bool> work_file_seen;
  std::vector<std::string> args_seen;
  std::function<void()> on_job;
};

TEST(QueueLines, ReadAndName) {
  struct Case { const char* line; const char* name; };
  const Case cases[] = {{"R1.ECA\n", "R1.ECA"}, {"R1.ECA\r\n", "R1.ECA"}, {"R1.ECA", "R1.ECA"}, {"\n", ""}};
  for (const auto& c : cases) EXPECT_EQ(vtx::queue_line_name(c.line), c.name) << c.line;
  EXPECT_TRUE(vtx::is_queue_path("C:\\SMITH.ECQ"));
  EXPECT_TRUE(vtx::is_queue_path("C:\\SMITH.ecq"));
  EXPECT_FALSE(vtx::is_queue_path("C:\\SMITH.ECA"));
}

TEST_F(VantexFixture, QueuePassSkipsMarkedLinesAndClearsEveryMark) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  for (auto n : {"R1.ECA", "R2.ECA", "R3.ECA"}) write_report(n);
  const std::string original = "R1.ECA\r\nR2.ECA\r\nR3.ECA\r\n";
  std::string queue = original;
  queue[8] = static_cast<char>(queue[8] | 0x80);  // R2 printed in an earlier pass
  fx->write_file("JOBS.ECQ", queue);
  v->args = {"VANTEX", "JOBS.ECQ"};
  record_jobs();
  std::vector<std::string> during;
  on_job = [&] { during.push_back(fx->read_file("JOBS.ECQ")); };

  vtx::queue_pass(*v, "C:\\JOBS.ECQ");

  EXPECT_EQ(ran, (std::vector<std::string>{"R1.ECA", "R3.ECA"}));
  EXPECT_EQ(work_file_seen, (std::vector<bool>{true, true}));
  EXPECT_FALSE(dos::exists("C:\\R1.ECS"));
  EXPECT_FALSE(dos::exists("C:\\R3.ECS"));
  // While R3 ran, R1 carried its mark (and R2 its old one); R3 not yet.
  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(static_cast<uint8_t>(during[1][0]) & 0x80);
  EXPECT_TRUE(static_cast<uint8_t>(during[1][8]) & 0x80);
  EXPECT_FALSE(static_cast<uint8_t>(during[1][16]) & 0x80);
  EXPECT_EQ(fx->read_file("JOBS.ECQ"), original);
  // Only item A's PAK: the default stateline prints item A.
  EXPECT_EQ(args_seen, (std::vector<std::string>{job::kQueueStatelineA, job::kQueueStatelineA}));
}

TEST_F(VantexFixture, QueueLineNamingAMissingReportIsMarkedAndUnmarked) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  write_report("R1.ECA");
  const std::string original = "GONE.ECA\nR1.ECA\n";
  fx->write_file("JOBS.ECQ", original);
  v->args = {"VANTEX", "JOBS.ECQ"};
  record_jobs();
  std::string during;
  on_job = [&] { during = fx->read_file("JOBS.ECQ"); };
  vtx::queue_pass(*v, "C:\\JOBS.ECQ");
  EXPECT_EQ(ran, (std::vector<std::string>{"R1.ECA"}));
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(static_cast<uint8_t>(during[0]), static_cast<uint8_t>('G' | 0x80));
  EXPECT_EQ(fx->read_file("JOBS.ECQ"), original);
}

TEST_F(VantexFixture, EmptyQueueLinesAreLeftAlone) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  write_report("R1.ECA");
  const std::string original = "\r\nR1.ECA";  // no line end on the last line
  fx->write_file("JOBS.ECQ", original);
  v->args = {"VANTEX", "JOBS.ECQ"};
  record_jobs();
  vtx::queue_pass(*v, "C:\\JOBS.ECQ");
  EXPECT_EQ(ran, (std::vector<std::string>{"R1.ECA"}));
  EXPECT_EQ(fx->read_file("JOBS.ECQ"), original);
}

TEST_F(VantexFixture, OnlyErcca0PakPresent) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  v->job.report_name = "R1.ECA";
  write_report("R1.ECA");
  job::set_up_job(fx->runtime(), v->job);
  const auto& it = v->job.items;
  EXPECT_EQ(it[0].title, "Sample form pages");
  EXPECT_EQ(it[0].path.value_or(""), "C:\\ERCCA0.PAK");
  EXPECT_TRUE(it[0].available);
  EXPECT_EQ(it[0].printer, 1);  // final-ptype 0 is configuration 1's paper
  EXPECT_EQ(it[1].title, job::kSinglePageA);
  EXPECT_TRUE(it[1].available);
  EXPECT_FALSE(it[1].path.has_value());
  EXPECT_EQ(it[1].printer, job::kSinglePageItem);
  EXPECT_FALSE(it[2].available);
  EXPECT_EQ(it[3].title, "");
  EXPECT_FALSE(it[3].available);
  for (int i = 4; i < job::kItems; ++i) EXPECT_FALSE(it[i].available) << i;
  EXPECT_FALSE(v->job.item_c_available);
}

TEST_F(VantexFixture, ItemTableChoices) {
  struct Case {
    std::vector<std::string> files;
    int16_t client;
    const char* a_path;
    bool c_available;
    const char* c_path;
    const char* d_title;
    bool e_available;
  };
  const Case cases[] = {
      {{"ERCCA-A.PAK", "ERCCA0.PAK"}, 0, "C:\\ERCCA-A.PAK", false, "", "", false},
      {{"ERCCA0.PAK", "ERCCA-X.PAK"}, 0, "C:\\ERCCA0.PAK", true, "C:\\ERCCA-X.PAK", job::kSinglePageC, false},
      {{"ERCCA0.PAK", "ERCCA12.PAK", "ERCCA-X.PAK"}, 12, "C:\\ERCCA0.PAK", true, "C:\\ERCCA12.PAK",
       job::kSinglePageC, false},
      {{"ERCCA0.PAK", "ERCCA-C.PAK", "ERCCA-D.PAK", "ERCCA-E.PAK"}, 12, "C:\\ERCCA0.PAK", true,
       "C:\\ERCCA-C.PAK", "Sample form pages", true},
  };
  for (const auto& c : cases) {
    for (auto& e : std::filesystem::directory_iterator(fx->drive_c()))
      if (e.path().extension() == ".PAK") std::filesystem::remove(e.path());
    for (auto& f : c.files) fx->write_file(f, kItemPak);
    v->job.numbers.client = c.client;
    job::build_item_table(fx->runtime(), v->job);
    const auto& it = v->job.items;
    EXPECT_EQ(it[0].path.value_or(""), c.a_path);
    EXPECT_EQ(it[2].available, c.c_available) << c.files.size();
    EXPECT_EQ(it[2].path.value_or(""), c.c_path);
    EXPECT_EQ(it[3].title, c.d_title);
    EXPECT_EQ(it[3].available, c.c_available);
    EXPECT_EQ(it[4].available, c.e_available);
  }
}

TEST_F(VantexFixture, NoItemAPakIsFatal) {
  write_report("R1.ECA");
  v->job.report_name = "R1.ECA";
  fx->runtime().on_exit.exit_routine = [](int code, const std::string& msg) {
    throw testsupport::ProgramExit(code, msg);
  };
  try {
    job::build_item_table(fx->runtime(), v->job);
    FAIL() << "no fatal error";
  } catch (const testsupport::ProgramExit& e) {
    EXPECT_NE(e.message.find("No find ?0.PAK or ?-A.PAK"), std::string::npos) << e.message;
  } catch (const testsupport::OutOfKeys&) {
    // The error box waited for a key the test does not give.
  }
}

TEST_F(VantexFixture, OneJobRunsAndGivesTheReturnCommandBack) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  write_report("SMITH.ECA", 7);
  v->args = {"VANTEX", "SMITH.ECA"};
  record_jobs();
  try {
    vtx::run_program(*v);
  } catch (const testsupport::ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"SMITH.ECA"}));
  EXPECT_EQ(work_file_seen, (std::vector<bool>{true}));
  EXPECT_FALSE(dos::exists("C:\\SMITH.ECS"));
  EXPECT_EQ(fx->loader().next_command(), "C:\\FORMPAD.EXE SMITH.ECA");
  EXPECT_EQ(fx->loader().program_code(), 171);
  EXPECT_EQ(v->job.numbers.client, 7);
}

TEST_F(VantexFixture, MissingReportSkipsTheJob) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  v->args = {"VANTEX", "NONE.ECA"};
  record_jobs();
  EXPECT_THROW(vtx::run_program(*v), testsupport::ProgramExit);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(fx->loader().next_command(), "C:\\FORMPAD.EXE SMITH.ECA");
}

TEST_F(VantexFixture, NoArgumentLeavesAtOnce) {
  v->args = {"VANTEX"};
  record_jobs();
  try {
    vtx::run_program(*v);
  } catch (const testsupport::ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(fx->loader().next_command(), "C:\\FORMPAD.EXE SMITH.ECA");
  // The leaving message stands on row 23.
  std::string row;
  for (int c = 0; c < 27; ++c) row += static_cast<char>(fx->runtime().screen.cell_char(23, c));
  EXPECT_EQ(row, "Loading Previous Program...");
}

// The default job run in an automatic queue job leaves by itself: the
// stateline dispatch pushes F3 twice, the first leaves the item list and
// the second answers the stop question.
// A queue job runs by itself from the built-in stateline: its keys print
// item A once, its two F3 keys leave the menu.
TEST_F(VantexFixture, AutomaticQueueJobPrintsItemAAndLeaves) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  write_report("R1.ECA");
  fx->write_file("JOBS.ECQ", "R1.ECA\r\n");
  const std::string out = fx->temp_dir() + "/prn.out";
  dos::map_device("PRN", "file:" + out);
  v->args = {"VANTEX", "JOBS.ECQ"};
  int runs = 0;
  v->run_job = [&](vtx::Vantex& vx) {
    ++runs;
    vtx::default_run_job(vx);
    EXPECT_FALSE(vx.job.settings.auto_run);  // the first run took the stateline
    EXPECT_EQ(vx.job.settings.stateline, job::kQueueStatelineA);
  };
  vtx::queue_pass(*v, "C:\\JOBS.ECQ");
  dos::unmap_all_devices();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(fx->runtime().kb.counter(), -1);  // the keys and both F3 used
  EXPECT_NE(testsupport::read_host_file(out).find('\x0c'), std::string::npos);
}

// The built-in stateline with another function letter and menu keys.
std::string line_of(char function, const std::string& keys = "A1") {
  std::string s = job::kQueueStatelineA;
  s[0] = function;
  return s.substr(0, 2) + keys + s.substr(4);
}

TEST_F(VantexFixture, StatelineFunctions) {
  struct Case { std::string arg2; bool auto_run; int keys_left; std::string stateline; };
  const Case cases[] = {
      {line_of('C'), true, 4, line_of('C')},          // the keys, then two F3
      {line_of('c', "B^2"), true, 5, line_of('C', "B^2")},
      {"F", false, 0, ""},                             // no saved stateline: interactive
      {line_of('F'), true, 4, line_of('F')},
      {"K~A1~", false, 2, "K~A1~"},                    // keys only, no checks beyond the characters
  };
  fx->write_file("ERCCA0.PAK", kItemPak);
  write_report("R1.ECA");
  v->job.report_name = "R1.ECA";
  job::set_up_job(fx->runtime(), v->job);
  for (const auto& c : cases) {
    fx->runtime().kb.clear_keys();
    v->args = {"VANTEX", "R1.ECA", c.arg2};
    vtx::dispatch_stateline(*v);
    EXPECT_EQ(v->job.settings.auto_run, c.auto_run) << c.arg2;
    EXPECT_EQ(fx->runtime().kb.counter() + 1, c.keys_left) << c.arg2;
    EXPECT_EQ(v->job.settings.stateline, c.stateline) << c.arg2;
  }
  // The keys come off in their order.
  fx->runtime().kb.clear_keys();
  v->args = {"VANTEX", "R1.ECA", line_of('C', "B^2")};
  vtx::dispatch_stateline(*v);
  std::string served;
  for (int i = 0; i < 3; ++i) served += static_cast<char>(fx->runtime().kb.get_key());
  EXPECT_EQ(served, "B^2");
  // A restart gives the return command back from arguments 3 and 4.
  fx->runtime().kb.clear_keys();
  v->args = {"VANTEX", "R1.ECA", line_of('J'), "C:\\FORMPAD.EXE", "R1.ECA"};
  vtx::dispatch_stateline(*v);
  EXPECT_TRUE(v->job.settings.auto_run);
  EXPECT_EQ(fx->runtime().kb.counter() + 1, 2);  // no queue pass: the menu keys, no F3
  EXPECT_EQ(v->saved_return, "C:\\FORMPAD.EXE R1.ECA");
  EXPECT_EQ(fx->loader().return_command(), "C:\\FORMPAD.EXE R1.ECA");
  EXPECT_EQ(v->job.printer.number, 1);  // the current printer's definition
}

// The settings of the line reach the job; the diagnostic variable unlocks
// the settings and turns the trace on.
TEST_F(VantexFixture, StatelineSettingsReachTheJob) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  write_report("R1.ECA");
  v->job.report_name = "R1.ECA";
  job::set_up_job(fx->runtime(), v->job);
  // Order INV, infinite copies, default copies 3, stage draft (locked),
  // printer 2, no alignment, checking locked, at block 1 command 0x0c,
  // redirection set at 0/2, copy 2, loop done with 5 left, repeats 2,
  // entry 1, spage record 1 on screen 2, letter A of screen 1 selected.
  const std::string line = "C~A3~01" "07" "I" "N" "3" "d" "02" "F" "F" "01" "0c" "00" "02"
                           "~2~130~T050201~FF~12A@@@@@@@@@@@@@@@@@@@@@@@@@~4";
  ASSERT_EQ(line.size(), 73u);
  v->args = {"VANTEX", "R1.ECA", line};
  vtx::dispatch_stateline(*v);
  const run::PrintRun& r = v->print;
  EXPECT_EQ(v->job.st.order_f, 'I');
  EXPECT_EQ(v->job.settings.inf_copies, 'N');
  EXPECT_EQ(v->job.st.copies_key, '3');
  EXPECT_EQ(v->job.st.stage_f, 'd');
  EXPECT_EQ(v->job.settings.current_printer, 2);
  EXPECT_FALSE(r.first_page);
  EXPECT_EQ(v->job.settings.config_check, 'F');
  EXPECT_EQ(r.pos.block, 1);
  EXPECT_EQ(r.pos.command, 12);
  EXPECT_EQ(v->job.settings.redirect_block, 0);
  EXPECT_EQ(v->job.settings.redirect_command, 2);
  EXPECT_EQ(r.carried.main_copy, '2');
  EXPECT_EQ(r.prtline, 7);
  EXPECT_EQ(r.saved_loop.loop_done, 1);
  EXPECT_EQ(r.saved_loop.loop_count, 5);
  EXPECT_EQ(r.saved_loop.repeats_left, 2);
  EXPECT_EQ(r.saved_loop.entry_block, 1);
  EXPECT_EQ(v->job.settings.spage[1].page, 2);
  EXPECT_EQ(r.carried.bitmap[0], 'A');
  EXPECT_FALSE(r.trace);
  EXPECT_FALSE(r.diagnostic);

  setenv(run::kDiagnosticVariable, "", 1);
  v->job.st.queue_f = 'f';
  v->job.st.copies_f = 'L';
  vtx::dispatch_stateline(*v);
  unsetenv(run::kDiagnosticVariable);
  EXPECT_TRUE(r.trace);
  EXPECT_TRUE(r.diagnostic);
  EXPECT_EQ(v->job.st.stage_f, 'D');
  EXPECT_EQ(v->job.st.queue_f, 'F');
  EXPECT_EQ(v->job.st.copies_f, 'N');
}

// A stateline that fails its checks ends the program with its message, and
// no setting of it is taken.
TEST_F(VantexFixture, BadStatelinesAreFatal) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  write_report("R1.ECA");
  v->job.report_name = "R1.ECA";
  job::set_up_job(fx->runtime(), v->job);
  std::string bad_hex = line_of('C');
  bad_hex[8] = 'G';  // a digit of the print line
  for (const std::string& arg2 : {line_of('C') + "XY", line_of('C').substr(0, 72), std::string("C~A1~"), bad_hex,
                                  line_of('J').substr(0, 71) + "~5"}) {
    fx->runtime().kb.clear_keys();
    fx->runtime().kb.push_key(13);  // closes the error box
    v->job.st.order_f = 'N';
    v->args = {"VANTEX", "R1.ECA", arg2};
    EXPECT_THROW(vtx::dispatch_stateline(*v), testsupport::ProgramExit) << arg2;
    EXPECT_EQ(v->job.st.order_f, 'N');
  }
}

// A work file that cannot be created skips the job, but the queue line is
// still marked while the pass goes on and unmarked at its end.
TEST_F(VantexFixture, QueueLineWhoseWorkFileCannotBeWrittenIsSkippedButMarked) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  for (auto n : {"R1.ECA", "R2.ECA"}) write_report(n);
  std::filesystem::create_directories(fx->host("R1.ECS"));  // in the way of the work file
  const std::string original = "R1.ECA\r\nR2.ECA\r\n";
  fx->write_file("JOBS.ECQ", original);
  v->args = {"VANTEX", "JOBS.ECQ"};
  record_jobs();
  std::string during;
  on_job = [&] { during = fx->read_file("JOBS.ECQ"); };
  vtx::queue_pass(*v, "C:\\JOBS.ECQ");
  EXPECT_EQ(ran, (std::vector<std::string>{"R2.ECA"}));
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(static_cast<uint8_t>(during[0]), static_cast<uint8_t>('R' | 0x80));
  EXPECT_EQ(fx->read_file("JOBS.ECQ"), original);
}

// Function "F" prefers the stateline saved in the report header; queuing is
// then off for the automatic run.
TEST_F(VantexFixture, StatelineSavedWithTheReportStartsAnAutomaticRun) {
  fx->write_file("ERCCA0.PAK", kItemPak);
  const std::string saved = line_of('q', "A2");
  write_report("R1.ECA", 0, saved);
  v->job.report_name = "R1.ECA";
  ASSERT_TRUE(job::prepare_report(fx->runtime(), v->report, v->job, "C:\\R1.ECA"));
  EXPECT_EQ(v->job.saved_stateline, saved);
  job::set_up_job(fx->runtime(), v->job);
  v->job.st.queue_f = 'N';
  for (const std::string& arg2 : {std::string("F"), line_of('F')}) {
    fx->runtime().kb.clear_keys();
    v->args = {"VANTEX", "R1.ECA", arg2};
    vtx::dispatch_stateline(*v);
    EXPECT_TRUE(v->job.settings.auto_run) << arg2;
    EXPECT_EQ(v->job.settings.stateline, line_of('Q', "A2")) << arg2;
    EXPECT_EQ(v->job.st.queue_f, 'F') << arg2;
    EXPECT_EQ(fx->runtime().kb.counter() + 1, 4) << arg2;
  }
}

}  // namespace
