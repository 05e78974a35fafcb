/*
 * Turns INI text into a checked Config, writes a Config back as INI text and copies the settings
 * that belong in the loader block into its segment. load_config hands a file's text to
 * parse_config, which splits it into lines and feeds them to inih through read_line; inih calls
 * handler for each key, and handler picks the function for the section. ParseState joins these
 * callbacks: the Config being filled, the count of lines read and the first error. Checks that
 * compare keys run after the last line, so sections may come in any order.
 */
#include "tambo/config.h"

#include <ini.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/digits.h"
#include "platform/stream.h"
#include "platform/text_case.h"
#include "shared/screen.h"

namespace tambo {

// The position in this table is the index into Config::paths, and kPathIds must keep the same
// order. Other code counts on fixed places: 0 is MASPATH, which "0:" refers to, and
// check_addendum_folder uses 1, 2 and 5 for DATPATH, DEFPATH and ADDPATH.
const std::array<const char*, kPathCount> kPathNames = {
    "MASPATH", "DATPATH", "DEFPATH", "DOCPATH", "PIMPATH", "ADDPATH",
    "TEXTPATH", "PAKPATH", "COMPATH", "COPYPATH", "ARCPATH"};
const std::array<ldr::PathId, kPathCount> kPathIds = {
    ldr::MASPATH, ldr::DATPATH, ldr::DEFPATH, ldr::DOCPATH, ldr::PIMPATH, ldr::ADDPATH,
    ldr::TEXTPATH, ldr::PAKPATH, ldr::COMPATH, ldr::COPYPATH, ldr::ARCPATH};
const std::array<const char*, 8> kDeviceNames = {"CON", "PRN", "LPT1", "LPT2", "LPT3", "AUX", "COM1", "COM2"};

namespace {

// Names of the colour sets, in the order of scr::kColourSets.
const std::array<const char*, 3> kColourSetNames = {"color 1", "mono", "color 2"};

// Block widths less the terminating NUL.
constexpr size_t kDriveMax = 2;
// The count includes the closing backslash that parse_path_text adds, so a directory typed without
// one has room for 62 characters.
constexpr size_t kDirMax = 63;
constexpr size_t kProgramNameMax = ldr::kProgramNameSize - 1;
constexpr size_t kZeroTextMax = 7;
constexpr size_t kFormCodeMax = 4;
// inih reads lines through a fixed buffer; longer lines would be split.
constexpr size_t kLineMax = 190;

using plat::lower;

// A value may be put in double quotes to keep leading or trailing blanks, or
// to write an empty text.
std::string unquote(const std::string& v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// Takes a switch word or a number from 0 to 255, so "yes" and "1" give the same byte. out is
// written only on success; on failure why describes the bad value.
bool parse_byte(const std::string& v, uint8_t& out, std::string& why) {
  std::string s = lower(v);
  if (s == "yes" || s == "on" || s == "true") { out = 1; return true; }
  if (s == "no" || s == "off" || s == "false") { out = 0; return true; }
  if (s.empty()) { why = "a number is missing"; return false; }
  // Decimal, or hexadecimal after "0x" (a leading 0 does not mean octal).
  const bool hex = s.size() > 2 && s[0] == '0' && s[1] == 'x';
  // "0x1F" loses its first two characters and is read as 31, while "031" goes the decimal way.
  // Both readers are given 255 as the limit, so the cast to one byte below loses nothing.
  const auto n = hex ? plat::read_hex(std::string_view(s).substr(2), 255) : plat::read_decimal(s, 255);
  if (!n) {
    why = "\"" + v + "\" is not a number from 0 to 255";
    return false;
  }
  out = static_cast<uint8_t>(*n);
  return true;
}

// Tries the set names first, then reads bytes parted by blanks. The bytes gather in a vector of
// their own, so a bad list leaves out as it was.
bool parse_colours(const std::string& v, std::array<uint8_t, 16>& out, std::string& why) {
  std::string l = lower(v);
  for (size_t i = 0; i < kColourSetNames.size(); ++i) {
    if (l == kColourSetNames[i]) {
      out = scr::kColourSets[i];
      return true;
    }
  }
  std::vector<uint8_t> bytes;
  std::string tok;
  std::istringstream in(v);
  while (in >> tok) {
    // One comma at the end of a word is dropped, so "1F, 0x70" gives the bytes 1F and 70. Without
    // the blank, "1F,70" stays one word and is refused.
    if (tok.back() == ',') tok.pop_back();
    std::string_view digits = tok;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
    const auto n = plat::read_hex(digits, 255);
    if (!n) {
      why = "colours: \"" + tok + "\" is not a hexadecimal byte";
      return false;
    }
    bytes.push_back(static_cast<uint8_t>(*n));
  }
  if (bytes.size() != 16) {
    why = "colours: give \"color 1\", \"mono\", \"color 2\" or 16 hexadecimal bytes";
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

bool valid_program_name(const std::string& s) {
  if (s.empty() || s.size() > kProgramNameMax) return false;
  for (unsigned char c : s)
    if (c <= ' ' || c == '\\' || c == '/' || c == ':') return false;
  return true;
}

struct ParseState {
  Config* cfg;
  std::vector<std::string> lines;
  // read_line raises this before inih sees the line, so inside handler it is the number of the
  // current line, counted from 1.
  size_t next_line = 0;   // lines handed to inih so far
  int error_line = 0;
  std::string error;
  // Keys set so far ("section.key", case-blind) and their lines.
  std::map<std::string, int> seen;
};

// fgets-style reader over the pre-split lines; counts them so the handler
// knows the line it is called for.
char* read_line(char* str, int num, void* stream) {
  auto* st = static_cast<ParseState*>(stream);
  if (st->next_line >= st->lines.size()) return nullptr;
  const std::string& l = st->lines[st->next_line++];
  // Two places of the buffer are kept for the line break and the NUL. parse_config has refused
  // lines over kLineMax beforehand.
  size_t n = std::min(l.size(), static_cast<size_t>(num - 2));
  std::memcpy(str, l.data(), n);
  str[n] = '\n';
  str[n + 1] = '\0';
  return str;
}

// The settings kept as one byte of the loader block, in the order they are
// written out.
struct ByteSetting {
  const char* name;
  uint8_t Config::*field;
  int offset;
};
// One row serves three users: handle_settings finds the key, format_config writes it and
// fill_block stores the byte at the offset. mouse is not a row, because fill_block does not store
// it and it allows just 0 and 1.
constexpr ByteSetting kByteSettings[] = {
    {"keep_backup", &Config::keep_backup, ldr::kKeepBackup},
    {"print_offset", &Config::print_offset, ldr::kPrintOffset},
    {"insert_mode", &Config::insert_mode, ldr::kInsertMode},
    {"autosave_every", &Config::autosave_every, ldr::kAutosaveEvery},
    {"upper_case", &Config::upper_case, ldr::kUpperCase},
    {"plus_sign", &Config::plus_sign, ldr::kPlusSign},
    {"access_flags", &Config::access_flags, ldr::kAccessFlags},
    {"section_codes_on", &Config::section_codes_on, ldr::kSectionCodesOn},
    {"addendum_import_auto", &Config::addendum_import_auto, ldr::kAddendumImportAuto},
    {"selector_alt", &Config::selector_alt, ldr::kSelectorAlt},
};

// The path entries of [paths] beyond MASPATH .. ARCPATH.
struct ProgramPath {
  const char* name;
  PathText Config::*field;
  ldr::PathId id;
};
constexpr ProgramPath kProgramPaths[] = {
    {"program_path", &Config::program_path, ldr::PROGRAM_PATH},
    {"entry_path", &Config::entry_path, ldr::ENTRY_PATH},
    {"print_path", &Config::print_path, ldr::PRINT_PATH},
};

// Keeps the first problem and ignores later ones, so the message fits the line at which inih
// stops. The false it returns reaches inih as 0, which marks the line as failed.
bool set_error(ParseState& st, const std::string& why) {
  if (st.error.empty()) {
    st.error_line = static_cast<int>(st.next_line);
    st.error = why;
  }
  return false;
}

bool handle_path(Config& c, const std::string& name, const std::string& value, std::string& why) {
  std::string key = plat::upper(name);
  for (int i = 0; i < kPathCount; ++i) {
    if (key == kPathNames[i]) return parse_path_text(value, c.paths[i], why);
  }
  for (const ProgramPath& p : kProgramPaths)
    if (plat::equal_no_case(key, p.name)) return parse_path_text(value, c.*p.field, why);
  why = "unknown path entry \"" + name + "\"";
  return false;
}

bool handle_settings(Config& c, const std::string& name, const std::string& value, std::string& why) {
  std::string key = lower(name);
  for (const ByteSetting& f : kByteSettings) {
    if (key == f.name) {
      if (!parse_byte(value, c.*f.field, why)) {
        why = std::string(f.name) + ": " + why;
        return false;
      }
      return true;
    }
  }
  if (key == "form_code") {
    std::string v = plat::upper(unquote(value));
    if (v.empty() || v.size() > kFormCodeMax) { why = "form_code must have 1 to 4 characters"; return false; }
    for (unsigned char ch : v)
      if (!std::isalnum(ch)) { why = "form_code may hold letters and digits only"; return false; }
    c.form_code = v;
    return true;
  }
  if (key == "mouse") {
    // parse_byte accepts up to 255 and has stored the value by the time the range is tested. A 2
    // is refused here, and parse_config then returns the error instead of the Config.
    if (!parse_byte(value, c.mouse, why) || c.mouse > 1) {
      why = "mouse: 0 (off) or 1 (on)";
      return false;
    }
    return true;
  }
  if (key == "colours" || key == "colors") return parse_colours(unquote(value), c.colours, why);
  if (key == "entry_program" || key == "print_program") {
    std::string v = unquote(value);
    if (!valid_program_name(v)) {
      why = key + ": a file name of 1 to 33 characters without blanks or path is needed";
      return false;
    }
    (key == "entry_program" ? c.entry_program : c.print_program) = v;
    return true;
  }
  if (key == "dictionary") {
    std::string v = unquote(value);
    if (v.empty() || v[0] != '/') {
      why = "dictionary: the absolute path of a hunspell dictionary is needed (such as /usr/share/hunspell/en_US)";
      return false;
    }
    c.dictionary = v;
    return true;
  }
  if (key == "draw_argument") {
    std::string v = unquote(value);
    if (v.size() > static_cast<size_t>(ldr::kDrawArgumentSize - 1)) {
      why = "draw_argument: at most " + std::to_string(ldr::kDrawArgumentSize - 1) + " characters";
      return false;
    }
    for (unsigned char ch : v)
      if (ch < 32 || ch > 126) { why = "draw_argument: printable characters only"; return false; }
    // The stored text has underscores for blanks: "A B" becomes "A_B", and format_config later
    // writes that form.
    for (char& ch : v)
      if (ch == ' ') ch = '_';
    c.draw_argument = v;
    return true;
  }
  // zero_screen_0 .. zero_screen_3, zero_print_0 .. zero_print_3
  for (const char* kind : {"zero_screen_", "zero_print_"}) {
    // The key must be the prefix and exactly one more character. For "zero_print_2" the length is
    // 12 against a prefix of 11, d is '2' and the text goes to zero_texts[2].print.
    std::string prefix = kind;
    if (key.size() == prefix.size() + 1 && key.compare(0, prefix.size(), prefix) == 0) {
      char d = key.back();
      // Leaves the loop, not the function, so "zero_screen_7" ends as an unknown setting.
      if (d < '0' || d > '3') break;
      std::string v = unquote(value);
      if (v.size() > kZeroTextMax) { why = key + ": at most 7 characters"; return false; }
      ZeroText& z = c.zero_texts[d - '0'];
      (prefix == "zero_screen_" ? z.screen : z.print) = v;
      return true;
    }
  }
  why = "unknown setting \"" + name + "\"";
  return false;
}

// Stores the device name in upper case, while the value keeps its case because it may hold a host
// path or a command.
bool handle_device(Config& c, const std::string& name, const std::string& value, std::string& why) {
  std::string dev = plat::upper(name);
  bool known = false;
  for (const char* d : kDeviceNames) known = known || dev == d;
  if (!known) { why = "unknown device \"" + name + "\" (CON, PRN, LPT1-LPT3, AUX, COM1, COM2)"; return false; }
  std::string v = unquote(value);
  // True when at least one character follows the prefix, so "file:" alone is refused.
  auto starts = [&](const char* p) { return v.compare(0, std::strlen(p), p) == 0 && v.size() > std::strlen(p); };
  // "cups:" alone is the default queue.
  if (!starts("file:") && !starts("dev:") && !starts("cmd:") && !starts("pdf:") && v != "cups:" && !starts("cups:")) {
    why = dev + ": give file:PATH, dev:PATH, cmd:COMMAND, pdf:PATH or cups:QUEUE";
    return false;
  }
  c.devices[dev] = v;
  return true;
}

// "10" or "10MB" (megabytes), "800KB", "0" (none); units in any case.
bool handle_pdf(Config& c, const std::string& name, const std::string& value, std::string& why) {
  if (lower(name) != "email_size") {
    why = "unknown key \"" + name + "\" in [pdf]";
    return false;
  }
  const std::string v = lower(unquote(value));
  // Splits the value where the digits end: "800kb" gives 3 digits and the unit "kb", so 800 * 1024
  // = 819200 bytes. A blank in between becomes part of the unit and is refused.
  size_t digits = 0;
  while (digits < v.size() && std::isdigit(static_cast<unsigned char>(v[digits]))) ++digits;
  const std::string unit = v.substr(digits);
  uint64_t scale = 0;
  if (unit.empty() || unit == "m" || unit == "mb")
    scale = 1024 * 1024;
  else if (unit == "k" || unit == "kb")
    scale = 1024;
  // At most seven digits keep std::stoull from throwing and the product within 64 bits: 9999999 MB
  // is about 1.05e13 bytes.
  if (digits == 0 || digits > 7 || scale == 0) {
    why = "email_size: a size such as 10MB or 800KB (0: photos as they are)";
    return false;
  }
  c.pdf_email_size = std::stoull(v.substr(0, digits)) * scale;
  return true;
}

bool handle_start(Config& c, const std::string& name, const std::string& value, std::string& why) {
  std::string key = lower(name);
  std::string v = unquote(value);
  if (key == "directory") {
    if (v.size() < 2 || v[1] != ':' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
      why = "directory: a drive and directory such as C:\\TAMBO is needed";
      return false;
    }
    if (v.size() > 66) { why = "directory: at most 66 characters"; return false; }
    c.start_dir = plat::upper(v);
    return true;
  }
  if (key == "command") {
    if (v.size() > static_cast<size_t>(ldr::kSlotMaxText)) {
      why = "command: longer than the 124 characters of a command slot";
      return false;
    }
    c.first_command = v;
    return true;
  }
  why = "unknown key \"" + name + "\" in [start]";
  return false;
}

int handler(void* user, const char* section, const char* name, const char* value) {
  auto* st = static_cast<ParseState*>(user);
  Config& c = *st->cfg;
  std::string sec = lower(section);
  std::string why;
  bool ok = false;
  // A key given twice: which one was meant cannot be told.
  const auto [first, added] = st->seen.try_emplace(sec + "." + lower(name), static_cast<int>(st->next_line));
  // try_emplace keeps the old entry when the key is there already, so first->second is still the
  // line of the first setting. The same name in another section does not clash, as the section is
  // part of the key.
  if (!added) {
    return set_error(*st, "\"" + std::string(name) + "\" is set twice in [" + sec + "] (first on line " +
                              std::to_string(first->second) + ")");
  }
  if (sec == "drives") {
    std::string n = plat::upper(name);
    if (n.size() != 1 || n[0] < 'A' || n[0] > 'Z') {
      why = "drive \"" + std::string(name) + "\" is not a letter A to Z";
    } else if (value[0] != '/') {
      // Reached for an empty value as well, whose first character is the NUL.
      why = "drive " + n + ": the host folder must be an absolute path";
    } else {
      c.drives[n[0]] = value;
      ok = true;
    }
  } else if (sec == "dos workstations") {
    // Drives that DOS or Windows workstations share: their hidden marks are claims.
    const std::string n = plat::upper(name);
    uint8_t on = 0;
    if (n.size() != 1 || n[0] < 'A' || n[0] > 'Z') {
      why = "drive \"" + std::string(name) + "\" is not a letter A to Z";
    } else if (parse_byte(value, on, why) && on <= 1) {
      // "no" is valid but leaves no trace in the set, so format_config does not write it back.
      if (on) c.dos_shared.insert(n[0]);
      ok = true;
    } else {
      why = "drive " + n + ": say yes or no";
    }
  } else if (sec == "paths") {
    ok = handle_path(c, name, value, why);
  } else if (sec == "settings") {
    ok = handle_settings(c, name, value, why);
  } else if (sec == "devices") {
    ok = handle_device(c, name, value, why);
  } else if (sec == "start") {
    ok = handle_start(c, name, value, why);
  } else if (sec == "pdf") {
    ok = handle_pdf(c, name, value, why);
  } else {
    why = "unknown section [" + std::string(section) + "]";
  }
  return ok ? 1 : set_error(*st, why);
}

// The line on which a key is set, for problems found after parsing.
int line_of(const std::string& text, const std::string& section, const std::string& key) {
  // Walks the text again; the first '=' or ':' ends a key's name. section must be given in lower
  // case, as it is compared with a lowered name. A comment line yields a name such as "; c" and so
  // matches no key.
  std::istringstream in(text);
  std::string l, sec;
  int n = 0;
  while (std::getline(in, l)) {
    ++n;
    size_t b = l.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    if (l[b] == '[') {
      size_t e = l.find(']', b);
      sec = lower(l.substr(b + 1, e == std::string::npos ? std::string::npos : e - b - 1));
      continue;
    }
    size_t eq = l.find_first_of("=:", b);
    if (eq == std::string::npos) continue;
    std::string k = l.substr(b, eq - b);
    while (!k.empty() && (k.back() == ' ' || k.back() == '\t')) k.pop_back();
    if (sec == section && lower(k) == lower(key)) return n;
  }
  // The key is not in the text, so the value at fault is a default; ConfigError::text then leaves
  // the line number out.
  return 0;
}

}  // namespace

// For "/etc/tambo.ini" this is "/etc/words.txt"; a bare file name gives "./words.txt", in the
// current directory.
std::string Config::word_list() const {
  const size_t slash = file.rfind('/');
  return (slash == std::string::npos ? std::string(".") : file.substr(0, slash)) + "/words.txt";
}

Config::Config() {
  colours = scr::kColourSets[0];
  zero_texts = {ZeroText{"0", "0"}, ZeroText{"", ""}, ZeroText{"-0-", "-0-"}, ZeroText{"None", "None"}};
}

std::string Config::selector_command() const { return selector_alt ? "selvo.exe" : "ZOQ.EXE"; }

std::string ConfigError::text() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line);
  return s + ": " + what;
}

// Takes a leading drive off and closes the rest with a backslash: "c:\tambo\data" becomes drive
// "C:" and directory "\TAMBO\DATA\". The result is built in a local PathText and assigned at the
// end, so out is unchanged on failure.
bool parse_path_text(const std::string& raw, PathText& out, std::string& why) {
  std::string v = plat::upper(unquote(raw));
  PathText p;
  // '0' is let through beside the letters because "0:" means the master entry's drive.
  if (v.size() >= 2 && v[1] == ':' && (std::isalpha(static_cast<unsigned char>(v[0])) || v[0] == '0')) {
    p.drive = v.substr(0, 2);
    v = v.substr(2);
  }
  if (v == "0:") {
    p.dir = "0:";
  } else if (p.drive == "0:" && v.empty()) {
    p.dir = "0:";  // "0:" alone: drive and directory of the master entry
  } else if (v == "." || v == "*") {
    p.dir.clear();  // the drive's current directory
  } else {
    p.dir = v;
    if (!p.dir.empty() && p.dir.back() != '\\') p.dir += '\\';
  }
  // A "*" alone has become an empty directory by now, so a star fails here only as part of a
  // longer text.
  for (unsigned char c : p.dir) {
    if (c < ' ' || c == '/' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
      why = "\"" + raw + "\" holds a character DOS does not allow in a path";
      return false;
    }
  }
  if (p.drive.size() > kDriveMax || p.dir.size() > kDirMax) {
    why = "\"" + raw + "\" is longer than the 63 characters of a path entry's directory";
    return false;
  }
  out = p;
  return true;
}

// Gives a text that parse_path_text splits the same way again. An empty directory is written as
// ".", so drive "C:" becomes "C:." and no drive at all becomes ".".
std::string format_path_text(const PathText& p) {
  if (p.drive == "0:" && p.dir == "0:") return "0:";
  if (p.dir.empty()) return p.drive.empty() ? "." : p.drive + ".";
  return p.drive + p.dir;
}

// Works in three passes: split and check the lines, let inih call handler for each key, then check
// the keys against each other. The first problem ends it, and the half-filled Config is dropped.
plat::Result<Config, ConfigError> parse_config(const std::string& text, const std::string& file_name) {
  Config cfg;
  ParseState st;
  st.cfg = &cfg;
  cfg.file = file_name;
  auto fail = [&](int line, std::string what) { return plat::failure(ConfigError{file_name, line, std::move(what)}); };
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    // Removed before the control character test, which would otherwise refuse the lines of a file
    // with CR LF ends.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const int number = static_cast<int>(st.lines.size()) + 1;
    for (unsigned char ch : l)
      if (ch < ' ' && ch != '\t') return fail(number, "holds a control character: not a text file");
    if (l.size() > kLineMax) return fail(number, "line longer than " + std::to_string(kLineMax) + " characters");
    st.lines.push_back(l);
  }
  // Set before each parse, as they are variables outside this function. Indented lines are then
  // keys of their own, a ';' inside a value such as a cmd: command is kept, and a name without '='
  // or ':' is an error. Stopping at the first error keeps r equal to the line noted by set_error.
  ini_allow_multiline = false;
  ini_allow_inline_comments = false;
  ini_stop_on_first_error = true;
  ini_allow_no_value = false;
  int r = ini_parse_stream(read_line, &st, handler, &st);
  if (r != 0) {
    // The handler's message is used when inih stopped on the same line; otherwise inih could not
    // read the line itself and the general text is given. A negative r is not a line number and is
    // reported as 0.
    const bool told = !st.error.empty() && (r <= 0 || st.error_line == r);
    return fail(r > 0 ? r : 0, told ? st.error : "not a [section], key = value or comment line");
  }
  // Checks across keys.
  if (cfg.drives.empty()) return fail(0, "no [drives] given: at least one drive such as C = /home/me/dos/C is needed");
  // An empty drive means the starting drive and "0:" that of the master entry; both are checked on
  // their own below.
  auto drive_ok = [&](const PathText& p) {
    return p.drive.empty() || p.drive == "0:" || cfg.drives.count(p.drive[0]);
  };
  for (int i = 0; i < kPathCount; ++i) {
    if (!drive_ok(cfg.paths[i]))
      return fail(line_of(text, "paths", kPathNames[i]),
                  std::string(kPathNames[i]) + ": drive " + cfg.paths[i].drive + " is not in [drives]");
  }
  if (cfg.paths[0].drive == "0:" || cfg.paths[0].dir == "0:")
    return fail(line_of(text, "paths", "MASPATH"), "MASPATH cannot refer to itself with \"0:\"");
  for (const ProgramPath& p : kProgramPaths) {
    if (!drive_ok(cfg.*p.field))
      return fail(line_of(text, "paths", p.name),
                  std::string(p.name) + ": drive " + (cfg.*p.field).drive + " is not in [drives]");
  }
  for (char d : cfg.dos_shared) {
    if (!cfg.drives.count(d))
      return fail(line_of(text, "dos workstations", std::string(1, d)),
                  std::string("[dos workstations]: drive ") + d + ": is not in [drives]");
  }
  // With no directory key the default C:\TAMBO makes drive C necessary, and line_of then returns
  // 0. start_dir has at least two characters, by its default or by handle_start, so [0] exists.
  if (!cfg.drives.count(cfg.start_dir[0]))
    return fail(line_of(text, "start", "directory"),
                std::string("directory: drive ") + cfg.start_dir[0] + ": is not in [drives]");
  return cfg;
}

plat::Result<Config, ConfigError> load_config(const std::string& host_file) {
  struct stat sb;
  // A folder or a pipe is refused before a read is tried. When stat itself fails, the read below
  // decides.
  if (::stat(host_file.c_str(), &sb) == 0 && !S_ISREG(sb.st_mode))
    return plat::failure(ConfigError{host_file, 0, "is not a file"});
  const auto text = plat::read_host_text(host_file);
  if (!text) return plat::failure(ConfigError{host_file, 0, "cannot be read"});
  return parse_config(*text, host_file);
}

namespace {

// The folder a path entry names, as "C:\DIR\" in upper case ("0:" is the
// master entry's; no drive or a relative folder starts from start_dir).
std::string resolved_folder(const Config& cfg, const PathText& entry) {
  const PathText& p = entry.dir == "0:" ? cfg.paths[0] : entry;
  const std::string start = plat::upper(cfg.start_dir);
  std::string drive = p.drive.empty() || p.drive == "0:" ? start.substr(0, 2) : p.drive;
  // "0:" before a directory of its own means MASPATH's drive; the starting drive set above stays
  // when MASPATH names none.
  if (p.drive == "0:" && !cfg.paths[0].drive.empty()) drive = cfg.paths[0].drive;
  std::string start_dir = start.size() > 2 ? start.substr(2) : "\\";
  if (start_dir.back() != '\\') start_dir += '\\';
  std::string dir = p.dir;
  if (dir.empty() || dir == "0:")
    dir = start_dir;
  else if (dir.front() != '\\')
    dir = start_dir + dir;
  return plat::upper(drive + dir);
}

}  // namespace

// Looks at the disk, which parse_config does not, and must be called separately. stat follows
// links, so a link to a folder passes.
plat::Result<void, ConfigError> check_config(const Config& cfg) {
  for (auto& [letter, folder] : cfg.drives) {
    struct stat sb;
    if (::stat(folder.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode))
      return plat::failure(
          ConfigError{cfg.file, 0, std::string("drive ") + letter + ": folder " + folder + " does not exist"});
  }
  return {};
}

plat::Done check_addendum_folder(const Config& cfg) {
  // With a form code ending in "A" a report's addendum file has the
  // report's own name: one folder for both would let each save of the
  // addendum overwrite the report.
  if (cfg.form_code.empty() || plat::upper(cfg.form_code.back()) != 'A') return {};
  // Compares names, not host folders. Entries left out resolve to the starting directory, so with
  // the default form code ECA a configuration that names neither ADDPATH nor DATPATH is refused.
  const std::string add = resolved_folder(cfg, cfg.paths[5]);
  for (size_t i : {1u, 2u}) {
    if (resolved_folder(cfg, cfg.paths[i]) != add) continue;
    return plat::failure(std::string("ADDPATH and ") + kPathNames[i] + " name the same folder " + add +
                         ": the addendum files would overwrite the reports there");
  }
  return {};
}

// Uses the section and key names that handler knows. A setting outside the shared tables needs its
// own line here as well as its branch in handle_settings.
std::string format_config(const Config& c) {
  std::ostringstream o;
  auto q = [](const std::string& s) { return "\"" + s + "\""; };
  o << "; tambo configuration (see docs/tambo.md)\n";
  o << "; Comments are lines that begin with ; or #.\n\n";
  o << "[drives]\n";
  for (auto& [l, f] : c.drives) o << l << " = " << f << "\n";
  if (!c.dos_shared.empty()) {
    o << "\n; Drives that DOS or Windows workstations share (see docs/claims.md).\n[dos workstations]\n";
    for (char l : c.dos_shared) o << l << " = yes\n";
  }
  o << "\n[paths]\n";
  for (int i = 0; i < kPathCount; ++i) o << kPathNames[i] << " = " << format_path_text(c.paths[i]) << "\n";
  for (const ProgramPath& p : kProgramPaths) o << p.name << " = " << format_path_text(c.*p.field) << "\n";
  o << "\n[settings]\n";
  o << "form_code = " << c.form_code << "\n";
  o << "entry_program = " << c.entry_program << "\n";
  o << "print_program = " << c.print_program << "\n";
  bool named = false;
  for (size_t i = 0; i < kColourSetNames.size(); ++i) {
    if (c.colours == scr::kColourSets[i]) {
      o << "colours = " << kColourSetNames[i] << "\n";
      named = true;
      break;
    }
  }
  // Colours that match no named set are written as 16 two-digit bytes, the other form
  // parse_colours reads.
  if (!named) {
    o << "colours =";
    char b[4];
    for (uint8_t v : c.colours) {
      std::snprintf(b, sizeof b, "%02X", v);
      o << " " << b;
    }
    o << "\n";
  }
  for (int i = 0; i < 4; ++i) {
    o << "zero_screen_" << i << " = " << q(c.zero_texts[i].screen) << "\n";
    o << "zero_print_" << i << " = " << q(c.zero_texts[i].print) << "\n";
  }
  for (const ByteSetting& b : kByteSettings) o << b.name << " = " << static_cast<int>(c.*b.field) << "\n";
  o << "mouse = " << static_cast<int>(c.mouse) << "\n";
  o << "draw_argument = " << q(c.draw_argument) << "\n";
  o << "dictionary = " << c.dictionary << "\n";
  o << "\n[devices]\n";
  for (auto& [d, v] : c.devices) o << d << " = " << v << "\n";
  // Both units are multiples of 1024, so the division leaves no remainder: 10MB is 10485760 bytes
  // and comes out as 10240KB. With 0 the section is left out, which reads back as 0.
  if (c.pdf_email_size) o << "\n[pdf]\nemail_size = " << c.pdf_email_size / 1024 << "KB\n";
  o << "\n[start]\n";
  o << "directory = " << c.start_dir << "\n";
  if (!c.first_command.empty()) o << "command = " << c.first_command << "\n";
  return o.str();
}

// Does not check again: the widths were tested while parsing, so a Config filled in by other means
// must keep to them. Drives, devices, mouse, dictionary, PDF size and start values are not put in
// the block here.
void fill_block(const Config& c, ldr::LoaderSegment& seg) {
  for (int i = 0; i < kPathCount; ++i) seg.set_path(kPathIds[i], c.paths[i].drive, c.paths[i].dir);
  for (const ProgramPath& p : kProgramPaths) seg.set_path(p.id, (c.*p.field).drive, (c.*p.field).dir);
  seg.set_text(ldr::kFormCode, 4, c.form_code);
  seg.set_text(ldr::kEntryProgram, ldr::kProgramNameSize, c.entry_program);
  seg.set_text(ldr::kPrintProgram, ldr::kProgramNameSize, c.print_program);
  std::memcpy(seg.colours(), c.colours.data(), 16);
  for (int i = 0; i < 4; ++i) seg.set_zero_texts(i, c.zero_texts[i].screen, c.zero_texts[i].print);
  for (const ByteSetting& b : kByteSettings) seg.set_byte(b.offset, c.*b.field);
  seg.set_text(ldr::kDrawArgument, ldr::kDrawArgumentSize, c.draw_argument);
  seg.set_block_marker(ldr::kBlockMarker);
  seg.set_program_code_raw(ldr::kProgramCode);
}

}  // namespace tambo
