// Custom PAKs: the pages selected in the single page menu (and every hidden
// block of the PAK on screen) written out as a PAK file of their own, under
// one of the items A to I, with the user's title.
//
// The core turns the block table and the marks into the file's text; the
// dialogue (menu::Menus::build_a_pak) asks for the item, the title and the
// overwrite, writes the file through the one safe file replace and puts the
// new PAK into the main print menu.
#pragma once
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "print/pak/pak_parser.h"

namespace cpak {

inline constexpr const char* kHead = "V 071387\n\n  THIS CUSTOM PAK MADE BY BUILD-PAK FROM PRINT.\n\n";
inline constexpr int kTitleMax = 40;

// "[CUSTOM %d-%d-%d] %s": month, day, year minus 1900 and the title; the
// item's menu title, and the file's title line behind "T ".
std::string title_text(std::string_view title, const std::tm& date);

// One command as a line of the file, its newline included. A "C" line whose
// byte numbers would not fit a PAK line gives its runs of plain characters
// as strings instead, so that the file loads again.
std::string command_line(const pak::Command& command);

// One block: its title line, numbers, commands and "*" with an empty line.
std::string block_text(const pak::Block& block);

// The whole file: the head, the title line and every block whose mark is
// set or that is hidden; the table is walked from its end when the order
// letter (either case) is "I", so that the blocks stand in the order of the
// source file.
std::string pak_text(const pak::BlockTable& table, std::span<const uint8_t> marks, char order,
                     std::string_view title_line);

}  // namespace cpak
