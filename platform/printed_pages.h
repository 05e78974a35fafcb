// The pages that a printer makes of the bytes it is sent, for devices that
// draw the pages themselves (the PDF device) and for the print preview. A
// plain line printer model: printable code page 437 bytes go into cells,
// carriage return goes back to the first column, line feed goes down a
// line, form feed ends the page, escape sequences and other control bytes
// print nothing. The paper is US Letter at 8 lines and 16.67 characters per
// inch, as the shipped laser printer is set up; the grid of cells starts a
// quarter inch from the top and left edges and ends a quarter inch from the
// bottom and right edges, so the 84 x 103 page image of the print program
// fits with nothing near an edge.
//
// Beside the text the bytes may carry drawing commands for the PDF device:
//
//     ESC ']' VERB ' ' ARGUMENTS BEL          (1B 5D ... 07)
//
// arguments separated by single blanks, numbers in points (1/72 inch,
// decimal, optional fraction) from the top-left corner of the sheet:
//     line X1 Y1 X2 Y2 W        a black line of width W
//     box X Y W H LW            a rectangle outline, line width LW
//     fill X Y W H G            a filled rectangle, grey G (0 black .. 1 white)
//     font FACE SIZE            face of the following text: mono sans
//                               sans-bold serif serif-bold serif-italic
//                               (mono 10 at the start of every page)
//     text X Y ALIGN STRING     STRING with its baseline at Y; ALIGN l, r, c
//     image X Y W H PATH        the image file PATH (a DOS path) fitted into
//                               the box, keeping its proportions, centred
//     meta KEY STRING           document information: title subject author creator
// The last argument of text, image and meta is the rest of the command.
// A command that is malformed (unknown verb, bad numbers, a CR, LF, FF or
// ESC before the BEL) is dropped: it never prints as text and never fails.
// Drawing commands belong to the page on which they appear; a page that
// holds only drawing commands is still a page.
//
// This is a pure core: bytes in, pages out, no I/O.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr int kSheetLines = 84;     // 10.5 inch at 8 lines per inch
inline constexpr int kSheetColumns = 133;  // 8 inch at 16.67 characters per inch

// The sheet, in points, and where its grid of cells sits.
inline constexpr double kSheetWidth = 612;  // US Letter
inline constexpr double kSheetHeight = 792;
inline constexpr double kGridLeft = 18;  // a quarter inch
inline constexpr double kGridTop = 18;
inline constexpr double kGridColumn = 72.0 / 16.67;
inline constexpr double kGridLine = 72.0 / 8;

enum class DrawKind : uint8_t { kLine, kBox, kFill, kText, kImage };
enum class Face : uint8_t { kMono, kSans, kSansBold, kSerif, kSerifBold, kSerifItalic };

// One drawing command of a page, its font resolved.
struct DrawOp {
  DrawKind kind = DrawKind::kLine;
  double x = 0, y = 0;    // line: start; box, fill, image: top-left corner; text: anchor on the baseline
  double x2 = 0, y2 = 0;  // line: end; box, fill, image: width and height
  double value = 0;       // line and box: line width; fill: grey
  char align = 'l';       // text: 'l', 'r', 'c'
  Face face = Face::kMono;
  double size = 10;  // text: font size in points
  std::string text;  // text: code page 437 bytes; image: the DOS path
  bool operator==(const DrawOp&) const = default;
};

// One printed sheet: its lines of code page 437 bytes, trailing blanks cut
// (lines below the last printed one are not kept), and its drawing commands
// in the order they came.
struct PrintedPage {
  std::vector<std::string> lines;
  std::vector<DrawOp> ops;
  bool operator==(const PrintedPage&) const = default;
};

// Document information from "meta" commands (the last one of a key wins).
struct DocumentInfo {
  std::string title, subject, author, creator;
  bool operator==(const DocumentInfo&) const = default;
};

struct PrintedDocument {
  std::vector<PrintedPage> pages;
  DocumentInfo info;
};

// The sheets that the bytes fill. A form feed ends a sheet; the bytes after
// the last form feed make one more sheet only when they print or draw
// something. A line past the bottom of a sheet starts the next one;
// characters past the right edge are lost, as on paper. Nothing printed:
// no sheets.
PrintedDocument lay_out_document(std::string_view bytes);
std::vector<PrintedPage> lay_out_pages(std::string_view bytes);

// Where the reading of a byte stream stands between two pieces of it.
struct ScanState {
  int line = 0, column = 0;
  int escape = 0;       // 0 text; else where the scanner is in an escape sequence or a command
  std::string command;  // the drawing command being read
};

// Counts the sheets of a byte stream as it is written, by the same rules
// as lay_out_document, without keeping the bytes: for the message that says
// how many pages a run printed, on any printer.
class PageCounter {
 public:
  void add(std::string_view bytes);
  // Sheets so far, the one being filled included when it printed something.
  int pages() const { return done_ + (marked_ ? 1 : 0); }

 private:
  ScanState scan_;
  int done_ = 0;
  bool marked_ = false;  // the current sheet holds something
};

// The sheet's text as lines of cells, for a text view of it (the print
// preview): the grid's text, and the text of its "text" commands in the
// cells nearest to where they are drawn, when all those cells are blank.
std::vector<std::string> text_cells(const PrintedPage& page);

// The sheet's lines as UTF-8 text, one "\n" after each line, sheets
// separated by a form feed: what a text extractor reading the PDF gives.
std::string pages_text(const std::vector<PrintedPage>& pages);

}  // namespace plat
