// Page mapping: the page map of the form's page 1 (which field goes on which
// row and columns of the printed page, and how it is formatted), the page
// image of 85 rows by 105 columns that mappage() builds from it, the value
// formats, word wrap over continuation records, and the page printer that
// sends the image through the printer output with the printer definition's
// margins and control commands. Also the paper alignment dialogue.
//
// The core (format_value, mapstring, map_page, page_last_row, row_output)
// takes data and returns data; print_page() and the alignment are the shell.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace form { class FormDef; struct FieldRecord; }
namespace num { struct NumberText; }
namespace run { struct PrintRun; }

namespace page {

inline constexpr int kRows = 85;        // rows 0-84; row 0 is never printed
inline constexpr int kCols = 105;       // columns 0-104; column 0 is never printed
inline constexpr int kMaxCol = 102;     // last column a map record may use
inline constexpr int kPrintCols = 103;  // columns 1-103 are printed
inline constexpr int kPageSlots = 21;   // page[1..20]
inline constexpr size_t kFormatBuffer = 103;

enum Format : uint8_t {
  kAsIs = 0,
  kContinuation = 2,
  kEndOfMap = 3,
  kCentre = 10,
  kCheckBox = 11,
  kNumber = 12,
  kZeroValue = 13,
  kPercent = 14,
  kDollar = 15,
  kNoLeadingBlanks = 16,
  kRightAlign = 17,
  kArea = 18,
  kLeftNumber = 19,
  kJoinNext = 54,
};

// One page map record. The field is named by its screen table and index
// (table -1 in continuation and end records).
struct MapRecord {
  uint8_t row = 0;
  uint8_t scol = 0;
  uint8_t ecol = 0;
  uint8_t format = kEndOfMap;
  int8_t table = -1;
  int16_t index = -1;
  int width() const { return ecol - scol + 1; }
};

// The built-in map of page 1: 145 records and the end record.
std::span<const MapRecord> page1_map();
// The map of page slot n (1-20): page 1's for slot 1 when the job's slot is
// filled, empty otherwise.
std::span<const MapRecord> page_map(int slot_value);

struct PageImage {
  std::array<std::array<char, kCols>, kRows> cells{};
  int page = 0;  // the page mapped last
  void clear();  // blanks in columns 0-103, NUL in 104
  // Row text from column 1 up to its line feed (after mapping).
  std::string_view row_text(int row) const;
  bool row_blank(int row) const;  // no character other than blank in columns 1-103
};

// What formatting needs from outside the map.
struct FormatEnv {
  std::array<std::string, 4> zero_screen{};  // zero_texts screen side
  std::array<std::string, 4> zero_print{};   // and print side
  bool upper_case = false;
  char check_char = 'X';
  num::NumberText* num = nullptr;            // the number reader
};

// The zero text of a field: screen side (print false) or print side.
std::string zero_text(const form::FieldRecord& field, const FormatEnv& env, bool print);
// Thousands separators in the integer part; unchanged when the value does
// not read as a number or the result does not fit the width.
std::string thousands(std::string_view value, int width, const FormatEnv& env);
// One format code on a value; next_value is the next record's field value (code 54).
std::string format_value(std::string_view value, int code, int width, const form::FieldRecord& field,
                         const FormatEnv& env, std::string_view next_value = {});

// Copies at most width characters at (row, col). False with the fatal text
// "mapstring(row=%d col=%d flen=%d)" when out of the image.
bool mapstring(PageImage& image, int row, int col, std::string_view text, int width, std::string& fatal);

// Builds the image of a page map. False with the fatal text of mapstring().
bool map_page(PageImage& image, std::span<const MapRecord> map, const form::FormDef& def, const FormatEnv& env,
              std::string& fatal);
// Word wrap of a text over record i and its continuation records.
bool wrap_into(PageImage& image, std::span<const MapRecord> map, size_t i, std::string_view text,
               std::string& fatal);

// The last row the page printer sends: for a laser printer the last
// non-blank row (0 when all are blank), else the largest row of the map.
int page_last_row(const PageImage& image, std::span<const MapRecord> map, bool laser);

// --- shell -------------------------------------------------------------------
FormatEnv format_env(run::PrintRun& run);
// mappage(): "mappage() page[%d] not defined" for an undefined page.
void mappage(run::PrintRun& run, int page_number);
// Sends the image. Returns 1 when the stop key ended it, else 0.
int print_page(run::PrintRun& run);
// The "A" command (bytes after the type letter).
void align_command(run::PrintRun& run, std::string_view bytes);
void position_form(run::PrintRun& run, int first_col, int passes, int step, char first_mark, int second_col,
                   char second_mark, int line_feeds);

}  // namespace page
