// What formpad hands the draw and sketch programs: their command lines, the
// sketch program's directory and the sketch information file. Texts in,
// texts out; the hand-overs themselves are in formpad/draw_menu.h.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace fp::companion {

inline constexpr const char* kDrawProgram = "DRAW.EXE";
inline constexpr const char* kSketchProgram = "APEX.EXE";
// The environment variable that tells where the sketch program lives.
inline constexpr const char* kSketchVariable = "APEX3";
inline constexpr const char* kDefaultSketchDir = "\\APEX\\";

// The part of a report name before its first point ("SMITH" of "SMITH.ECA").
std::string base_name(std::string_view report_name);

// A path with its last character replaced by letter (the picture file of a
// report is its path with "P" last).
std::string with_last_letter(std::string path, char letter);

// The draw program's command: the program, a blank, the picture file, a
// blank, the default picture, and " -" with the site's draw argument when
// the site gave one.
std::string draw_command(std::string_view program, std::string_view picture, std::string_view default_picture,
                         std::string_view draw_argument);

// The sketch program's directory from the value of APEX3 (nullptr: not
// set): "\APEX\", or the text after "DIR:" up to the next ";" with a closing
// backslash, in upper case.
std::string sketch_dir(const char* apex3);

// The sketch program's command: the program, " BASE._FC -x ", the current
// directory (cut to 78 characters), " NUL " and the base name again.
std::string sketch_command(std::string_view program, std::string_view report_name, std::string_view form_code,
                           std::string_view current_dir);

// The values of the report that go into the sketch information file.
struct SketchFacts {
  std::string client;       // screen 0, field 0
  std::string file_no;      // screen 0, field 1
  std::string address;      // screen 0, field 3
  std::string unit;         // screen 0, field 4
  std::string city;         // screen 0, field 5
  std::string state;        // screen 0, field 6
  std::string zip;          // screen 0, field 7
  std::string borrower;     // screen 8, field 25
};
// The file's nine lines, each ended by CR LF.
std::string sketch_info_text(const SketchFacts& f);

}  // namespace fp::companion
