// Preparing one print job: the report, the print work file, the settings,
// the printer configuration and the item table.
#include "print/job/print_job.h"

#include <cstdio>

#include "platform/dos.h"
#include "platform/machine.h"
#include "shared/report_damage.h"
#include "shared/report_lock.h"
#include "shared/runtime.h"

namespace job {

std::string item_pak_name(char letter) {
  if (letter == '0') return std::string(kPakBase) + "0.PAK";
  return std::string(kPakBase) + "-" + letter + ".PAK";
}

bool prepare_report(sys::Runtime& rt, rpt::Report& report, PrintJob& job, std::string_view dos_path) {
  job.numbers = {};
  job.saved_stateline.clear();
  // The report as formpad saved it last, whole: a save of the report and
  // its addendum going on right now finishes first.
  const bool open_in_formpad = rpt::held_by_formpad(dos_path);
  bool failed = false;
  {
    const rpt::PairLock saved_version(dos_path, rpt::PairLock::Mode::kRead);
    failed = !report.load(dos_path);
  }
  // Reports of versions 3 and 4 are converted while loading; only one that
  // cannot be read and carries an older version asks for the conversion.
  if (failed && report.header_old_format()) {
    std::string name = job.report_name.empty() ? std::string(dos_path) : job.report_name;
    std::string msg = "First Run Maint to Convert Old " + rt.seg().form_code() + " File (" + name + ").";
    rt.screen.put_text(23, 1, msg, 10);
    plat::ring_bell();
    rt.kb.get_key();
    rt.screen.clear_rect(11, 23, 0, 23, 79);
    return false;
  }
  // A file that is there but cannot be read whole: the same message as
  // formpad's, not a silent return.
  const std::string fault = rpt::damage_text(report);
  if (!fault.empty()) {
    std::string name = job.report_name.empty() ? std::string(dos_path) : job.report_name;
    const char* outcome = failed ? "Nothing is printed from it." : "The values that could be read are printed.";
    // A queue pass with no one at the keyboard (from the shell or cron)
    // goes on with the next report: the shell names this one on standard
    // error before the pass.
    const plat::Machine& m = plat::machine();
    const bool unattended = job.from_queue && m.headless && m.keys != nullptr && m.keys->exhausted();
    if (!unattended) rpt::show_report_message(rt, rpt::damage_message(name, fault, "", outcome));
  }
  if (failed) return false;
  if (report.checksum_matches()) {
    job.numbers.client = report.header_client_no();
    job.numbers.appraiser = report.header_appr_no();
    job.numbers.review = report.header_rappr_no();
  }
  job.saved_stateline = report.stateline;
  if (open_in_formpad) {
    // What is typed there and not yet saved is not printed: the user of the
    // pass learns why a change is missing (on standard error from the
    // shell; on a terminal the line under the screen, which a job that
    // waits for no key must not stop at).
    const std::string name = job.report_name.empty() ? std::string(dos_path) : job.report_name;
    const std::string text = name + " is open in formpad: printed as last saved";
    if (plat::machine().headless)
      std::fprintf(stderr, "%s\n", text.c_str());
    else
      rt.screen.put_text(23, 1, text.substr(0, 78), 10);
  }
  return true;
}

std::string work_file_path(sys::Runtime& rt, std::string_view report_name) {
  return rt.report_path(wrk::companion_name(report_name, rt.seg().form_code(), 'S'));
}

bool make_print_work_file(sys::Runtime& rt, const form::FormDef& def, const PrintJob& job, bool ask) {
  std::string path = work_file_path(rt, job.report_name);
  for (;;) {
    if (wrk::save_work_file(path, def, job.numbers, rt.num)) return true;
    // Nor is one of an earlier job left behind.
    const uint16_t why = dos::last_error();
    dos::remove(path);
    dos::set_last_error(why);
    // Said, not skipped silently: retry, or skip the job on "A".
    if (!ask || !sys::write_error_prompt(rt, path)) return false;
  }
}

void delete_print_work_file(sys::Runtime& rt, std::string_view report_name) {
  dos::remove(work_file_path(rt, report_name));
}

void reset_job_settings(PrintJob& job) {
  job.settings = JobSettings{};
  for (auto& r : job.settings.spage) r.ablock = 1;
  job.settings.page_map[1] = 1;  // the built-in page map of page 1
  job.blocks.clear();
}

void set_up_job(sys::Runtime& rt, PrintJob& job) {
  job.tables.clear();
  job.printer.clear();
  job.fixed_names.clear();
  for (char c = 'A'; c <= 'I'; ++c) job.fixed_names.push_back(item_pak_name(c));
  job.fixed_names.push_back(item_pak_name('0'));
  job.fixed_names.push_back(item_pak_name('Q'));
  job.fixed_names.push_back(item_pak_name('X'));
  job.menu_titles = {kMainTitle, kPageTitle, kConfigTitle};

  std::string path = rt.make_path(ldr::DATPATH, job.report_name);
  if (path.empty()) rt.fatal_exit(0, "p_init() file_spec size out");
  job.report_filesize = dos::file_size(path);
  path.back() = 'A';
  job.reportaw_filesize = dos::file_size(path);

  uint8_t offset = rt.seg().byte(ldr::kPrintOffset);
  job.offset_lines = offset >> 4;
  job.offset_columns = offset & 0xF0;
  job.report_base = job.report_name.substr(0, job.report_name.find('.'));
  reset_job_settings(job);
  prt::read_printer_tables(rt, job.tables, job.files);
  job.st = job.tables.defaults;
  build_item_table(rt, job);
}

namespace {

// Reads the header of a PAK in PAKPATH into an item; false when the file
// cannot be opened.
bool read_item(sys::Runtime& rt, const PrintJob& job, const std::string& name, Item& item) {
  std::string path = pak::pak_path(rt, name);
  auto ptypes = job.tables.config_ptypes();
  auto header = pak::read_pak_header(rt, path, job.tables.modifier_limits(), ptypes, job.files);
  if (!header) return false;
  item.title = header->title;
  item.path = path;
  item.printer = header->printer;
  return true;
}

}  // namespace

void build_item_table(sys::Runtime& rt, PrintJob& job) {
  for (auto& it : job.items) it = Item{};
  Item* items = job.items.data();

  if (!read_item(rt, job, item_pak_name('A'), items[0]) && !read_item(rt, job, item_pak_name('0'), items[0]))
    pak::errmsg(rt, pak::kNoItemPak, 0, pak::pak_path(rt, item_pak_name('0')));
  items[0].available = true;

  if (!read_item(rt, job, item_pak_name('B'), items[1])) {
    items[1].title = kSinglePageA;
    items[1].printer = kSinglePageItem;
  }
  items[1].available = true;

  // C: its own PAK, else the client's, else the X PAK.
  std::string client = job.numbers.client ? std::to_string(job.numbers.client) : std::string();
  items[2].available = read_item(rt, job, item_pak_name('C'), items[2]) ||
                       read_item(rt, job, std::string(kPakBase) + client + ".PAK", items[2]) ||
                       read_item(rt, job, item_pak_name('X'), items[2]);
  job.item_c_available = items[2].available;

  if (!read_item(rt, job, item_pak_name('D'), items[3])) {
    items[3].title = kSinglePageC;
    items[3].printer = kSinglePageItem;
  }
  if (!items[2].path && !items[3].path) {
    items[3].title.clear();
    items[3].available = false;
  } else {
    items[3].available = true;
  }

  for (int i = 4; i < kItems; ++i)
    items[i].available = read_item(rt, job, item_pak_name(static_cast<char>('A' + i)), items[i]);
}

void end_job(PrintJob& job) {
  job.tables.clear();
  job.printer.clear();
  job.blocks.clear();
  for (auto& it : job.items) it = Item{};
}

}  // namespace job
