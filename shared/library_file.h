// Document and scrap libraries: one file of numbered documents, each a short
// list of texts. The core works on the bytes of a whole library and returns
// data; the file shell at the end loads a library and puts a changed one in
// place so that a crash, a full disk or a kill leaves the old library or the
// new one, never a mix.
//
// Layout (16-bit values little-endian): version 511, the number of documents
// 0-512, then the documents back to back. A document is 1-10 texts, each
// ended by a NUL, followed by one byte 0x1A.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/result.h"
#include "platform/safe_replace.h"
#include "shared/loader_block.h"

namespace sys {
class Runtime;
}

namespace lib {

inline constexpr uint16_t kVersion = 0x01FF;
inline constexpr int kMaxDocuments = 512;
inline constexpr int kMaxTexts = 10;
inline constexpr uint8_t kDocumentEnd = 0x1A;
inline constexpr size_t kHeaderSize = 4;
inline constexpr size_t kMissing = static_cast<size_t>(-1);

using Bytes = std::vector<uint8_t>;
using Document = std::vector<std::string>;

inline constexpr const char* kBadVersionMessage = "Error...Bad Document Version Number.";

// --- names -------------------------------------------------------------------
// The library extension: form_code with its last letter replaced by "D".
std::string extension(std::string_view form_code);
// A field's document library file name: key, a point, the extension (an
// empty key gives the point and the extension alone).
std::string document_library_name(std::string_view field_key, std::string_view form_code);
// The scrap library file name: "SCRAP", a point, the extension.
std::string scrap_library_name(std::string_view form_code);

// --- core over bytes -----------------------------------------------------------
enum class Fault {
  kNone,
  kShortHeader,     // fewer than 4 bytes
  kBadVersion,      // the first word is not 511
  kNoSuchDocument,  // past the count, or the file ends first
  kFull,            // appending to 512 documents
  kPastEnd,         // replacing a number not below the count (or 512)
  kDamaged,         // a count past 512; appending where the count runs past the documents or the last is not ended
};

struct Header {
  uint16_t version = 0;
  uint16_t count = 0;
};

[[nodiscard]] Fault read_header(std::span<const uint8_t> file, Header& header);
// The header and nothing else: 511, 0.
Bytes new_library();
// The number of documents; 0 when the header is short or not version 511.
int document_count(std::span<const uint8_t> file);
// Offset of document index (from 0): the byte after the index-th 0x1A that
// follows the header. kMissing when the file ends first.
size_t locate(std::span<const uint8_t> file, int index);
// Bytes of the document at pos up to and including its 0x1A; 0 when the file
// ends first.
size_t document_length(std::span<const uint8_t> file, size_t pos);
// The texts of the document at pos: up to 10, each up to its NUL; a 0x1A
// where a text would start (or inside one) ends the document, and so does
// the end of the file.
Document texts_at(std::span<const uint8_t> file, size_t pos);
// Document number (from 1).
[[nodiscard]] Fault read_document(std::span<const uint8_t> file, int number, Document& out);
// Every document from 1 on, until one is missing (at most the count).
std::vector<Document> read_all(std::span<const uint8_t> file);
// The bytes of one document: the first 10 texts, each with its NUL, then
// 0x1A. A text ends at its first NUL; 0x1A bytes, which would end the
// document early, are left out.
Bytes encode(const Document& doc);
// Writes doc as number (from 1), replacing the old one, or appends it when
// number is 0 or greater than the count. index receives the position written
// (from 0). An empty file becomes a new library first. On a fault the file
// is unchanged.
[[nodiscard]] Fault write_document(Bytes& file, const Document& doc, int number, int& index);
// True when at least one text is not empty.
bool has_text(const Document& doc);
// A library of the documents that hold text, in the order given.
Bytes rebuild(const std::vector<Document>& docs);

// The order that alphabetizing gives: indices (from 0) of the documents as
// they were, sorted first on their key (the first non-NUL byte, upper-cased;
// 0x1A for a document whose texts are all empty) by an exchange sort, then
// within runs of equal keys on the text from the key byte (at most
// capacity + 1 bytes, up to a NUL), compared without regard to case, by a
// second exchange sort. Each document is read once.
std::vector<int> alphabetical_order(std::span<const uint8_t> file, int capacity);
// The library alphabetized: the documents in that order, those without text dropped.
Bytes alphabetize(std::span<const uint8_t> file, int capacity);

// Find: the first document after index `after` (from 0; -1 to start at the
// first) one of whose texts contains needle without regard to case. -1 when
// none does before the end of the library.
int find_text(std::span<const uint8_t> file, std::string_view needle, int after);

// --- file shell --------------------------------------------------------------
// Reads a whole library file (DOS path). A missing file fails with
// dos::kFileNotFound.
plat::Result<Bytes, dos::Failure> load(std::string_view dos_path);
// Puts bytes in place as the library at dos_path through the one safe file
// replace (written whole beside it, flushed, then renamed over it). The old file's attributes (the hidden mark
// of a claim) and the claim this program holds on it carry over to the new
// file; a new file on a network drive that supports locking is claimed
// (and so hidden) at once. On failure the old file is untouched.
plat::Result<void, dos::Failure> store(sys::Runtime& rt, std::string_view dos_path, const Bytes& bytes,
                                       const dos::ReplaceOptions& options = {});
// Removes a library that no longer holds any document.
plat::Result<void, dos::Failure> remove_library(sys::Runtime& rt, std::string_view dos_path);

// The library operations as the programs use them, with their answers.
// read: the document, or false (bad version shows the message line).
[[nodiscard]] bool read_doc(sys::Runtime& rt, std::string_view dos_path, int number, Document& out);
// The index written (from 0), -1 when it could not be written, -2 when a new
// file could not be created.
[[nodiscard]] int write_doc(sys::Runtime& rt, std::string_view dos_path, const Document& doc, int number);
int doc_count(std::string_view dos_path);

}  // namespace lib
