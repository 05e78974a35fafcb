// A report file that is there but cannot be read whole: the words that tell
// the user what is wrong with it, and a copy of it kept under a name the user
// can find before anything saves over it. Both programs show the same
// message.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "shared/report_file.h"

namespace sys { class Runtime; }

namespace rpt {

// What the last load of report says about the file: "" when it was read
// whole or is not there; otherwise the fault, such as "is cut short in field
// 124 of 337" or "cannot be opened: Access denied".
std::string damage_text(const Report& report);

// True when the load read values the user can keep (the header and at
// least one field text).
bool damage_left_values(const Report& report);

// Keeps the damaged file at dos_path under a second name in its folder, an
// 8.3 name that DOS workstations list too: the name with the extension BAD
// (SMITH.ECA: SMITH.BAD), else B01 to B99, the first that no file has yet,
// so that an earlier copy is never written over. The file itself is left
// untouched: the next save replaces the file's own name only. Returns the
// copy's DOS path (the folder of dos_path and the new name), "" when it
// could not be kept. Reports and addendum files are kept the same way.
std::string keep_damaged_copy(std::string_view dos_path);

// The lines of the message about a damaged report: the file name and its
// fault, then what became of it (kept_as, "" when nothing was kept) and what
// the program does (outcome).
std::vector<std::string> damage_message(std::string_view file_name, const std::string& fault,
                                        const std::string& kept_as, const std::string& outcome);

// Shows message lines in colour index 10 on the rows just above row 24,
// which says "Press any key", rings the bell and waits for a key; then
// clears the rows again.
void show_report_message(sys::Runtime& rt, const std::vector<std::string>& lines);

}  // namespace rpt
