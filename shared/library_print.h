// A library or block file as printed text: every document with its number,
// one text per paragraph, wrapped to the page, pages ended by form feeds.
// Data in, bytes out; the document printer sends them to the printer.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lib {

struct PageFormat {
  int width = 78;  // characters per line
  int lines = 60;  // lines per page
};

// The printed form of one library under a heading with its name. Lines end
// with CR LF; every page but the last ends with a form feed, the last too.
std::string print_library_text(std::span<const uint8_t> file, std::string_view name, const PageFormat& format = {});

// A text broken into lines of at most width characters at blanks (a word
// longer than a line is cut).
std::vector<std::string> wrap_paragraph(std::string_view text, int width);

}  // namespace lib
