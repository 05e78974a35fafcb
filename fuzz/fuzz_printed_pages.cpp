// Any bytes sent to a printer: the layout never fails, a drawing command
// never prints, the page counter counts what the layout lays out however
// the bytes come, and any bytes as a picture file are read or refused.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/image_info.h"
#include "platform/printed_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const plat::PrintedDocument doc = plat::lay_out_document(bytes);
  plat::PageCounter whole, halves;
  whole.add(bytes);
  halves.add(bytes.substr(0, size / 2));
  halves.add(bytes.substr(size / 2));
  if (whole.pages() != static_cast<int>(doc.pages.size()) || halves.pages() != whole.pages()) std::abort();
  for (const plat::PrintedPage& p : doc.pages) {
    if (p.lines.size() > static_cast<size_t>(plat::kSheetLines)) std::abort();
    for (const std::string& l : p.lines)
      if (l.size() > static_cast<size_t>(plat::kSheetColumns) || (!l.empty() && l.back() == ' ')) std::abort();
    for (const plat::DrawOp& op : p.ops) {
      if (op.kind == plat::DrawKind::kText && op.text.empty()) std::abort();
      if (op.text.find('\x07') != std::string::npos) std::abort();
    }
  }
  if (const auto info = plat::image_info(bytes)) {
    if (info->width <= 0 || info->height <= 0 || info->orientation < 1 || info->orientation > 8) std::abort();
  }
  return 0;
}
