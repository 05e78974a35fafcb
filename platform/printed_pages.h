// The pages that a printer makes of the bytes it is sent, for devices that
// draw the pages themselves (the PDF device). A plain line printer model:
// printable code page 437 bytes go into cells, carriage return goes back to
// the first column, line feed goes down a line, form feed ends the page,
// escape sequences and other control bytes print nothing. The paper is US Letter at 8 lines and
// 16.67 characters per inch, as the shipped laser printer is set up: the
// 84 x 103 page image of the print program fits with room to spare.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr int kSheetLines = 88;     // 11 inch at 8 lines per inch
inline constexpr int kSheetColumns = 137;  // 8.5 inch less 1/4 inch margins at 16.67 per inch

// One printed sheet: its lines of code page 437 bytes, trailing blanks cut.
// Lines below the last printed one are not kept.
struct PrintedPage {
  std::vector<std::string> lines;
};

// The sheets that the bytes fill. A form feed ends a sheet; the bytes after
// the last form feed make one more sheet only when they print something.
// A line past the bottom of a sheet starts the next one; characters past
// the right edge are lost, as on paper. Nothing printed: no sheets.
std::vector<PrintedPage> lay_out_pages(std::string_view bytes);

// The sheet's lines as UTF-8 text, one "\n" after each line, sheets
// separated by a form feed: what a text extractor reading the PDF gives.
std::string pages_text(const std::vector<PrintedPage>& pages);

// Writes the sheets as a PDF file at a host path: Letter paper, DejaVu Sans
// Mono fitted to the columns, a fixed creation date so that the same bytes
// give the same file. An existing file is replaced. False with the reason
// in why.
[[nodiscard]] bool write_pdf(const std::vector<PrintedPage>& pages, const std::string& host_path, std::string& why);

}  // namespace plat
