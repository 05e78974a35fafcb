// A library or block file as printed text: every document with its number,
// each text line by line as written, long lines wrapped, pages ended by form feeds.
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

// The printed lines of a text: one per stored line (line breaks CR LF, or a
// lone CR or LF), its leading blanks kept, so that paragraphs, blank lines
// and columns print as they were written. Only a line longer than width is
// broken, at blanks (a word longer than a line is cut). An empty text is
// one empty line.
std::vector<std::string> print_lines(std::string_view text, int width);

}  // namespace lib
