// The stateline of a print job.
#include "print/stateline/stateline_job.h"

#include <cstdlib>
#include <vector>

#include "print/console/message_box.h"
#include "print/diagnostics/diagnostics.h"
#include "print/job/print_job.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace run {

namespace {

// Callers use their result straight after this call, so they rely on error_text not returning.
void fatal_if(PrintRun& r, const sl::Result& result) {
  if (!result) prt::error_text(r.rt, result.message);
}

// The single page record a stateline speaks of: the one of the item the
// menu shows (B item A's pages, D item C's), else the one read last.
int record_in_use(const PrintRun& r) {
  // An item letter in either case finds its record. For other items, a carried index other than 1
  // falls back to 0, which keeps the result within the two records.
  const char item = scr::upper(r.job.settings.selected_item);
  if (item == 'B') return 0;
  if (item == 'D') return 1;
  return r.carried.spage_index == 1 ? 1 : 0;
}

// last_block is itself a valid index, hence the <=. Unlisted blocks are kept as well, so that a
// mark's position equals its block number; restore_selection depends on that.
std::vector<sl::PageMark> marks_of(const job::SinglePageRecord& sp) {
  std::vector<sl::PageMark> marks;
  for (int b = 0; b <= sp.last_block && b < static_cast<int>(sp.shown.size()); ++b)
    marks.push_back({static_cast<char>(sp.shown[static_cast<size_t>(b)]), sp.shownpg[static_cast<size_t>(b)],
                     sp.selected[static_cast<size_t>(b)] != 0});
  return marks;
}

}  // namespace

// The trace comes before the check, so a line that fails is shown too.
void ck_stateline(PrintRun& r, std::string_view line) {
  if (r.trace) prt::warning_text(r.rt, "--SL " + std::string(line));
  fatal_if(r, sl::check(line));
}

sl::Settings stateline_settings(const PrintRun& r) {
  const job::JobSettings& s = r.job.settings;
  const prt::PrintSettings& st = r.job.st;
  // Starting from the carried settings preserves what the job has no field for here: spare,
  // main_copy, page_copy and page_block.
  sl::Settings out = r.carried;
  out.print_line = r.prtline;
  out.order = st.order_f;
  out.infinite_copies = s.inf_copies;
  out.default_copies = st.copies_key;
  out.stage = st.stage_f;
  out.printer = s.current_printer;
  out.first_page = r.first_page;
  out.config_check = s.config_check;
  out.block = r.pos.block;
  out.command = r.pos.command;
  out.redirect_block = s.redirect_block;
  out.redirect_command = s.redirect_command;
  out.loop_done = r.saved_loop.loop_done != 0;
  out.loop_count = r.saved_loop.loop_count;
  out.repeats_left = r.saved_loop.repeats_left;
  out.entry_block = r.saved_loop.entry_block;
  out.diagnostic = r.diagnostic;
  out.trace = r.trace;
  // The index, the screen and the bitmap must all come from this same record, because the line has
  // room for one.
  const int idx = record_in_use(r);
  const job::SinglePageRecord& sp = s.spage[static_cast<size_t>(idx)];
  out.spage_index = idx;
  out.spage_screen = sp.page;
  const auto marks = marks_of(sp);
  out.bitmap = sl::selection_bitmap(marks);
  return out;
}

const std::string& build_stateline(PrintRun& r, char function) {
  sl::Head head;
  head.function = function;
  // Without a menu the line is built as the main menu's. A number such as 3 passes through the
  // cast and is refused by sl::build as bad_menu.
  const int menu = r.menu ? r.menu->menu_number() : 1;
  head.menu = static_cast<sl::Menu>(menu);
  head.item = r.job.settings.selected_item;
  head.copies_key = r.copies_key;
  std::string line;
  fatal_if(r, sl::build(head, stateline_settings(r), line));
  if (r.trace) prt::warning_text(r.rt, "--SL " + line);
  // The copies loop of the other menu starts again from its first copy.
  if (menu == 1) {
    // sl::build made these resets in its own copy only; repeating them here keeps the next line
    // built from the carried settings in step.
    r.carried.page_copy = '1';
    r.carried.page_block = 0x30;
  } else {
    r.carried.main_copy = '1';
  }
  r.job.settings.stateline = std::move(line);
  // The reference is to the job's own buffer, so the next build changes the text behind it.
  return r.job.settings.stateline;
}

void get_stateline_data(PrintRun& r) {
  const std::string line = r.job.settings.stateline;
  ck_stateline(r, line);
  sl::Settings in = r.carried;
  fatal_if(r, sl::read(line, in));
  job::JobSettings& s = r.job.settings;
  prt::PrintSettings& st = r.job.st;
  // Kept whole, since restore_selection later takes the bitmap from here and record_in_use the
  // record index.
  r.carried = in;
  r.prtline = in.print_line;
  st.order_f = in.order;
  s.inf_copies = in.infinite_copies;
  st.copies_key = in.default_copies;
  st.stage_f = in.stage;
  s.current_printer = in.printer;
  r.first_page = in.first_page;
  s.config_check = in.config_check;
  // Two hexadecimal digits give at most 255, so the narrowing casts here and below lose nothing.
  r.pos.block = static_cast<int16_t>(in.block);
  r.pos.command = static_cast<int16_t>(in.command);
  s.redirect_block = static_cast<uint8_t>(in.redirect_block);
  s.redirect_command = static_cast<uint8_t>(in.redirect_command);
  r.saved_loop.loop_done = in.loop_done ? 1 : 0;
  r.saved_loop.loop_count = static_cast<int16_t>(in.loop_count);
  r.saved_loop.repeats_left = static_cast<int16_t>(in.repeats_left);
  r.saved_loop.entry_block = static_cast<int16_t>(in.entry_block);
  r.diagnostic = in.diagnostic;
  r.trace = in.trace;
  // Only the named record gets its screen back; its selection waits for restore_selection.
  s.spage[static_cast<size_t>(in.spage_index)].page = static_cast<int16_t>(in.spage_screen);
  // Comes after the line's own flags are applied, so the variable wins over an "F" in the line.
  // Its presence is enough, whatever its value.
  if (std::getenv(kDiagnosticVariable)) {
    r.trace = true;
    r.diagnostic = true;
    diag::unlock_settings(st);
  }
}

void push_stateline_keys(PrintRun& r) {
  const std::string& line = r.job.settings.stateline;
  ck_stateline(r, line);
  // A line that passed the check has at least two separators, so the keys are found.
  if (auto keys = sl::menu_keys(line)) r.rt.kb.push_text(*keys);
}

// Needs the bitmap that get_stateline_data stored and a record whose shown letters and screens are
// already filled in, as unlisted blocks are skipped.
void restore_selection(PrintRun& r, job::SinglePageRecord& sp) {
  auto marks = marks_of(sp);
  // Without this, blocks selected earlier would pass the test below and have their block entry set
  // although their bit is clear.
  for (auto& m : marks) m.selected = false;
  sl::restore_selection(r.carried.bitmap, marks);
  for (size_t b = 0; b < marks.size(); ++b)
    if (marks[b].selected) sp.selected[b] = sp.block[b] = 1;
}

}  // namespace run
