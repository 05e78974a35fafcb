// formpad's way out: the exit sequence (save with the backup and the retry
// prompt, the hand-over through the command slots, the review file) and the
// common exit path every part of formpad ends through.
#pragma once
#include <cstdint>
#include <string>

#include "formpad/app/formpad_state.h"

namespace fp {

// Makes common_exit the runtime's exit routine and gives the allocator its
// emergency save.
void install_exit_routine(Formpad& fp);

// Frees everything, shows the message on row 23 (and waits for Enter under
// "Hit RETURN when ready" when code is not 0), ends with code.
[[noreturn]] void common_exit(Formpad& fp, int code, const std::string& message);

// The exit sequence after the command loop ended with fp.st.last. Returns
// only when the save did not work and the user chose to stay in the form;
// stay_in_form then gives the command loop's first key, back at the screen
// and field where the user was.
void exit_sequence(Formpad& fp);
uint16_t stay_in_form(Formpad& fp);

// Fills the report's resume state from cur_section, cur_page and cur_field.
// install_exit_routine makes every save of the report call it first, so that
// each save carries the position the next start resumes at.
void write_resume_state(Formpad& fp);

// Pieces of the exit sequence.
// Saves the addendum file and the report (with the "K" backup when the block
// asks for it), repeating on "R" at the write-error prompt. False when one
// of them was not saved (the user gave up with "A" and was told why).
bool save_report_with_retry(Formpad& fp);
// Writes the command slots for the exit key; returns the exit message.
std::string hand_over(Formpad& fp, uint16_t exit_key);
// Deletes the report's temporary review file (always from DATPATH).
void delete_review_file(Formpad& fp);

// Names and command lines.
// The report path with its extension replaced by form_code with "K" last.
std::string backup_path(const std::string& report_path, const std::string& form_code);
// A path with the extension of its file name replaced (or added).
std::string with_extension(const std::string& path, const std::string& ext);
std::string own_command(const ldr::LoaderSegment& seg, const std::string& report_name);
std::string print_command(const ldr::LoaderSegment& seg, const std::string& report_name);
std::string selector_command(const ldr::LoaderSegment& seg, const sys::ModuleRecord& module);

}  // namespace fp
