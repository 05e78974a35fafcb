// formpad's start-up: the environment checks, the report named on the
// command line (new, existing or of an old format) and where the user starts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formpad/app/formpad_state.h"

namespace fp {

enum class Opened { kNew, kExisting };

// Ctrl-C never ends formpad: its handler only installs itself again.
void install_ctrl_c_handler();
void restore_ctrl_c_handler();

// Start-up steps up to the command loop. args are the command line words
// after the program name. Returns the first key of the command loop; ends
// the program itself for "Access Denied", a missing argument and a report of
// an old format.
uint16_t start_up(Formpad& fp, const std::vector<std::string>& args);

// The report path by the DEFAULTS rule (DEFPATH or DATPATH + report_name).
std::string report_path(Formpad& fp);

// Loads the report, or starts a new one; takes the header numbers and the
// resume position only when the checksum matches.
Opened open_report(Formpad& fp);

}  // namespace fp
