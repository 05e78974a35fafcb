// What a save says when it worked: "Saved at 14:32" (or "Auto-saved at
// 14:32") in the status area of row 24, until the user's next key.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace sys {
class Runtime;
}

namespace fp {

enum class SaveKind : uint8_t {
  kAsked,      // F2
  kAutomatic,  // the automatic save on a change of screen
};

// The status area the note is shown in (the library's status texts use it too).
inline constexpr int kNoteRow = 24, kNoteCol = 50, kNoteWidth = 22;

// The note for a save at time, padded to the area's width.
std::string saved_note(SaveKind kind, const std::tm& time);

// Shows the note for a save made now, waits for the next key, puts the area
// back as it was and leaves that key for whoever reads keys next.
void show_saved_until_key(sys::Runtime& rt, SaveKind kind);
// The same for any note of the status area (cut to its width).
void show_note_until_key(sys::Runtime& rt, std::string_view note);

}  // namespace fp
