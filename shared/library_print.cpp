#include "shared/library_print.h"

#include <algorithm>

#include "shared/library_file.h"

namespace lib {

namespace {

// One stored line, in pieces of at most w characters broken at blanks; the
// blanks it starts with stay, those at a break go.
void wrap_line(std::string_view line, size_t w, std::vector<std::string>& out) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  size_t at = 0;
  do {
    if (at > 0)
      while (at < line.size() && line[at] == ' ') ++at;
    size_t take = std::min(w, line.size() - at);
    if (at + take < line.size()) {
      // A break inside the blanks that start the line would print them alone.
      const size_t lead = at == 0 ? line.find_first_not_of(' ') : 0;
      const size_t blank = line.substr(at, take + 1).find_last_of(' ');
      if (blank != std::string_view::npos && blank > lead) take = blank;
    }
    std::string_view piece = line.substr(at, take);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    out.emplace_back(piece);
    at += take;
  } while (at < line.size() && line.find_first_not_of(' ', at) != std::string_view::npos);
}

}  // namespace

std::vector<std::string> print_lines(std::string_view text, int width) {
  std::vector<std::string> out;
  const size_t w = static_cast<size_t>(std::max(width, 1));
  // A line break that ends the text ends its last line; it starts no other.
  if (text.ends_with("\r\n"))
    text.remove_suffix(2);
  else if (text.ends_with('\r') || text.ends_with('\n'))
    text.remove_suffix(1);
  size_t at = 0;
  for (;;) {
    const size_t end = text.find_first_of("\r\n", at);
    wrap_line(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), w, out);
    if (end == std::string_view::npos) break;
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

namespace {
struct Pager {
  const PageFormat& format;
  std::string out;
  int line = 0;
  void put(std::string_view text) {
    // The page breaks when a further line arrives, not when the page fills, so a full last page is
    // not followed by an empty one.
    if (line >= format.lines) {
      out += '\f';
      line = 0;
    }
    out.append(text);
    out += "\r\n";
    ++line;
  }
  // Keeps a block of n lines on one page when it fits on a page at all.
  void keep(int n) {
    if (line > 0 && n <= format.lines && line + n > format.lines) {
      out += '\f';
      line = 0;
    }
  }
};
}  // namespace

std::string print_library_text(std::span<const uint8_t> file, std::string_view name, const PageFormat& format) {
  Pager p{format, {}, 0};
  const std::vector<Document> docs = read_all(file);
  p.put(std::string(name) + " - " + std::to_string(docs.size()) + (docs.size() == 1 ? " document" : " documents"));
  p.put("");
  for (size_t n = 0; n < docs.size(); ++n) {
    const std::string number = std::to_string(n + 1) + ":";
    const std::string indent(number.size() + 1, ' ');
    std::vector<std::string> lines;
    for (const std::string& text : docs[n]) {
      const std::vector<std::string> para = print_lines(text, format.width - static_cast<int>(indent.size()));
      lines.insert(lines.end(), para.begin(), para.end());
    }
    if (lines.empty()) lines.emplace_back();
    p.keep(static_cast<int>(lines.size()) + 1);
    for (size_t i = 0; i < lines.size(); ++i) p.put((i == 0 ? number + " " : indent) + lines[i]);
    p.put("");
  }
  p.out += '\f';
  return p.out;
}

}  // namespace lib
