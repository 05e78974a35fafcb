// Bytes sent to a printer into the sheets they fill.
#include "platform/printed_pages.h"

#include "platform/cp437.h"

namespace plat {

namespace {

// The lines of a sheet; none until a character is put on it.
struct Sheet {
  std::vector<std::string> lines;

  void put(int line, int column, char c) {
    if (static_cast<int>(lines.size()) <= line) lines.resize(static_cast<size_t>(line) + 1);
    std::string& l = lines[static_cast<size_t>(line)];
    if (static_cast<int>(l.size()) <= column) l.resize(static_cast<size_t>(column) + 1, ' ');
    l[static_cast<size_t>(column)] = c;
  }
};

PrintedPage finish(Sheet& s) {
  PrintedPage p;
  for (std::string& l : s.lines) {
    size_t end = l.find_last_not_of(' ');
    l.erase(end == std::string::npos ? 0 : end + 1);
  }
  while (!s.lines.empty() && s.lines.back().empty()) s.lines.pop_back();
  p.lines = std::move(s.lines);
  s = Sheet{};
  return p;
}

}  // namespace

std::vector<PrintedPage> lay_out_pages(std::string_view bytes) {
  std::vector<PrintedPage> pages;
  Sheet sheet;
  int line = 0, column = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 27) {
      // An escape sequence prints nothing: a parameterised one (PCL: a group
      // character, then parameters up to the upper-case letter that ends
      // it), or the escape and the one byte after it.
      if (i + 1 < bytes.size() && bytes[i + 1] >= 0x21 && bytes[i + 1] <= 0x2F) {
        i += 2;
        while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x5E)) ++i;
      } else {
        ++i;
      }
      continue;
    }
    switch (c) {
      case '\r':
        column = 0;
        continue;
      case '\n':
        if (++line >= kSheetLines) {
          pages.push_back(finish(sheet));
          line = 0;
        }
        continue;
      case '\f':
        pages.push_back(finish(sheet));
        line = column = 0;
        continue;
      case '\t':
        column = (column / 8 + 1) * 8;
        continue;
      case '\b':
        if (column > 0) --column;
        continue;
      default:
        break;
    }
    // Other control bytes (and escape sequences' introducer) print nothing.
    if (c < 32 || c == 127) continue;
    if (column < kSheetColumns && c != ' ') sheet.put(line, column, static_cast<char>(c));
    ++column;
  }
  if (!sheet.lines.empty()) pages.push_back(finish(sheet));
  return pages;
}

std::string pages_text(const std::vector<PrintedPage>& pages) {
  std::string out;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i) out += '\f';
    for (const std::string& l : pages[i].lines) {
      for (unsigned char c : l) append_cp437_utf8(out, c);
      out += '\n';
    }
  }
  return out;
}

}  // namespace plat
