// Number texts: reading numbers typed into fields and formatting numbers into
// fixed-width field texts with the zero texts, the "K" form, the sign and the
// asterisk fallback.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ldr { class LoaderSegment; }

namespace num {

struct NumberText {
  // Flags set by read_number and consumed by the next format_number.
  bool k_flag = false;
  bool sign_flag = false;
  bool junk_flag = false;
  bool number_ok = true;
  bool overflow = false;  // set when the last format fell back to asterisks
  // Source of the zero texts (screen texts); none means "0" for every index.
  const ldr::LoaderSegment* loader = nullptr;

  double read_number(std::string_view text, int length);
  double read_number(const char* text) { return read_number(text, static_cast<int>(std::char_traits<char>::length(text))); }
  // Writes at most width characters and a NUL into dest (dest holds width + 1).
  void format_number(double value, char* dest, int width, uint8_t format, uint8_t kind);
  std::string format(double value, int width, uint8_t format, uint8_t kind);
};

bool is_number_char(char c);

}  // namespace num
