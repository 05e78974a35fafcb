// PAK print scripts and the printer definition file share one line syntax:
// a type letter, optional modifiers, an argument of text or tokens. This is
// the reader for that syntax (lines, tokens, version line, sections), the
// block table a PAK loads into, and the two error tables with their numbers.
//
// The reading core works on a LineSource and reports a Failure instead of
// ending the program, so that it can be tested and fuzzed on plain bytes. The
// functions at the bottom that take a sys::Runtime open the files and turn a
// Failure into the program's error box and fatal exit.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace sys { class Runtime; }

namespace pak {

// --- error numbers ---------------------------------------------------------
// errmsg(): syntax errors in PAK and printer definition files.
enum Err : int {
  kPrematureEof = 1,
  kWrongLineType = 2,
  kLineTooLong = 3,
  kSyntaxBad = 4,
  kTokenConflict = 5,
  kPrematureEol = 6,
  kReplaceFull = 7,
  kReplaceUnknown = 8,
  kExpectedEndOfBlock = 9,
  kCopiesOutOfRange = 10,
  kTooManyBlocks = 11,
  kTooManyCommands = 12,
  kPageOutOfRange = 13,
  kTypeAArgs = 14,
  kNumberOutOfRange = 15,
  kTooManyNumbers = 16,
  kWrongNumberCount = 17,
  kNeedVersion = 18,
  kWrongVersion = 19,
  kNoItemPak = 20,
  kTooManyPrinters = 21,
  kModifierInvalid = 22,
  kModifierRange = 23,
};
// pak_errmsg(): run-time errors of a PAK.
enum RunErr : int { kBadILine = 1, kWrongRunType = 2, kLabelMissing = 3, kBadJLine = 4 };

// The message of an errmsg / pak_errmsg number, nullptr for an unknown one.
const char* errmsg_text(int number);
const char* pak_errmsg_text(int number);
// "%s. {L%d [%s]}" and "%s. {B%d C%d [%s]}"; empty for an unknown number.
std::string compose_errmsg(int number, int line, std::string_view file);
std::string compose_pak_errmsg(int number, int block, int command, std::string_view file);

// --- versions --------------------------------------------------------------
inline constexpr const char* kPrintVersion = "102688";
inline constexpr std::array<const char*, 6> kAcceptedVersions = {"??????", "071387", "091687",
                                                                  "092687", "100787", "110787"};
bool version_accepted(std::string_view version);  // upper-cases first
// The screen text shown before "Wrong file version".
std::string version_list_text();

// --- failures --------------------------------------------------------------
// Why reading stopped. Exactly one of number (an errmsg number) or fatal_text
// is set; line and file name the place.
struct Failure {
  int number = 0;
  std::string fatal_text;       // a message outside the tables (the "R" line)
  int line = 0;
  std::string file;
  bool show_versions = false;   // the accepted versions are listed first
  bool failed() const { return number != 0 || !fatal_text.empty(); }
  // The text for the error box: composed errmsg or the fatal text.
  std::string message() const;
};

// --- line sources ----------------------------------------------------------
inline constexpr int kLineBuffer = 127;    // bytes per read, NUL included
inline constexpr int kMaxLineChars = 120;  // longer lines are errors
inline constexpr char kEndOfFile = 26;     // type of the "line" at end of file

// Hands out one raw line at a time the way fgets(buf, 127, f) does on a DOS
// text stream: at most 126 bytes, through the line feed when it comes first.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual bool next_chunk(std::string& chunk) = 0;  // false at end of file
};

// Bytes as a text-mode stream delivers them: CR LF becomes LF, Ctrl-Z ends.
class TextBytes final : public LineSource {
 public:
  explicit TextBytes(std::string_view bytes) : bytes_(bytes) {}
  bool next_chunk(std::string& chunk) override;

 private:
  std::string bytes_;  // a copy: the source may be a temporary
  size_t pos_ = 0;
  bool ended_ = false;
};

// A stream opened in text mode (dos::fopen with "r"). Does not close it.
class TextStream final : public LineSource {
 public:
  explicit TextStream(std::FILE* f) : f_(f) {}
  bool next_chunk(std::string& chunk) override;

 private:
  std::FILE* f_;
};

// --- tokens ----------------------------------------------------------------
enum TokenKind : int { kNoToken = 0, kNumber = 1, kCharacter = 2, kString = 3 };
struct Token {
  int kind = kNoToken;
  int16_t number = 0;
  std::string text;  // number: its decimal text; character: the character; string: its text
};
// Reads the token at pos (after blanks and tabs) and moves pos behind it.
// Returns the kind, or -1 with error set to the errmsg number.
int read_token(std::string_view line, size_t& pos, Token& token, int& error);

// --- lines -----------------------------------------------------------------
inline constexpr int kMaxNumbers = 10;

// The modifier masks must fit the printer definition's first name list
// (output kinds) and third name list (feeds): mask < 2^count.
struct ModifierLimits {
  int first_list = 0;
  int third_list = 0;
};

struct Line {
  char type = 0;            // kEndOfFile at end of file
  std::string text;         // kept text, with the type letter first when asked for
  int numbers_read = 0;     // "N" lines
  bool has_modifiers = false;
  uint8_t mask1 = 0, mask2 = 0;
};

bool is_line_type(char c);          // a recognised line type
bool allows_modifiers(char type);
bool is_command_type(char type);     // may stand in a PAK block

class Reader {
 public:
  Reader(LineSource& source, std::string file_name, ModifierLimits limits = {})
      : src_(source), file_(std::move(file_name)), limits_(limits) {}

  // Reads up to the next recognised line (comment lines are counted and
  // skipped). False at end of file (line.type = kEndOfFile) or on failure.
  bool read_line(Line& line, bool keep_type = false);
  // The type of the next recognised line, which is consumed; 0 at end of file or on failure.
  char next_line_type();
  // Reads the "V" line and checks it. False on failure.
  bool check_version();
  // Skips lines until count "*" lines have gone by: 0 found, 1 not (end of file or failure).
  int skip_to_section(int count);

  // Records a failure of the caller's own checks at the current line.
  void fail(int number);
  bool failed() const { return failure_.failed(); }
  const Failure& failure() const { return failure_; }

  int line_number() const { return line_no_; }
  const std::array<int16_t, kMaxNumbers>& numbers() const { return numbers_; }
  const std::string& file_name() const { return file_; }

 private:
  bool process(std::string& s, Line& line, bool keep_type);
  bool keep_tokens(std::string_view arg, char type, std::string& out);
  bool keep_strings(std::string_view arg, std::string& out);
  bool keep_numbers(std::string_view arg, int& count);

  LineSource& src_;
  std::string file_;
  ModifierLimits limits_;
  int line_no_ = 0;
  std::array<int16_t, kMaxNumbers> numbers_{};
  Failure failure_;
};

// --- the block table -------------------------------------------------------
inline constexpr int kMaxBlocks = 105;
inline constexpr int kCommandSlots = 36;
inline constexpr int kMaxCommands = 34;
inline constexpr int kMinTypeALength = 8;  // "A" and seven bytes
inline constexpr int16_t kNoPrinterMatch = -902;

struct Command {
  std::string text;  // type letter first; empty = unused slot
  uint8_t mask1 = 0, mask2 = 0;
};

struct Block {
  std::optional<std::string> title;  // none ends the table
  int16_t hidden = 0;
  int16_t ord = 0, rep = 0, pagetype = 0, draft_ptype = 0, final_ptype = 0;
  std::array<Command, kCommandSlots> commands{};
  int command_count() const;  // up to the first empty slot
};

struct BlockTable {
  std::array<Block, kMaxBlocks> blocks{};
  void clear();
  int count() const;  // up to the first block without a title
};

// Loads a whole PAK into the table (which is emptied first). A malformed
// file fails with what is wrong, and the table is then emptied.
plat::Result<void, Failure> load_blocks(LineSource& source, const std::string& file_name, ModifierLimits limits,
                                        BlockTable& table);

struct PakHeader {
  std::string title;
  int16_t printer = kNoPrinterMatch;
};
// The title of a PAK and the number (1-based) of the first configuration
// whose ptype equals the first block's final-ptype. config_ptypes holds the
// ptypes of the configurations in use, configuration 1 first.
plat::Result<PakHeader, Failure> read_header(LineSource& source, const std::string& file_name, ModifierLimits limits,
                                             std::span<const int16_t> config_ptypes);

// --- the program side ------------------------------------------------------
// The error box for a failure (after the version list when asked for), then
// the fatal exit. Does not return.
[[noreturn]] void report_failure(sys::Runtime& rt, const Failure& failure);
// Fatal syntax error at a line of a file; an unknown number is fatal "errmsg()".
[[noreturn]] void errmsg(sys::Runtime& rt, int number, int line, std::string_view file);
// Fatal run-time error of a PAK at a block and command; unknown: "pak_errmsg()".
[[noreturn]] void pak_errmsg(sys::Runtime& rt, int number, int block, int command, std::string_view file);

// The DOS path of a PAK (or the printer definition file) in PAKPATH.
std::string pak_path(sys::Runtime& rt, std::string_view file_name);

// The PAK scripts and printer definition files of one queue pass: each file
// is read whole once, the first time it is asked for, and kept by its DOS
// path (a file that cannot be opened is remembered as missing), so that a
// pass reads each of them once however many reports it prints. Without a
// cache every read goes to the file.
class FileCache {
 public:
  // The file's bytes, or nullptr when it cannot be opened.
  const std::string* get(std::string_view dos_path);

 private:
  std::map<std::string, std::optional<std::string>, std::less<>> files_;
};
// The bytes of a definition file (read whole, through the cache when there
// is one): none when it cannot be opened.
std::optional<std::string> read_source(std::string_view dos_path, FileCache* cache);

// Header read of a PAK file (a DOS path): none when the file cannot be opened;
// a malformed file ends the program.
std::optional<PakHeader> read_pak_header(sys::Runtime& rt, std::string_view dos_path, ModifierLimits limits,
                                         std::span<const int16_t> config_ptypes, FileCache* cache = nullptr);
// Loads a PAK file (a DOS path) into the table; a missing file is fatal
// "loadpak() PAK file [%s] not found", a malformed one ends with its errmsg.
void load_pak(sys::Runtime& rt, std::string_view dos_path, ModifierLimits limits, BlockTable& table,
              FileCache* cache = nullptr);

}  // namespace pak
