// Letter case of names and texts. Only the 7-bit letters have a case: code
// page 437 accented letters and bytes above 127 are left as they are, as DOS
// leaves them in file names.
#pragma once
#include <string>
#include <string_view>

namespace plat {

constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

inline std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// Equal texts when letters are compared without regard to case.
constexpr bool equal_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Order of two texts when letters are compared without regard to case (both
// upper-cased, bytes unsigned): negative, 0 or positive.
constexpr int compare_no_case(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(upper(a[i])), y = static_cast<unsigned char>(upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr bool starts_no_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equal_no_case(s.substr(0, prefix.size()), prefix);
}

}  // namespace plat
