// The printer output channel: everything the print program sends to a
// printer goes through here, whether the destination is a DOS device
// (written through a handle), a file (a stream opened for appending) or, for
// the print preview, a string in memory.
//
// How a caller prints:
//   one item:  prtopen(run); begin_run(run); for each copy doprint(...);
//              end_run(run); prtclose(run)            (print/pak_run/pak_run.h)
//              (begin and end commands are often control bytes for the
//              printer, so they are sent while the output is open)
//   one page:  the same, with doprint(run, row, col, path, block + 1)
//   in memory: point run.out.memory at a string before prtopen(); every byte
//              of the run (begin and end commands included) is appended to
//              it and nothing reaches a device or a file. Clear the pointer
//              afterwards. Pages are separated by the printer's own form
//              feed bytes, rows end with its new-line command.
// One print run is one document: between begin_document() and
// end_document() (the menu's open and final close of the output) a
// prtclose() only puts the output aside, and the next prtopen() of the same
// destination takes it up again, so the closes and opens around "S", "W",
// "D" and a change of printer configuration never end a PDF file or a CUPS
// job. end_document() closes every output of the run and says what went
// where ("Printed 5 pages to C:\TAMBO\PDF\SMITH.PDF").
// With queuing on, prtopen(), prtclose(), begin_run() and end_run() do
// nothing. Every open, close and write failure is fatal: an error box with
// the operation's text, ": ", the system's error text and the destination
// (device and what it is mapped to, or file), then the common exit.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printed_pages.h"

namespace run { struct PrintRun; }

namespace prt {

inline constexpr size_t kOutputNameMax = 127;

// An output of the run put aside by prtclose() while its document lasts.
struct HeldOutput {
  std::string destination;
  char output_f = 0;
  int handle = -1;
  std::FILE* stream = nullptr;
  plat::PageCounter pages;
  int opened = 0;  // the order of the run's first opens
};

// Channel state, one for the whole program (owned by run::PrintRun).
struct OutputChannel {
  char output_f = 0;              // 'H' device handle, 'S' file stream, 'M' memory; 0 before any open
  int handle = -1;                // DOS handle of a device
  std::FILE* stream = nullptr;    // stream of a file
  bool printer_open = false;      // from a successful open to the next close
  std::string output_name;        // redirected destination of an automatic run; "" = none
  std::string destination;        // the name the last open used
  std::string* memory = nullptr;  // when set, opens write into this string
  plat::PageCounter pages;        // the sheets of the open output's document
  int opened = 0;                 // its place in the order of the run's first opens
  int opens = 0;                  // first opens of the run so far
  bool document = false;          // between begin_document() and end_document()
  std::vector<HeldOutput> held;   // outputs of the document put aside
  std::vector<std::string> printed;  // what the last document printed where, one text per destination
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

// The print run's document: its start (before the first prtopen()) and its
// end (after the last prtclose()), which closes every output of the run and
// fills out.printed. A run printed into memory says nothing.
void begin_document(run::PrintRun& run);
void end_document(run::PrintRun& run);
// Where a destination's output (a device or file name of a printer
// definition) goes for this report: "C:\TAMBO\PDF\SMITH.PDF", a CUPS
// queue's name, "C:\TAMBO\PRINTOUT".
std::string output_place(run::PrintRun& run, std::string_view destination);
// "Printed 5 pages to C:\TAMBO\PDF\SMITH.PDF": the texts of out.printed joined.
std::string printed_text(const OutputChannel& out);

// The printer definition's begin and end commands, run through docommand().
void begin_run(run::PrintRun& run);
void end_run(run::PrintRun& run);

}  // namespace prt
