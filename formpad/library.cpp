/*
 * Answers both document key entries with one notice that the library is not available, and hands
 * back the field unchanged.
 */
#include "formpad/library.h"

#include "formpad/screen_support.h"

namespace fp {

namespace {
constexpr std::string_view kMissing = "The document library is not available in this version.";
}

void Library::document_key(Formpad& fp, uint16_t) { tell_not_available(fp, kMissing); }

int Library::field_documents(Formpad& fp, int index) {
  tell_not_available(fp, kMissing);
  return index;
}

}  // namespace fp
