// Printing the page image, mappage() of the running job and the paper
// alignment dialogue.
#include <cstdio>

#include "print/console/message_box.h"
#include "print/job/print_job.h"
#include "print/output/printer_output.h"
#include "print/pages/page_map.h"
#include "print/pak_run/pak_commands.h"
#include "print/pak_run/pak_run.h"
#include "shared/keyboard.h"
#include "shared/loader_block.h"
#include "shared/runtime.h"

namespace page {

namespace {

// Slot numbers run from 1 to kPageSlots - 1. Any other number gives an empty map instead of
// reading outside the array, and mappage() answers that with a warning.
std::span<const MapRecord> slot_map(const run::PrintRun& r, int n) {
  if (n < 1 || n >= kPageSlots) return {};
  return page_map(r.job.settings.page_map[static_cast<size_t>(n)]);
}

// A count of 0 or less sends nothing.
void repeat_command(run::PrintRun& r, const std::string& cmd, int times) {
  for (int i = 0; i < times; ++i) run::docommand(r, cmd);
}

}  // namespace

FormatEnv format_env(run::PrintRun& r) {
  FormatEnv env;
  if (r.rt.segment_valid()) {
    const ldr::LoaderSegment& seg = r.rt.seg();
    for (int i = 0; i < 4; ++i) {
      env.zero_screen[static_cast<size_t>(i)] = seg.zero_screen_text(i);
      env.zero_print[static_cast<size_t>(i)] = seg.zero_print_text(i);
    }
    env.upper_case = seg.byte(ldr::kUpperCase) != 0;
  } else {
    for (int i = 0; i < 4; ++i) env.zero_screen[static_cast<size_t>(i)] = env.zero_print[static_cast<size_t>(i)] = "0";
  }
  env.check_char = static_cast<char>(r.job.printer.check_char());
  // env points into r.rt here, so it must not outlive the run.
  env.num = &r.rt.num;
  return env;
}

void mappage(run::PrintRun& r, int page_number) {
  // print_page() looks up the map again by this number, so it must match the map drawn below.
  r.image.page = page_number;
  r.image.clear();
  std::span<const MapRecord> map = slot_map(r, page_number);
  if (map.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "mappage() page[%d] not defined", page_number);
    prt::warning_text(r.rt, buf);
  }
  std::string fatal;
  if (!map_page(r.image, map, r.report.def(), format_env(r), fatal)) prt::error_text(r.rt, fatal);
}

// Returns 1 when the stop key ended the page and 0 when the rows are done. It prints what
// mappage() left in r.image, so that has to run first.
int print_page(run::PrintRun& r) {
  const prt::PrinterDef& p = r.job.printer;
  const bool laser = p.output_kind() == 3;
  const int last = page_last_row(r.image, slot_map(r, r.image.page), laser);
  repeat_command(r, p.newline_command(), r.job.offset_lines);
  const int margin = p.left_margin() + r.job.offset_columns + r.option_byte;
  for (int row = 1; row <= last; ++row) {
    // The check comes before anything of the row is sent, so a stop falls between rows.
    if (run::stop_key_check(r)) return 1;
    for (int i = 0; i < margin; ++i) prt::prtchr(r, ' ');
    if (!r.image.row_blank(row)) {
      std::string_view t = r.image.row_text(row);
      prt::prt_fwrite(r, t.data(), t.size());
    }
    // For output kind 3 the last row goes out without a newline: 60 rows get 59 newlines, on other
    // kinds 60.
    if (!(laser && row == last)) run::docommand(r, p.newline_command());
  }
  return 0;
}

void align_command(run::PrintRun& r, std::string_view bytes) {
  const prt::PrinterDef& p = r.job.printer;
  if (p.output_kind() != 2) return;
  // Bytes past the end read as 0, so an argument of seven bytes gives no line feeds. The cast
  // keeps values above 127 from turning negative.
  auto b = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
  const int first_col = b(0) + p.left_margin(), passes = b(1), step = b(2);
  const char first_mark = static_cast<char>(b(3));
  const int second_col = b(4) + p.left_margin();
  const char second_mark = static_cast<char>(b(5));
  const bool always = scr::upper(static_cast<char>(b(6))) == 'A';
  const int line_feeds = b(7);
  // An "A" or "a" in the seventh byte asks on every call; otherwise the question comes only while
  // first_page is set.
  if (always || r.first_page) {
    const int row = r.menu ? r.menu->prompt_row() : 14;
    r.rt.screen.clear_rect(11, row, 0, row, 79);
    r.rt.screen.put_text(row, 3, "_ Press RETURN to print or SPACE to align paper.", 6);
    r.rt.screen.set_cursor(row, 3);
    uint16_t k = r.rt.kb.get_key_from_set("\r \033", false);
    if (k == 27) {
      r.stop = true;
      // Leaving here keeps first_page set and skips the copies line.
      return;
    }
    if (k == ' ') {
      position_form(r, first_col, passes, step, first_mark, second_col, second_mark, line_feeds);
    } else {
      run::docommand(r, p.cr_command());
      repeat_command(r, p.newline_command(), line_feeds);
    }
  } else {
    run::docommand(r, p.cr_command());
    repeat_command(r, p.newline_command(), line_feeds);
  }
  if (r.menu) r.menu->copies_line();
  r.first_page = false;
}

void position_form(run::PrintRun& r, int first_col, int passes, int step, char first_mark, int second_col,
                   char second_mark, int line_feeds) {
  const prt::PrinterDef& p = r.job.printer;
  if (first_col < 1 || second_col > kMaxCol)
    prt::error_text(r.rt, "position_form() Bad values in align command of current PAK");
  // One align command longer than one byte is enough to use the printer's own sequence instead of
  // blanks and marks.
  bool own = false;
  for (int i = 0; i < 4; ++i)
    if (p.align_command(i).size() > 1) own = true;
  uint16_t key = 0;
  // With first_col 10, step 2 and 3 passes, the marks go to columns 10, 12, 14 and then 10 again.
  // SPACE asks for the next pass; RETURN and Esc end the loop.
  for (int pass = 0;;) {
    const int col = first_col + step * pass;
    if (own) {
      run::docommand(r, p.align_command(0));
      repeat_command(r, p.align_command(3), col - 1);
      run::docommand(r, p.align_command(1));
    } else {
      run::docommand(r, p.cr_command());
      for (int i = 0; i < col - 1; ++i) prt::prtchr(r, ' ');
      prt::prtchr(r, first_mark);
      // With col 10 and second_col 70, blanks fill columns 11 to 69 and the second mark lands in
      // 70. It is left out once the first mark has reached its column.
      if (second_col > col) {
        for (int i = col + 1; i < second_col; ++i) prt::prtchr(r, ' ');
        prt::prtchr(r, second_mark);
      }
    }
    key = r.rt.kb.get_key_from_set("\r \033", false);
    if (key != ' ') {
      run::docommand(r, own ? p.align_command(2) : p.cr_command());
      break;
    }
    if (++pass >= passes) pass = 0;
  }
  // The line feeds are sent after Esc too; stop is set only afterwards.
  repeat_command(r, p.newline_command(), line_feeds);
  if (key == 27) r.stop = true;
}

}  // namespace page
