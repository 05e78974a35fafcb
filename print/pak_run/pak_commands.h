// The command interpreter of the print program: PAK commands handed over by
// the run (after their variables were replaced) and the printer
// definition's control commands (begin, end, carriage return, new line,
// stop, alignment): file copies, control strings, output redirection,
// appended lines, deleted files, DOS commands, child programs, hand-overs
// to another program through the loader, the end of the print program.
#pragma once
#include <string_view>

namespace run {

struct PrintRun;

// Executes one command text (type letter first).
void docommand(PrintRun& run, std::string_view command);

// The stop key check every print loop polls: 1 when the run is to stop.
// A waiting "P" (any case) shows "STOP PRINTING KEY HIT" and asks the stop
// prompt; yes sets the stop flag, ends the automatic run and sends the
// printer's stop command. Other waiting keys are thrown away.
int stop_key_check(PrintRun& run);

}  // namespace run
