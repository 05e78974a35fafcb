// The renderers of the sheets' pages: one per printer kind, each turning the
// neutral page model into the bytes the printer takes (the file a PAK "B"
// line copies into the print run).
//   TEXT  plain text, CP437 with frames and rules as + - | =, CR LF lines
//   PCL5  text in the PC-8 symbol set, rules and frames as PCL filled
//         rectangles, CR LF
//   ESCP  text in the PC437 table with its frame characters, CR LF
//   FILE  UTF-8 text with the box drawing characters, LF lines
//   PDF   the grid text of the form's values, everything else as the PDF
//         device's drawing commands (ESC ] verb args BEL)
// Every page ends with a form feed.
#pragma once
#include <string>

#include "print/sheets/sheet_model.h"

namespace sheet {

std::string render(const Sheet& sheet, Kind kind);

// The left margin (in columns) a character printer's sheets start with, as
// the shipped printer definitions give their pages.
int cell_margin(Kind kind);

}  // namespace sheet
