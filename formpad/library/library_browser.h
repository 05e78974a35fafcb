// The library browser: a window that lists a document or scrap library page
// by page and lets the user choose numbers, find text, blank, renumber and
// alphabetize documents and print the library. Also the library status on
// row 24, the library paths of a field and the document group table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formpad/library/document_keys.h"
#include "shared/field_layout.h"
#include "shared/form_def.h"

namespace sys {
class Runtime;
}

namespace fp {

struct Formpad;
struct LoopState;
struct ScreenState;

// What the library module keeps between keys and calls.
struct LibraryState {
  docs::NumberList list;
  docs::KeyState keys;
  bool docs_ready = false;
  bool scraps_ready = false;
  // Library files claimed for the field being edited (DOS paths), released
  // when the cursor leaves it.
  std::string claimed_docs, claimed_scraps;
  int found = -1;  // index (from 0) of the document the last find gave
  std::string find_text;
};

// An entry of the document group table: a document of this field holds the
// texts of `count` consecutive fields starting with it.
struct DocumentGroup {
  char section;
  int screen;  // within the section, from 0
  int field;   // from 0
  int count;
};
// This form's table; the first entry ("!") matches no section.
extern const std::vector<DocumentGroup> kDocumentGroups;
// Texts a document of the field holds (1 when the field is in no group).
int group_count(char section, int screen, int field);

namespace libstatus {
inline constexpr const char* kDocsAvailable = "Documents available   ";
inline constexpr const char* kNoDocs = "No documents available";
inline constexpr const char* kDocsInUse = "Documents in use      ";
inline constexpr const char* kScrapsAvailable = "Scraps available      ";
inline constexpr const char* kNoScraps = "No scraps available   ";
inline constexpr const char* kScrapsInUse = "Scraps in use         ";
}  // namespace libstatus

// The DOS paths of the current field's document library and of the scrap library.
std::string document_library_path(sys::Runtime& rt, std::string_view field_key);
std::string scrap_library_path(sys::Runtime& rt);

// Shows the status text of a library on row 24 and sets its availability:
// claims the file for this program when it exists.
void library_status(sys::Runtime& rt, LibraryState& ls, docs::Kind kind, const std::string& path);
void clear_library_status(sys::Runtime& rt);
// Releases the libraries claimed for the field just left.
void release_libraries(sys::Runtime& rt, LibraryState& ls);

// How a document of the library is shown in the browser.
struct DocumentShape {
  bool scraps = false;
  // Line widths of each text of a document, one entry per text shown.
  std::vector<std::vector<int>> lines;
};
// The shape of the current field's documents (or of scraps).
DocumentShape document_shape(const ScreenState& screen, const LoopState& st, int field_index, bool scraps);

struct BrowserGeometry {
  int left = 0, top = 0, right = 0, bottom = 0;
  int rows_per_document = 1;
  int per_page = 1;
};
// Where the browser opens for a shape and the screen row of the field.
BrowserGeometry browser_geometry(const DocumentShape& shape, int field_row);

// The browser on the library at path; returns the chosen number (0 none, -2
// left without a choice is the caller's reading of 0). The number list holds
// what the user typed.
int browse_library(sys::Runtime& rt, const ScreenState& screen, const LoopState& st, LibraryState& ls,
                   const std::string& path, bool scraps, int field_index, const std::string& field_key);

// Renumbers (closes up) and alphabetizes a library; true when the library
// was changed or removed as asked. On failure the library is untouched.
[[nodiscard]] bool renumber_library(sys::Runtime& rt, const std::string& path);
// error receives 0, or 2 bad version, 3 header not readable, 4 library not
// openable, 5 the new library could not be written.
[[nodiscard]] bool alphabetize_library(sys::Runtime& rt, const std::string& path, int capacity, int& error);

// Prints a library or a block file with DOCOUT.COM from print_path, given
// the DOS name DOCOUT takes (a bare name is looked for in the document
// directory); when DOCOUT.COM cannot be started the user is told, and false.
bool print_library(sys::Runtime& rt, const std::string& file);

}  // namespace fp
