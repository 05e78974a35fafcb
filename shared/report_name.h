// The one rule for report names, followed by the file selector when a new
// report is named and by formpad and vantex for the name on their command
// line: a report name is a plain DOS file name of letters and digits (at
// most 8, a point and at most 3 more), so that it can only name a file in
// the reports' own folders, never a path elsewhere (..\FORM.HLP) and never a
// DOS device (PRN, NUL, COM1.ECA), and the selector can list it.
#pragma once
#include <string>
#include <string_view>

namespace rpt {

inline constexpr size_t kReportNameMax = 8;
inline constexpr const char* kReportNameCharsText = "A report name may hold letters and digits only.";
inline constexpr const char* kReportNameLengthText = "A report name has at most 8 characters.";

// "" when file_name (with or without its extension) is a report name;
// otherwise a sentence that says why not.
std::string report_name_problem(std::string_view file_name);
// The same for the name without its extension (what the selector asks for).
std::string report_base_problem(std::string_view base);
// A report name as given (SMITH.ECA), or with the form's extension when it
// has none (SMITH and the form code ECA give SMITH.ECA).
std::string with_form_extension(std::string_view file_name, std::string_view form_code);

}  // namespace rpt
