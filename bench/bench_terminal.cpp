// Bytes written to the terminal by the renderer, side by side with ncurses
// drawing the same screens: (a) the first paint of a busy 80x25 screen of
// frames and colours, (b) the same screen again, (c) one character typed into
// a text line, (d) the first paint of a blank blue screen with one line of
// text. ncurses draws into a file through newterm() with the xterm terminal
// description, so its bytes can be counted. In a UTF-8 locale ncurses never
// uses REP, though xterm's description has it: its figures are those of a
// terminal without REP, that erases with the background colour.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal_renderer.h"

#include "bench/curses_counter.h"

namespace {

using plat::VideoMemory;

void fill(VideoMemory& v, int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      v.ch(r, c) = ch;
      v.attr(r, c) = attr;
    }
}

void text(VideoMemory& v, int row, int col, const char* s, uint8_t attr) {
  for (; *s && col < plat::kScreenCols; ++s, ++col) {
    v.ch(row, col) = static_cast<uint8_t>(*s);
    v.attr(row, col) = attr;
  }
}

// A framed window with a title, some lines of text and a shadow.
void window(VideoMemory& v, int top, int left, int bottom, int right, uint8_t attr, const char* title) {
  fill(v, top, left, bottom, right, ' ', attr);
  for (int c = left + 1; c < right; ++c) v.ch(top, c) = v.ch(bottom, c) = 196;
  for (int r = top + 1; r < bottom; ++r) v.ch(r, left) = v.ch(r, right) = 179;
  v.ch(top, left) = 218;
  v.ch(top, right) = 191;
  v.ch(bottom, left) = 192;
  v.ch(bottom, right) = 217;
  text(v, top + 1, left + (right - left - static_cast<int>(std::strlen(title))) / 2, title,
       static_cast<uint8_t>((attr & 0xF0) | 0x0F));
  for (int r = top + 2; r < bottom; ++r) {
    char line[80];
    std::snprintf(line, sizeof line, "Line %d: %.*s", r - top - 1, right - left - 12, "Condominium project details");
    text(v, r, left + 2, line, attr);
  }
  if (bottom < 24 && right < 79) {
    for (int c = left + 1; c <= right + 1; ++c) v.attr(bottom + 1, c) = 0x08;
    for (int r = top + 1; r <= bottom + 1; ++r) v.attr(r, right + 1) = 0x08;
  }
}

VideoMemory busy_screen() {
  VideoMemory v;
  fill(v, 0, 0, 24, 79, 176, 0x17);  // light shade on blue
  fill(v, 0, 0, 0, 79, ' ', 0x70);
  text(v, 0, 2, "ERC CONDOMINIUM ADDENDUM (ERCCA)   A. Subject and Complex Information", 0x70);
  window(v, 2, 2, 10, 38, 0x1E, "Project");
  window(v, 2, 42, 12, 76, 0x4F, "Management");
  window(v, 12, 4, 21, 40, 0x2F, "Financing");
  window(v, 14, 44, 22, 74, 0x5E, "Marketability");
  window(v, 5, 20, 9, 60, 0x3F, "Message");
  for (int c = 21; c < 60; ++c) v.ch(7, c) = 205;
  fill(v, 24, 0, 24, 79, ' ', 0x30);
  text(v, 24, 1, "F1 Help  F3 Exit  F10 Menu  Alt-P Print", 0x30);
  text(v, 24, 60, "\xB2\xB2\xB1\xB1\xB0\xB0 100%", 0xCE);  // a blinking, bright-background cell run
  v.cursor.row = 18;
  v.cursor.col = 10;
  return v;
}

// A blank blue screen with one line of text.
VideoMemory blank_screen() {
  VideoMemory v;
  fill(v, 0, 0, 24, 79, ' ', 0x1F);
  text(v, 12, 24, "ERC CONDOMINIUM ADDENDUM (ERCCA)", 0x1E);
  v.cursor.row = 12;
  v.cursor.col = 56;
  return v;
}

// One character typed into a text line of the "Financing" window.
void type_one(VideoMemory& v) {
  v.ch(18, 10) = 'x';
  v.cursor.col = 11;
}

struct Figures {
  long first = -1, again = -1, typed = -1, blank = -1, init = -1;
};

Figures ours(plat::TerminalCaps caps) {
  plat::TerminalRenderer r(caps);
  VideoMemory v = busy_screen();
  Figures f;
  f.first = static_cast<long>(r.render(v).size());
  f.again = static_cast<long>(r.render(busy_screen()).size());
  type_one(v);
  f.typed = static_cast<long>(r.render(v).size());
  plat::TerminalRenderer fresh(caps);
  f.blank = static_cast<long>(fresh.render(blank_screen()).size());
  return f;
}

#ifdef HAVE_NCURSES
Figures curses(const char* term) {
  Figures f;
  bench::CursesCounter nc(term);
  if (!nc.ok()) return f;
  f.init = nc.refresh_bytes();
  VideoMemory v = busy_screen();
  f.first = nc.draw(v);
  f.again = nc.draw(busy_screen());
  type_one(v);
  f.typed = nc.draw(v);
  bench::CursesCounter fresh(term);
  if (fresh.ok()) {
    (void)fresh.refresh_bytes();
    f.blank = fresh.draw(blank_screen());
  }
  return f;
}
#endif

void row(const char* what, const Figures& f) {
  std::printf("  %-40s %8ld %8ld %8ld %8ld", what, f.first, f.again, f.typed, f.blank);
  if (f.init >= 0) std::printf("   (+%ld set-up bytes)", f.init);
  std::printf("\n");
}

}  // namespace

int main() {
  std::printf("bytes written to the terminal             first    again    typed    blank\n");
  plat::TerminalCaps xterm;
  xterm.erase = true;
  plat::TerminalCaps xterm_rep = xterm;
  xterm_rep.repeat = true;
  plat::TerminalCaps lin;
  lin.linux_console = true;
  lin.erase = true;
  row("renderer (xterm with REP)", ours(xterm_rep));
  row("renderer (xterm, no REP)", ours(xterm));
  row("renderer (no REP, no erase: screen)", ours(plat::TerminalCaps{}));
  row("renderer (Linux console)", ours(lin));
#ifdef HAVE_NCURSES
  const Figures nx = curses("xterm-256color"), ns = curses("screen-256color");
  row("ncurses (xterm-256color: erases, no REP)", nx);
  row("ncurses (screen-256color: neither)", ns);
  const Figures rx = ours(xterm_rep), px = ours(xterm), ps = ours(plat::TerminalCaps{});
  std::printf(
      "  renderer against ncurses, first/typed/blank: with REP %.2f %.2f %.2f, without %.2f %.2f %.2f,"
      " no erase %.2f %.2f %.2f\n",
      double(rx.first) / nx.first, double(rx.typed) / nx.typed, double(rx.blank) / nx.blank,
      double(px.first) / nx.first, double(px.typed) / nx.typed, double(px.blank) / nx.blank,
      double(ps.first) / ns.first, double(ps.typed) / ns.typed, double(ps.blank) / ns.blank);
#else
  std::printf("  ncurses: not found at build time\n");
#endif

  // Time per full repaint, for scale.
  constexpr int kRounds = 2000;
  VideoMemory a = busy_screen(), b = busy_screen();
  type_one(b);
  plat::TerminalRenderer r;
  std::string out;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    out.clear();
    r.render(i % 2 ? a : b, out);
  }
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  std::printf("  renderer: %.2f us per flush of one changed cell\n", us / kRounds);
  return 0;
}
