// Any bytes as a report's addendum file, printed as the addendum sheets on
// every printer kind: always seven sections, and every drawing command of
// the PDF's bytes whole (ESC ] ... BEL, nothing but text inside).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "print/sheets/sheet_layout.h"
#include "print/sheets/sheet_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sheet::Input in;
  in.addendum = sheet::parse_addendum(std::span(data, size));
  if (in.addendum.size() != 7) std::abort();
  for (sheet::Kind k :
       {sheet::Kind::kText, sheet::Kind::kPcl5, sheet::Kind::kEscp, sheet::Kind::kFile, sheet::Kind::kPdf}) {
    const std::string bytes = sheet::render(sheet::addendum_sheets(in, k), k);
    if (k != sheet::Kind::kPdf) continue;
    bool inside = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (!inside) {
        if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == ']') {
          inside = true;
          ++i;
        }
      } else if (c == 0x07) {
        inside = false;
      } else if (c < 32) {
        std::abort();
      }
    }
    if (inside) std::abort();
  }
  return 0;
}
