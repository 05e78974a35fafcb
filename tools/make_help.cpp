// make_help: builds the help file FORM.HLP from its text source.
//
//   make_help SOURCE OUTPUT
//
// The help file is a row of pages of 4008 bytes: 8 bytes that the viewer
// does not read ("HELP" and the page number in four digits), then a screen
// image of 25 rows x 80 cells, each a character byte and a colour index.
//
// Source format (one page after another, pages numbered from 0 without gaps):
//   ## comment             a line starting with "##" is left out
//   == N Title             starts page N with its title
//   any other line         the next row of the page's text (21 rows at most,
//                          76 characters each, shown from column 2)
//   ---                    a divider across the page's frame
// Inside a text row, markers switch the colour of what follows:
//   {text} plain text, {key} keys, {head} headings, {label} field labels,
//   {value} typed values, {mark} empty cells and marks, {N} colour index N;
//   "{{" is a "{". Every row starts in {text}.
// and {@N} goes on at column N of the row's text (blanks up to it), so that
// columns line up whatever markers the text before them holds.
// Each page is framed (rows 1-23) with its title on the frame, the form's
// name on row 0 and the viewer's keys on row 24.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 25, kCols = 80;
constexpr int kPageBytes = 4008;
constexpr int kHeaderBytes = 8;
constexpr int kFirstTextRow = 2, kLastTextRow = 22;
constexpr int kTextCol = 2, kTextWidth = 76;

// Colour indices of the suite.
constexpr uint8_t kTitleColour = 0, kKeyColour = 1, kFrameColour = 3, kLabelColour = 4, kHeadColour = 5,
                  kMarkColour = 6, kValueColour = 7, kPlainColour = 11;

// Code page 437 single-line box characters.
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kHoriz = 196, kVert = 179, kTeeRight = 195, kTeeLeft = 180;

constexpr int kFrameTop = 1, kFrameBottom = 23;
constexpr const char* kFormName = "ERC CONDOMINIUM ADDENDUM (ERCCA)";
constexpr const char* kFooter = "PgUp/PgDn or Up/Down: other help pages     Any other key: back to work";

const std::map<std::string, uint8_t> kColourNames = {
    {"text", kPlainColour}, {"key", kKeyColour},     {"head", kHeadColour},
    {"label", kLabelColour}, {"value", kValueColour}, {"mark", kMarkColour},
};

struct Cell {
  uint8_t ch = ' ';
  uint8_t colour = kPlainColour;
};

struct Page {
  int number = -1;
  std::string title;
  std::array<std::array<Cell, kCols>, kRows> cells{};
  int next_row = kFirstTextRow;
};

struct SourceError {
  int line;
  std::string message;
};

void put(Page& p, int row, int col, const std::string& text, uint8_t colour) {
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < kCols; ++i)
    p.cells[row][col + i] = Cell{static_cast<uint8_t>(text[i]), colour};
}

void frame(Page& p) {
  for (int c = 1; c < kCols - 1; ++c) {
    p.cells[kFrameTop][c] = {kHoriz, kFrameColour};
    p.cells[kFrameBottom][c] = {kHoriz, kFrameColour};
  }
  for (int r = kFrameTop + 1; r < kFrameBottom; ++r) {
    p.cells[r][0] = {kVert, kFrameColour};
    p.cells[r][kCols - 1] = {kVert, kFrameColour};
  }
  p.cells[kFrameTop][0] = {kTopLeft, kFrameColour};
  p.cells[kFrameTop][kCols - 1] = {kTopRight, kFrameColour};
  p.cells[kFrameBottom][0] = {kBottomLeft, kFrameColour};
  p.cells[kFrameBottom][kCols - 1] = {kBottomRight, kFrameColour};
}

int centred(const std::string& text) { return (kCols - static_cast<int>(text.size())) / 2; }

// A page's fixed parts: the form's name, the frame with the title, the footer.
void decorate(Page& p) {
  put(p, 0, 24, kFormName, kTitleColour);
  frame(p);
  const std::string title = " " + p.title + " ";
  put(p, kFrameTop, centred(title), title, kTitleColour);
  put(p, 24, centred(kFooter), kFooter, kHeadColour);
}

void divider(Page& p, int row) {
  p.cells[row][0] = {kTeeRight, kFrameColour};
  for (int c = 1; c < kCols - 1; ++c) p.cells[row][c] = {kHoriz, kFrameColour};
  p.cells[row][kCols - 1] = {kTeeLeft, kFrameColour};
}

// One text row with its colour markers.
void text_row(Page& p, const std::string& line, int line_no) {
  if (p.next_row > kLastTextRow)
    throw SourceError{line_no, "page " + std::to_string(p.number) + " has more than " +
                                   std::to_string(kLastTextRow - kFirstTextRow + 1) + " rows"};
  const int row = p.next_row++;
  if (line == "---") {
    divider(p, row);
    return;
  }
  uint8_t colour = kPlainColour;
  int col = kTextCol;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '{' && i + 1 < line.size() && line[i + 1] == '{') {
      ++i;
    } else if (c == '{') {
      const size_t end = line.find('}', i);
      if (end == std::string::npos) throw SourceError{line_no, "colour marker without \"}\""};
      const std::string name = line.substr(i + 1, end - i - 1);
      const auto number = [&](const std::string& digits) {
        return !digits.empty() && digits.size() <= 2 && digits.find_first_not_of("0123456789") == std::string::npos;
      };
      if (name.size() > 1 && name[0] == '@' && number(name.substr(1))) {
        const int target = kTextCol + std::stoi(name.substr(1));
        if (target < col || target > kTextCol + kTextWidth)
          throw SourceError{line_no, "column " + name.substr(1) + " lies behind the text or past the row"};
        while (col < target) p.cells[row][col++] = Cell{' ', colour};
        i = end;
        continue;
      }
      if (auto it = kColourNames.find(name); it != kColourNames.end()) {
        colour = it->second;
      } else if (number(name) && std::stoi(name) <= 15) {
        colour = static_cast<uint8_t>(std::stoi(name));
      } else {
        throw SourceError{line_no, "unknown colour \"" + name + "\""};
      }
      i = end;
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
      throw SourceError{line_no, "only printable ASCII characters can be shown"};
    if (col >= kTextCol + kTextWidth)
      throw SourceError{line_no, "row longer than " + std::to_string(kTextWidth) + " characters"};
    p.cells[row][col++] = Cell{static_cast<uint8_t>(c), colour};
  }
}

std::vector<Page> parse(std::istream& in) {
  std::vector<Page> pages;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("##", 0) == 0) continue;
    if (line.rfind("==", 0) == 0) {
      std::istringstream head(line.substr(2));
      int number = -1;
      if (!(head >> number)) throw SourceError{line_no, "page header is \"== number title\""};
      std::string title;
      std::getline(head >> std::ws, title);
      if (number != static_cast<int>(pages.size()))
        throw SourceError{line_no, "page " + std::to_string(number) + " out of order: expected page " +
                                       std::to_string(pages.size())};
      if (title.empty() || static_cast<int>(title.size()) > kCols - 4)
        throw SourceError{line_no, "page title missing or too long"};
      Page p;
      p.number = number;
      p.title = title;
      decorate(p);
      pages.push_back(p);
      continue;
    }
    if (pages.empty()) {
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      throw SourceError{line_no, "text before the first page header"};
    }
    text_row(pages.back(), line, line_no);
  }
  if (pages.empty()) throw SourceError{line_no, "no pages"};
  return pages;
}

std::string image(const std::vector<Page>& pages) {
  std::string out;
  out.reserve(pages.size() * kPageBytes);
  for (const Page& p : pages) {
    char header[kHeaderBytes + 1];
    std::snprintf(header, sizeof header, "HELP%04u", static_cast<unsigned>(p.number) % 10000u);
    out.append(header, kHeaderBytes);
    for (const auto& row : p.cells)
      for (const Cell& c : row) {
        out.push_back(static_cast<char>(c.ch));
        out.push_back(static_cast<char>(c.colour));
      }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_help SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_help: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string bytes;
  try {
    bytes = image(parse(in));
  } catch (const SourceError& e) {
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], e.line, e.message.c_str());
    return 1;
  }
  // Written under a temporary name first so that a failed build never
  // leaves half a help file behind.
  const std::string out_name = argv[2];
  const std::string tmp_name = out_name + ".tmp";
  {
    std::ofstream out(tmp_name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();  // a failed flush counts as a failed write
    if (!out) {
      std::fprintf(stderr, "make_help: cannot write %s\n", tmp_name.c_str());
      std::remove(tmp_name.c_str());
      return 1;
    }
  }
  if (std::rename(tmp_name.c_str(), out_name.c_str()) != 0) {
    std::fprintf(stderr, "make_help: cannot write %s\n", out_name.c_str());
    std::remove(tmp_name.c_str());
    return 1;
  }
  return 0;
}
