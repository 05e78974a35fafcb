/*
 * Parses, edits, searches and sorts a library held whole in memory, and wraps those steps in file
 * access. No offsets are stored, so the byte functions walk from the header, searching for each
 * 0x1A, and report trouble as a Fault or as an empty, zero or negative result. The wrappers at the
 * end load the file, run a byte function on it and, after a change, put the complete new bytes in
 * place through store. Document numbers count from 1, indices from 0.
 */
#include "shared/library_file.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "platform/safe_replace.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace lib {

namespace {

// Low byte first: FF 01 reads as 0x01FF, which is 511. The caller makes sure that at + 1 lies
// inside the span.
uint16_t word_at(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
void put_word(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::string extension(std::string_view form_code) { return ldr::companion_extension(std::string(form_code), 'D'); }

std::string document_library_name(std::string_view field_key, std::string_view form_code) {
  return std::string(field_key) + "." + extension(form_code);
}

std::string scrap_library_name(std::string_view form_code) { return "SCRAP." + extension(form_code); }

// The fields are filled before they are checked, so after a bad version or count header holds the
// rejected values; a file under 4 bytes leaves it as it was.
Fault read_header(std::span<const uint8_t> file, Header& header) {
  if (file.size() < kHeaderSize) return Fault::kShortHeader;
  header.version = word_at(file, 0);
  header.count = word_at(file, 2);
  if (header.version != kVersion) return Fault::kBadVersion;
  return header.count <= kMaxDocuments ? Fault::kNone : Fault::kDamaged;
}

Bytes new_library() { return Bytes{0xFF, 0x01, 0x00, 0x00}; }

int document_count(std::span<const uint8_t> file) {
  Header h;
  return read_header(file, h) == Fault::kNone ? h.count : 0;
}

size_t locate(std::span<const uint8_t> file, int index) {
  if (file.size() < kHeaderSize || index < 0) return kMissing;
  size_t pos = kHeaderSize;
  // Each pass steps over one terminator, so index 0 is offset 4 without a search and the cost
  // grows with the index.
  for (int passed = 0; passed < index; ++passed) {
    const void* end = std::memchr(file.data() + pos, kDocumentEnd, file.size() - pos);
    if (!end) return kMissing;
    pos = static_cast<size_t>(static_cast<const uint8_t*>(end) - file.data()) + 1;
  }
  // A terminator that is the last byte has nothing after it: in a file of just the 4 header bytes,
  // index 0 is missing too.
  return pos < file.size() ? pos : kMissing;
}

size_t document_length(std::span<const uint8_t> file, size_t pos) {
  if (pos >= file.size()) return 0;
  const void* end = std::memchr(file.data() + pos, kDocumentEnd, file.size() - pos);
  if (!end) return 0;
  // The terminator is counted, so pos plus the length is where the next document starts: 41 00 1A
  // at offset 4 gives 6 + 1 - 4 = 3.
  return static_cast<size_t>(static_cast<const uint8_t*>(end) - file.data()) + 1 - pos;
}

Document texts_at(std::span<const uint8_t> file, size_t pos) {
  Document doc;
  // The test for 0x1A comes after each NUL is passed, so the closing NUL adds no empty text of its
  // own: 41 00 00 1A gives "A" and one empty text.
  while (pos < file.size() && doc.size() < static_cast<size_t>(kMaxTexts) && file[pos] != kDocumentEnd) {
    size_t end = pos;
    while (end < file.size() && file[end] != 0 && file[end] != kDocumentEnd) ++end;
    doc.emplace_back(reinterpret_cast<const char*>(file.data() + pos), end - pos);
    if (end >= file.size() || file[end] == kDocumentEnd) break;
    pos = end + 1;
  }
  return doc;
}

Fault read_document(std::span<const uint8_t> file, int number, Document& out) {
  // Cleared before any check, so a fault does not leave the texts of an earlier read behind.
  out.clear();
  Header h;
  if (Fault f = read_header(file, h); f != Fault::kNone) return f;
  if (number < 1 || number > h.count) return Fault::kNoSuchDocument;
  const size_t pos = locate(file, number - 1);
  if (pos == kMissing) return Fault::kNoSuchDocument;
  out = texts_at(file, pos);
  return Fault::kNone;
}

std::vector<Document> read_all(std::span<const uint8_t> file) {
  std::vector<Document> docs;
  Header h;
  if (read_header(file, h) != Fault::kNone) return docs;
  size_t pos = kHeaderSize;
  for (int n = 0; n < h.count && pos < file.size(); ++n) {
    docs.push_back(texts_at(file, pos));
    const size_t len = document_length(file, pos);
    // A last document without its 0x1A is still returned, but no start can be found for another.
    if (len == 0) break;
    pos += len;
  }
  return docs;
}

Bytes encode(const Document& doc) {
  Bytes out;
  const size_t n = std::min(doc.size(), static_cast<size_t>(kMaxTexts));
  for (size_t i = 0; i < n; ++i) {
    for (char c : doc[i]) {
      if (c == '\0') break;
      if (static_cast<uint8_t>(c) != kDocumentEnd) out.push_back(static_cast<uint8_t>(c));
    }
    // An empty text gets its NUL too, which keeps the texts after it in their places.
    out.push_back(0);
  }
  out.push_back(kDocumentEnd);
  return out;
}

Fault write_document(Bytes& file, const Document& doc, int number, int& index) {
  index = -1;
  if (file.empty()) file = new_library();
  Header h;
  if (Fault f = read_header(file, h); f != Fault::kNone) return f;
  // A number past the count turns into an append: with 3 documents, both 4 and 9 write the fourth.
  if (number > h.count) number = 0;
  const Bytes bytes = encode(doc);
  if (number > 0) {
    const int n = number - 1;
    if (n >= h.count || n >= kMaxDocuments) return Fault::kPastEnd;
    const size_t pos = locate(file, n);
    if (pos == kMissing) return Fault::kPastEnd;
    // A last document without its 0x1A ends with the file.
    size_t old_len = document_length(file, pos);
    if (old_len == 0) old_len = file.size() - pos;
    // The new file is built apart from the old: the bytes before the document, the replacement,
    // the bytes after. Later documents may shift, but their numbers and the count stay.
    Bytes out;
    out.reserve(file.size() - old_len + bytes.size());
    out.insert(out.end(), file.begin(), file.begin() + static_cast<long>(pos));
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.insert(out.end(), file.begin() + static_cast<long>(pos + old_len), file.end());
    file.swap(out);
    index = n;
    return Fault::kNone;
  }
  if (h.count >= kMaxDocuments) return Fault::kFull;
  // An appended document must become number count + 1: the documents the
  // count names must all be there and ended.
  if (h.count > 0) {
    const size_t last = locate(file, h.count - 1);
    if (last == kMissing || document_length(file, last) == 0) return Fault::kDamaged;
  }
  file.insert(file.end(), bytes.begin(), bytes.end());
  index = h.count;
  put_word(file, 2, static_cast<uint16_t>(h.count + 1));
  return Fault::kNone;
}

bool has_text(const Document& doc) {
  return std::any_of(doc.begin(), doc.end(), [](const std::string& t) { return !t.empty(); });
}

Bytes rebuild(const std::vector<Document>& docs) {
  Bytes out = new_library();
  uint16_t count = 0;
  for (const Document& d : docs) {
    // A skipped document leaves no gap, so the ones after it move to lower numbers. Documents past
    // the 512th kept are dropped as well.
    if (!has_text(d) || count >= kMaxDocuments) continue;
    const Bytes b = encode(d);
    out.insert(out.end(), b.begin(), b.end());
    ++count;
  }
  put_word(out, 2, count);
  return out;
}

std::vector<int> alphabetical_order(std::span<const uint8_t> file, int capacity) {
  struct Entry {
    int index;
    uint8_t key;
    std::string_view text;  // from the key byte: at most capacity + 1 bytes, up to a NUL
  };
  // The text views point into file, so it must stay unchanged while the table is in use; only the
  // indices leave this function.
  std::vector<Entry> table;
  Header h;
  if (read_header(file, h) != Fault::kNone) return {};
  // A negative capacity counts as 0, which still leaves the key byte itself to compare.
  const size_t limit = static_cast<size_t>(std::max(capacity, 0)) + 1;
  // One scan from the header on: the first non-NUL byte of each document is
  // its key, and every 0x1A starts the next entry.
  size_t pos = kHeaderSize;
  for (int n = 0; n < h.count && pos < file.size(); ++n) {
    size_t at = pos;
    while (at < file.size() && file[at] == 0) ++at;
    if (at >= file.size()) break;
    const size_t room = std::min(limit, file.size() - at);
    const auto* start = reinterpret_cast<const char*>(file.data() + at);
    const void* nul = std::memchr(start, 0, room);
    const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : room;
    table.push_back({n, static_cast<uint8_t>(scr::upper(static_cast<char>(file[at]))), {start, len}});
    // When the texts are all empty, at is already on the 0x1A; the search finds that same byte,
    // and the next entry starts right after it.
    const void* end = std::memchr(file.data() + at, kDocumentEnd, file.size() - at);
    if (!end) break;
    pos = static_cast<size_t>(static_cast<const uint8_t*>(end) - file.data()) + 1;
  }
  // The exchange sorts do not keep equal entries in file order: keys B, B, A leave the first sort
  // as A, second B, first B, and the second sort swaps two entries only when their texts differ.
  const size_t count = table.size();
  // First sort, on the key.
  for (size_t i = 0; i + 1 < count; ++i)
    for (size_t j = i + 1; j < count; ++j)
      if (table[j].key < table[i].key) std::swap(table[i], table[j]);
  // Second sort, within each run of equal keys.
  for (size_t i = 0; i + 1 < count; ++i)
    for (size_t j = i + 1; j < count && table[j].key == table[i].key; ++j)
      if (scr::compare_no_case(table[i].text, table[j].text) > 0) std::swap(table[i], table[j]);
  std::vector<int> order;
  order.reserve(count);
  for (const Entry& e : table) order.push_back(e.index);
  return order;
}

// A file whose header is rejected gives a library without documents.
Bytes alphabetize(std::span<const uint8_t> file, int capacity) {
  const std::vector<Document> docs = read_all(file);
  std::vector<Document> sorted;
  // The indices fit docs because read_all and alphabetical_order both step from one 0x1A to the
  // next and stop at the same count.
  for (int i : alphabetical_order(file, capacity))
    if (i < static_cast<int>(docs.size())) sorted.push_back(docs[static_cast<size_t>(i)]);
  return rebuild(sorted);
}

namespace {
bool contains_no_case(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > hay.size()) return false;
  const char first = scr::upper(needle[0]);
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    // A cheap test on one character, so that the full comparison runs only where a match can
    // start.
    if (scr::upper(hay[i]) != first) continue;
    if (scr::equal_no_case(hay.substr(i, needle.size()), needle)) return true;
  }
  return false;
}
}  // namespace

int find_text(std::span<const uint8_t> file, std::string_view needle, int after) {
  Header h;
  if (read_header(file, h) != Fault::kNone) return -1;
  // Passing the last hit back continues the search: after 2 it starts at index 3. Values below -1
  // start at 0.
  const int first = std::max(after + 1, 0);
  // Located once; the loop then moves on by each document's length instead of walking from the
  // header again.
  size_t pos = locate(file, first);
  for (int n = first; n < h.count && pos != kMissing && pos < file.size(); ++n) {
    for (const std::string& t : texts_at(file, pos))
      if (contains_no_case(t, needle)) return n;
    const size_t len = document_length(file, pos);
    if (len == 0) break;
    pos += len;
  }
  return -1;
}

// --- file shell --------------------------------------------------------------

plat::Result<Bytes, dos::Failure> load(std::string_view dos_path) { return dos::read_file(dos_path); }

plat::Result<void, dos::Failure> store(sys::Runtime& rt, std::string_view dos_path, const Bytes& bytes,
                                       const dos::ReplaceOptions& options) {
  // Asked before the replace, because once that succeeds the path exists either way.
  const bool existed = dos::exists(dos_path);
  dos::FileReplacer r;
  if (!r.begin(dos_path, options) || !r.write(bytes.data(), bytes.size())) return plat::failure(dos::last_failure());
  // The claim moves to the new file before it takes the old one's place.
  plat::UniqueFd lock = rt.lock_replacement(dos_path, r.temp_host_path());
  if (!r.commit()) return plat::failure(dos::last_failure());
  // Reached only after the commit has succeeded, so the recorded claim is not switched to a file
  // that never took its place.
  rt.adopt_claim_lock(dos_path, std::move(lock));
  // A new library on a network drive that supports locking starts hidden,
  // as DOS workstations create it: claimed by this program.
  if (!existed && rt.network_path(dos_path)) (void)rt.claim_file(dos_path);
  return {};
}

plat::Result<void, dos::Failure> remove_library(sys::Runtime& rt, std::string_view dos_path) {
  rt.release_file(dos_path);
  // A library that is already gone counts as removed.
  if (dos::remove(dos_path) != 0 && dos::last_error() != dos::kFileNotFound) return plat::failure(dos::last_failure());
  return {};
}

bool read_doc(sys::Runtime& rt, std::string_view dos_path, int number, Document& out) {
  out.clear();
  const auto file = load(dos_path);
  if (!file) return false;
  const Fault f = read_document(*file, number, out);
  // Only a bad version shows a message; a failed load, a damaged header or a missing document just
  // gives false.
  if (f == Fault::kBadVersion) rt.screen.message_line(kBadVersionMessage, rt.kb);
  return f == Fault::kNone;
}

int write_doc(sys::Runtime& rt, std::string_view dos_path, const Document& doc, int number) {
  auto loaded = load(dos_path);
  // Only a missing file may start a new library. After any other load error, going on with empty
  // bytes would replace the existing documents with this one.
  const bool created = !loaded && loaded.why().code == dos::kFileNotFound;
  if (!loaded && !created) {
    rt.screen.message_line("write_doc - ERROR #" + std::to_string(loaded.why().code), rt.kb);
    return -1;
  }
  Bytes file = loaded ? std::move(*loaded) : Bytes();
  int index = -1;
  const Fault f = write_document(file, doc, number, index);
  if (f == Fault::kBadVersion) rt.screen.message_line(kBadVersionMessage, rt.kb);
  if (f != Fault::kNone) return -1;
  // created tells the two failures apart: -2 when there was no file before, -1 when an old one
  // could not be replaced.
  if (!store(rt, dos_path, file)) return created ? -2 : -1;
  return index;
}

// A file that cannot be loaded gives 0, the same answer as an empty library.
int doc_count(std::string_view dos_path) {
  const auto file = load(dos_path);
  return file ? document_count(*file) : 0;
}

}  // namespace lib
