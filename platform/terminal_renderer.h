// Turns video memory into the bytes that make a terminal show it, sending
// only what changed since the last call: cursor moves over gaps, colour
// changes only where the attribute changes. Pure: it owns no terminal, it
// remembers what the terminal shows.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace plat {

struct TerminalCaps {
  // Linux console: no bright backgrounds (bit 7 becomes blink, which the
  // console shows as a bright background), bright foreground by bold, and
  // its own cursor-shape sequence instead of DECSCUSR.
  bool linux_console = false;
  // The terminal knows REP ("CSI n b", repeat the last character).
  bool repeat = false;
  // REP repeats only a plain ASCII character: tmux forgets the last
  // character once it was a UTF-8 one (a frame line), so REP after it
  // repeats nothing.
  bool repeat_ascii_only = false;
  // The locale is not UTF-8: glyphs go out as ASCII stand-ins (frames as
  // + - |, accented letters as their letter).
  bool ascii = false;
  // Erasing (EL, ED, ECH, and the lines IL and DL bring in) fills with the
  // current background colour ("bce"). Without it blanks are written out.
  bool erase = false;
  // The cursor may be saved and restored (ESC 7, ESC 8) while the programs
  // run: the terminal keeps the cursor it saved on entering the alternate
  // screen apart from it, or has no alternate screen.
  bool save_cursor = false;

  // From TERM and the environment (TMUX, STY, XTERM_VERSION, VTE_VERSION,
  // KONSOLE_VERSION, TAMBO_TERM_REP, LC_ALL, LC_CTYPE, LANG).
  static TerminalCaps from_env();
};

// What the programs tell the user about the terminal before they take it
// over: which output is used for a TERM they do not know (or "dumb", or
// none), and the ASCII frames of a locale that is not UTF-8. "" when all is
// as expected. One line per point.
std::string terminal_notice();

// Environment setting that forces REP on ("1") or off ("0").
inline constexpr const char* kTermRepeatEnv = "TAMBO_TERM_REP";

class TerminalRenderer {
 public:
  TerminalRenderer() : TerminalRenderer(TerminalCaps{}) {}
  explicit TerminalRenderer(TerminalCaps caps) : caps_(caps) {}

  // Appends the bytes that bring the terminal from what it shows to v.
  // Appends nothing when nothing changed.
  void render(const VideoMemory& v, std::string& out);
  std::string render(const VideoMemory& v) {
    std::string s;
    render(v, s);
    return s;
  }
  // Forget what the terminal shows: the next render repaints everything.
  void invalidate();
  // The terminal window's size (80 x 25 until told otherwise). A bigger
  // window shows the picture centred, the rest in the border colour; a
  // window of 24 rows leaves one of rows 0-23 out (see follow()), so that
  // the status row (24) is always on the window's last row. Repaints
  // everything when the size changes.
  void set_window(int rows, int cols);
  // The row of video memory a 24-row window leaves out (-1: none).
  int hidden_row() const { return hidden_; }
  // The first row of video memory shown at the window's top.
  int view_offset() const { return hidden_ == 0 ? 1 : 0; }
  // The screen cell that a terminal cell (0-based) shows, in place; false
  // for the margins of a larger window.
  bool screen_cell(int& row, int& col) const;
  // A screen asking for a larger terminal (its size now given). Invalidates.
  std::string too_small(int rows, int cols);

 private:
  // The row a 24-row window leaves out: an empty row where the screen has
  // one (the lowest, not under the cursor), so that nothing is lost;
  // otherwise row 23 or row 0. Row 23 comes into view (the top row goes)
  // while the cursor is on it and when a text is written on it (a message
  // or question); the top row comes back with the cursor, a new screen, or
  // when row 23 is emptied.
  int follow(const VideoMemory& v);
  // Terminal row of a shown row of video memory: the rows below the hidden
  // one move up by one (row 24 to the window's last row). Every cursor move
  // goes through it; so must an erase or a scroll region, which in a 24-row
  // window are whole only for rows on one side of the hidden row, and never
  // take in the status row.
  int term_row(int row) const;
  bool row_shown(int row) const { return row != hidden_; }
  void paint_margins(const VideoMemory& v, std::string& out);
  // A block of shown rows that moved up (rows > 0) or down (rows < 0) by
  // some rows: first..last are window rows (0 = the first row shown) of the
  // terminal's scroll region.
  struct Shift {
    int first = 0, last = -1, rows = 0;
  };
  // The blocks of rows most worth moving by a scroll region, best first.
  int find_shifts(const VideoMemory& v, Shift* best, int max) const;
  // Moves the block on the terminal (and in what it shows) by deleting or
  // inserting lines in a scroll region.
  void shift(const Shift& s, std::string& out);
  // Clears the terminal, in the commonest background where erasing fills
  // with it; what it shows is then known to be that blank.
  void clear(const VideoMemory& v, std::string& out);
  // Sends the cells that differ from what the terminal shows, then the
  // cursor; save_cursor: the cells from the cursor on last, by a saved cursor.
  void paint(const VideoMemory& v, std::string& out, bool save_cursor = false);
  bool paint_span(const VideoMemory& v, int row, int from, int to, bool screen_erase, std::string& out);
  // The cell under the terminal's cursor (known) is to change.
  bool cursor_on_change(const VideoMemory& v) const;
  // The cell shows what v holds there (a NUL and a space look the same).
  bool same(const VideoMemory& v, int row, int col) const;
  // The whole row is as the terminal shows it.
  bool row_same(const VideoMemory& v, int row) const;
  // Erasing leaves a blank of this attribute.
  bool erases_to(uint8_t attr) const;
  // An erase to the end of a line (or of the screen) takes only the picture's cells.
  bool line_erase_fits() const { return caps_.erase && left_ == 0 && win_cols_ == kScreenCols; }
  bool screen_erase_fits() const { return line_erase_fits() && top_ == 0 && win_rows_ == view_rows_; }
  void position(int row, int col, std::string& out) const;
  void move_to(const VideoMemory& v, int row, int col, std::string& out);
  int glyph_len(uint8_t c) const;
  void put_glyph(std::string& out, uint8_t c) const;
  void horizontal(const VideoMemory& v, int row, int from, int to, std::string& out) const;
  void set_attr(uint8_t attr, std::string& out);

  TerminalCaps caps_;
  std::array<uint8_t, kVideoBytes> shown_{};
  std::array<bool, kScreenRows> stale_{};  // rows whose cells the terminal may not show as shown_ says
  bool valid_ = false;
  int row_ = -1, col_ = -1;   // terminal cursor, -1 unknown
  int attr_ = -1;             // current SGR: an attribute, kSgrReset or -1 unknown
  int visible_ = -1;          // cursor shown: 1, hidden: 0, unknown: -1
  int shape_ = -1;            // 1 block, 3 underline, -1 unknown
  int win_rows_ = kScreenRows, win_cols_ = kScreenCols;
  int top_ = 0, left_ = 0;          // terminal cell of the picture's first shown row
  int view_rows_ = kScreenRows;     // rows of video memory shown
  int hidden_ = -1;                 // the row left out, -1 none
  int edge_ = 0;                    // without an empty row: 0 leaves out row 23, 1 row 0
  std::array<uint8_t, kScreenCols * 2> last_row23_{};
  bool row23_known_ = false;
};

}  // namespace plat
