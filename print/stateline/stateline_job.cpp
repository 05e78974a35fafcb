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

void fatal_if(PrintRun& r, const sl::Result& result) {
  if (!result) prt::error_text(r.rt, result.message);
}

// The single page record a stateline speaks of: the one of the item the
// menu shows (B item A's pages, D item C's), else the one read last.
int record_in_use(const PrintRun& r) {
  const char item = scr::upper(r.job.settings.selected_item);
  if (item == 'B') return 0;
  if (item == 'D') return 1;
  return r.carried.spage_index == 1 ? 1 : 0;
}

std::vector<sl::PageMark> marks_of(const job::SinglePageRecord& sp) {
  std::vector<sl::PageMark> marks;
  for (int b = 0; b <= sp.last_block && b < static_cast<int>(sp.shown.size()); ++b)
    marks.push_back({static_cast<char>(sp.shown[static_cast<size_t>(b)]), sp.shownpg[static_cast<size_t>(b)],
                     sp.selected[static_cast<size_t>(b)] != 0});
  return marks;
}

// Each setting of the stateline and where the job and the run keep it,
// listed once for both directions.
template <typename Run, typename Copy>
void each_link(Run& r, sl::Settings& line, Copy copy) {
  auto& s = r.job.settings;
  auto& st = r.job.st;
  copy(r.prtline, line.print_line);
  copy(st.order_f, line.order);
  copy(s.inf_copies, line.infinite_copies);
  copy(st.copies_key, line.default_copies);
  copy(st.stage_f, line.stage);
  copy(s.current_printer, line.printer);
  copy(r.first_page, line.first_page);
  copy(s.config_check, line.config_check);
  copy(r.pos.block, line.block);
  copy(r.pos.command, line.command);
  copy(s.redirect_block, line.redirect_block);
  copy(s.redirect_command, line.redirect_command);
  copy(r.saved_loop.loop_done, line.loop_done);
  copy(r.saved_loop.loop_count, line.loop_count);
  copy(r.saved_loop.repeats_left, line.repeats_left);
  copy(r.saved_loop.entry_block, line.entry_block);
  copy(r.diagnostic, line.diagnostic);
  copy(r.trace, line.trace);
}

struct ToLine {
  template <typename Kept, typename Field>
  void operator()(const Kept& kept, Field& field) const {
    field = static_cast<Field>(kept);
  }
};

struct FromLine {
  template <typename Kept, typename Field>
  void operator()(Kept& kept, const Field& field) const {
    kept = static_cast<Kept>(field);
  }
};

}  // namespace

void ck_stateline(PrintRun& r, std::string_view line) {
  if (r.trace) prt::warning_text(r.rt, "--SL " + std::string(line));
  fatal_if(r, sl::check(line));
}

sl::Settings stateline_settings(const PrintRun& r) {
  sl::Settings out = r.carried;
  each_link(r, out, ToLine{});
  const int idx = record_in_use(r);
  const job::SinglePageRecord& sp = r.job.settings.spage[static_cast<size_t>(idx)];
  out.spage_index = idx;
  out.spage_screen = sp.page;
  const auto marks = marks_of(sp);
  out.bitmap = sl::selection_bitmap(marks);
  return out;
}

const std::string& build_stateline(PrintRun& r, char function) {
  sl::Head head;
  head.function = function;
  const int menu = r.menu ? r.menu->menu_number() : 1;
  head.menu = static_cast<sl::Menu>(menu);
  head.item = r.job.settings.selected_item;
  head.copies_key = r.copies_key;
  std::string line;
  fatal_if(r, sl::build(head, stateline_settings(r), line));
  if (r.trace) prt::warning_text(r.rt, "--SL " + line);
  // The copies loop of the other menu starts again from its first copy.
  if (menu == 1) {
    r.carried.page_copy = '1';
    r.carried.page_block = 0x30;
  } else {
    r.carried.main_copy = '1';
  }
  r.job.settings.stateline = std::move(line);
  return r.job.settings.stateline;
}

void get_stateline_data(PrintRun& r) {
  const std::string line = r.job.settings.stateline;
  ck_stateline(r, line);
  sl::Settings in = r.carried;
  fatal_if(r, sl::read(line, in));
  job::JobSettings& s = r.job.settings;
  r.carried = in;
  each_link(r, in, FromLine{});
  s.spage[static_cast<size_t>(in.spage_index)].page = static_cast<int16_t>(in.spage_screen);
  if (std::getenv(kDiagnosticVariable)) {
    r.trace = true;
    r.diagnostic = true;
    diag::unlock_settings(r.job.st);
  }
}

void push_stateline_keys(PrintRun& r) {
  const std::string& line = r.job.settings.stateline;
  ck_stateline(r, line);
  if (auto keys = sl::menu_keys(line)) r.rt.kb.push_text(*keys);
}

void restore_selection(PrintRun& r, job::SinglePageRecord& sp) {
  auto marks = marks_of(sp);
  for (auto& m : marks) m.selected = false;
  sl::restore_selection(r.carried.bitmap, marks);
  for (size_t b = 0; b < marks.size(); ++b)
    if (marks[b].selected) sp.selected[b] = sp.block[b] = 1;
}

}  // namespace run
