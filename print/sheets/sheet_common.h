// Small parts that the sheets' layouts share (the layout core's own; not
// for the renderers).
#pragma once
#include <string>
#include <string_view>

#include "print/sheets/sheet_layout.h"

namespace sheet {

// A text with each run of blanks made one blank.
std::string single_spaced(std::string_view text);
// A field's value, trimmed.
std::string value_of(const Input& in, int screen, int index);
// A text on the page; nothing for an empty text.
void add_text(Page& p, double row, double col, std::string text, Style style, Align align);
// The text cut to a width.
std::string fit(std::string_view text, double width, Style style, Kind kind);
// A horizontal rule across columns col1 .. col2 in row `row`.
void add_rule(Page& p, Kind kind, double row, double col1, double col2, double weight, bool twin);
// The stationery heading (firm name, type, address, phone) from row 2 and a
// rule under it; the first free row after it.
int firm_heading(Page& p, const Input& in, Kind kind);
// The rule and the footing text (the firm's line) at the foot of a page,
// with a text on the right ("Page 1 of 2").
void footing(Page& p, const Input& in, Kind kind, const std::string& right);
// A sheet's title, the client, the client file no. and the property's
// address; the first free row after it.
int running_head(Page& p, const Input& in, Kind kind, const std::string& title);

}  // namespace sheet
