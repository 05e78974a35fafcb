// What keeps a user's typing when formpad does not end the normal way: the
// save before ending on a hang-up or a stop request (and the note that tells
// the next start), and the recovery copies of the report and of its
// addendum text, for a crash, a kill or a save that could not be done,
// offered back on the next start.
//
// They live under names no directory search lists: ".NAME.saved-on-hangup"
// and ".NAME.recovery" beside the report, ".NAME.recovery" beside the
// addendum file (NAME the host name of the file beside which it lies).
//
// A hang-up reaches the program at its next key wait. What is typed but not
// yet in its field or addendum line is committed first (commit_typing), so
// the save takes all of it; the note is written only when everything was
// saved, otherwise the recovery copies keep what the save could not.
#pragma once
#include <cstdint>
#include <string>

#include "formpad/app/formpad_state.h"

namespace fp {

// At most one recovery copy of each file in this many milliseconds.
inline constexpr int64_t kRecoveryEveryMs = 3000;

// Makes the machine's stop request save the report and its addendum (the
// normal safe save, nothing asked) while the command loop runs or the exit
// saves, and note that for the next start.
void install_stop_save(Formpad& fp);

// The text the text editor holds goes to its owner: the addendum editor's
// current line while that editor runs, otherwise the form field being
// edited (without what a document key sequence typed). False when part of
// it could not be kept (an addendum line's rest found no free line).
[[nodiscard]] bool commit_typing(Formpad& fp);

// A field was left: when its value changed since it became current, writes
// the recovery copy, unless one was written less than kRecoveryEveryMs ago
// (the change is then written with the next one).
void field_left(Formpad& fp, bool changed);
// A key of the addendum editor was acted on: the addendum's recovery copy,
// when the text differs from the file, at most every kRecoveryEveryMs.
void addendum_edited(Formpad& fp);
// Writes the recovery copies now (the safe way): the report's, and the
// addendum's when its text differs from the file. False when one could not
// be written.
bool write_recovery_copy(Formpad& fp);
// After a save of the report and its addendum: the copy of what was saved
// goes, what was not is written to its copy.
void keep_unsaved_work(Formpad& fp, bool report_saved);
// The user chose not to keep the changes.
void drop_recovery_copy(Formpad& fp);

// Start-up, after the report and its addendum are open: tells about a save
// on hang-up, and offers recovery copies left by a crash ("Recover unsaved
// changes <Y/N>?"). True when recovered report values were taken.
bool offer_saved_work(Formpad& fp);

// Host names of the files ("" when the report path names no host file).
std::string recovery_file(Formpad& fp);
std::string addendum_recovery_file(Formpad& fp);
std::string hangup_note_file(Formpad& fp);
// The host name ".NAME<suffix>" beside the report ("" as above).
std::string beside_report(Formpad& fp, const char* suffix);

}  // namespace fp
