// The loader's configuration: drives, the path entries and settings that go
// into the loader block, the device mapping, the starting directory and the
// first command. Read from an INI file; every value is checked against the
// width it has in the loader block.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/result.h"
#include "shared/loader_block.h"

namespace tambo {

// A path entry as the block holds it: drive text ("C:", "0:" or empty) and
// directory text ("\TAMBO\DATA\", "0:" or empty).
struct PathText {
  std::string drive;
  std::string dir;
  bool operator==(const PathText&) const = default;
};

struct ZeroText {
  std::string screen;
  std::string print;
};

// The eleven path entries in block order.
inline constexpr int kPathCount = 11;
extern const std::array<const char*, kPathCount> kPathNames;      // "MASPATH", ...
extern const std::array<ldr::PathId, kPathCount> kPathIds;
// Device names a configuration may map.
extern const std::array<const char*, 8> kDeviceNames;              // "CON", "PRN", ...

struct Config {
  std::string file;                          // where it was read from (for messages)
  std::map<char, std::string> drives;        // 'C' -> host folder
  std::set<char> dos_shared;                 // drives DOS or Windows workstations share
  std::array<PathText, kPathCount> paths{};  // MASPATH .. ARCPATH
  std::string form_code = "ECA";
  PathText program_path, entry_path, print_path;
  std::string entry_program = "FORMPAD.EXE";
  std::string print_program = "VANTEX.EXE";
  std::array<uint8_t, 16> colours{};
  std::array<ZeroText, 4> zero_texts{};
  uint8_t keep_backup = 0;
  uint8_t print_offset = 0;
  uint8_t insert_mode = 1;
  uint8_t autosave_every = 0;
  uint8_t upper_case = 0;
  uint8_t plus_sign = 0;
  uint8_t access_flags = 1;
  uint8_t section_codes_on = 0;
  uint8_t addendum_import_auto = 0;
  uint8_t selector_alt = 0;
  // 0: the terminal is not asked for mouse reports (the programs get
  // TAMBO_MOUSE=0), so that it selects text as it does without a program.
  uint8_t mouse = 1;
  // What the draw program requires after " -" on its command line; empty:
  // nothing is added. Blanks are written as underscores.
  std::string draw_argument;
  // The spelling check's hunspell dictionary: its path without ".dic".
  std::string dictionary = "/usr/share/hunspell/en_US";
  std::map<std::string, std::string> devices;  // "PRN" -> "cups:Q"
  // [pdf] email_size: the PDF device makes photos smaller so that a PDF
  // stays under it; 0 none.
  uint64_t pdf_email_size = 0;
  std::string start_dir = "C:\\TAMBO";         // starting drive and directory
  std::string first_command;                   // empty: the file selector

  Config();
  // The file selector the suite comes back to ("selvo.exe" or "ZOQ.EXE").
  std::string selector_command() const;
  // The personal word list of the spelling check, beside the configuration.
  std::string word_list() const;
};

struct ConfigError {
  std::string file;
  int line = 0;  // 0 when the problem is not on one line
  std::string what;
  std::string text() const;  // "FILE:LINE: what"
};

// Parses the text of a configuration. A failure names the line.
plat::Result<Config, ConfigError> parse_config(const std::string& text, const std::string& file_name);
// ADDPATH must not be the folder of DATPATH or DEFPATH when the addendum
// files take the reports' own names (a form code ending in "A").
plat::Done check_addendum_folder(const Config& cfg);
// Reads and parses a file.
plat::Result<Config, ConfigError> load_config(const std::string& host_file);
// Checks what can only be checked on the machine: every drive folder exists,
// the path entries and the starting directory name mapped drives.
plat::Result<void, ConfigError> check_config(const Config& cfg);

// Writes the configuration as INI text that parse_config reads back.
std::string format_config(const Config& cfg);

// Splits "C:\TAMBO\DATA\" into drive and directory; "0:" alone means the
// master entry's drive and directory. Returns false with why on a bad text.
bool parse_path_text(const std::string& value, PathText& out, std::string& why);
std::string format_path_text(const PathText& p);

// Fills the loader block from the configuration and sets marker and code.
void fill_block(const Config& cfg, ldr::LoaderSegment& seg);

}  // namespace tambo
