// The print work file (195 lines) and the photo text file (135 lines): the
// report's values one per fixed line number, for programs that PAK scripts
// hand them to. Every line always exists, empty or not.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace form { class FormDef; }
namespace num { struct NumberText; }

namespace wrk {

inline constexpr int kWorkLines = 195;
inline constexpr int kPhotoLines = 135;
inline constexpr size_t kComposeArea = 100;  // composed lines hold at most 99 characters

// Screen tables by their names in the line tables.
enum Screen : int { A1 = 0, A2, A3, B, C1, C2, C3, C4, D, E, F1, F2, F3, G };

// The three numbers of the report header (0 when the header check failed).
struct HeaderNumbers {
  int16_t client = 0;
  int16_t appraiser = 0;
  int16_t review = 0;
};

// Leading blanks, tabs and line feeds and trailing blanks, tabs, carriage
// returns and line feeds removed.
std::string trimmed(std::string_view s);
// Leading and trailing blanks and commas removed; a run of commas and blanks
// with more than one comma reduced to its last comma and the blanks after it.
std::string cleaned(std::string_view s);
// The parts trimmed and put into the pattern's "%s" places, cut to the work
// area, then cleaned.
std::string composed(std::string_view pattern, const std::vector<std::string_view>& parts);

// The value text of a field ("" when the report holds none).
std::string_view value(const form::FormDef& def, int screen, int index);

// The lines without their line ends, line 1 first.
std::vector<std::string> work_file_lines(const form::FormDef& def, const HeaderNumbers& numbers,
                                         num::NumberText& num);
// photo_screen is F1, F2 or F3.
std::vector<std::string> photo_file_lines(const form::FormDef& def, int photo_screen);

// Saves lines as a DOS text file (each ended by CR LF) through the safe file
// replace: a failed save leaves the file that was there. A scratch file is
// not flushed to disk. True when saved.
[[nodiscard]] bool save_lines(std::string_view dos_path, const std::vector<std::string>& lines,
                              bool scratch = false);
// Writes the 195 lines as the print work file at a DOS path: whole beside it
// and renamed in, so that a program a PAK runs never reads half a file, and
// a failure (dos::last_error_reason says why) leaves what was there. A
// scratch file, deleted after the job: not flushed to disk. True when saved.
[[nodiscard]] bool save_work_file(std::string_view dos_path, const form::FormDef& def, const HeaderNumbers& numbers,
                                  num::NumberText& num);
// Creates the photo text file at a DOS path (mode "w") and writes it. True
// when it was written and closed.
[[nodiscard]] bool write_photo_file(std::string_view dos_path, const form::FormDef& def, int photo_screen);

// Companion file names: the report file name without its extension, a point
// and the form code with its last letter replaced ("S" work file, "!" photo).
std::string companion_name(std::string_view report_file_name, const std::string& form_code, char letter);

}  // namespace wrk
