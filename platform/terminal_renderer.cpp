#include "platform/terminal_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace plat {

namespace {

// SGR state after "CSI 0 m": default colours, no bold, no blink.
constexpr int kSgrReset = 0x100;

// PC colour order (blue = 1, red = 4) -> ANSI order (red = 1, blue = 4).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Glyph {
  char bytes[4];
  uint8_t len;
};

struct GlyphTable {
  std::array<Glyph, 256> g{};
  explicit GlyphTable(bool ascii) {
    for (int c = 0; c < 256; ++c) {
      std::string s;
      if (ascii) s = std::string(1, cp437_to_ascii(static_cast<uint8_t>(c)));
      else append_cp437_utf8(s, static_cast<uint8_t>(c));
      std::memcpy(g[c].bytes, s.data(), s.size());
      g[c].len = static_cast<uint8_t>(s.size());
    }
  }
};

// The glyphs as UTF-8, or as ASCII stand-ins.
const GlyphTable& glyph_table(bool ascii) {
  static const GlyphTable unicode(false), plain(true);
  return ascii ? plain : unicode;
}

void append_num(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// "CSI n X" with the number left out when it is 1.
void csi_n(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) append_num(out, n);
  out += final;
}
int csi_n_cost(int n) { return 3 + (n != 1 ? digits(n) : 0); }

bool starts_with(const char* s, const char* prefix) { return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

bool cell_equal(const VideoMemory& v, const std::array<uint8_t, kVideoBytes>& shown, int row, int col) {
  const int i = (row * kScreenCols + col) * 2;
  return v.bytes[i] == shown[i] && v.bytes[i + 1] == shown[i + 1];
}

}  // namespace

int TerminalRenderer::glyph_len(uint8_t c) const { return glyph_table(caps_.ascii).g[c].len; }

void TerminalRenderer::put_glyph(std::string& out, uint8_t c) const {
  const Glyph& g = glyph_table(caps_.ascii).g[c];
  out.append(g.bytes, g.len);
}

namespace {

// The locale's character set is UTF-8 (LC_ALL, else LC_CTYPE, else LANG).
bool locale_is_utf8(std::string& name) {
  const char* v = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    v = std::getenv(var);
    if (v && *v) break;
    v = nullptr;
  }
  name = v ? v : "";
  std::string low;
  for (char c : name) low += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return low.find("utf-8") != std::string::npos || low.find("utf8") != std::string::npos;
}

// TERM names that speak xterm's sequences (or the Linux console's, which it
// is told from).
bool known_term(const char* term) {
  static const char* const kKnown[] = {"xterm", "screen", "tmux", "linux", "vt1", "vt2", "vt3", "rxvt",
                                       "putty", "foot", "kitty", "alacritty", "gnome", "konsole", "st-",
                                       "wezterm", "vte", "ansi", "cygwin", "mintty", "iterm", "contour"};
  if (std::strcmp(term, "st") == 0) return true;
  for (const char* k : kKnown)
    if (starts_with(term, k)) return true;
  return false;
}

}  // namespace

std::string terminal_notice() {
  std::string out;
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) {
    out += std::string("TERM is ") + (term && *term ? "\"dumb\"" : "not set") +
           ": this terminal may not show a full screen; the screen is drawn with xterm's sequences.\n";
  } else if (!known_term(term)) {
    out += std::string("TERM=") + term + " is not a terminal these programs know; the screen is drawn with "
           "xterm's sequences.\n";
  }
  std::string locale;
  if (!locale_is_utf8(locale)) {
    out += "The locale (" + (locale.empty() ? std::string("none set") : locale) +
           ") is not UTF-8: frames, shades and accented letters are drawn with ASCII characters.\n";
  }
  return out;
}

TerminalCaps TerminalCaps::from_env() {
  TerminalCaps caps;
  std::string locale;
  caps.ascii = !locale_is_utf8(locale);
  const char* term = std::getenv("TERM");
  caps.linux_console = starts_with(term, "linux");
  // REP only where the terminal surely has it: xterm itself, tmux, and a
  // few modern emulators. GNU screen does not.
  const bool in_screen = std::getenv("STY") != nullptr;
  const bool in_tmux = std::getenv("TMUX") != nullptr;
  if (!in_screen && !caps.linux_console) {
    caps.repeat = in_tmux || (starts_with(term, "xterm") && std::getenv("XTERM_VERSION") != nullptr) ||
                  starts_with(term, "foot") || starts_with(term, "xterm-kitty") || starts_with(term, "tmux");
  }
  caps.repeat_ascii_only = in_tmux || starts_with(term, "tmux");
  if (const char* rep = std::getenv(kTermRepeatEnv)) {
    if (rep[0] == '1') caps.repeat = true;
    if (rep[0] == '0') caps.repeat = false;
  }
  return caps;
}

void TerminalRenderer::set_window(int rows, int cols) {
  if (rows == win_rows_ && cols == win_cols_) return;
  win_rows_ = rows;
  win_cols_ = cols;
  view_rows_ = rows >= kScreenRows ? kScreenRows : kScreenRows - 1;
  hidden_ = view_rows_ == kScreenRows ? -1 : kScreenRows - 2;
  top_ = rows > kScreenRows ? (rows - kScreenRows) / 2 : 0;
  left_ = cols > kScreenCols ? (cols - kScreenCols) / 2 : 0;
  edge_ = 0;
  row23_known_ = false;
  invalidate();
}

int TerminalRenderer::term_row(int row) const { return top_ + (hidden_ >= 0 && row > hidden_ ? row - 1 : row); }

bool TerminalRenderer::screen_cell(int& row, int& col) const {
  const int r = row - top_, c = col - left_;
  if (r < 0 || r >= view_rows_ || c < 0 || c >= kScreenCols) return false;
  row = hidden_ >= 0 && r >= hidden_ ? r + 1 : r;
  col = c;
  return true;
}

namespace {
bool row_blank(const VideoMemory& v, int row) {
  for (int c = 0; c < kScreenCols; ++c)
    if (v.ch(row, c) != ' ' && v.ch(row, c) != 0) return false;
  return true;
}
}  // namespace

int TerminalRenderer::follow(const VideoMemory& v) {
  constexpr int kRow = kScreenRows - 2;  // the row that shares the window with the top row
  constexpr size_t kRowBytes = kScreenCols * 2;
  const uint8_t* row23 = v.bytes.data() + kRow * kRowBytes;
  const bool changed = !row23_known_ || std::memcmp(row23, last_row23_.data(), kRowBytes) != 0;
  std::memcpy(last_row23_.data(), row23, kRowBytes);
  row23_known_ = true;
  // A new screen (most rows changed at once) shows its top; a text written
  // on row 23 alone is a message or question, and comes into view.
  int other_rows_changed = valid_ ? 0 : kScreenRows;
  for (int r = 0; valid_ && r < kScreenRows; ++r)
    if (r != kRow && std::memcmp(v.bytes.data() + r * kRowBytes, shown_.data() + r * kRowBytes, kRowBytes) != 0)
      ++other_rows_changed;
  const int cursor_row = v.cursor.hidden() ? -1 : v.cursor.row;
  if (cursor_row == kRow) edge_ = 1;
  else if (cursor_row == 0 || other_rows_changed > 3) edge_ = 0;
  else if (changed) edge_ = row_blank(v, kRow) ? 0 : 1;
  for (int r = kRow; r >= 0; --r)
    if (r != cursor_row && row_blank(v, r)) return r;
  return edge_ == 1 ? 0 : kRow;
}

// Cursor position in terminal cells for a cell of video memory.
void TerminalRenderer::position(int row, int col, std::string& out) const {
  const int trow = term_row(row), tcol = col + left_;
  out += "\x1b[";
  if (trow != 0 || tcol != 0) {
    append_num(out, trow + 1);
    if (tcol != 0) {
      out += ';';
      append_num(out, tcol + 1);
    }
  }
  out += 'H';
}

// Around a centred picture: blanks in the border colour.
void TerminalRenderer::paint_margins(const VideoMemory& v, std::string& out) {
  if (win_rows_ <= view_rows_ && win_cols_ <= kScreenCols) return;
  set_attr(static_cast<uint8_t>(((v.border & 0x0F) << 4) | 0x07), out);
  const std::string full(static_cast<size_t>(win_cols_), ' ');
  const std::string side_left(static_cast<size_t>(left_), ' ');
  const int right_start = left_ + kScreenCols;
  const std::string side_right(static_cast<size_t>(std::max(0, win_cols_ - right_start)), ' ');
  for (int r = 0; r < win_rows_; ++r) {
    const bool picture = r >= top_ && r < top_ + view_rows_;
    if (!picture) {
      out += "\x1b[";
      append_num(out, r + 1);
      out += 'H';
      out += full;
      continue;
    }
    if (!side_left.empty()) {
      out += "\x1b[";
      append_num(out, r + 1);
      out += 'H';
      out += side_left;
    }
    if (!side_right.empty()) {
      out += "\x1b[";
      append_num(out, r + 1);
      out += ';';
      append_num(out, right_start + 1);
      out += 'H';
      out += side_right;
    }
  }
  row_ = col_ = -1;
}

void TerminalRenderer::invalidate() {
  valid_ = false;
  row_ = col_ = -1;
  attr_ = -1;
  visible_ = -1;
  shape_ = -1;
}

std::string TerminalRenderer::too_small(int rows, int cols) {
  invalidate();
  std::string out = "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
  // Short lines: the window may be very narrow, and autowrap is off.
  const char* lines[] = {"Window too small:", nullptr, "needs 80 x 24.", "Please enlarge it."};
  for (int i = 0; i < 4 && i < rows; ++i) {
    out += "\x1b[";
    append_num(out, i + 1);
    out += "H";
    if (lines[i]) {
      out += lines[i];
    } else {
      append_num(out, cols);
      out += " x ";
      append_num(out, rows);
    }
  }
  return out;
}

void TerminalRenderer::set_attr(uint8_t a, std::string& out) {
  if (attr_ == a) return;
  std::string parts;
  auto part = [&parts](int n) {
    if (!parts.empty()) parts += ';';
    append_num(parts, n);
  };
  const bool all = attr_ < 0 || attr_ == kSgrReset;
  if (attr_ < 0) part(0);
  const int old = all ? -1 : attr_;
  if (caps_.linux_console) {
    const bool bold = a & 0x08, blink = a & 0x80;
    if (all ? bold : (old & 0x08) != (a & 0x08)) part(bold ? 1 : 22);
    if (all ? blink : (old & 0x80) != (a & 0x80)) part(blink ? 5 : 25);
    if (all || (old & 0x07) != (a & 0x07)) part(30 + kAnsi[a & 7]);
    if (all || (old & 0x70) != (a & 0x70)) part(40 + kAnsi[(a >> 4) & 7]);
  } else {
    if (all || (old & 0x0F) != (a & 0x0F)) part(((a & 0x08) ? 90 : 30) + kAnsi[a & 7]);
    if (all || (old & 0xF0) != (a & 0xF0)) part(((a & 0x80) ? 100 : 40) + kAnsi[(a >> 4) & 7]);
  }
  out += "\x1b[";
  out += parts;
  out += 'm';
  attr_ = a;
}

// Horizontal move on the row the cursor is on, from column from (-1 if
// unknown) to column to: the cheapest of CR, CUF/CUB, CHA and rewriting the
// cells in between (they are unchanged, so only when their colour is current).
void TerminalRenderer::horizontal(const VideoMemory& v, int row, int from, int to, std::string& out) const {
  if (from == to) return;
  if (to == 0 && left_ == 0) {
    out += '\r';
    return;
  }
  const int cha = csi_n_cost(to + left_ + 1);
  if (from < 0) {
    csi_n(out, to + left_ + 1, 'G');
    return;
  }
  if (to > from) {
    int rewrite = 0;
    for (int c = from; c < to && rewrite >= 0; ++c) {
      if (v.attr(row, c) != attr_) rewrite = -1;
      else rewrite += glyph_len(v.ch(row, c));
    }
    const int cuf = csi_n_cost(to - from);
    if (rewrite >= 0 && rewrite <= cuf && rewrite <= cha) {
      for (int c = from; c < to; ++c) put_glyph(out, v.ch(row, c));
      return;
    }
    if (cuf <= cha) {
      csi_n(out, to - from, 'C');
      return;
    }
    csi_n(out, to + left_ + 1, 'G');
    return;
  }
  const int cub = csi_n_cost(from - to);
  if (cub < cha) csi_n(out, from - to, 'D');
  else csi_n(out, to + left_ + 1, 'G');
}

void TerminalRenderer::move_to(const VideoMemory& v, int row, int col, std::string& out) {
  if (row == row_ && col == col_) return;
  std::string best;
  position(row, col, best);  // absolute
  if (row_ >= 0) {
    std::string alt;
    if (row == row_) {
      horizontal(v, row, col_, col, alt);
      if (alt.size() < best.size()) best.swap(alt);
    } else if (term_row(row) > term_row(row_) && term_row(row) - term_row(row_) <= 3) {
      // Line feed moves straight down (output post-processing is off);
      // it never scrolls here because the target row is on the screen.
      std::string down(static_cast<size_t>(term_row(row) - term_row(row_)), '\n');
      alt = down;
      horizontal(v, row, col_, col, alt);
      if (alt.size() < best.size()) best.swap(alt);
      if (col_ != 0 && col != col_ && left_ == 0) {
        alt = "\r" + down;
        horizontal(v, row, 0, col, alt);
        if (alt.size() < best.size()) best.swap(alt);
      }
    }
  }
  out += best;
  row_ = row;
  col_ = col;
}

void TerminalRenderer::render(const VideoMemory& video, std::string& out) {
  const bool visible = !video.cursor.hidden();
  if (!visible && visible_ != 0) {
    out += "\x1b[?25l";
    visible_ = 0;
  }
  // A 24-row window: which rows are shown, and a mark on the frame's corner
  // while the row out of view holds something.
  const VideoMemory* shown = &video;
  VideoMemory marked;
  if (view_rows_ < kScreenRows) {
    const int hidden = follow(video);
    if (hidden != hidden_) {
      hidden_ = hidden;
      valid_ = false;
    }
    if (!row_blank(video, hidden_)) {
      marked = video;
      const int mark_row = hidden_ == 0 ? 1 : hidden_ - 1;
      marked.ch(mark_row, kScreenCols - 1) = hidden_ == 0 ? 0x1E : 0x1F;  // ▲ more above, ▼ more below
      shown = &marked;
    }
  }
  const VideoMemory& v = *shown;
  if (!valid_) {
    // Clears a larger window too, and starts from known colours.
    out += "\x1b[0m\x1b[H\x1b[2J";
    attr_ = kSgrReset;
    row_ = col_ = -1;
    if (top_ == 0 && left_ == 0) {
      row_ = hidden_ == 0 ? 1 : 0;  // the home cell shows the first row shown
      col_ = 0;
    }
    paint_margins(v, out);
  }
  for (int r = 0; r < kScreenRows; ++r) {
    if (!row_shown(r)) continue;
    int c = 0;
    while (c < kScreenCols) {
      if (valid_ && cell_equal(v, shown_, r, c)) {
        ++c;
        continue;
      }
      const uint8_t ch = v.ch(r, c), at = v.attr(r, c);
      move_to(v, r, c, out);
      set_attr(at, out);
      put_glyph(out, ch);
      int run = 1;
      if (caps_.repeat && (!caps_.repeat_ascii_only || glyph_len(ch) == 1)) {
        // Cells that repeat this one; unchanged ones at the end are not needed.
        while (c + run < kScreenCols && v.ch(r, c + run) == ch && v.attr(r, c + run) == at) ++run;
        if (valid_)
          while (run > 1 && cell_equal(v, shown_, r, c + run - 1)) --run;
        const int n = run - 1;
        if (n > 0 && n * glyph_len(ch) > csi_n_cost(n)) {
          csi_n(out, n, 'b');
        } else {
          run = 1;
        }
      }
      c += run;
      // Autowrap is off: after the last column the cursor stays on it.
      col_ = c < kScreenCols ? c : -1;
    }
  }
  shown_ = v.bytes;
  valid_ = true;
  if (visible) {
    const int shape = (v.cursor.start_line & 0x1F) <= 3 ? 1 : 3;  // block, else underline
    if (visible_ != 1) {
      out += "\x1b[?25h";
      visible_ = 1;
    }
    if (shape_ != shape) {
      if (caps_.linux_console) out += shape == 1 ? "\x1b[?6c" : "\x1b[?2c";
      else out += shape == 1 ? "\x1b[1 q" : "\x1b[3 q";
      shape_ = shape;
    }
    int row = v.cursor.row, col = v.cursor.col;
    row = row < 0 ? 0 : row >= kScreenRows ? kScreenRows - 1 : row;
    if (!row_shown(row)) row = row == 0 ? 1 : row - 1;
    col = col < 0 ? 0 : col >= kScreenCols ? kScreenCols - 1 : col;
    move_to(v, row, col, out);
  }
}

}  // namespace plat
