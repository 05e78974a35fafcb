// Bytes sent to the terminal when the user pages from one entry screen to
// the next (PgDn: the whole screen is cleared and painted again, the new
// screen waits at "Are these OK <Y/N>? Y") and when one character is typed
// into a text field, by the renderer and by ncurses drawing the same
// screens. The screens are painted by formpad's own painting code with a
// filled-in report; ncurses draws into a file through newterm() so that its
// bytes can be counted. In a UTF-8 locale ncurses never uses REP (xterm's
// description has it): its xterm figures are those of a terminal that
// erases with the background colour and has no REP.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formpad/app/formpad_state.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/terminal_renderer.h"
#include "tests/support/runtime_fixture.h"

#include "bench/curses_counter.h"

namespace {

using plat::VideoMemory;

// The moments measured: screen n being edited at its first field, screen
// n + 1 at its confirmation; screen n + 1 at its first field before and
// after one typed letter.
struct Moments {
  VideoMemory before, after, editing, typed;
};

void fill_values(fp::Formpad& pad) {
  for (int n = 0; n < form::kFieldCount; ++n) {
    form::FieldRecord& f = pad.def.field(n);
    const uint8_t kind = f.field_kind();
    if (kind == form::kBox) {
      fp::set_field_value(f, n % 3 ? "X" : "");
    } else if (fp::is_text_like_kind(kind)) {
      fp::set_field_value(f, "Condominium project on the lake front, well kept, " + std::to_string(n));
    }
  }
}

// Screen n painted and its first field made current, as the field editor does.
void show_at_first_field(fp::Formpad& pad, int n) {
  fp::draw_screen(pad, n);
  pad.st.cur_section = static_cast<uint8_t>(fp::screen_entry(n).section);
  const form::FieldRecord& f = pad.screen.table[0];
  pad.rt.screen.put_text(f.label_row, f.label_col, f.label, 5);
  fp::show_position_code(pad.rt, pad.screen.screen, 0);
  fp::show_status_word(pad.rt, pad.screen, pad.addendum, 0);
}

Moments moments(fp::Formpad& pad, int n) {
  Moments m;
  show_at_first_field(pad, n);
  pad.rt.screen.set_cursor(pad.screen.table[0].entry_row, pad.screen.table[0].entry_col);
  m.before = plat::video();
  show_at_first_field(pad, n + 1);
  pad.rt.screen.put_text(24, 0, "Are these OK <Y/N>? Y", 5);
  pad.rt.screen.set_cursor(24, 20);
  m.after = plat::video();
  // One letter typed at the start of the first field: its cell, the cursor.
  show_at_first_field(pad, n + 1);
  const form::FieldRecord& f = pad.screen.table[0];
  pad.rt.screen.set_cursor(f.entry_row, f.entry_col);
  m.editing = plat::video();
  pad.rt.screen.put_char(f.entry_row, f.entry_col, 'Q', 7);
  pad.rt.screen.set_cursor(f.entry_row, f.entry_col + 1);
  m.typed = plat::video();
  return m;
}

struct Figures {
  long change = -1, typed = -1;
};

Figures ours(const Moments& m, plat::TerminalCaps caps) {
  plat::TerminalRenderer r(caps);
  Figures f;
  r.render(m.before);
  f.change = static_cast<long>(r.render(m.after).size());
  r.render(m.editing);
  f.typed = static_cast<long>(r.render(m.typed).size());
  return f;
}

#ifdef HAVE_NCURSES
Figures curses(const Moments& m, const char* term) {
  Figures f;
  bench::CursesCounter nc(term);
  if (!nc.ok()) return f;
  nc.draw(m.before);
  f.change = nc.draw(m.after);
  nc.draw(m.editing);
  f.typed = nc.draw(m.typed);
  return f;
}
#endif

}  // namespace

int main() {
  testsupport::RuntimeFixture fx;
  sys::Runtime& rt = fx.runtime();
  fp::Formpad pad(rt);
  pad.report.allocate_values(&rt);
  pad.report.start_new(rt.num);
  pad.st.report_name = "SMITH.ECA";
  fill_values(pad);

  struct Change {
    int from;
    const char* what;
  };
  const std::vector<Change> changes = {{0, "A-1 -> A-2"}, {3, "B-1 -> C-1"}, {9, "E-1 -> F-1"}};
  std::printf("bytes written to the terminal            %-14s %8s %8s\n", "PgDn", "change", "typed");
  for (const Change& c : changes) {
    const Moments m = moments(pad, c.from);
    auto row = [&](const char* who, const Figures& f) {
      std::printf("  %-40s %-14s %8ld %8ld\n", who, c.what, f.change, f.typed);
    };
    plat::TerminalCaps xterm;
    xterm.erase = true;
    plat::TerminalCaps rep = xterm;
    rep.repeat = true;
    const Figures with_rep = ours(m, rep), without = ours(m, xterm), plain = ours(m, plat::TerminalCaps{});
    row("renderer (xterm with REP)", with_rep);
    row("renderer (xterm, no REP)", without);
    row("renderer (no REP, no erase: screen)", plain);
#ifdef HAVE_NCURSES
    const Figures nx = curses(m, "xterm-256color"), ns = curses(m, "screen-256color");
    row("ncurses (xterm-256color: erases, no REP)", nx);
    row("ncurses (screen-256color: neither)", ns);
    std::printf("  %-40s %-14s %8.2f %8.2f %8.2f\n", "renderer / ncurses: REP, no REP, neither", c.what,
                double(with_rep.change) / nx.change, double(without.change) / nx.change,
                double(plain.change) / ns.change);
#endif
  }
#ifndef HAVE_NCURSES
  std::printf("  ncurses: not found at build time\n");
#endif
  return 0;
}
