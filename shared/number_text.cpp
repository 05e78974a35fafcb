// Number texts: reading what the user typed into a number field and
// formatting a value into a field of fixed width.
#include "shared/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shared/keyboard.h"
#include "shared/loader_block.h"

namespace num {

bool is_number_char(char c) { return c != '\0' && std::strchr("1234567890+- .Kk", c) != nullptr; }

namespace {
using scr::is_digit;

double power_of_ten(int n) {
  double p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

std::string printf_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

// printf rounds the binary value: an exact half goes to even ("2.5" with no
// decimals gives "2", 0.125 with two gives "0.12") and a typed 1.005 is a
// little below its half. Amounts are rounded as typed, half away from zero:
// a value that is a half at the last decimal, within what the binary form
// can hold, is moved to the next step outwards; other values are left alone.
double half_away(double value, int decimals) {
  const double step = power_of_ten(decimals);
  const double scaled = value * step;
  double whole = 0;
  const double frac = std::fabs(std::modf(scaled, &whole));
  const double tolerance = std::max(1e-9, std::fabs(scaled) * 4e-16);
  if (std::fabs(frac - 0.5) > tolerance) return value;
  return (whole + (value < 0 ? -1 : 1)) / step;
}
}  // namespace

double NumberText::read_number(std::string_view text, int length) {
  // The text ends at its first NUL, like the C text it stands for.
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  k_flag = sign_flag = junk_flag = false;
  number_ok = true;
  for (char c : text)
    if (!is_number_char(c)) number_ok = false;

  size_t p = 0;
  while (p < text.size() && !is_digit(text[p]) && text[p] != '+' && text[p] != '-') ++p;
  if (p > 0 && p < text.size() && text[p - 1] == '.') --p;
  double sign = 1;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    sign = text[p] == '-' ? -1 : 1;
    sign_flag = true;
    ++p;
  }
  // Amounts are often typed as they print: "$1,200.00". A "$" in front is
  // decoration, and a comma followed by three digits separates thousands.
  // Such a text still counts as not purely a number (number_ok stays
  // clear), so the field keeps it as typed, but its value is the amount.
  if (p < text.size() && text[p] == '$') ++p;
  // Gather the digits and let the C library do the decimal conversion.
  std::string digits;
  while (p < text.size() && is_digit(text[p])) {
    digits += text[p++];
    const bool group = p + 3 < text.size() && text[p] == ',' && is_digit(text[p + 1]) && is_digit(text[p + 2]) &&
                       is_digit(text[p + 3]) && (p + 4 == text.size() || !is_digit(text[p + 4]));
    if (group) ++p;
  }
  if (p < text.size() && text[p] == '.') {
    digits += text[p++];
    while (p < text.size() && is_digit(text[p])) digits += text[p++];
  }
  if (p < text.size() && (text[p] == 'K' || text[p] == 'k')) {
    ++p;
    k_flag = true;
    digits += "e3";
  }
  const size_t limit = length < 0 ? 0 : static_cast<size_t>(length);
  while (p < limit && p < text.size() && text[p] == ' ') ++p;
  if (p < limit && p < text.size()) {
    junk_flag = true;
    number_ok = false;
  }
  double value = 0;
  if (!digits.empty() && digits != "." && digits.front() != 'e' && digits.substr(0, 2) != ".e")
    value = std::strtod(digits.c_str(), nullptr);
  return sign * value;
}

void NumberText::format_number(double value, char* dest, int width, uint8_t format, uint8_t kind) {
  if (width < 0) width = 0;
  int decimals = format >> 4;
  const int zero_index = kind >> 4;
  const int pad = junk_flag ? 0 : width;

  // Rounding steps (9 and above) format to whole tens, hundreds, ...
  const bool rounding = decimals >= 9;
  int power = 0;
  if (rounding) {
    if (k_flag) decimals = decimals < 11 ? 0 : decimals - 3;
    for (int step = 8; step <= decimals - 1; ++step) {
      value /= 10;
      ++power;
    }
    decimals = 0;
  }

  std::string text;
  if (value == 0) {
    std::string zero = loader ? loader->zero_screen_text(zero_index) : std::string("0");
    if (zero == "0")
      text = printf_text("%*.*f", pad, decimals, value);
    else if (zero.find_first_not_of(' ') != std::string::npos)
      text = printf_text("%*s", pad, zero.c_str());
  } else {
    if (k_flag && !sign_flag)
      text = printf_text("%*.0fK", pad - 1, half_away(value / 1000, 0));
    else if (sign_flag && !k_flag)
      text = printf_text("%+*.*f", pad, decimals, half_away(value, decimals));
    else if (k_flag && sign_flag)
      text = printf_text("%+*.0fK", pad - 1, half_away(value / 1000, 0));
    else
      text = printf_text("%*.*f", pad, decimals, half_away(value, decimals));
    if (rounding) {
      // Read the rounded text back and scale it up again: that is the result.
      double back = read_number(text, static_cast<int>(text.size()));
      format_number(back * power_of_ten(power), dest, width, static_cast<uint8_t>(format & 0x0F), kind);
      return;
    }
  }

  if (static_cast<int>(text.size()) <= width) {
    std::memcpy(dest, text.c_str(), text.size() + 1);
    overflow = false;
  } else {
    overflow = true;
    bool stars = false;
    if (decimals >= 1 && decimals <= 8) {
      format_number(value, dest, width, static_cast<uint8_t>((format & 0x0F) | ((decimals - 1) << 4)),
                    static_cast<uint8_t>(kind & 0x0F));
      stars = overflow;
    } else if (!k_flag && (value > 999 || value < -999)) {
      k_flag = true;
      format_number(value, dest, width, format, kind);
    } else if (sign_flag && static_cast<int>(text.size()) <= width + 1 && text[0] == '+') {
      // Only a plus sign can go; dropping a minus would show another number.
      std::memcpy(dest, text.c_str() + 1, text.size());
      overflow = false;
    } else {
      stars = true;
    }
    if (stars) {
      std::memset(dest, '*', static_cast<size_t>(width));
      dest[width] = '\0';
      overflow = true;
    }
  }
  junk_flag = k_flag = sign_flag = false;
}

std::string NumberText::format(double value, int width, uint8_t format_byte, uint8_t kind) {
  if (width < 0) width = 0;
  std::string out(static_cast<size_t>(width) + 1, '\0');
  format_number(value, out.data(), width, format_byte, kind);
  out.resize(std::strlen(out.c_str()));
  return out;
}

}  // namespace num
