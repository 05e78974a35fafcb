// Any bytes as a custom field definition file: at worst odd labels; labels
// stay within 25 characters and widths never grow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shared/custom_fields.h"
#include "shared/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  form::FormDef def;
  num::NumberText num;
  // fmemopen wants a buffer even for no input: an empty input is one byte
  // that is stepped over, any other input is read exactly as it stands.
  std::vector<uint8_t> copy(data, data + size);
  if (size == 0) copy.push_back(0);
  std::FILE* f = ::fmemopen(copy.data(), copy.size(), "rb");
  if (!f) return 0;
  if (size == 0) std::fgetc(f);
  const int lines = form::read_custom_fields(def, num, f);
  std::fclose(f);
  if (lines < 0 || lines > form::kCustomFields) std::abort();

  const form::FieldRecord* t = def.table(form::kCustomTable);
  for (int n = 0; n < form::kCustomFields; ++n) {
    if (std::strlen(t[n].label) > static_cast<size_t>(form::kCustomLabelMax)) std::abort();
    if (t[n].width > 50) std::abort();
    const uint8_t k = t[n].kind;
    if (k != form::kHidden && k != form::kText && k != form::kBox && k != form::kNumber && k != form::kRightText)
      std::abort();
  }
  if (!t[form::kCustomFields].is_end()) std::abort();
  return 0;
}
