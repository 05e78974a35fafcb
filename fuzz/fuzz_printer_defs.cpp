// Any bytes as a printer definition file: the reader either fills the tables
// or answers an error with its number and line, and never reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "print/devices/printer_defs.h"
#include "print/pak/pak_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  prt::PrinterTables tables;
  pak::TextBytes src(bytes);
  const auto parsed = prt::parse_printer_tables(src, "velm.pcd", tables);
  const bool ok = parsed.ok();
  if (!ok && !parsed.why().failed()) __builtin_trap();  // a failure always says why
  if (ok && (tables.config_count < 0 || tables.config_count > prt::kConfigEntries)) __builtin_trap();
  // The definition a configuration names, and the numbers next to the range.
  for (int n : {static_cast<int>(tables.pconfig[1].printer), 0, 1, 10, 11}) {
    prt::PrinterDef def;
    pak::TextBytes again(bytes);
    const auto read = prt::parse_printer_def(again, "velm.pcd", n, tables, def);
    if (!read && !read.why().failed()) __builtin_trap();
  }
  return 0;
}
