// Any bytes through the PAK line reader: every line either reads or fails
// with a numbered error at a line that was read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "print/pak/pak_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the sizes of the two name lists.
  pak::ModifierLimits limits{data[0] & 0x0F, data[0] >> 4};
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  pak::TextBytes src(bytes);
  pak::Reader r(src, "FUZZ.PAK", limits);
  pak::Line line;
  int lines = 0;
  while (r.read_line(line, (lines & 1) != 0)) {
    if (line.text.find('\0') != std::string::npos) std::abort();  // kept texts are C texts
    if (line.type == 'N' && (line.numbers_read < 0 || line.numbers_read > pak::kMaxNumbers)) std::abort();
    ++lines;
  }
  if (r.failed()) {
    const pak::Failure& f = r.failure();
    if (f.line < 1 || f.line > r.line_number()) std::abort();
    if (f.number != 0 && pak::errmsg_text(f.number) == nullptr) std::abort();
    (void)f.message();
  } else if (line.type != pak::kEndOfFile) {
    std::abort();
  }
  return 0;
}
