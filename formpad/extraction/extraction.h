// Alt-X on a form screen: the values of the current section copied from
// another report of the same form. The other report is read whole and
// checked before anything is copied, so the section gets all of it or
// nothing; the other file is only ever opened for reading.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formpad/addendum/addendum_file.h"

namespace form { class FormDef; }
namespace sys {
class Runtime;
}

namespace fp {

struct Formpad;
class TextEditor;

class Extraction {
 public:
  // Asks for the other report and copies the current section's values
  // from it; on return the current screen, page and field are those of the
  // call, and the screen shows the new values.
  void extract_section(Formpad& fp);

  // Alt-X in the addendum editor on section `section` of pool, with the
  // cursor on line at column col: asks for the other report (the answers
  // typed with editor) and whether its
  // text of the section is inserted at the cursor, appended to the section
  // or replaces it. True when text was taken (line and col then name the
  // line to go on from); the caller marks the addendum changed.
  [[nodiscard]] bool extract_addendum_section(sys::Runtime& rt, TextEditor& editor, add::LinePool& pool, int section,
                                              int16_t& line, int& col);
};

namespace extract {

// The path of the report named as typed: leading and trailing blanks off,
// the file name cut at its first point and given "." and the form code; a
// name with a backslash is a whole path, one with a drive ("B:NAME") is in
// the DATPATH directory on that drive, any other in DATPATH. datpath is the
// DATPATH directory with its drive ("C:\TAMBO\DATA\").
std::string report_path_of(std::string_view typed, std::string_view form_code, std::string_view datpath);

// Reads the report file at path whole, through the loader's conversion of
// older versions, with the field widths of def: all 337 values, or false
// when it is no report of this form, of a version that cannot be
// converted, or ends early.
[[nodiscard]] bool read_whole_report(const form::FormDef& def, const std::string& path,
                                     std::vector<std::string>& values);

enum class Take : char { kInsert = 'I', kAppend = 'A', kReplace = 'R' };

// The text of a section of another report's addendum file (its bytes) taken
// into pool: inserted at line and col (a line with text from col on is
// split around it), appended after the section's last line, or in place of
// the section's lines (line then names its first line, col 0). False, with
// the pool as it was, when the file cannot be read whole, the other section
// has no text to insert or append, or the pool has too few free lines.
[[nodiscard]] bool take_addendum_section(add::LinePool& pool, int section, const add::Bytes& other_file, Take how,
                                         int16_t& line, int& col);

}  // namespace extract

}  // namespace fp
