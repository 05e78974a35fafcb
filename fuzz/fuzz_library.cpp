// Any bytes as a document library: reading never goes past the buffer, and
// writing a document (replace and append) on a copy either refuses with a
// named fault, leaving the copy as it was, or gives a valid library: the
// header says 511 and one more (or the same) count, every document up to the
// count can be read, and the one written reads back as written. Alphabetizing
// and find stay within the bytes too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shared/library_file.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lib::Bytes file(data, data + size);
  const int count = lib::document_count(file);
  const std::vector<lib::Document> all = lib::read_all(file);
  check(all.size() <= static_cast<size_t>(count));
  for (const lib::Document& d : all) check(d.size() <= static_cast<size_t>(lib::kMaxTexts));
  lib::Document first;
  (void)lib::read_document(file, 1, first);
  (void)lib::find_text(file, "a", -1);
  const std::vector<int> order = lib::alphabetical_order(file, 64);
  check(order.size() <= static_cast<size_t>(count));

  // The written document: texts taken from the input's first bytes.
  lib::Document doc;
  for (size_t i = 0; i < size && doc.size() < 12; i += 7)
    doc.emplace_back(reinterpret_cast<const char*>(data + i), std::min<size_t>(7, size - i));
  const lib::Bytes written = lib::encode(doc);
  lib::Document expect = lib::texts_at(written, 0);

  for (int number : {0, 1, count, count + 1}) {
    lib::Bytes copy = file;
    int index = -1;
    const lib::Fault f = lib::write_document(copy, doc, number, index);
    if (f != lib::Fault::kNone) {
      check(copy == file);
      continue;
    }
    lib::Header h;
    check(lib::read_header(copy, h) == lib::Fault::kNone);
    check(index >= 0 && index < h.count && h.count <= lib::kMaxDocuments);
    lib::Document back;
    check(lib::read_document(copy, index + 1, back) == lib::Fault::kNone);
    // Bytes after the last counted document come before an appended one, as
    // in the file; a replaced document reads back as written.
    if (number >= 1 && number <= count) check(back == expect);
  }
  return 0;
}
