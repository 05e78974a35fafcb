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

// A NUL shows as a blank, as a space does.
bool is_blank(uint8_t c) { return c == ' ' || c == 0; }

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
  // few modern emulators (many others call themselves xterm-256color and
  // lack it). GNU screen does not.
  const bool in_screen = std::getenv("STY") != nullptr;
  const bool in_tmux = std::getenv("TMUX") != nullptr;
  const char* program = std::getenv("TERM_PROGRAM");
  const bool wezterm = starts_with(term, "wezterm") || (program && std::strcmp(program, "WezTerm") == 0);
  if (!in_screen && !caps.linux_console) {
    caps.repeat = in_tmux || (starts_with(term, "xterm") && std::getenv("XTERM_VERSION") != nullptr) ||
                  starts_with(term, "foot") || starts_with(term, "xterm-kitty") || starts_with(term, "tmux") ||
                  wezterm || starts_with(term, "contour");
  }
  caps.repeat_ascii_only = in_tmux || starts_with(term, "tmux");
  // Erasing fills with the background colour in xterm and the emulators
  // that follow it, in tmux and on the Linux console; GNU screen erases to
  // the default colours unless told otherwise, and the DEC terminals and
  // unknown ones are not relied on.
  // xterm and tmux keep the cursor saved with the alternate screen apart;
  // some emulators share one place, and the cursor would come back there
  // when the programs end.
  caps.save_cursor = !in_screen && (caps.linux_console || in_tmux || starts_with(term, "tmux") ||
                                    (starts_with(term, "xterm") && std::getenv("XTERM_VERSION") != nullptr));
  caps.erase = !in_screen && term && known_term(term) && !starts_with(term, "vt") && !starts_with(term, "ansi") &&
               !starts_with(term, "cygwin") && (in_tmux || !starts_with(term, "screen"));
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
    clear(v, out);
    paint(v, out);
    return;
  }
  // The cells as they differ; then, where that may cost less, a cleared
  // screen painted afresh, the cells under the cursor last by a saved
  // cursor, or blocks of rows moved by a scroll region: the shortest goes.
  Shift shifts[2];
  const int n = find_shifts(v, shifts, 2);
  const bool try_save = caps_.save_cursor && cursor_on_change(v);
  int changed_rows = 0;
  for (int r = 0; caps_.erase && r < kScreenRows; ++r) changed_rows += !row_same(v, r);
  const bool try_clear = changed_rows >= 6;
  if (n == 0 && !try_save && !try_clear) {
    paint(v, out);
    return;
  }
  const TerminalRenderer before = *this;
  std::string best;
  paint(v, best);
  TerminalRenderer t = before;
  std::string s;
  auto consider = [&] {
    if (s.size() < best.size()) {
      best.swap(s);
      *this = t;
    }
    t = before;
    s.clear();
  };
  if (try_clear) {
    t.clear(v, s);
    t.paint(v, s);
    consider();
  }
  if (try_save) {
    t.paint(v, s, true);
    consider();
  }
  for (int i = 0; i < n; ++i) {
    t.shift(shifts[i], s);
    t.paint(v, s);
    consider();
  }
  out += best;
}

bool TerminalRenderer::row_same(const VideoMemory& v, int row) const {
  constexpr size_t kRowBytes = kScreenCols * 2;
  const size_t at = static_cast<size_t>(row) * kRowBytes;
  return !stale_[row] && std::memcmp(v.bytes.data() + at, shown_.data() + at, kRowBytes) == 0;
}

bool TerminalRenderer::same(const VideoMemory& v, int row, int col) const {
  if (stale_[row]) return false;
  const int i = (row * kScreenCols + col) * 2;
  if (v.bytes[i + 1] != shown_[i + 1]) return false;
  return v.bytes[i] == shown_[i] || (is_blank(v.bytes[i]) && is_blank(shown_[i]));
}

bool TerminalRenderer::erases_to(uint8_t attr) const {
  // The Linux console erases without bold; a blink (bright background) is
  // left to the cells written out as well.
  return caps_.erase && (!caps_.linux_console || (attr & 0x88) == 0);
}

void TerminalRenderer::clear(const VideoMemory& v, std::string& out) {
  int blank_attr = -1;
  if (caps_.erase) {
    std::array<int, 256> count{};
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; r != hidden_ && c < kScreenCols; ++c)
        if (is_blank(v.ch(r, c))) ++count[v.attr(r, c)];
    for (int a = 0; a < 256; ++a)
      if (count[a] > 0 && erases_to(static_cast<uint8_t>(a)) && (blank_attr < 0 || count[a] > count[blank_attr]))
        blank_attr = a;
  }
  if (blank_attr >= 0) {
    if (!valid_) attr_ = -1;  // whatever colours were set: start from a reset
    set_attr(static_cast<uint8_t>(blank_attr), out);
    out += "\x1b[H\x1b[2J";
    for (size_t i = 0; i < shown_.size(); i += 2) {
      shown_[i] = ' ';
      shown_[i + 1] = static_cast<uint8_t>(blank_attr);
    }
    stale_.fill(false);
  } else {
    // Clears a larger window too, and starts from known colours.
    out += "\x1b[0m\x1b[H\x1b[2J";
    attr_ = kSgrReset;
    stale_.fill(true);
  }
  row_ = col_ = -1;
  if (top_ == 0 && left_ == 0) {
    row_ = hidden_ == 0 ? 1 : 0;  // the home cell shows the first row shown
    col_ = 0;
  }
  valid_ = true;
  paint_margins(v, out);
}

int TerminalRenderer::find_shifts(const VideoMemory& v, Shift* best, int max) const {
  // A scroll region spans whole lines of the terminal: the picture must fill them.
  if (left_ != 0 || win_cols_ != kScreenCols) return 0;
  constexpr size_t kRowBytes = kScreenCols * 2;
  int rows[kScreenRows];
  int n = 0;
  for (int r = 0; r < kScreenRows - 1; ++r)  // never the status row
    if (row_shown(r)) rows[n++] = r;
  bool changed[kScreenRows];
  int changes = 0;
  for (int i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(rows[i]) * kRowBytes;
    changed[i] = stale_[rows[i]] || std::memcmp(v.bytes.data() + at, shown_.data() + at, kRowBytes) != 0;
    changes += changed[i];
  }
  if (changes < 2) return 0;
  int found = 0;
  int score[4] = {};
  auto keep = [&](const Shift& s, int gain) {
    if (gain < 2) return;
    int at = found < max ? found++ : max;
    while (at > 0 && score[at - 1] < gain) {
      if (at < max) {
        best[at] = best[at - 1];
        score[at] = score[at - 1];
      }
      --at;
    }
    if (at < max) {
      best[at] = s;
      score[at] = gain;
    }
  };
  auto row_at = [&](const std::array<uint8_t, kVideoBytes>& m, int i) {
    return m.data() + static_cast<size_t>(rows[i]) * kRowBytes;
  };
  const uint8_t* now = v.bytes.data();
  auto new_row = [&](int i) { return now + static_cast<size_t>(rows[i]) * kRowBytes; };
  // Most of the row's cells alike: a line being edited as the block moves.
  auto alike = [&](int i, int src) {
    if (stale_[rows[src]]) return false;
    const uint8_t *a = new_row(i), *b = row_at(shown_, src);
    int same_cells = 0;
    for (size_t c = 0; c < kRowBytes; c += 2) same_cells += a[c] == b[c] && a[c + 1] == b[c + 1];
    return same_cells * 4 >= kScreenCols * 3;
  };
  for (int k = 1; k < n; ++k) {
    for (int dir : {1, -1}) {
      // Window rows i whose new content the terminal shows k rows below
      // (dir 1: the block moved up) or above (dir -1).
      int first = -1, gain = 0;
      for (int i = 0; i <= n; ++i) {
        const int src = i + dir * k;
        bool match = false;
        if (i < n && src >= 0 && src < n && !stale_[rows[src]])
          match = std::memcmp(new_row(i), row_at(shown_, src), kRowBytes) == 0;
        if (match) {
          if (first < 0) first = i;
          gain += changed[i];
          continue;
        }
        if (first >= 0) {
          // A row at either end that is nearly the moved one goes with the block.
          int last = i - 1;
          if (last + 1 < n && last + 1 + dir * k >= 0 && last + 1 + dir * k < n && alike(last + 1, last + 1 + dir * k))
            ++last;
          if (first > 0 && first - 1 + dir * k >= 0 && first - 1 + dir * k < n && alike(first - 1, first - 1 + dir * k))
            --first;
          if (dir == 1)
            keep(Shift{first, last + k, k}, gain);
          else
            keep(Shift{first - k, last, -k}, gain);
        }
        first = -1;
        gain = 0;
      }
    }
  }
  return found;
}

void TerminalRenderer::shift(const Shift& s, std::string& out) {
  const int k = s.rows > 0 ? s.rows : -s.rows;
  const int top = top_ + s.first + 1, bottom = top_ + s.last + 1;
  // The region (which homes the cursor), its first line, lines deleted or
  // inserted there, and the whole screen as the region again.
  out += "\x1b[";
  append_num(out, top);
  out += ';';
  append_num(out, bottom);
  out += 'r';
  if (top != 1) {
    out += "\x1b[";
    append_num(out, top);
    out += 'H';
  }
  csi_n(out, k, s.rows > 0 ? 'M' : 'L');
  out += "\x1b[r";
  row_ = col_ = -1;

  // What the terminal shows now.
  constexpr size_t kRowBytes = kScreenCols * 2;
  int rows[kScreenRows];
  int n = 0;
  for (int r = 0; r < kScreenRows - 1; ++r)
    if (row_shown(r)) rows[n++] = r;
  auto move_row = [&](int to, int from) {
    std::memcpy(shown_.data() + static_cast<size_t>(rows[to]) * kRowBytes,
                shown_.data() + static_cast<size_t>(rows[from]) * kRowBytes, kRowBytes);
    stale_[rows[to]] = stale_[rows[from]];
  };
  const bool filled = attr_ >= 0 && attr_ != kSgrReset && erases_to(static_cast<uint8_t>(attr_));
  auto blank_row = [&](int i) {
    uint8_t* p = shown_.data() + static_cast<size_t>(rows[i]) * kRowBytes;
    for (int c = 0; c < kScreenCols; ++c) {
      p[c * 2] = ' ';
      p[c * 2 + 1] = static_cast<uint8_t>(filled ? attr_ : 0);
    }
    stale_[rows[i]] = !filled;
  };
  if (s.rows > 0) {
    for (int i = s.first; i + k <= s.last; ++i) move_row(i, i + k);
    for (int i = s.last - k + 1; i <= s.last; ++i) blank_row(i);
  } else {
    for (int i = s.last; i - k >= s.first; --i) move_row(i, i - k);
    for (int i = s.first; i < s.first + k; ++i) blank_row(i);
  }
}

// The changed cells of row r from column from up to to. False once an erase
// to the end of the screen has taken in all the rest.
bool TerminalRenderer::paint_span(const VideoMemory& v, int r, int from, int to, bool screen_erase, std::string& out) {
  int c = from;
  while (c < to) {
    if (same(v, r, c)) {
      ++c;
      continue;
    }
    const uint8_t ch = v.ch(r, c), at = v.attr(r, c);
    if (is_blank(ch) && erases_to(at)) {
      int end = c + 1;
      while (end < to && is_blank(v.ch(r, end)) && v.attr(r, end) == at) ++end;
      if (end == kScreenCols && line_erase_fits()) {
        // Blanks to the end of the line, and maybe to the end of the screen.
        int changed = 0, changed_below = 0;
        for (int x = c; x < kScreenCols; ++x) changed += !same(v, r, x);
        bool below = screen_erase;
        for (int rr = r + 1; below && rr < kScreenRows; ++rr)
          for (int x = 0; rr != hidden_ && below && x < kScreenCols; ++x) {
            below = is_blank(v.ch(rr, x)) && v.attr(rr, x) == at;
            changed_below += !same(v, rr, x);
          }
        if (below && changed_below > 0) {
          move_to(v, r, c, out);
          set_attr(at, out);
          out += "\x1b[J";
          return false;
        }
        if (changed >= 3) {
          move_to(v, r, c, out);
          set_attr(at, out);
          out += "\x1b[K";
          return true;
        }
      } else if (!caps_.repeat) {
        // Blanks inside the line: erased where that is shorter than
        // writing them, the cursor staying where they start.
        while (end > c + 1 && same(v, r, end - 1)) --end;
        if (end - c > csi_n_cost(end - c) + 4) {
          move_to(v, r, c, out);
          set_attr(at, out);
          csi_n(out, end - c, 'X');
          c = end;
          continue;
        }
      }
    }
    move_to(v, r, c, out);
    set_attr(at, out);
    put_glyph(out, ch);
    int run = 1;
    if (caps_.repeat && (!caps_.repeat_ascii_only || glyph_len(ch) == 1)) {
      // Cells that repeat this one; unchanged ones at the end are not needed.
      while (c + run < to && v.ch(r, c + run) == ch && v.attr(r, c + run) == at) ++run;
      while (run > 1 && same(v, r, c + run - 1)) --run;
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
  return true;
}

bool TerminalRenderer::cursor_on_change(const VideoMemory& v) const {
  return valid_ && row_ >= 0 && col_ >= 0 && attr_ >= 0 && row_shown(row_) && !same(v, row_, col_);
}

void TerminalRenderer::paint(const VideoMemory& v, std::string& out, bool save_cursor) {
  // Saving the cursor where it is (DECSC keeps the colours too) lets the
  // cells there, typically the one just typed, wait until the others are
  // written, and costs one restore (DECRC) to come back.
  int saved_row = -1, saved_col = 0, saved_end = 0, saved_attr = -1;
  if (save_cursor && cursor_on_change(v)) {
    saved_row = row_;
    saved_col = col_;
    saved_attr = attr_;
    saved_end = col_;
    while (saved_end < kScreenCols && !same(v, saved_row, saved_end)) ++saved_end;
    out += "\0337";  // ESC 7
  }
  const bool screen_erase = saved_row < 0 && screen_erase_fits();
  for (int r = 0; r < kScreenRows; ++r) {
    if (!row_shown(r) || row_same(v, r)) continue;
    bool more = true;
    if (r == saved_row) {
      more = paint_span(v, r, 0, saved_col, false, out) && paint_span(v, r, saved_end, kScreenCols, false, out);
    } else {
      more = paint_span(v, r, 0, kScreenCols, screen_erase, out);
    }
    if (!more) break;
  }
  if (saved_row >= 0) {
    out += "\0338";  // ESC 8
    row_ = saved_row;
    col_ = saved_col;
    attr_ = saved_attr;
    paint_span(v, saved_row, saved_col, saved_end, false, out);
  }
  shown_ = v.bytes;
  stale_.fill(false);
  valid_ = true;
  if (!v.cursor.hidden()) {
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
