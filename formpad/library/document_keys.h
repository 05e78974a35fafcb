// The number list and the document key sequence of a form field (F6,
// Shift-F6, Alt-F6): keys in, what the editor must do out, no screen and no
// files. The library module runs the sequence through these and does the
// typing, the browser and the library files itself.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/keyboard.h"

namespace fp::docs {

using scr::key::kAltF6, scr::key::kShiftF6;
inline constexpr int kListMax = 40;
inline constexpr int kHighestNumber = 512;

// Digits and commas typed by the user, and the number chosen from them: the
// first number of the list, 0 when none, -1 to append a new document, -2
// when nothing was chosen.
struct NumberList {
  std::string text;
  int16_t chosen = 0;

  // A digit or a comma, appended when the list has room; a digit that makes
  // the last number pass 512 is refused. False when refused.
  [[nodiscard]] bool add(char c);
  // Removes the last character; false when the list is empty.
  bool backspace();
  void clear();
  bool empty() const { return text.empty(); }
  // The numbers in order; runs of commas count as one separator.
  std::vector<int> numbers() const;
};

enum class Kind : uint8_t { kDocuments, kScraps };

enum class Step : uint8_t {
  kIdle = 0,
  kStarted = 1,  // after F6 or Shift-F6
  kSaveMode = 2, // after a second F6
  kNumber = 3,   // typing a number
  kMarking = 5,  // the first scrap mark is set
  kMarked = 6,   // both marks are set
};

// What the editor does with the key.
enum class Result : uint8_t {
  kGoOn = 0,    // the key acts as usual
  kInsert = 1,  // insert the listed documents or scraps
  kSave = 2,    // save
  kIgnore = 3,  // the key is used up
  kCancel = 4,  // the sequence ends: remove what it typed
};

struct KeyState {
  Step step = Step::kIdle;
  Kind kind = Kind::kDocuments;
  bool save = false;  // the sequence ends in a save
  int typed = 0;      // characters the sequence typed into the field
  int mark[2] = {-1, -1};
  bool active() const { return step != Step::kIdle; }
};

// One step of the sequence.
struct Reply {
  Result result = Result::kGoOn;
  char type = 0;           // a character to type into the field's text at the cursor
  bool untype = false;     // remove the last character the sequence typed
  bool show_status = false;  // show the library status of state.kind
  int set_mark = -1;       // 0 or 1: set that scrap mark at the cursor
  bool drop_marks = false; // the marks are removed
  bool beep = false;
};

// Feeds one key to the sequence (cursor: the text position of the cursor).
Reply doc_key(KeyState& state, NumberList& list, uint16_t key, int cursor);

// Keys that move the cursor while a scrap is being marked.
bool is_mark_motion_key(uint16_t key);

}  // namespace fp::docs
