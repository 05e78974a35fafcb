// Bytes sent to a printer into the sheets they fill, drawing commands
// included.
#include "platform/printed_pages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/cp437.h"

namespace plat {

namespace {

// Turns a printer's byte stream into sheets. One scanner, scan, keeps its position and escape
// state in a ScanState and drives one of two sinks: Layout, which stores characters and drawing
// operations, or Counter, which only counts. Both sinks judge commands with read_command, so they
// agree on which ones mark a sheet. A whole document goes through a fresh state in one call, while
// PageCounter keeps its state between calls, so a sequence may be split across pieces. text_cells
// and pages_text work on finished sheets.
constexpr unsigned char kEsc = 27, kBel = 7;
constexpr size_t kMaxCommand = 1024;  // longer commands are dropped
constexpr double kMaxNumber = 100000;

// Scanner states between bytes.
enum : int { kText = 0, kAfterEsc, kEscGroup, kEscParams, kCommand, kLongCommand };

// The blank-separated words of a command; the last of them takes the rest.
std::vector<std::string_view> split(std::string_view s, size_t words) {
  std::vector<std::string_view> out;
  // Stops one word short, so the last word keeps its blanks: "10 20 l Hello there" with words = 4
  // ends in "Hello there". Two blanks in a row yield an empty word, which number() refuses.
  while (out.size() + 1 < words) {
    const size_t b = s.find(' ');
    if (b == std::string_view::npos) break;
    out.push_back(s.substr(0, b));
    s.remove_prefix(b + 1);
  }
  out.push_back(s);
  return out;
}

// A decimal number with an optional fraction: 12, 12.5, .5.
std::optional<double> number(std::string_view s) {
  size_t digits = 0, points = 0;
  // from_chars alone would also take a minus sign, an exponent, "inf" or "nan", so the characters
  // are checked first.
  for (char c : s) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v > kMaxNumber) return std::nullopt;
  return v;
}

// On failure out may be partly filled; callers must not use it then.
bool numbers(const std::vector<std::string_view>& w, size_t from, size_t n, double* out) {
  if (w.size() < from + n) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto v = number(w[from + i]);
    if (!v) return false;
    out[i] = *v;
  }
  return true;
}

std::optional<Face> face_named(std::string_view n) {
  static constexpr std::pair<std::string_view, Face> kFaces[] = {
      {"mono", Face::kMono},
      {"sans", Face::kSans},
      {"sans-bold", Face::kSansBold},
      {"serif", Face::kSerif},
      {"serif-bold", Face::kSerifBold},
      {"serif-italic", Face::kSerifItalic},
  };
  for (const auto& [name, f] : kFaces)
    if (n == name) return f;
  return std::nullopt;
}

// What one command asks for.
struct Command {
  enum class What { kNothing, kDraw, kFont, kMeta } what = What::kNothing;
  DrawOp op;
  std::string key, value;  // meta
};

// Reads one command (the bytes between "ESC ]" and BEL). The current font
// goes into text operations; a font command changes it.
Command read_command(std::string_view c, Face& face, double& size) {
  // Every early return leaves what at kNothing, which both sinks ignore, even if op is already
  // partly filled.
  Command out;
  const size_t blank = c.find(' ');
  if (blank == std::string_view::npos) return out;
  const std::string_view verb = c.substr(0, blank), rest = c.substr(blank + 1);
  DrawOp& op = out.op;
  double n[5];
  if (verb == "line" || verb == "box" || verb == "fill") {
    // A surplus argument stays inside the fifth word: "1 2 3 4 5 6" gives "5 6" there, and the
    // blank makes number() refuse the whole command.
    const auto w = split(rest, 5);
    if (w.size() != 5 || !numbers(w, 0, 5, n)) return out;
    op.kind = verb == "line" ? DrawKind::kLine : verb == "box" ? DrawKind::kBox : DrawKind::kFill;
    if (op.kind == DrawKind::kFill && n[4] > 1) return out;
    op.x = n[0], op.y = n[1], op.x2 = n[2], op.y2 = n[3], op.value = n[4];
  } else if (verb == "text") {
    const auto w = split(rest, 4);
    if (w.size() != 4 || !numbers(w, 0, 2, n) || w[2].size() != 1) return out;
    const char a = w[2][0];
    if (a != 'l' && a != 'r' && a != 'c') return out;
    if (w[3].empty()) return out;
    op.kind = DrawKind::kText;
    // The font is copied into the operation, so a later font command changes only the text after
    // it.
    op.x = n[0], op.y = n[1], op.align = a, op.face = face, op.size = size, op.text = std::string(w[3]);
  } else if (verb == "image") {
    const auto w = split(rest, 5);
    if (w.size() != 5 || !numbers(w, 0, 4, n) || w[4].empty() || n[2] <= 0 || n[3] <= 0) return out;
    op.kind = DrawKind::kImage;
    op.x = n[0], op.y = n[1], op.x2 = n[2], op.y2 = n[3], op.text = std::string(w[4]);
  } else if (verb == "font") {
    const auto w = split(rest, 2);
    const auto f = w.size() == 2 ? face_named(w[0]) : std::nullopt;
    const auto s = w.size() == 2 ? number(w[1]) : std::nullopt;
    // Both arguments are checked before either is stored, so a bad size leaves the old face in
    // force too.
    if (!f || !s || *s <= 0 || *s > 500) return out;
    face = *f, size = *s;
    out.what = Command::What::kFont;
    return out;
  } else if (verb == "meta") {
    const auto w = split(rest, 2);
    // Unlike the string of a text command, the value may be empty: "meta title " sets an empty
    // title.
    if (w.size() != 2) return out;
    if (w[0] != "title" && w[0] != "subject" && w[0] != "author" && w[0] != "creator") return out;
    out.what = Command::What::kMeta;
    out.key = std::string(w[0]);
    out.value = std::string(w[1]);
    return out;
  } else {
    return out;
  }
  out.what = Command::What::kDraw;
  return out;
}

// The byte scanner shared by the layout and the page counter. The sink
// takes put(line, column, byte), draw(Command) and end_page().
template <class Sink>
void scan(ScanState& s, std::string_view bytes, Sink& sink) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (s.escape) {
      case kAfterEsc:
        // "ESC ]" opens a drawing command; a group character opens a
        // parameterised sequence (PCL: parameters up to the upper-case
        // letter that ends it); anything else is the escape's one byte.
        s.escape = c == ']' ? kCommand : c >= 0x21 && c <= 0x2F ? kEscGroup : kText;
        s.command.clear();
        continue;
      // The byte after the group character is swallowed whatever it is; only later bytes can end
      // the sequence. In ESC & l 1 O, the l passes here, the 1 is skipped as a parameter and the O
      // returns to text.
      case kEscGroup: s.escape = kEscParams; continue;
      case kEscParams:
        if (c >= 0x40 && c <= 0x5E) s.escape = kText;
        continue;
      case kCommand:
      case kLongCommand:
        if (c == kBel) {
          if (s.escape == kCommand) sink.draw(s.command);
          s.escape = kText;
          s.command.clear();
          continue;
        }
        // A command of exactly 1024 bytes still fits; one byte more switches to kLongCommand,
        // which swallows the rest up to BEL without drawing.
        if (c != kEsc && c != '\r' && c != '\n' && c != '\f') {
          if (s.command.size() >= kMaxCommand)
            s.escape = kLongCommand;
          else if (s.escape == kCommand)
            s.command += static_cast<char>(c);
          continue;
        }
        // A command cut short is dropped; the byte that cut it counts.
        s.escape = kText;
        s.command.clear();
        // Leaves only this switch, so the byte goes on to the next one: a line feed still moves
        // down and an ESC opens a new sequence.
        break;
      default: break;
    }
    switch (c) {
      case kEsc: s.escape = kAfterEsc; continue;
      case '\r': s.column = 0; continue;
      case '\n': ++s.line; continue;
      case '\f':
        // Not conditional on anything being printed, so two form feeds in a row produce a blank
        // sheet.
        sink.end_page();
        s.line = s.column = 0;
        continue;
      // Goes to the next multiple of 8: column 3 becomes 8, and column 8 becomes 16.
      case '\t': s.column = (s.column / 8 + 1) * 8; continue;
      case '\b':
        if (s.column > 0) --s.column;
        continue;
      default:
        break;
    }
    // Other control bytes print nothing.
    if (c < 32 || c == 127) continue;
    // Blanks and characters past the edge only advance the column. A blank therefore neither marks
    // a sheet nor erases a character already in its cell.
    if (s.column < kSheetColumns && c != ' ') {
      // A line past the bottom of the sheet is the first of the next one.
      while (s.line >= kSheetLines) {
        sink.end_page();
        s.line -= kSheetLines;
      }
      sink.put(s.line, s.column, static_cast<char>(c));
    }
    ++s.column;
  }
}

// Builds the sheets of a document.
struct Layout {
  PrintedDocument doc;
  PrintedPage page;
  bool marked = false;
  Face face = Face::kMono;
  double size = 10;

  void put(int line, int column, char c) {
    if (static_cast<int>(page.lines.size()) <= line) page.lines.resize(static_cast<size_t>(line) + 1);
    std::string& l = page.lines[static_cast<size_t>(line)];
    // Skipped cells are filled with blanks; a second character in the same cell replaces the
    // first.
    if (static_cast<int>(l.size()) <= column) l.resize(static_cast<size_t>(column) + 1, ' ');
    l[static_cast<size_t>(column)] = c;
    marked = true;
  }
  void draw(std::string_view text) {
    Command c = read_command(text, face, size);
    if (c.what == Command::What::kDraw) {
      page.ops.push_back(std::move(c.op));
      marked = true;
    } else if (c.what == Command::What::kMeta) {
      DocumentInfo& i = doc.info;
      (c.key == "title"     ? i.title
       : c.key == "subject" ? i.subject
       : c.key == "author"  ? i.author
                            : i.creator) = c.value;
    }
  }
  void end_page() {
    for (std::string& l : page.lines) {
      const size_t end = l.find_last_not_of(' ');
      l.erase(end == std::string::npos ? 0 : end + 1);
    }
    while (!page.lines.empty() && page.lines.back().empty()) page.lines.pop_back();
    doc.pages.push_back(std::move(page));
    // The page was moved from, so it is made anew before the next sheet uses it. The document
    // information stays, as it belongs to the whole document.
    page = PrintedPage{};
    marked = false;
    face = Face::kMono;
    size = 10;
  }
};

// Counts sheets only; fonts and meta do not mark a sheet.
struct Counter {
  // References to the PageCounter's own fields, so the count outlives this short-lived sink.
  int& done;
  bool& marked;
  void put(int, int, char) { marked = true; }
  void draw(std::string_view text) {
    // A throwaway font is enough: the current font never decides whether a command draws.
    Face f = Face::kMono;
    double s = 10;
    if (read_command(text, f, s).what == Command::What::kDraw) marked = true;
  }
  void end_page() {
    ++done;
    marked = false;
  }
};

}  // namespace

PrintedDocument lay_out_document(std::string_view bytes) {
  ScanState s;
  Layout layout;
  scan(s, bytes, layout);
  if (layout.marked) layout.end_page();
  return std::move(layout.doc);
}

std::vector<PrintedPage> lay_out_pages(std::string_view bytes) { return lay_out_document(bytes).pages; }

void PageCounter::add(std::string_view bytes) {
  Counter c{done_, marked_};
  scan(scan_, bytes, c);
}

std::vector<std::string> text_cells(const PrintedPage& page) {
  std::vector<std::string> lines = page.lines;
  for (const DrawOp& op : page.ops) {
    if (op.kind != DrawKind::kText) continue;
    const double baseline = kGridTop + 7;  // of the grid's first line
    // The first baseline is at 18 + 7 = 25 points and lines are 9 apart, so y = 34 gives row 1.
    const long row = std::lround((op.y - baseline) / kGridLine);
    long col = std::lround((op.x - kGridLeft) / kGridColumn);
    const long len = static_cast<long>(op.text.size());
    // With the anchor at column 10, four right-aligned characters fill columns 6 to 9; five
    // centred ones start at column 8.
    if (op.align == 'r') col -= len;
    if (op.align == 'c') col -= len / 2;
    if (row < 0 || row >= kSheetLines) continue;
    // Text that would start left of the grid is shifted to column 0, while text running over the
    // right edge is cut below.
    col = std::max(0L, col);
    const size_t r = static_cast<size_t>(row);
    if (lines.size() <= r) lines.resize(r + 1);
    if (col >= kSheetColumns) continue;
    std::string& l = lines[r];
    const size_t from = static_cast<size_t>(col), n = static_cast<size_t>(std::min(len, kSheetColumns - col));
    // Padding first makes the target cells exist for the test and the replace. Text placed by an
    // earlier operation also blocks them, so the first one wins.
    if (l.size() < from + n) l.resize(from + n, ' ');
    // Only into blank cells: the grid's text is never covered.
    if (l.find_first_not_of(' ', from) < from + n) continue;
    l.replace(from, n, op.text, 0, n);
  }
  for (std::string& l : lines) {
    const size_t end = l.find_last_not_of(' ');
    l.erase(end == std::string::npos ? 0 : end + 1);
  }
  return lines;
}

std::string pages_text(const std::vector<PrintedPage>& pages) {
  std::string out;
  for (size_t i = 0; i < pages.size(); ++i) {
    // The form feed goes between sheets, so none follows the last.
    if (i) out += '\f';
    for (const std::string& l : pages[i].lines) {
      for (unsigned char c : l) append_cp437_utf8(out, c);
      out += '\n';
    }
  }
  return out;
}

}  // namespace plat
