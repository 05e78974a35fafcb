// ncurses as the yardstick of the terminal benchmarks: draws video memory
// cell by cell, as a curses program would, into a file through newterm(), so
// that the bytes of each refresh can be counted.
#pragma once
#ifdef HAVE_NCURSES
#include <clocale>
#include <cstdio>
#include <cstdlib>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cp437.h"
#include "platform/video.h"

namespace bench {

class CursesCounter {
 public:
  // A UTF-8 locale, as on the terminals the programs run on, so that ncurses
  // writes the same characters.
  explicit CursesCounter(const char* term) {
    std::setlocale(LC_ALL, "C.UTF-8");
    ::setenv("LINES", "25", 1);
    ::setenv("COLUMNS", "80", 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    if (!out_ || !in_) return;
    screen_ = newterm(term, out_, in_);
    if (!screen_) return;
    set_term(screen_);
    start_color();
    for (short bg = 0; bg < 16; ++bg)
      for (short fg = 0; fg < 16; ++fg) init_pair(static_cast<short>(bg * 16 + fg + 1), fg, bg);
    curs_set(1);
  }
  ~CursesCounter() {
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
  }
  CursesCounter(const CursesCounter&) = delete;
  CursesCounter& operator=(const CursesCounter&) = delete;

  bool ok() const { return screen_ != nullptr; }

  // Bytes written since the last call (the set-up bytes on the first call).
  long bytes() {
    std::fflush(out_);
    const long now = std::ftell(out_);
    const long d = now - last_;
    last_ = now;
    return d;
  }
  long refresh_bytes() {
    refresh();
    return bytes();
  }
  // Draws the screen and refreshes; returns the bytes of that refresh.
  long draw(const plat::VideoMemory& v) {
    static constexpr short kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int r = 0; r < plat::kScreenRows; ++r)
      for (int c = 0; c < plat::kScreenCols; ++c) {
        const uint8_t a = v.attr(r, c);
        short fg = kAnsi[a & 7], bg = kAnsi[(a >> 4) & 7];
        if (a & 0x08) fg = static_cast<short>(fg + 8);
        if (a & 0x80) bg = static_cast<short>(bg + 8);
        const short pair = static_cast<short>(bg * 16 + fg + 1);
        wchar_t wch[2] = {static_cast<wchar_t>(plat::cp437_to_unicode(v.ch(r, c))), 0};
        if (wch[0] == 0) wch[0] = L' ';
        cchar_t cc;
        setcchar(&cc, wch, A_NORMAL, pair, nullptr);
        mvadd_wch(r, c, &cc);
      }
    move(v.cursor.row, v.cursor.col);
    return refresh_bytes();
  }

 private:
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  long last_ = 0;
};

}  // namespace bench
#endif
