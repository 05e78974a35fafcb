// Block files of the addendum editor (^K W, R, P, J) and the file chooser
// they share. Block files lie in DOCPATH with the library extension unless
// the user names another place; their names are letters and digits only.
#pragma once
#include <string>
#include <string_view>

#include "formpad/addendum/addendum_blocks.h"

namespace sys {
class Runtime;
}

namespace fp {

// The chooser's typing rules and the path it builds, without the screen.
namespace chooser {
// Whether c may be typed after the name so far (plain: letters and digits,
// 8 before a point and 3 after it).
bool accepts(const std::string& name, char c, bool plain_only);
// The path of a typed name against the listing pattern ("C:\DIR\*.ECD").
std::string build_path(const std::string& typed, const std::string& pattern);
// Whether the part of a file name before the point may be listed.
bool listable(std::string_view file_name);
}  // namespace chooser

// The file chooser: the chosen path, empty when the user cancelled.
std::string choose_file(sys::Runtime& rt, std::string_view prompt, bool plain_only);

void write_block_file(sys::Runtime& rt, const add::LinePool& pool, int section, const add::BlockMarks& marks);
// Inserts the file's text at the cursor; the marks name the new lines.
bool read_block_file(sys::Runtime& rt, add::LinePool& pool, int section, add::Cursor& cur, add::BlockMarks& marks);
void print_block_file(sys::Runtime& rt);
void delete_block_file(sys::Runtime& rt);

}  // namespace fp
