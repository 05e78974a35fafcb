/*
 * Turns a library image into paged text for a printer. print_library_text decodes the documents
 * with read_all, wraps their texts with wrap_paragraph and passes the lines to a Pager, which
 * counts them and puts in the form feeds.
 */
#include "shared/library_print.h"

#include <algorithm>

#include "shared/library_file.h"

namespace lib {

std::vector<std::string> wrap_paragraph(std::string_view text, int width) {
  std::vector<std::string> out;
  const size_t w = static_cast<size_t>(std::max(width, 1));
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    size_t take = std::min(w, text.size() - at);
    if (at + take < text.size()) {
      // Looks one character past the width, so a word that ends exactly there stays whole: "one
      // two three" at width 7 gives "one two" and "three".
      const size_t blank = text.substr(at, take + 1).find_last_of(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    std::string_view line = text.substr(at, take);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    out.emplace_back(line);
    at += take;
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
      std::vector<std::string> para = wrap_paragraph(text, format.width - static_cast<int>(indent.size()));
      // Keeps an empty or all-blank text as a blank line.
      if (para.empty()) para.emplace_back();
      lines.insert(lines.end(), para.begin(), para.end());
    }
    if (lines.empty()) lines.emplace_back();
    // The extra line is the blank one after the document.
    p.keep(static_cast<int>(lines.size()) + 1);
    for (size_t i = 0; i < lines.size(); ++i) p.put((i == 0 ? number + " " : indent) + lines[i]);
    p.put("");
  }
  p.out += '\f';
  return p.out;
}

}  // namespace lib
