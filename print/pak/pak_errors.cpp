// The two message tables of the PAK reader and the texts composed from them.
#include <cstdio>
#include <string>

#include "print/pak/pak_parser.h"
#include "shared/keyboard.h"

namespace pak {

namespace {

// The index is the error number, so the order must not change; entry 0 is null because numbers
// start at 1. A text left out would leave a null entry at the end, which errmsg_text() returns
// like an unknown number.
constexpr std::array<const char*, 24> kErrmsgTexts = {
    nullptr,
    "Premature end of file",
    "Wrong line type",
    "Line to long",
    "Syntax bad",
    "Token type conflict with line type",
    "Premature end of line",
    "Replace %%? dest string full",
    "Replace %%? pair unknown",
    "Expected end of data block",
    "PAK copies out of range",
    "Too many PAK blocks",
    "Too many commands in PAK block",
    "PAK print page number out of range",
    "PAK Type A line # of agrs wrong",
    "Number value out of range",
    "Too many number tokens",
    "Wrong number of number tokens",
    "Need version line",
    "Wrong file version",
    "No find ?0.PAK or ?-A.PAK",
    "To many printers defined",
    "Modifier on invalid line type",
    "Line type modifier out of range",
};

constexpr std::array<const char*, 5> kPakErrmsgTexts = {
    nullptr, "Bad I line", "propak() Wrong line type", "Label missing", "Bad J line",
};

// The table texts were written as format texts ("%%" for "%"); the composed
// messages are shown as they stand, so the doubling is undone here.
std::string undouble_percent(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    out += *p;
    // Skips the second sign of a pair, so "Replace %%? pair unknown" is shown as "Replace %? pair
    // unknown".
    if (p[0] == '%' && p[1] == '%') ++p;
  }
  return out;
}

}  // namespace

const char* errmsg_text(int number) {
  if (number < 1 || number >= static_cast<int>(kErrmsgTexts.size())) return nullptr;
  return kErrmsgTexts[number];
}

const char* pak_errmsg_text(int number) {
  if (number < 1 || number >= static_cast<int>(kPakErrmsgTexts.size())) return nullptr;
  return kPakErrmsgTexts[number];
}

std::string compose_errmsg(int number, int line, std::string_view file) {
  const char* msg = errmsg_text(number);
  if (!msg) return {};
  return undouble_percent(msg) + ". {L" + std::to_string(line) + " [" + std::string(file) + "]}";
}

// Number 3 in block 2, command 5 gives "Label missing. {B2 C5 [X.PAK]}". These texts hold no "%%",
// so they are used directly.
std::string compose_pak_errmsg(int number, int block, int command, std::string_view file) {
  const char* msg = pak_errmsg_text(number);
  if (!msg) return {};
  return std::string(msg) + ". {B" + std::to_string(block) + " C" + std::to_string(command) + " [" +
         std::string(file) + "]}";
}

// A ready fatal text wins over the number, and the last fallback keeps the message from ever being
// empty.
std::string Failure::message() const {
  if (!fatal_text.empty()) return fatal_text;
  std::string m = compose_errmsg(number, line, file);
  return m.empty() ? std::string("errmsg()") : m;
}

bool version_accepted(std::string_view version) {
  std::string up(version);
  for (char& c : up) c = scr::upper(c);
  // Only the given version was put into upper case, so an entry of kAcceptedVersions with a small
  // letter would never match.
  for (const char* v : kAcceptedVersions)
    if (up == v) return true;
  return false;
}

std::string version_list_text() {
  std::string s = "Print version: ";
  s += kPrintVersion;
  s += "\n\nPAK/PCD files. Version numbers that will work:\n";
  for (const char* v : kAcceptedVersions) {
    s += "    ";
    s += v;
    s += "\n";
  }
  return s;
}

}  // namespace pak
