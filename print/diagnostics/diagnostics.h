// The print program's tools for PAK writers and support: diagnostic mode
// (switched by a stateline, an environment variable or a hidden key
// sequence), the diagnostic keys of the main print menu (data dump, heap
// walk, DOS shell, screen palettes, test flags), the version and status
// screen of Alt-T.
//
// The texts of the screens are built by small functions that take data and
// return lines (version_text, heap_walk_text, hidden sequence); the screens
// write them on the console and wait for the keys.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/memory.h"

namespace sys { class Runtime; }
namespace prt { struct PrintSettings; }
namespace run { struct PrintRun; }

namespace diag {

// The colour sets of Alt-1 ("color 1"), Alt-2 ("mono") and Alt-3 ("color 2").
inline constexpr std::array<std::array<uint8_t, 16>, 3> kPalettes = {{
    {0x0C, 0x0E, 0x60, 0x0C, 0x0B, 0x30, 0x02, 0x0A, 0x70, 0x4E, 0xCE, 0x07, 0x5A, 0x5A, 0x00, 0x5A},
    {0x0F, 0x1C, 0x70, 0x07, 0x03, 0x50, 0x0E, 0x07, 0x1E, 0x1F, 0x9F, 0x07, 0x5A, 0x5A, 0x00, 0x5A},
    {0x1E, 0x17, 0x30, 0x1F, 0x13, 0x3F, 0x1B, 0x1F, 0x0F, 0x71, 0xCF, 0x1F, 0x5A, 0x5A, 0x00, 0x5A},
}};

// The access code of the hidden key sequence (after a key with the
// character code 255 or 254), compared without regard to case.
inline constexpr std::string_view kAccessCode = "VDX";

// The variable looked up at every job start, stored inverted bit for bit.
inline constexpr std::array<uint8_t, 7> kScrambledVariable = {
    static_cast<uint8_t>(~'V'), static_cast<uint8_t>(~'X'), static_cast<uint8_t>(~'D'), static_cast<uint8_t>(~'E'),
    static_cast<uint8_t>(~'B'), static_cast<uint8_t>(~'U'), static_cast<uint8_t>(~'G')};
std::string job_variable_name();

// What the diagnostic keys and screens keep for the job.
struct DiagState {
  bool expando_test = false;    // Alt-6; "X" on the status line
  bool random_ex_test = false;  // Alt-5
  int sequence = 0;             // letters of the hidden sequence read, -1 idle
};

// The hidden key sequence, one key at a time.
enum class Sequence { kNotMine, kGoingOn, kWrong, kComplete };
Sequence sequence_key(DiagState& d, uint16_t key);

// Settings opened up in diagnostic mode: stage, queue, order and spawn
// upper-cased (unlocked), copies changeable.
void unlock_settings(prt::PrintSettings& st);

// The job start's look-up of the variable: diagnostic mode on and the
// settings unlocked when it is present; the trace is left as it is.
void job_start_check(run::PrintRun& r);

// A key of the main print menu in diagnostic mode: true when it was a
// diagnostic key and has been handled (the menu then redraws). Always false
// outside diagnostic mode. Alt-7 is the menu's own.
bool diagnostic_key(run::PrintRun& r, DiagState& d, uint16_t key);

// --- screens ---------------------------------------------------------------
struct VersionInfo {
  std::string release_version;
  std::string compile_version;
  unsigned heap_free = 0, stack_free = 0, heap_largest = 0;
  long system_free = -1;
  long disk_free = -1;
  long report_filesize = -1, reportaw_filesize = -1;
  bool diagnostic = false;
};
// The version screen's text, "\n" for its line ends.
std::string version_text(const VersionInfo& v);
// Alt-T: the version screen until Enter.
void version_screen(run::PrintRun& r);

// The heap walk's lines (each ending "\r\n") and what follows them.
struct HeapWalkText {
  std::vector<std::string> entries;
  std::string status;  // "OK - empty heap" ...
  std::string totals;  // the total and free memory lines
};
HeapWalkText heap_walk_text(const std::vector<mem::HeapEntry>& entries, unsigned heap_free, unsigned stack_free);
// Alt-U.
void heapdump(sys::Runtime& rt);

// Ctrl-D: the data dump screens.
void data_dump(run::PrintRun& r);

// Alt-S: the command interpreter until the user leaves it with EXIT.
void dos_shell(run::PrintRun& r);

}  // namespace diag
