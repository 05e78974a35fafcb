// Any bytes as a report file: loading never reads or writes out of bounds,
// keeps every value within its width, and a loaded report saves to an image
// of the size it reports that loads back to the same values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shared/report_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static form::FormDef def;
  static rpt::Report report(def);
  if (!report.values_allocated()) report.allocate_values();

  // fmemopen wants a buffer even for no input: an empty input is one byte
  // that is stepped over, any other input is read exactly as it stands.
  std::vector<uint8_t> copy(data, data + size);
  if (size == 0) copy.push_back(0);
  std::FILE* f = ::fmemopen(copy.data(), copy.size(), "rb");
  if (!f) return 0;
  if (size == 0) std::fgetc(f);
  const bool loaded = report.load_stream(f).ok();
  std::fclose(f);

  for (int n = 0; n < form::kFieldCount; ++n) {
    if (report.value(n).size() > def.field(n).width) std::abort();
  }
  const std::vector<uint8_t> image = report.image();
  if (static_cast<long>(image.size()) != report.size()) std::abort();

  // What a save would write loads back to the same values, with a checksum
  // that matches.
  if (loaded) {
    static form::FormDef def2;
    static rpt::Report again(def2);
    std::vector<uint8_t> bytes = image;
    std::FILE* g = ::fmemopen(bytes.data(), bytes.size(), "rb");
    if (!g) return 0;
    if (!again.load_stream(g) || !again.checksum_matches()) std::abort();
    std::fclose(g);
    for (int n = 0; n < form::kFieldCount; ++n) {
      if (again.value(n) != report.value(n)) std::abort();
    }
  }
  return 0;
}
