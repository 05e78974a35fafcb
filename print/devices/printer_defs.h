// Printer definitions: the configuration table, the default print settings,
// the choice lists and the paper list read from "velm.pcd" (PAKPATH), and
// the printer definition in use, reloaded whenever the printer changes.
//
// The file uses the PAK line syntax and is read with the PAK line reader.
// The readers come in two layers: a pure one over the file's bytes that
// answers an error number and line (what the tests and the fuzzer drive),
// and the program's one that opens the file and makes any error fatal.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "print/pak/pak_parser.h"

namespace sys { class Runtime; }

namespace prt {

inline constexpr int kConfigEntries = 5;   // pconfig[1..5]; entry 0 unused
inline constexpr int kMaxPrinters = 10;    // printer definition numbers 1-10
inline constexpr int kControlTexts = 11;   // control lines per printer definition
inline constexpr int kChoiceLists = 3;
inline constexpr int kChoiceListMax = 14;
inline constexpr int kPaperListMax = 99;
inline constexpr const char* kPrinterFile = "velm.pcd";

// Choice list indices. Output kinds are checked against the first mask of
// PAK modifiers, feed codes against the second.
enum ChoiceList : int { kKindList = 0, kPaperTypeList = 1, kFeedList = 2 };

// Output kinds (fourth configuration number).
enum OutputKind : int16_t { kKindNone = 0, kKindFile = 1, kKindPrinter = 2, kKindLaser = 3 };

// One pconfig[] entry.
struct PrinterConfig {
  int16_t printer = 0;  // printer definition 1-10; 0 = unused entry
  int16_t feed = 0;     // index into the feed list
  int16_t ptype = 0;    // paper type code, index into the paper type list
  int16_t kind = 0;     // output kind, index into the kind list
  std::string name;     // first text of the printer definition
  std::string detail;   // second text (the destination), as written
};

// Default print settings from the settings block. A locked setting is stored
// in lower case (copies: copies_f is "L").
struct PrintSettings {
  char stage_f = 'F';     // 'D' draft / 'F' final
  char copies_key = '1';  // '1'-'9'
  char copies_f = 'N';    // 'N' changeable, 'L' locked
  char queue_f = 'F';     // 'N' queuing on, 'F' off
  char order_f = 'N';     // 'A', 'I' or 'N'
  char spawn_f = 'F';     // 'N' run W/Z programs as children, 'F' hand over
};

// Everything "Read printer definitions" fills.
struct PrinterTables {
  std::array<PrinterConfig, kConfigEntries + 1> pconfig{};  // [0] unused
  int config_count = 0;  // leading entries with a printer number
  PrintSettings defaults;
  std::array<std::vector<std::string>, kChoiceLists> lists;  // kinds, paper types, feeds
  std::vector<std::string> papers;                           // paper file names

  void clear();
  // Name of a code in a choice list; "" when out of range.
  const std::string& list_name(int list, int code) const;
  const std::string& kind_name(int code) const { return list_name(kKindList, code); }
  const std::string& paper_name(int code) const { return list_name(kPaperTypeList, code); }
  const std::string& feed_name(int code) const { return list_name(kFeedList, code); }
  // Number of entries in the first and third lists (for the PAK modifier range check).
  int kind_count() const { return static_cast<int>(lists[kKindList].size()); }
  int feed_count() const { return static_cast<int>(lists[kFeedList].size()); }
  // First configuration 1..config_count whose ptype is the given code; 0 when none.
  int find_ptype(int ptype) const;
  // What the PAK reader needs: the modifier ranges and the ptypes of the
  // configurations in use, configuration 1 first.
  pak::ModifierLimits modifier_limits() const { return {kind_count(), feed_count()}; }
  std::vector<int16_t> config_ptypes() const;
};

// The printer definition in use.
struct PrinterDef {
  int number = 0;        // definition number it was loaded from; 0 = none
  std::string label;     // text 1
  std::string driver;    // text 2: the destination, cut at its first point
  std::array<std::string, kControlTexts> control;  // texts 3-13, each with its line type first
  std::array<int16_t, 4> numbers{};  // 1 check character, 2 left margin, 3 output kind, 4 spare

  void clear();
  // Texts numbered 1-13 as the diagnostics list them; "" out of range.
  const std::string& text(int n) const;
  // Named control texts.
  const std::string& begin_command() const { return control[0]; }     // text 3
  const std::string& end_command() const { return control[1]; }       // text 4
  const std::string& cr_command() const { return control[4]; }        // text 7
  const std::string& newline_command() const { return control[5]; }   // text 8
  const std::string& stop_command() const { return control[6]; }      // text 9
  const std::string& align_command(int i) const { return control[7 + (i & 3)]; }  // texts 10-13
  int check_char() const { return numbers[0] & 0xFF; }
  int left_margin() const { return numbers[1]; }
  int output_kind() const { return numbers[2]; }
};

// Pure readers over a definition file's lines. False with the failure set
// (errmsg number, line, file name) when the file is malformed.
plat::Result<void, pak::Failure> parse_printer_tables(pak::LineSource& source, const std::string& file_name,
                                                      PrinterTables& out);
// Definition n (1-10) into out. n outside 1-10 fails with the text
// "loadpt() Bad config table value? location=%d"; the modifier ranges of the
// control lines come from the tables' first and third lists.
plat::Result<void, pak::Failure> parse_printer_def(pak::LineSource& source, const std::string& file_name, int n,
                                                   const PrinterTables& tables, PrinterDef& out);
std::string bad_config_text(int n);

// The program's readers: open PAKPATH\velm.pcd and end the program on any
// error ("loadpaper() Paper file [%s] not found" when it cannot be opened,
// errmsg() with the error number and file name for a malformed file). The
// file is read whole, from the queue pass's cache when one is given.
void read_printer_tables(sys::Runtime& rt, PrinterTables& out, pak::FileCache* cache = nullptr);
// Loads definition n into out and returns n; n outside 1-10 ends the program
// with "loadpt() Bad config table value? location=%d".
int load_printer(sys::Runtime& rt, int n, const PrinterTables& tables, PrinterDef& out,
                 pak::FileCache* cache = nullptr);
// Loads the definition that configuration cfg (1-5) uses.
int load_config_printer(sys::Runtime& rt, const PrinterTables& tables, int cfg, PrinterDef& out,
                        pak::FileCache* cache = nullptr);

}  // namespace prt
