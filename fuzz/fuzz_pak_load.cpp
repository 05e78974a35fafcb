// Any bytes as a whole PAK file: the load and the header read either succeed
// or name an error, and a load leaves a table within its limits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "print/pak_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const pak::ModifierLimits limits{5, 3};

  pak::BlockTable table;
  pak::Failure failure;
  pak::TextBytes src(bytes);
  bool ok = pak::load_blocks(src, "FUZZ.PAK", limits, table, failure);
  if (ok == failure.failed()) std::abort();
  if (ok) {
    int n = table.count();
    for (int i = 0; i < n; ++i) {
      const pak::Block& b = table.blocks[static_cast<size_t>(i)];
      if (b.rep < 1 || b.command_count() > pak::kMaxCommands) std::abort();
    }
  } else if (table.count() != 0) {
    std::abort();
  }

  const std::vector<int16_t> ptypes = {1, 2, 3};
  pak::TextBytes src2(bytes);
  pak::PakHeader header;
  pak::Failure hf;
  bool hok = pak::read_header(src2, "FUZZ.PAK", limits, ptypes, header, hf);
  if (hok == hf.failed()) std::abort();
  if (hok && header.printer != pak::kNoPrinterMatch && (header.printer < 1 || header.printer > 3)) std::abort();
  return 0;
}
