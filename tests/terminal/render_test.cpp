// The renderer's bytes, fed into a terminal emulator (libvterm), must make it
// show exactly what video memory holds: glyphs, colours, cursor.
#ifdef HAVE_VTERM
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal_renderer.h"

namespace {

using plat::TerminalCaps;
using plat::TerminalRenderer;
using plat::VideoMemory;

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class Emulator {
 public:
  explicit Emulator(int rows = 25, int cols = 80) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &Emulator::on_prop;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    feed("\x1b[?7l");  // the display turns autowrap off when it takes over
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }
  bool cursor_visible = true;
  int cursor_shape = 0;
  bool cursor_blink = false;

 private:
  static int on_prop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->cursor_blink = val->boolean;
    return 1;
  }
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

// Where video memory shows in the emulator: rows from first on, from the
// emulator's cell (top, left).
struct Placement {
  int first = 0, rows = 25, top = 0, left = 0;
};

// Compares every cell and the cursor; returns a description of the first difference.
std::string difference(const Emulator& e, const VideoMemory& v, const TerminalCaps& caps, Placement at = {}) {
  for (int r = at.first; r < at.first + at.rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      const VTermScreenCell cell = e.cell(r - at.first + at.top, c + at.left);
      const uint8_t ch = v.ch(r, c), a = v.attr(r, c);
      const char32_t want = plat::cp437_to_unicode(ch);
      const char32_t got = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      if (got != want) return "glyph U+" + std::to_string(got) + " for byte " + std::to_string(ch) + at;
      if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return "colour not indexed" + at;
      const int fg = cell.fg.indexed.idx, bg = cell.bg.indexed.idx;
      if (caps.linux_console) {
        if ((fg & 7) != kAnsi[a & 7] || cell.attrs.bold != ((a & 0x08) != 0)) return "foreground" + at;
        if (bg != kAnsi[(a >> 4) & 7] || cell.attrs.blink != ((a & 0x80) != 0)) return "background" + at;
      } else {
        if (fg != kAnsi[a & 7] + (a & 0x08)) return "foreground " + std::to_string(fg) + at;
        if (bg != kAnsi[(a >> 4) & 7] + ((a & 0x80) ? 8 : 0)) return "background " + std::to_string(bg) + at;
        if (cell.attrs.bold || cell.attrs.blink) return "stray bold or blink" + at;
      }
    }
  }
  const bool hidden = v.cursor.hidden();
  if (e.cursor_visible == hidden) return "cursor visibility";
  if (!hidden) {
    const VTermPos p = e.cursor();
    if (p.row != v.cursor.row - at.first + at.top || p.col != v.cursor.col + at.left)
      return "cursor at " + std::to_string(p.row) + "," + std::to_string(p.col);
    if (!caps.linux_console) {
      const int shape = v.cursor.start_line <= 3 ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
      if (e.cursor_shape != shape) return "cursor shape";
    }
  }
  return "";
}

void put(VideoMemory& v, int row, int col, const std::string& text, uint8_t attr) {
  for (unsigned char ch : text) {
    v.ch(row, col) = ch;
    v.attr(row, col) = attr;
    ++col;
  }
}

void fill(VideoMemory& v, int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      v.ch(r, c) = ch;
      v.attr(r, c) = attr;
    }
}

void frame(VideoMemory& v, int top, int left, int bottom, int right, uint8_t attr) {
  fill(v, top, left + 1, top, right - 1, 196, attr);
  fill(v, bottom, left + 1, bottom, right - 1, 196, attr);
  fill(v, top + 1, left, bottom - 1, left, 179, attr);
  fill(v, top + 1, right, bottom - 1, right, 179, attr);
  v.ch(top, left) = 218;
  v.ch(top, right) = 191;
  v.ch(bottom, left) = 192;
  v.ch(bottom, right) = 217;
}

// A screen like the programs draw: background, framed windows with shadows,
// texts in several colours, and every character of the code page once.
VideoMemory busy_screen() {
  VideoMemory v;
  fill(v, 0, 0, 24, 79, ' ', 0x1F);
  frame(v, 1, 2, 20, 60, 0x1E);
  put(v, 2, 20, "ERC CONDOMINIUM ADDENDUM", 0x1F);
  frame(v, 5, 30, 12, 75, 0x4F);
  fill(v, 6, 31, 11, 74, ' ', 0x4F);
  fill(v, 13, 31, 13, 76, ' ', 0x07);
  put(v, 8, 33, "Exit Without Saving? (Y/N)", 0xCE);
  for (int i = 0; i < 256; ++i) {
    v.ch(21 + i / 80, i % 80) = static_cast<uint8_t>(i);
    v.attr(21 + i / 80, i % 80) = static_cast<uint8_t>(i);
  }
  put(v, 24, 0, "F1 Help  F3 Save  Alt-P Print", 0x70);
  v.cursor.row = 8;
  v.cursor.col = 59;
  v.cursor.start_line = 6;
  v.cursor.end_line = 7;
  return v;
}

struct CapsCase {
  const char* name;
  TerminalCaps caps;
};

TerminalCaps erasing(TerminalCaps caps) {
  caps.erase = true;
  caps.save_cursor = true;
  return caps;
}

const CapsCase kCaps[] = {
    {"plain", TerminalCaps{false, false}},
    {"repeat", TerminalCaps{false, true}},
    {"linux", TerminalCaps{true, false}},
    {"plain, erasing", erasing(TerminalCaps{false, false})},
    {"repeat, erasing", erasing(TerminalCaps{false, true})},
    {"linux, erasing", erasing(TerminalCaps{true, false})},
};

TEST(TerminalRender, FirstPaintShowsVideoMemoryAndAnUnchangedFlushWritesNothing) {
  for (const CapsCase& cc : kCaps) {
    SCOPED_TRACE(cc.name);
    Emulator e;
    TerminalRenderer r(cc.caps);
    const VideoMemory v = busy_screen();
    e.feed(r.render(v));
    EXPECT_EQ(difference(e, v, cc.caps), "");
    EXPECT_EQ(r.render(v), "");
  }
}

TEST(TerminalRender, RandomChangesStayInStep) {
  for (const CapsCase& cc : kCaps) {
    SCOPED_TRACE(cc.name);
    Emulator e;
    TerminalRenderer r(cc.caps);
    VideoMemory v = busy_screen();
    e.feed(r.render(v));
    std::mt19937 rng(1234);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 300; ++step) {
      switch (pick(6)) {
        case 0:  // one cell
          v.ch(pick(25), pick(80)) = static_cast<uint8_t>(pick(256));
          break;
        case 1: {  // a run of one character, as a frame or a cleared line
          const int row = pick(25), col = pick(80), len = 1 + pick(80 - col);
          fill(v, row, col, row, col + len - 1, static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)));
          break;
        }
        case 2: {  // colour only
          const int row = pick(25), col = pick(70);
          fill(v, row, col, row, col + pick(10), v.ch(row, col), static_cast<uint8_t>(pick(256)));
          break;
        }
        case 3:  // a typed character and the cursor after it
          v.cursor.row = pick(25);
          v.cursor.col = pick(80);
          v.ch(v.cursor.row, v.cursor.col) = static_cast<uint8_t>('a' + pick(26));
          break;
        case 4: {  // cursor shape
          static const uint8_t shapes[][2] = {{15, 0}, {0, 7}, {6, 7}};
          const int s = pick(3);
          v.cursor.start_line = shapes[s][0];
          v.cursor.end_line = shapes[s][1];
          break;
        }
        default:  // scattered cells
          for (int k = 0; k < 20; ++k) {
            const int row = pick(25), col = pick(80);
            v.ch(row, col) = static_cast<uint8_t>(pick(256));
            v.attr(row, col) = static_cast<uint8_t>(pick(256));
          }
          break;
      }
      e.feed(r.render(v));
      const std::string diff = difference(e, v, cc.caps);
      ASSERT_EQ(diff, "") << "after step " << step;
    }
    EXPECT_EQ(r.render(v), "");
  }
}

TEST(TerminalRender, ATypedCharacterCostsFewBytesAndNoColourChange) {
  Emulator e;
  TerminalRenderer r(TerminalCaps{false, false});
  VideoMemory v = busy_screen();
  v.cursor.row = 3;
  v.cursor.col = 10;
  put(v, 3, 5, "Unit", 0x1F);
  e.feed(r.render(v));
  put(v, 3, 10, "7", 0x1F);
  v.cursor.col = 11;
  const std::string bytes = r.render(v);
  e.feed(bytes);
  EXPECT_EQ(difference(e, v, TerminalCaps{}), "");
  // The cursor was on the cell: just the character.
  EXPECT_EQ(bytes, "7");
}

TEST(TerminalRender, ColourIsSentOncePerChangeOfAttribute) {
  Emulator e;
  TerminalRenderer r;
  VideoMemory v;
  fill(v, 0, 0, 24, 79, ' ', 0x1F);
  e.feed(r.render(v));
  put(v, 10, 0, "AAAA", 0x1F);
  put(v, 10, 4, "BBBB", 0x4E);
  put(v, 10, 8, "CCCC", 0x4E);
  put(v, 11, 0, "DDDD", 0x4E);
  const std::string bytes = r.render(v);
  e.feed(bytes);
  EXPECT_EQ(difference(e, v, TerminalCaps{}), "");
  size_t sgr = 0;
  for (size_t i = 0; (i = bytes.find("m", i)) != std::string::npos; ++i) ++sgr;
  EXPECT_EQ(sgr, 1u) << bytes;
}

TEST(TerminalRender, InvalidateRepaintsOverGarbage) {
  for (const CapsCase& cc : kCaps) {
    SCOPED_TRACE(cc.name);
    Emulator e;
    TerminalRenderer r(cc.caps);
    const VideoMemory v = busy_screen();
    e.feed(r.render(v));
    e.feed("\x1b[5;5Hgarbage\x1b[31;42mmore\x1b[?25l\x1b[2 q");  // what a resize or another program may leave
    r.invalidate();
    e.feed(r.render(v));
    EXPECT_EQ(difference(e, v, cc.caps), "");
  }
}

TEST(TerminalRender, TooSmallMessageThenFullRepaint) {
  Emulator e;
  TerminalRenderer r;
  const VideoMemory v = busy_screen();
  e.feed(r.render(v));
  const std::string msg = r.too_small(20, 60);
  e.feed(msg);
  std::string row0, row1;
  for (int c = 0; c < 20; ++c) {
    row0 += static_cast<char>(e.cell(0, c).chars[0] ? e.cell(0, c).chars[0] : ' ');
    row1 += static_cast<char>(e.cell(1, c).chars[0] ? e.cell(1, c).chars[0] : ' ');
  }
  EXPECT_EQ(row0, "Window too small:   ");
  EXPECT_EQ(row1, "60 x 20             ");
  e.feed(r.render(v));
  EXPECT_EQ(difference(e, v, TerminalCaps{}), "");
}

// A window of 24 rows shows rows 0-23 while the cursor is in them, with a
// mark on the frame's corner for the row below; a prompt with the cursor on
// row 24 moves the view down by one (mark above), and back when the cursor
// goes up again. With the cursor hidden, a message appearing on row 24
// brings it into view, and its clearing takes the view back.
// What a 24-row window shows of v: every row but the hidden one, in order
// (the status row on the last), with the mark of a hidden row that holds
// something (▼ above it, ▲ below row 0).
VideoMemory view_24(const VideoMemory& v, int hidden) {
  VideoMemory w = v;
  for (int r = 0; r < 24; ++r) {
    const int from = r < hidden ? r : r + 1;
    for (int c = 0; c < 80; ++c) {
      w.ch(r, c) = v.ch(from, c);
      w.attr(r, c) = v.attr(from, c);
    }
  }
  bool blank = true;
  for (int c = 0; c < 80; ++c) blank = blank && (v.ch(hidden, c) == ' ' || v.ch(hidden, c) == 0);
  if (!blank) w.ch(hidden == 0 ? 0 : hidden - 1, 79) = hidden == 0 ? 0x1E : 0x1F;
  w.cursor.row = v.cursor.row > hidden ? v.cursor.row - 1 : v.cursor.row;
  return w;
}

TEST(TerminalRender, TwentyFourRowsPinTheStatusRowAndFollowTheCursor) {
  for (const CapsCase& cc : kCaps) {
    SCOPED_TRACE(cc.name);
    Emulator e(24, 80);
    TerminalRenderer r(cc.caps);
    r.set_window(24, 80);
    VideoMemory v = busy_screen();
    put(v, 0, 10, "A-1-1", 0x1C);  // row 0 holds the position code
    put(v, 24, 50, "<Doc saved as 1>", 0x1E);
    e.feed(r.render(v));
    EXPECT_EQ(r.view_offset(), 0);
    EXPECT_EQ(difference(e, view_24(v, 23), cc.caps, {0, 24, 0, 0}), "");

    // "Are these OK <Y/N>? Y" with the cursor after it: row 24 is in view already.
    put(v, 24, 0, "Are these OK <Y/N>? Y", 0x1E);
    v.cursor.row = 24;
    v.cursor.col = 20;
    e.feed(r.render(v));
    EXPECT_EQ(r.view_offset(), 0);
    EXPECT_EQ(difference(e, view_24(v, 23), cc.caps, {0, 24, 0, 0}), "");

    // The cursor on row 23: it comes into view, the top row goes.
    v.cursor.row = 23;
    v.cursor.col = 5;
    e.feed(r.render(v));
    EXPECT_EQ(r.view_offset(), 1);
    EXPECT_EQ(difference(e, view_24(v, 0), cc.caps, {0, 24, 0, 0}), "");

    // Back in a field on row 0: the top row again.
    v.cursor.row = 0;
    v.cursor.col = 12;
    e.feed(r.render(v));
    EXPECT_EQ(r.view_offset(), 0);
    EXPECT_EQ(difference(e, view_24(v, 23), cc.caps, {0, 24, 0, 0}), "");

    // Hidden cursor: a message written on row 23 comes into view, and goes.
    v.cursor.start_line = 15;
    v.cursor.end_line = 0;
    fill(v, 23, 0, 23, 79, ' ', 0x1F);
    e.feed(r.render(v));
    EXPECT_EQ(r.view_offset(), 0);
    put(v, 23, 1, "Error writing C:\\TAMBO\\DATA\\SMITH.ECA: A=Abort/R=Retry", 0x4E);
    e.feed(r.render(v));
    EXPECT_EQ(r.view_offset(), 1);
    EXPECT_EQ(difference(e, view_24(v, 0), cc.caps, {0, 24, 0, 0}), "");
    fill(v, 23, 0, 23, 79, ' ', 0x1F);
    e.feed(r.render(v));
    EXPECT_EQ(r.view_offset(), 0);
    EXPECT_EQ(difference(e, view_24(v, 23), cc.caps, {0, 24, 0, 0}), "");

    // A new screen shows its top, though its row 23 holds text.
    VideoMemory next = busy_screen();
    fill(next, 0, 0, 22, 79, '.', 0x17);
    next.cursor = v.cursor;
    put(next, 23, 1, "a footnote", 0x1F);
    put(v, 23, 1, "a message", 0x1F);
    e.feed(r.render(v));
    EXPECT_EQ(r.view_offset(), 1);
    e.feed(r.render(next));
    EXPECT_EQ(r.view_offset(), 0);
    EXPECT_EQ(difference(e, view_24(next, 23), cc.caps, {0, 24, 0, 0}), "");

    // An empty row goes instead of row 0 or row 23 (the file selector's
    // row 22 below its frame): nothing is out of view, and no mark.
    VideoMemory gap = next;
    fill(gap, 12, 0, 12, 79, ' ', 0x17);
    e.feed(r.render(gap));
    EXPECT_EQ(r.hidden_row(), 12);
    EXPECT_EQ(difference(e, view_24(gap, 12), cc.caps, {0, 24, 0, 0}), "");
    e.feed(r.render(next));
    EXPECT_EQ(r.hidden_row(), 23);

    // A press on the window's last row is on row 24; on its first, on the top row shown.
    int row = 23, col = 7;
    EXPECT_TRUE(r.screen_cell(row, col));
    EXPECT_EQ(row, 24);
    row = 0;
    EXPECT_TRUE(r.screen_cell(row, col));
    EXPECT_EQ(row, r.view_offset());
  }
}

// A bigger window shows the 80 x 25 picture in its middle, the rest blank in
// the border colour; making the window smaller again repaints it at the top.
TEST(TerminalRender, BiggerWindowCentresThePicture) {
  Emulator e(30, 100);
  TerminalRenderer r;
  r.set_window(30, 100);
  VideoMemory v = busy_screen();
  v.border = 1;  // blue
  e.feed(r.render(v));
  EXPECT_EQ(difference(e, v, TerminalCaps{}, {0, 25, 2, 10}), "");
  for (const auto& [row, col] : {std::pair{0, 0}, {29, 99}, {10, 5}, {10, 95}, {28, 50}}) {
    const VTermScreenCell c = e.cell(row, col);
    EXPECT_TRUE(c.chars[0] == 0 || c.chars[0] == U' ') << row << "," << col;
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.bg));
    EXPECT_EQ(c.bg.indexed.idx, kAnsi[1]) << row << "," << col;
  }
  // A change inside the picture lands in its cell.
  put(v, 12, 40, "moved", 0x4F);
  e.feed(r.render(v));
  EXPECT_EQ(difference(e, v, TerminalCaps{}, {0, 25, 2, 10}), "");
}

// Where the locale is not UTF-8 every glyph goes out as one ASCII character:
// frames as + - |, shades as #, accented letters as their letter.
TEST(TerminalRender, AsciiStandInsWhereTheLocaleIsNotUtf8) {
  Emulator e;
  TerminalCaps caps;
  caps.ascii = true;
  TerminalRenderer r(caps);
  VideoMemory v = busy_screen();
  put(v, 3, 4, "Caf\x82 M\x81ller \xB0\xDB \xE1", 0x1F);
  const std::string out = r.render(v);
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }), 0);
  e.feed(out);
  auto text = [&](int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(e.cell(row, c).chars[0] ? e.cell(row, c).chars[0] : ' ');
    return s;
  };
  EXPECT_EQ(text(1, 2, 3), "+--");
  EXPECT_EQ(text(2, 2, 1), "|");
  EXPECT_EQ(text(3, 4, 16), "Cafe Muller ## s");
}

struct NoticeCase {
  const char* term;    // nullptr: not set
  const char* locale;  // LANG (LC_ALL and LC_CTYPE unset); nullptr: not set
  const char* says;    // "" nothing
};

TEST(TerminalNotice, SaysWhichOutputIsUsed) {
  const NoticeCase cases[] = {
      {"xterm-256color", "en_US.UTF-8", ""},
      {"tmux-256color", "C.utf8", ""},
      {"linux", "de_DE.UTF-8", ""},
      {"dumb", "en_US.UTF-8", "TERM is \"dumb\": this terminal may not show a full screen; the screen is drawn "
                              "with xterm's sequences.\n"},
      {nullptr, "en_US.UTF-8", "TERM is not set: this terminal may not show a full screen; the screen is drawn "
                               "with xterm's sequences.\n"},
      {"hp2621", "en_US.UTF-8", "TERM=hp2621 is not a terminal these programs know; the screen is drawn with "
                                "xterm's sequences.\n"},
      {"xterm", "de_DE.ISO-8859-1", "The locale (de_DE.ISO-8859-1) is not UTF-8: frames, shades and accented "
                                    "letters are drawn with ASCII characters.\n"},
      {"xterm", nullptr, "The locale (none set) is not UTF-8: frames, shades and accented letters are drawn with "
                         "ASCII characters.\n"},
  };
  const char* saved_term = std::getenv("TERM");
  const std::string term_was = saved_term ? saved_term : "";
  for (const char* var : {"LC_ALL", "LC_CTYPE"}) ::unsetenv(var);
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "(none)") + " " + (c.locale ? c.locale : "(none)"));
    if (c.term) ::setenv("TERM", c.term, 1);
    else ::unsetenv("TERM");
    if (c.locale) ::setenv("LANG", c.locale, 1);
    else ::unsetenv("LANG");
    EXPECT_EQ(plat::terminal_notice(), c.says);
    EXPECT_EQ(TerminalCaps::from_env().ascii, c.locale == nullptr || std::string(c.locale).find("ISO") != std::string::npos);
  }
  if (saved_term) ::setenv("TERM", term_was.c_str(), 1);
  ::setenv("LANG", "C.UTF-8", 1);
}

TEST(TerminalRender, LastCellOfTheScreenDoesNotScroll) {
  Emulator e;
  TerminalRenderer r(TerminalCaps{false, true});
  VideoMemory v = busy_screen();
  v.cursor.start_line = 15;  // hidden: nothing moves the cursor afterwards
  v.cursor.end_line = 0;
  put(v, 24, 70, "0123456789", 0x2F);
  e.feed(r.render(v));
  put(v, 24, 79, "X", 0x3F);
  e.feed(r.render(v));
  EXPECT_EQ(difference(e, v, TerminalCaps{}), "");
}

TEST(TerminalRender, RepeatShortensRunsOfFrames) {
  TerminalRenderer plain(TerminalCaps{false, false}), rep(TerminalCaps{false, true});
  const VideoMemory v = busy_screen();
  EXPECT_LT(rep.render(v).size(), plain.render(v).size());
}

// tmux repeats only an ASCII character with REP: a run of frame lines must
// be written out, while a run of letters may still be repeated.
TEST(TerminalRender, TmuxGetsRepeatOnlyForAsciiRuns) {
  TerminalCaps caps{false, true};
  caps.repeat_ascii_only = true;
  TerminalRenderer r(caps);
  VideoMemory v;
  for (int c = 0; c < 40; ++c) v.ch(0, c) = 0xC4;  // horizontal frame line
  for (int c = 40; c < 80; ++c) v.ch(0, c) = 'x';
  const std::string out = r.render(v);
  size_t lines = 0;
  for (size_t p = out.find("\u2500"); p != std::string::npos; p = out.find("\u2500", p + 1)) ++lines;
  EXPECT_EQ(lines, 40u);
  EXPECT_NE(out.find("x\x1b[39b"), std::string::npos);
}

// Where the terminal erases with the background colour, blanks go out as
// erases; everywhere the screen must come out as video memory holds it.
struct EraseCase {
  const char* name;
  void (*change)(VideoMemory&);
  const char* sequence;  // what the change is sent as when erasing
};

void clear_tail(VideoMemory& v) { fill(v, 3, 20, 3, 79, ' ', 0x1F); }
void clear_to_bottom(VideoMemory& v) { fill(v, 9, 40, 24, 79, ' ', 0x2F), fill(v, 10, 0, 24, 79, ' ', 0x2F); }
void clear_inside(VideoMemory& v) { fill(v, 6, 10, 6, 50, ' ', 0x1F); }

const EraseCase kErases[] = {
    {"the end of a line", clear_tail, "\x1b[K"},
    {"the rest of the screen", clear_to_bottom, "\x1b[J"},
    {"blanks inside a line", clear_inside, "X"},
};

VideoMemory text_screen() {
  VideoMemory v;
  fill(v, 0, 0, 24, 79, '.', 0x1F);
  for (int r = 0; r < 25; ++r) put(v, r, 0, "Row " + std::to_string(r) + " of the screen", 0x1E);
  v.cursor.row = 0;
  v.cursor.col = 0;
  return v;
}

TEST(TerminalRender, BlanksAreErasedInTheirColourWhereTheTerminalDoes) {
  for (const CapsCase& cc : kCaps) {
    for (const EraseCase& ec : kErases) {
      for (const Placement& at : {Placement{}, Placement{0, 25, 2, 10}}) {
        SCOPED_TRACE(std::string(cc.name) + ", " + ec.name + (at.top ? ", bigger window" : ""));
        Emulator e(at.top ? 30 : 25, at.top ? 100 : 80);
        TerminalRenderer r(cc.caps);
        if (at.top) r.set_window(30, 100);
        VideoMemory v = text_screen();
        e.feed(r.render(v));
        ec.change(v);
        const std::string bytes = r.render(v);
        e.feed(bytes);
        EXPECT_EQ(difference(e, v, cc.caps, at), "");
        const bool may_erase = cc.caps.erase && !cc.caps.repeat && !cc.caps.linux_console;
        const bool whole_lines = std::string(ec.sequence) != "X";
        if (may_erase && !(whole_lines && at.top)) {
          EXPECT_NE(bytes.find(ec.sequence), std::string::npos) << bytes;
        }
        if (!cc.caps.erase || (whole_lines && at.top)) {
          EXPECT_EQ(bytes.find(ec.sequence), std::string::npos) << bytes;
        }
        if (at.top) {  // the margins keep the border colour
          const VTermScreenCell m = e.cell(13, 95);
          ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&m.bg));
          EXPECT_EQ(m.bg.indexed.idx, 0);
        }
      }
    }
  }
}

TEST(TerminalRender, ABlankScreenCostsAClearInItsColour) {
  VideoMemory v;
  fill(v, 0, 0, 24, 79, ' ', 0x1F);
  put(v, 12, 24, "ERC CONDOMINIUM ADDENDUM (ERCCA)", 0x1E);
  for (const CapsCase& cc : kCaps) {
    SCOPED_TRACE(cc.name);
    Emulator e;
    e.feed("\x1b[41mstale colours");
    TerminalRenderer r(cc.caps);
    const std::string bytes = r.render(v);
    e.feed(bytes);
    EXPECT_EQ(difference(e, v, cc.caps), "");
    if (cc.caps.erase && !cc.caps.linux_console) {
      EXPECT_LT(bytes.size(), 100u) << bytes;
    }
  }
}

// What a window of 25 or 24 rows must show of v.
std::string shown_difference(const Emulator& e, const VideoMemory& v, const TerminalRenderer& r,
                             const TerminalCaps& caps) {
  if (r.hidden_row() < 0) return difference(e, v, caps);
  return difference(e, view_24(v, r.hidden_row()), caps, {0, 24, 0, 0});
}

// A block of rows that moved (the addendum editor's text scrolling, a line
// carried down) goes by a scroll region, in a 25-row window and in a 24-row
// one, where the region must leave the hidden row and the status row alone.
struct ShiftCase {
  const char* name;
  int first, last, by;  // rows first..last move by rows (up when negative)
  int window_rows;
  bool full;  // text on every row: a 24-row window leaves out row 23
};

const ShiftCase kShifts[] = {
    {"text up one row", 14, 23, -1, 25, false},
    {"text down two rows", 14, 21, 2, 25, false},
    {"the top rows down", 1, 10, 1, 25, true},
    {"up one row, 24 rows", 14, 23, -1, 24, false},
    {"down one row, 24 rows", 14, 22, 1, 24, false},
    {"up one row above the hidden row 23", 14, 22, -1, 24, true},
    {"down two rows above the hidden row 23", 2, 20, 2, 24, true},
};

// Text in the addendum editor's window (rows 13-23), and above it where full.
VideoMemory editor_screen(bool full = false) {
  VideoMemory v;
  fill(v, 0, 0, 24, 79, ' ', 0x07);
  frame(v, 12, 0, 24, 79, 0x09);
  put(v, 0, 2, "A-1-1", 0x1C);
  const char* words[] = {"the", "appraised", "unit",        "is",     "in",         "average", "condition", "with",
                         "no",  "deferred",  "maintenance", "noted,", "comparable", "sales",   "support",   "value"};
  for (int r = full ? 1 : 13; r < 24; ++r) {
    if (r == 12) continue;
    fill(v, r, 1, r, 78, '_', 0x02);
    std::string line;
    for (int w = r; line.size() < 60; w += 3) line += std::string(words[w % 16]) + " ";
    put(v, r, 1, line, 0x0A);
  }
  v.cursor.row = 20;
  v.cursor.col = 30;
  return v;
}

TEST(TerminalRender, MovedRowsGoByAScrollRegion) {
  for (const CapsCase& cc : kCaps) {
    for (const ShiftCase& sc : kShifts) {
      SCOPED_TRACE(std::string(cc.name) + ", " + sc.name);
      Emulator e(sc.window_rows, 80);
      TerminalRenderer r(cc.caps);
      r.set_window(sc.window_rows, 80);
      VideoMemory v = editor_screen(sc.full);
      e.feed(r.render(v));
      const int hidden = r.hidden_row();
      VideoMemory next = v;
      for (int row = sc.first; row <= sc.last; ++row)
        for (int c = 0; c < 80; ++c) {
          const int to = row + sc.by;
          next.ch(to, c) = v.ch(row, c);
          next.attr(to, c) = v.attr(row, c);
        }
      const int gap = sc.by < 0 ? sc.last : sc.first;  // a new line where the block left
      fill(next, gap, 1, gap, 78, '_', 0x02);
      put(next, gap, 1, "a new line", 0x0A);
      const std::string bytes = r.render(next);
      e.feed(bytes);
      EXPECT_EQ(shown_difference(e, next, r, cc.caps), "");
      EXPECT_EQ(r.hidden_row(), hidden);
      EXPECT_NE(bytes.find(sc.by < 0 ? "M" : "L"), std::string::npos) << bytes;
      EXPECT_LT(bytes.size(), 400u);
      // The status row and what follows still land where they belong.
      put(next, 24, 30, "<Doc saved>", 0x1E);
      put(next, 5, 5, "after", 0x4F);
      e.feed(r.render(next));
      EXPECT_EQ(shown_difference(e, next, r, cc.caps), "");
    }
  }
}

TEST(TerminalRender, BiggerWindowKeepsItsMarginsWhenRowsMove) {
  Emulator e(30, 100);
  TerminalCaps caps;
  caps.erase = true;
  TerminalRenderer r(caps);
  r.set_window(30, 100);
  VideoMemory v = editor_screen();
  v.border = 1;
  e.feed(r.render(v));
  VideoMemory next = v;
  for (int row = 14; row < 23; ++row)
    for (int c = 0; c < 80; ++c) {
      next.ch(row, c) = v.ch(row + 1, c);
      next.attr(row, c) = v.attr(row + 1, c);
    }
  e.feed(r.render(next));
  EXPECT_EQ(difference(e, next, caps, {0, 25, 2, 10}), "");
  for (const auto& [row, col] : {std::pair{18, 5}, {18, 95}, {1, 50}}) {
    const VTermScreenCell c = e.cell(row, col);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.bg));
    EXPECT_EQ(c.bg.indexed.idx, kAnsi[1]) << row << "," << col;
  }
}

// A key typed in the editor changes its cell and a counter elsewhere: the
// counter goes first from a saved cursor, which brings back the place and
// the colour of the typing.
TEST(TerminalRender, ATypedKeyWithACounterElsewhereComesBackBySavedCursor) {
  for (const CapsCase& cc : kCaps) {
    SCOPED_TRACE(cc.name);
    Emulator e;
    TerminalRenderer r(cc.caps);
    VideoMemory v = editor_screen();
    put(v, 13, 60, "Column: 29", 0x0E);
    e.feed(r.render(v));
    std::string all;
    for (int col = 30; col < 40; ++col) {
      put(v, 20, col, "x", 0x0A);
      put(v, 13, 68, std::to_string(col), 0x0E);
      v.cursor.col = col + 1;
      const std::string bytes = r.render(v);
      e.feed(bytes);
      ASSERT_EQ(difference(e, v, cc.caps), "") << col;
      all += bytes;
    }
    EXPECT_EQ(all.find("\0337") != std::string::npos, cc.caps.save_cursor);  // ESC 7
    EXPECT_LT(all.size(), 10u * (cc.caps.save_cursor ? 22u : 30u)) << all;
  }
}

// Random moves of row blocks, blanked spans and typing, in windows of 25
// and 24 rows, stay in step with the emulator.
TEST(TerminalRender, RandomScrollsAndErasesStayInStep) {
  for (const CapsCase& cc : kCaps) {
    for (int rows : {25, 24}) {
      SCOPED_TRACE(std::string(cc.name) + ", " + std::to_string(rows) + " rows");
      Emulator e(rows, 80);
      TerminalRenderer r(cc.caps);
      r.set_window(rows, 80);
      VideoMemory v = editor_screen();
      e.feed(r.render(v));
      std::mt19937 rng(99);
      auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
      for (int step = 0; step < 300; ++step) {
        switch (pick(4)) {
          case 0: {  // a block of rows moves
            const int first = pick(24), last = first + pick(24 - first), by = pick(7) - 3;
            const VideoMemory was = v;
            for (int row = first; row <= last; ++row) {
              const int to = row + by;
              if (to < 0 || to > 23) continue;
              for (int c = 0; c < 80; ++c) {
                v.ch(to, c) = was.ch(row, c);
                v.attr(to, c) = was.attr(row, c);
              }
            }
            break;
          }
          case 1: {  // blanks to the end of a line or of the screen, or inside one
            const int row = pick(25), col = pick(80);
            const uint8_t attr = static_cast<uint8_t>(pick(2) ? 0x07 : 0x1F);
            if (pick(3) == 0) fill(v, row, 0, 24, 79, ' ', attr);
            fill(v, row, col, row, pick(2) ? 79 : col + pick(80 - col), pick(4) ? ' ' : 0, attr);
            break;
          }
          case 2:  // a typed character and the cursor after it
            v.ch(v.cursor.row, v.cursor.col) = static_cast<uint8_t>('a' + pick(26));
            v.cursor.col = std::min(79, v.cursor.col + 1);
            put(v, 13, 70, std::to_string(step), 0x0E);
            break;
          default:
            v.cursor.row = pick(25);
            v.cursor.col = pick(80);
            put(v, pick(25), pick(70), "text", static_cast<uint8_t>(pick(256)));
            break;
        }
        e.feed(r.render(v));
        ASSERT_EQ(shown_difference(e, v, r, cc.caps), "") << "after step " << step;
      }
    }
  }
}

struct EnvCase {
  const char* term;
  const char* tmux;     // TMUX, nullptr: not set
  const char* sty;      // STY
  const char* program;  // TERM_PROGRAM
  const char* rep;      // TAMBO_TERM_REP
  const char* xterm;    // XTERM_VERSION
  bool repeat, erase, save_cursor;
};

TEST(TerminalCapsFromEnv, RepeatOnlyWhereSurelyKnownAndErasingWhereItFillsWithColour) {
  const char* tmux = "/tmp/tmux-1/default,1,0";
  const EnvCase cases[] = {
      {"xterm-256color", nullptr, nullptr, nullptr, nullptr, nullptr, false, true, false},
      {"xterm-256color", nullptr, nullptr, nullptr, nullptr, "XTerm(379)", true, true, true},
      {"xterm-256color", nullptr, nullptr, nullptr, "1", nullptr, true, true, false},
      {"xterm-256color", nullptr, nullptr, nullptr, "0", "XTerm(379)", false, true, true},
      {"xterm-256color", nullptr, nullptr, "WezTerm", nullptr, nullptr, true, true, false},
      {"wezterm", nullptr, nullptr, nullptr, nullptr, nullptr, true, true, false},
      {"foot", nullptr, nullptr, nullptr, "0", nullptr, false, true, false},
      {"tmux-256color", tmux, nullptr, nullptr, nullptr, nullptr, true, true, true},
      {"screen-256color", tmux, nullptr, nullptr, nullptr, nullptr, true, true, true},
      {"screen-256color", nullptr, "1234.pts-0", nullptr, nullptr, nullptr, false, false, false},
      {"screen", nullptr, nullptr, nullptr, nullptr, nullptr, false, false, false},
      {"linux", nullptr, nullptr, nullptr, nullptr, nullptr, false, true, true},
      {"vt100", nullptr, nullptr, nullptr, nullptr, nullptr, false, false, false},
      {"hp2621", nullptr, nullptr, nullptr, nullptr, nullptr, false, false, false},
  };
  const char* vars[] = {"TERM", "TMUX", "STY", "TERM_PROGRAM", "TAMBO_TERM_REP", "XTERM_VERSION"};
  std::string saved[6];
  bool had[6];
  for (int i = 0; i < 6; ++i) {
    const char* s = std::getenv(vars[i]);
    had[i] = s != nullptr;
    saved[i] = s ? s : "";
  }
  for (const EnvCase& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.tmux ? " in tmux" : "") + (c.sty ? " in screen" : "") +
                 (c.program ? std::string(" from ") + c.program : "") + (c.rep ? std::string(" REP=") + c.rep : "") +
                 (c.xterm ? " in xterm" : ""));
    const char* values[] = {c.term, c.tmux, c.sty, c.program, c.rep, c.xterm};
    for (int i = 0; i < 6; ++i) {
      if (values[i])
        ::setenv(vars[i], values[i], 1);
      else
        ::unsetenv(vars[i]);
    }
    const TerminalCaps caps = TerminalCaps::from_env();
    EXPECT_EQ(caps.repeat, c.repeat);
    EXPECT_EQ(caps.erase, c.erase);
    EXPECT_EQ(caps.save_cursor, c.save_cursor);
  }
  for (int i = 0; i < 6; ++i) {
    if (had[i])
      ::setenv(vars[i], saved[i].c_str(), 1);
    else
      ::unsetenv(vars[i]);
  }
}

}  // namespace
#endif
