/*
 * Answers a section extraction request with a message and copies nothing.
 */
#include "formpad/extraction.h"

#include "formpad/screen_support.h"

namespace fp {

void Extraction::extract_section(Formpad& fp) {
  tell_not_available(fp, "Section extraction is not available in this version.");
}

}  // namespace fp
