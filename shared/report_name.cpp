/*
 * Judges a proposed report name and answers with an empty string or a sentence for the user. The
 * full-name check splits at the first point, tests the extension itself and hands the part before
 * it to the base check, so the base meets the same rules either way. The function that adds the
 * form's extension checks nothing.
 */
#include "shared/report_name.h"

#include <array>

#include "platform/text_case.h"

namespace rpt {

namespace {

bool letter_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Every name DOS keeps for a device, whatever the extension.
bool device_name(const std::string& base) {
  static constexpr std::array<std::string_view, 5> kFixed = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (std::string_view d : kFixed)
    if (base == d) return true;
  // COM1 and LPT9 match, COM0 and COM10 do not; the size test comes first so that base[3] exists.
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

}  // namespace

std::string report_base_problem(std::string_view base) {
  if (base.empty()) return "A report name needs at least one letter or digit.";
  for (char c : base)
    if (!letter_or_digit(c)) return kReportNameCharsText;
  if (base.size() > kReportNameMax) return kReportNameLengthText;
  const std::string up = plat::upper(base);
  if (device_name(up)) return up + " is the name of a DOS device; choose another name.";
  return "";
}

std::string report_name_problem(std::string_view file_name) {
  const size_t point = file_name.find('.');
  if (point == std::string_view::npos) return report_base_problem(file_name);
  // In A.B.C this is "B.C", whose own point then fails the character test.
  const std::string_view ext = file_name.substr(point + 1);
  for (char c : ext)
    if (!letter_or_digit(c)) return kReportNameCharsText;
  if (ext.empty()) return kReportNameCharsText;
  if (ext.size() > 3) return kReportNameLengthText;
  return report_base_problem(file_name.substr(0, point));
}

std::string with_form_extension(std::string_view file_name, std::string_view form_code) {
  std::string name(file_name);
  if (!name.empty() && name.find('.') == std::string::npos && !form_code.empty()) name += "." + std::string(form_code);
  return name;
}

}  // namespace rpt
