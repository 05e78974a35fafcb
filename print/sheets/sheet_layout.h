// The layout core of the report's sheets: the report's values, the addendum
// lines, the letter template and the photo list in, pages of the neutral
// model (sheet_model.h) out. No file is read here; main_sheets.cpp is the
// shell that gathers the input.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/pages/page_map.h"
#include "print/sheets/sheet_model.h"

namespace form {
class FormDef;
}

namespace sheet {

// --- the addendum file ------------------------------------------------------
inline constexpr uint8_t kParagraphEnd = 0x01;  // line flags
inline constexpr uint8_t kRulerLine = 0x10;

struct AddendumLine {
  std::string text;
  uint8_t flags = 0;
};
struct AddendumSection {
  std::string key;    // "1", "C-1-14", ...
  std::string title;  // "1. <Beginning Addenda>", "C. Other fees", ...
  std::vector<AddendumLine> lines;
};
// The seven sections of the form, in print order, with their titles.
struct SectionName {
  const char* key;
  const char* title;  // the heading on the addendum sheet
};
extern const std::array<SectionName, 7> kAddendumSections;
// The sections of an addendum file's bytes (format version 1 or 2), always
// seven; a section that is missing or cut short keeps the lines read.
std::vector<AddendumSection> parse_addendum(std::span<const uint8_t> bytes);
// The lines of a section that print: ruler lines left out, trailing empty
// lines dropped; empty when the section holds no text.
std::vector<std::string> printed_lines(const AddendumSection& s);

// --- photos -----------------------------------------------------------------
// A file name that is a photo: .JPG, .JPEG or .PNG in any letter case.
bool is_photo_name(std::string_view name);
// Natural order of names: digit runs compare as numbers (IMG_2 before
// IMG_10), letters without regard to case.
bool natural_less(std::string_view a, std::string_view b);

struct PhotoFile {
  std::string dos_path;
  std::string name;
};

// --- the input of every sheet -----------------------------------------------
struct Input {
  const form::FormDef* def = nullptr;  // the report's values
  page::FormatEnv env;                 // value formats of the page map
  std::vector<std::string> work;       // print work file lines (line 1 first)
  std::vector<AddendumSection> addendum;
  std::vector<PhotoFile> photos;                       // in the order they fill the photo slots
  std::array<std::vector<std::string>, 3> photo_text;  // photo text file lines per page, when read
  std::string letter_template;                         // the letter body (placeholders in braces)
  std::string report_name;                             // SMITH
};

// A work file line (1-195); "" when there is none.
std::string work_line(const Input& in, int line);

// Photo page n (1-3): prints when it has content and a layout; how many
// photo slots it has (0 for stationery).
bool photo_page_prints(const form::FormDef& def, int n);
int photo_slots(const form::FormDef& def, int n);
bool photo_large(const form::FormDef& def, int n);  // 4.0 x 6.0 inch photos

// --- the sheets --------------------------------------------------------------
// Page 1 on plain paper: the form's title, sections, labels, boxes and
// rules around the values, which stay where the page map puts them (the
// whole map shifted down: image row r prints on page row r - 1 + kFormShift).
inline constexpr int kFormShift = 3;
Sheet form_page(const Input& in, Kind kind);
// Every addendum section that holds text, under its heading, with a running
// head and "Page n of m"; no pages when the addendum is empty.
Sheet addendum_sheets(const Input& in, Kind kind);
Sheet letter(const Input& in, Kind kind);
Sheet invoice(const Input& in, Kind kind);
// Photo page n (1-3); no pages when it does not print.
Sheet photo_page(const Input& in, Kind kind, int n);
// Section G with its labels; no pages when no field is defined.
Sheet custom_section(const Input& in, Kind kind);

// The letter body: the template's paragraphs (blank lines between them,
// lines starting with ";" left out) with the placeholders filled in.
std::vector<std::string> letter_paragraphs(const Input& in);
// Placeholder {NAME} -> its value from the report; unknown names stay.
std::string fill_placeholders(std::string_view text, const Input& in);

// Width of a text in grid columns as the PDF sets it in a style (a close
// upper estimate of the DejaVu faces); in cells its length.
double text_width(std::string_view text, Style style, Kind kind);
// Words wrapped into lines no wider than width columns.
std::vector<std::string> wrap_words(std::string_view text, double width, Style style, Kind kind);

}  // namespace sheet
