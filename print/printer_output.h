// The printer output channel: everything the print program sends to a
// printer goes through here, whether the destination is a DOS device
// (written through a handle), a file (a stream opened for appending) or, for
// the print preview, a string in memory.
//
// How a caller prints:
//   one item:  prtopen(run); begin_run(run); for each copy doprint(...);
//              end_run(run); prtclose(run)            (print/pak_run.h)
//              (begin and end commands are often control bytes for the
//              printer, so they are sent while the output is open)
//   one page:  the same, with doprint(run, row, col, path, block + 1)
//   in memory: point run.out.memory at a string before prtopen(); every byte
//              of the run (begin and end commands included) is appended to
//              it and nothing reaches a device or a file. Clear the pointer
//              afterwards. Pages are separated by the printer's own form
//              feed bytes, rows end with its new-line command.
// With queuing on, prtopen(), prtclose(), begin_run() and end_run() do
// nothing. Every open, close and write failure is fatal: an error box with
// the operation's text, ": ", the system's error text and the destination
// (device and what it is mapped to, or file), then the common exit.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace run { struct PrintRun; }

namespace prt {

inline constexpr size_t kOutputNameMax = 127;

// Channel state, one for the whole program (owned by run::PrintRun).
struct OutputChannel {
  char output_f = 0;              // 'H' device handle, 'S' file stream, 'M' memory; 0 before any open
  int handle = -1;                // DOS handle of a device
  std::FILE* stream = nullptr;    // stream of a file
  bool printer_open = false;      // from a successful open to the next close
  std::string output_name;        // redirected destination of an automatic run; "" = none
  std::string destination;        // the name the last open used
  std::string* memory = nullptr;  // when set, opens write into this string
};

// The device names of the channel (any case); any other name is a file.
bool is_channel_device(std::string_view name);

// What a destination is, for error messages: "device LPT1 (CUPS queue
// Office)", "device PRN (file /home/x/out.prn)", "file C:\TAMBO\PRINTOUT".
std::string describe_destination(std::string_view name, char output_f);

void prtopen(run::PrintRun& run);
void prtclose(run::PrintRun& run);
void prtstr(run::PrintRun& run, std::string_view text);  // writes the bytes as they are
void prt_fwrite(run::PrintRun& run, const void* buffer, size_t count);
void prtchr(run::PrintRun& run, char c);

// The printer definition's begin and end commands, run through docommand().
void begin_run(run::PrintRun& run);
void end_run(run::PrintRun& run);

}  // namespace prt
