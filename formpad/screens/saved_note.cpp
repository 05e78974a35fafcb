/*
 * Builds a fixed-width note and shows it in row 24 until a key is pressed. The key only ends the
 * note: it is pushed back after the area is restored, so the next reader still gets it.
 */
#include "formpad/screens/saved_note.h"

#include <cstdio>

#include "platform/machine.h"
#include "shared/runtime.h"

namespace fp {

namespace {
constexpr int kNoteColour = 6;  // as the library's status texts
}  // namespace

std::string saved_note(SaveKind kind, const std::tm& time) {
  char text[kNoteWidth + 1];
  std::snprintf(text, sizeof text, "%s at %02d:%02d", kind == SaveKind::kAutomatic ? "Auto-saved" : "Saved",
                time.tm_hour % 24, time.tm_min % 60);
  std::string note = text;
  // "Saved at 14:32" has 14 characters and gains 8 blanks.
  note.resize(kNoteWidth, ' ');
  return note;
}

void show_saved_until_key(sys::Runtime& rt, SaveKind kind) {
  show_note_until_key(rt, saved_note(kind, plat::local_time()));
}

void show_note_until_key(sys::Runtime& rt, std::string_view note) {
  scr::Screen& screen = rt.screen;
  // Columns 50 to 71, both included.
  const scr::Rect area{kNoteRow, kNoteCol, kNoteRow, kNoteCol + kNoteWidth - 1};
  std::string text(note.substr(0, kNoteWidth));
  text.resize(kNoteWidth, ' ');
  screen.save_area(area);
  screen.put_text(kNoteRow, kNoteCol, text, kNoteColour);
  const uint16_t next = rt.kb.get_key();
  screen.restore_area(area);
  rt.kb.push_key(next);
}

}  // namespace fp
