// The renderers of the sheets: character cells for the text printers, the
// drawing commands of the PDF device.
#include "print/sheets/sheet_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/cp437.h"

namespace sheet {

namespace {

// Frame characters of code page 437.
constexpr uint8_t kH = 0xC4, kV = 0xB3, kH2 = 0xCD;
constexpr uint8_t kTL = 0xDA, kTR = 0xBF, kBL = 0xC0, kBR = 0xD9;

// One page as a character grid. Cells start as blanks, and since the last write wins except on
// cells marked in value, the order of the passes in cells_of decides what shows.
struct Cells {
  std::array<std::array<uint8_t, kCols>, kRows> ch{};
  std::array<std::array<bool, kCols>, kRows> value{};  // a form value: never written over
  Cells() {
    for (auto& r : ch) r.fill(' ');
  }
  // Writes outside the grid are dropped, so callers need not clip. A marked cell refuses every
  // later write, even from another value, so where two values overlap the first one stays.
  void put(int r, int c, uint8_t b, bool is_value = false) {
    if (r < 0 || r >= kRows || c < 0 || c >= kCols) return;
    if (value[r][c]) return;
    ch[r][c] = b;
    if (is_value) value[r][c] = true;
  }
};

// Halves go away from zero: 2.5 gives 3.
int round_to_int(double v) { return static_cast<int>(std::lround(v)); }

// The far edges are inclusive: r = 10 with rows = 3 puts the bottom border on row 12. Anything
// under two rows or columns has no room for four corners and draws nothing.
void draw_frame(Cells& g, int r, int c, int rows, int cols) {
  if (rows < 2 || cols < 2) return;
  const int r2 = r + rows - 1, c2 = c + cols - 1;
  for (int x = c + 1; x < c2; ++x) {
    g.put(r, x, kH);
    g.put(r2, x, kH);
  }
  for (int y = r + 1; y < r2; ++y) {
    g.put(y, c, kV);
    g.put(y, c2, kV);
  }
  g.put(r, c, kTL);
  g.put(r, c2, kTR);
  g.put(r2, c, kBL);
  g.put(r2, c2, kBR);
}

// Control bytes become blanks, so a stray line feed or escape can't reach the printer and each
// byte still takes one cell. With is_value set, the blanks inside a value lock their cells too.
void put_text(Cells& g, int r, int c, const std::string& t, bool is_value) {
  for (size_t i = 0; i < t.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(t[i]);
    g.put(r, c + static_cast<int>(i), b < 32 ? ' ' : b, is_value);
  }
}

// The right edge is exclusive: 10 characters right-aligned at column 50 fill 40 to 49. Centred
// text rounds only after half its length is taken off: 8 characters at 51.5 start at 47.5, which
// becomes 48.
int text_start(const Text& t) {
  const int len = static_cast<int>(t.text.size());
  switch (t.align) {
    case Align::kLeft: return round_to_int(t.col);
    case Align::kRight: return round_to_int(t.col) - len;
    case Align::kCentre: return round_to_int(t.col - len / 2.0);
  }
  return 0;
}

// Lines drawn as characters, or (lines = false, for the PCL printer) left to
// the printer's rectangles.
Cells cells_of(const Page& p, bool lines) {
  Cells g;
  // Values first, so that nothing else takes their cells.
  for (const Text& t : p.texts)
    if (t.style == Style::kGrid) put_text(g, round_to_int(t.row), text_start(t), t.text, true);
  for (const Frame& f : p.frames)
    if (f.border && lines)
      draw_frame(g, round_to_int(f.row), round_to_int(f.col), round_to_int(f.rows), round_to_int(f.cols));
  for (const Rule& r : p.rules) {
    if (!lines) break;
    // Equal rows make a rule horizontal; anything else is drawn as vertical in col1. The test uses
    // the unrounded numbers.
    if (r.row1 == r.row2) {
      const int row = round_to_int(r.row1);
      for (int c = round_to_int(r.col1); c < round_to_int(r.col2); ++c) g.put(row, c, r.twin ? kH2 : kH);
    } else {
      const int col = round_to_int(r.col1);
      for (int row = round_to_int(r.row1); row < round_to_int(r.row2); ++row) g.put(row, col, kV);
    }
  }
  for (const Photo& ph : p.photos) {
    const int r = round_to_int(ph.row), c = round_to_int(ph.col);
    const int rows = round_to_int(ph.rows), cols = round_to_int(ph.cols);
    if (lines) draw_frame(g, r, c, rows, cols);
    const std::string what = ph.name.empty() ? "(no photo)" : "Photo: " + ph.name;
    // Keeps the border and a blank on either side free: a box 20 columns wide shows at most 16
    // characters of the name.
    const std::string shown = what.substr(0, static_cast<size_t>(std::max(0, cols - 4)));
    put_text(g, r + rows / 2, c + (cols - static_cast<int>(shown.size())) / 2, shown, false);
  }
  // These come last so that a heading or caption replaces the frame or rule characters beneath it,
  // while value cells still hold.
  for (const Text& t : p.texts)
    if (t.style != Style::kGrid) put_text(g, round_to_int(t.row), text_start(t), t.text, false);
  return g;
}

// For the file kind one cell can become several UTF-8 bytes, so widths and trailing blanks must be
// settled in cells before this call.
std::string cell_bytes(uint8_t b, Kind kind) {
  if (kind == Kind::kFile) {
    std::string s;
    plat::append_cp437_utf8(s, b);
    return s;
  }
  // The plain text printer gets frames as + - | =.
  if (kind == Kind::kText && b >= 0xB0 && b <= 0xDF) return std::string(1, plat::cp437_to_ascii(b));
  return std::string(1, static_cast<char>(b));
}

// --- PCL rectangles ----------------------------------------------------------
// The PCL printer draws the rules and frames as filled rectangles, in dots
// of 1/300 inch from the logical page's top left corner: a column of the
// page grid is 18 dots wide (16.67 per inch), a row 37.5 dots high (8 per
// inch, the top margin 0). A line runs through the middle of its cells.

std::string pcl_rect(double x, double y, double w, double h) {
  char buf[96];
  // Moves the cursor to x, y, sets the width and height, then fills solid black. Sizes are held to
  // at least one dot so that a thin line doesn't round away.
  std::snprintf(buf, sizeof buf, "\x1b*p%dx%dY\x1b*c%da%db0P", static_cast<int>(std::lround(x)),
                static_cast<int>(std::lround(y)), std::max(1, static_cast<int>(std::lround(w))),
                std::max(1, static_cast<int>(std::lround(h))));
  return buf;
}

constexpr double kPclColumn = 18, kPclRow = 37.5, kPclLine = 3;

// For row 10, columns 0 to 10, x is 8 * 18 = 144, the width 180 and y 393.75 - 1.5, rounded to
// 392. A twin line is two strokes, one line width above and below that place, with 3 dots clear
// between them.
std::string pcl_hline(double row, double col1, double col2, bool twin) {
  const double x = (cell_margin(Kind::kPcl5) + col1) * kPclColumn, w = (col2 - col1) * kPclColumn;
  const double y = (row + 0.5) * kPclRow - kPclLine / 2;
  if (!twin) return pcl_rect(x, y, w, kPclLine);
  return pcl_rect(x, y - kPclLine, w, kPclLine) + pcl_rect(x, y + kPclLine, w, kPclLine);
}

// row2 is exclusive, so the stroke ends in the middle of row row2 - 1; the added line width makes
// it meet a horizontal line there. Rows 2 to 5 give a height of 2 * 37.5 + 3 = 78 dots.
std::string pcl_vline(double col, double row1, double row2) {
  const double x = (cell_margin(Kind::kPcl5) + col + 0.5) * kPclColumn - kPclLine / 2;
  return pcl_rect(x, (row1 + 0.5) * kPclRow, kPclLine, (row2 - row1 - 1) * kPclRow + kPclLine);
}

// The half columns start and end the horizontal lines in the middle of the border cells, where the
// vertical ones run. r2 + 1 allows for pcl_vline's exclusive end.
std::string pcl_frame(double row, double col, double rows, double cols) {
  const double r2 = row + std::round(rows) - 1, c2 = col + std::round(cols) - 1;
  return pcl_hline(row, col + 0.5, c2 + 0.5, false) + pcl_hline(r2, col + 0.5, c2 + 0.5, false) +
         pcl_vline(col, row, r2 + 1) + pcl_vline(c2, row, r2 + 1);
}

// The page's lines, then the cursor back to the first row and column for
// the page's text.
std::string pcl_lines(const Page& p) {
  std::string out;
  for (const Frame& f : p.frames)
    if (f.border) out += pcl_frame(std::round(f.row), std::round(f.col), f.rows, f.cols);
  for (const Rule& r : p.rules)
    out += r.row1 == r.row2 ? pcl_hline(std::round(r.row1), std::round(r.col1), std::round(r.col2), r.twin)
                            : pcl_vline(std::round(r.col1), std::round(r.row1), std::round(r.row2));
  for (const Photo& ph : p.photos) out += pcl_frame(std::round(ph.row), std::round(ph.col), ph.rows, ph.cols);
  // Each rectangle moves the cursor, so without this the first text line would start at the last
  // one drawn.
  if (!out.empty()) out += "\x1b&a0r0C";
  return out;
}

std::string render_cells(const Sheet& sheet, Kind kind) {
  std::string out;
  const std::string eol = kind == Kind::kFile ? "\n" : "\r\n";
  const std::string margin(static_cast<size_t>(cell_margin(kind)), ' ');
  for (const Page& p : sheet.pages) {
    const Cells g = cells_of(p, kind != Kind::kPcl5);
    // The rectangles go out ahead of the text because they end by homing the cursor; cells_of then
    // leaves the line characters out.
    if (kind == Kind::kPcl5) out += pcl_lines(p);
    // Trailing blank rows and columns are not sent. Blank rows in between still send their line
    // end, which keeps later rows in place, and an empty page is just a form feed.
    int last_row = -1;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (g.ch[r][c] != ' ') last_row = r;
    for (int r = 0; r <= last_row; ++r) {
      int last = -1;
      for (int c = 0; c < kCols; ++c)
        if (g.ch[r][c] != ' ') last = c;
      if (last >= 0) out += margin;
      for (int c = 0; c <= last; ++c) out += cell_bytes(g.ch[r][c], kind);
      out += eol;
    }
    out += '\f';
  }
  return out;
}

// --- PDF -------------------------------------------------------------------

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Column 0 lies at 18 + 15 * 4.319, about 82.79 points.
double x_of(double col) { return kPdfLeft + kPdfColumn * (col + kPdfColumnOffset); }
double y_of(double row) { return kPdfTop + kPdfRow * row; }

std::string command(const std::string& verb, const std::string& args) {
  std::string clean;
  // The command ends at the BEL byte, so a control character inside a text or path would cut it
  // short or start another.
  for (char c : args) clean += (static_cast<unsigned char>(c) < 32) ? ' ' : c;
  return "\x1b]" + verb + " " + clean + "\a";
}

std::string render_pdf(const Sheet& sheet) {
  std::string out;
  for (const Page& p : sheet.pages) {
    for (const Frame& f : p.frames) {
      const std::string box =
          num(x_of(f.col)) + " " + num(y_of(f.row)) + " " + num(f.cols * kPdfColumn) + " " + num(f.rows * kPdfRow);
      // The fill precedes the border, which would otherwise be half covered.
      if (f.grey >= 0) out += command("fill", box + " " + num(f.grey));
      if (f.border) out += command("box", box + " " + num(f.weight));
    }
    for (const Rule& r : p.rules) {
      const double w = r.weight > 0 ? r.weight : 0.5;
      out += command("line", num(x_of(r.col1)) + " " + num(y_of(r.row1)) + " " + num(x_of(r.col2)) + " " +
                                 num(y_of(r.row2)) + " " + num(w));
      // The second stroke of a twin rule lies 1.6 points lower; only horizontal rules get one.
      if (r.twin && r.row1 == r.row2)
        out += command("line", num(x_of(r.col1)) + " " + num(y_of(r.row1) + 1.6) + " " + num(x_of(r.col2)) + " " +
                                   num(y_of(r.row2) + 1.6) + " " + num(w));
    }
    for (const Photo& ph : p.photos) {
      const std::string box =
          num(x_of(ph.col)) + " " + num(y_of(ph.row)) + " " + num(ph.cols * kPdfColumn) + " " + num(ph.rows * kPdfRow);
      if (!ph.dos_path.empty()) {
        out += command("image", box + " " + ph.dos_path);
      } else {
        out += command("box", box + " 0.5");
        out += command("font", "sans 8");
        out +=
            command("text", num(x_of(ph.col + ph.cols / 2)) + " " + num(y_of(ph.row + ph.rows / 2)) + " c (no photo)");
      }
    }
    // Holds the last font sent and starts empty on each page, so the first styled text always sets
    // its own, whatever the photo boxes left selected.
    std::string face;
    // The values of the form stay in the page grid, where the page map puts them.
    std::array<std::string, kRows> grid;
    for (const Text& t : p.texts) {
      if (t.style == Style::kGrid) {
        const int r = static_cast<int>(std::lround(t.row));
        if (r < 0 || r >= kRows) continue;
        // Grid lines are sent as plain text, so the centring offset becomes leading blanks: column
        // 10 lands at index 25.
        const size_t at = static_cast<size_t>(std::lround(t.col)) + kPdfColumnOffset;
        std::string& line = grid[static_cast<size_t>(r)];
        // Padding first keeps the replace within the line, whatever order the values come in.
        if (line.size() < at + t.text.size()) line.resize(at + t.text.size(), ' ');
        line.replace(at, t.text.size(), t.text);
        continue;
      }
      const PdfFace f = pdf_face(t.style);
      const std::string want = std::string(f.face) + " " + num(f.size);
      if (want != face) {
        out += command("font", want);
        face = want;
      }
      const char a = t.align == Align::kLeft ? 'l' : t.align == Align::kRight ? 'r' : 'c';
      out += command("text", num(x_of(t.col)) + " " + num(y_of(t.row) + kPdfBaseline) + " " + a + " " + t.text);
    }
    int last = -1;
    for (int r = 0; r < kRows; ++r)
      if (!grid[static_cast<size_t>(r)].empty()) last = r;
    // Rows without a value still send a line end, or the values below them would move up.
    for (int r = 0; r <= last; ++r) out += grid[static_cast<size_t>(r)] + "\r\n";
    out += '\f';
  }
  return out;
}

}  // namespace

// Blank columns before each printed line. pcl_hline and pcl_vline add the same number to their x,
// so the PCL text and its rectangles shift together when it changes.
int cell_margin(Kind kind) {
  switch (kind) {
    case Kind::kPcl5: return 8;
    case Kind::kEscp: return 6;
    default: return 0;
  }
}

std::string render(const Sheet& sheet, Kind kind) {
  return kind == Kind::kPdf ? render_pdf(sheet) : render_cells(sheet, kind);
}

}  // namespace sheet
