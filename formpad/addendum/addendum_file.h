// The addendum file: the lines of every addendum section of one report,
// read into and written from the line pool. The core works on bytes; the
// few functions at the end find, read and write the files.
//
// Layout: a version byte (2), then each section in table order as a chain
// of line records: L (7 + text length), prev and next (16-bit little
// endian), the text and its NUL, the flags, the spare byte. A section
// without text is one empty record (L 7, prev and next -1).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formpad/addendum/addendum_lines.h"
#include "platform/dos.h"
#include "platform/result.h"
#include "shared/report_file.h"

namespace sys { class Runtime; }

namespace fp::add {

inline constexpr uint8_t kFileVersion = 2;
// Sections inserted since older versions (version, position, count): version
// 1 files lack the first and the last section.
extern const std::array<rpt::ConversionRow, 3> kVersionTable;

using Bytes = std::vector<uint8_t>;

enum class LoadMode : uint8_t {
  kReport = 0,    // the report's own file at start-up
  kDefaults = 1,  // defaults text of one section or all of them
};

struct LoadOutcome {
  bool read = false;     // the file was there and its version known
  bool damaged = false;  // it ended early, or its version or a record was not understood
};

// Loads file (nullptr: it could not be opened) into the pool. section: the
// one section asked for in defaults mode, -1 for all. named: the file was
// named by the caller rather than being the defaults report's. defaults: the
// defaults report's file (nullptr when there is none) for sections missing
// from file. Every section has a line afterwards.
LoadOutcome load_addendum(LinePool& pool, LoadMode mode, int section, const Bytes* file, bool named,
                          const Bytes* defaults);

// The bytes of the file a save writes now; counted tells whether any section
// has text of its own (without, no file is kept).
Bytes addendum_image(LinePool& pool, bool& counted);

// --- files ---------------------------------------------------------------------

// The report's addendum file name: the name, a point, the form code ending in "A".
std::string addendum_file_name(const std::string& report_name, const std::string& form_code);
// The file to read: ADDPATH, or for the defaults report DEFPATH and then
// ADDPATH. A file there that is a report is not taken. Empty when none exists.
std::string addendum_read_path(sys::Runtime& rt, const std::string& report_name);
// The file a save writes, in ADDPATH. (The defaults report itself lies in
// DEFPATH under the same name, so its addendum file is kept in ADDPATH.)
std::string addendum_write_path(sys::Runtime& rt, const std::string& report_name);
// Whether the bytes begin as a report file does (the form code and ":").
bool looks_like_report(const Bytes& head, const std::string& form_code);
// Writes the file beside the old one and puts it in place; the old file is
// kept on any failure.
plat::Result<void, dos::Failure> write_file(const std::string& dos_path, const Bytes& bytes);

}  // namespace fp::add
