// What keeps a user's typing when formpad does not end the normal way: the
// save before ending on a hang-up or a stop request (and the note that tells
// the next start), and the recovery copy of the report being edited, for a
// crash or a kill, offered back on the next start.
//
// Both live beside the report under names no directory search lists:
// ".NAME.saved-on-hangup" and ".NAME.recovery" (NAME the report file's host
// name).
#pragma once
#include <cstdint>
#include <string>

#include "formpad/formpad_state.h"

namespace fp {

// At most one recovery copy in this many milliseconds.
inline constexpr int64_t kRecoveryEveryMs = 3000;

// Makes the machine's stop request save the report and its addendum (the
// normal safe save, nothing asked) while the command loop runs, and note
// that for the next start.
void install_stop_save(Formpad& fp);

// A field was left: when its value changed since it became current, writes
// the recovery copy, unless one was written less than kRecoveryEveryMs ago
// (the change is then written with the next one).
void field_left(Formpad& fp, bool changed);
// Writes the recovery copy now (the safe way).
void write_recovery_copy(Formpad& fp);
// The report was saved or the user chose not to keep the changes.
void drop_recovery_copy(Formpad& fp);

// Start-up, after the report is open: tells about a save on hang-up, and
// offers a recovery copy left by a crash ("Recover unsaved changes <Y/N>?").
// True when the recovered values were taken.
bool offer_saved_work(Formpad& fp);

// Host names of the two files beside the report ("" when the report path
// names no host file).
std::string recovery_file(Formpad& fp);
std::string hangup_note_file(Formpad& fp);
// The host name ".NAME<suffix>" beside the report ("" as above).
std::string beside_report(Formpad& fp, const char* suffix);

}  // namespace fp
