// The stateline of a print job: built from the job's settings and the run
// state, read back into them, its menu keys replayed, the single page
// selection restored. The text itself is print/stateline/stateline.h; here it meets
// the job, and a fault of a stateline ends the program in the fatal error
// box with its message.
#pragma once
#include <string>
#include <string_view>

#include "print/pak_run/pak_run.h"

namespace job { struct SinglePageRecord; }

namespace run {

// The environment variable whose presence turns on diagnostic mode and the
// trace whenever a stateline is read.
inline constexpr const char* kDiagnosticVariable = "VANTEXDBG";

// The checks of a stateline ("--SL %s" first while the trace is on); a
// fault is fatal. Returns only when the line passes.
void ck_stateline(PrintRun& run, std::string_view line);

// The settings of the job and the run as the stateline holds them.
sl::Settings stateline_settings(const PrintRun& run);

// Builds the stateline with function letter f from the current settings into
// the job's stateline buffer; the menu on screen decides the "^". Fatal on
// a fault ("build_stateline() st.menu bad", "to_hex()").
const std::string& build_stateline(PrintRun& run, char function);

// Reads the job's stateline into the settings (fatal on a fault), then
// applies the diagnostic variable when it is set.
void get_stateline_data(PrintRun& run);

// Checks the job's stateline and pushes its menu keys, served in their order
// before anything pushed earlier.
void push_stateline_keys(PrintRun& run);

// Selects and marks every listed block of the record whose bit is set in the
// bitmap read last; other marks are left as they are.
void restore_selection(PrintRun& run, job::SinglePageRecord& record);

}  // namespace run
