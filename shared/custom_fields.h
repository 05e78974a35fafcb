// The custom field definition file: names, widths, kinds and decimals of the
// twenty fields of section G, read once at start-up from "ERCCA.FRM", else
// "CUSTOM.FRM", in the current directory.
#pragma once
#include <cstdio>

#include "shared/form_def.h"

namespace num { struct NumberText; }

namespace form {

inline constexpr const char* kCustomFileName = "ERCCA.FRM";
inline constexpr const char* kCustomFallbackName = "CUSTOM.FRM";
inline constexpr int kCustomLineMax = 78;

// Reads the custom field definition file of the current directory into the
// custom table of def. Without either file nothing changes. Returns the number
// of lines looked at (0 without a file). Call once per run: decimals are
// OR-ed into format.
int read_custom_fields(FormDef& def, num::NumberText& num);
// The same from an open stream (left open).
int read_custom_fields(FormDef& def, num::NumberText& num, std::FILE* file);

}  // namespace form
