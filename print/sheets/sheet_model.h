// The neutral page model of the report's sheets (the form page on plain
// paper, the letter of transmittal, the addendum, the photo pages, the
// invoice and the custom section): what goes where on a page, in the units
// of the printers' page grid, 84 rows of 103 columns (8 lines and 16.67
// characters per inch, row 0 is the first printed line). The layout core
// (sheet_layout.h) fills it; one renderer per printer kind
// (sheet_render.h) turns it into the bytes a "B" command copies.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

inline constexpr int kRows = 84;
inline constexpr int kCols = 103;

// The printer kinds, by the printer definition's type text (the PAK
// variable LTYPE): "TEXT", "PCL5", "ESCP", "FILE", "PDF".
enum class Kind : uint8_t { kText, kPcl5, kEscp, kFile, kPdf };
std::optional<Kind> kind_from_type(std::string_view ltype);
// Character printers place everything in whole cells; the PDF device draws.
inline bool cell_kind(Kind k) { return k != Kind::kPdf; }

// How a text is set. In cells every style is one character per cell; the
// PDF renderer picks a face and size for each.
enum class Style : uint8_t {
  kGrid,     // a form value, exactly in its grid cells (mono at the grid's pitch)
  kLabel,    // a small caption beside or above a value
  kBody,     // running text of the letter and the invoice
  kBold,     // emphasised running text
  kMono,     // addendum lines: fixed pitch, so that tab columns stay aligned
  kHeading,  // a section heading
  kTitle,    // the title of a sheet
  kSmall,    // running heads and footings
};
enum class Align : uint8_t { kLeft, kRight, kCentre };

// A text with its baseline in row `row`; `col` is where it starts (left),
// ends (right, exclusive) or its middle (centre). Texts are code page 437.
struct Text {
  double row = 0;
  double col = 0;
  std::string text;
  Style style = Style::kBody;
  Align align = Align::kLeft;
};

// A straight line. In cells: a horizontal rule occupies the cells of row
// row1 from col1 to col2 - 1, a vertical one the cells of column col1 from
// row1 to row2 - 1. For the PDF the numbers are cell edges (row 3 is the top
// edge of row 3).
struct Rule {
  double row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  double weight = 0.5;  // points, for the PDF
  bool twin = false;    // a double rule in cells
};

// A rectangle. In cells its border occupies rows row .. row + rows - 1 and
// columns col .. col + cols - 1; for the PDF it is drawn on those edges.
struct Frame {
  double row = 0, col = 0, rows = 0, cols = 0;
  double weight = 0.5;
  double grey = -1;  // PDF: filled in this grey (0 black .. 1 white) before the border; -1 none
  bool border = true;
};

// A photo slot: the PDF draws the image fitted into the frame; the other
// printers a framed box with the file name.
struct Photo {
  double row = 0, col = 0, rows = 0, cols = 0;
  std::string dos_path;  // empty: no photo for this slot
  std::string name;      // the file's name, for the box
};

struct Page {
  std::vector<Frame> frames;  // drawn first
  std::vector<Rule> rules;
  std::vector<Photo> photos;
  std::vector<Text> texts;  // drawn last
};

// A sheet: one or more pages (the PDF device names the document itself,
// after the report and its client).
struct Sheet {
  std::vector<Page> pages;
};

}  // namespace sheet

namespace sheet {

// How the PDF sets each style: a face of the printing seam's font command
// and a size in points. The layout core measures with the same table.
struct PdfFace {
  const char* face;
  double size;
};
PdfFace pdf_face(Style s);

// The PDF page grid: column c and row r of the model lie at
// x = kPdfLeft + kPdfColumn * (c + kPdfColumnOffset), top edge
// y = kPdfTop + kPdfRow * r; a text's baseline is kPdfBaseline below its
// row's top edge. The offset centres the 103 columns on the sheet.
inline constexpr double kPdfColumn = 72.0 / 16.67;
inline constexpr double kPdfRow = 9.0;
inline constexpr double kPdfLeft = 18.0;
inline constexpr double kPdfTop = 18.0;
inline constexpr double kPdfBaseline = 7.0;
inline constexpr int kPdfColumnOffset = 15;

}  // namespace sheet
