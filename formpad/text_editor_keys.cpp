// The editing loop of the text field editor and what each key does there.
#include <cstring>

#include "formpad/formpad_state.h"
#include "formpad/text_editor_state.h"
#include "platform/machine.h"
#include "shared/keyboard.h"
#include "shared/loader_block.h"

namespace fp {

namespace {

namespace k = scr::key;

using k::ctrl;
using k::kAltF6, k::kShiftF6, k::kCtrlF6, k::kAlt6;
// Page numbers handed to show_help; outside the addendum and comparables modes the page is
// help_page.
constexpr int kHelpAddendum = 4, kHelpComparables = 2;

// Keys are reduced to these before anything acts on them, so the loop can override or test a whole
// group of keys at once, as it does for rulers, alignment and a word running past its row.
enum class Op {
  kType, kLeft, kRight, kUp, kDown, kHome, kEnd, kWordLeft, kWordRight,
  kDelete, kBackspace, kDeleteWord, kEmpty, kToggleInsert, kDate,
  kOpenAddendum, kHelp, kDocumentKey, kEnter, kExit, kBeep, kTwoBeeps, kIgnore,
};

struct Action {
  Op op;
  bool exit_after = false;  // the edit ends once the key has acted
};

constexpr uint16_t alt(char letter) { return k::alt_letter(letter); }

// classify asks this last, after its own cases, so a key with a mode-dependent meaning must be
// handled there and not added here.
bool is_plain_exit_key(uint16_t key) {
  switch (key) {
    case k::kEsc: case k::kTab: case ctrl('C'): case ctrl('R'): case k::kPgUp: case k::kPgDn:
    case k::kF1: case k::kF2: case k::kF3: case k::kF4: case k::kF10: case k::kShiftTab: case k::kShiftF1:
      return true;
    default:
      break;
  }
  // The range runs over whole 16-bit codes, so it also spans values with a nonzero low byte; the
  // mask keeps those from passing as function keys.
  if (key >= k::kCtrlF1 && key <= kCtrlF6 && (key & 0xFF) == 0) return true;
  if (key >= k::kAlt1 && key <= kAlt6 && (key & 0xFF) == 0) return true;
  for (char c : {'E', 'O', 'R', 'X', 'Z'})
    if (key == alt(c)) return true;
  return false;
}

// What a key does, by mode: form fields, the addendum line, restricted inputs.
Action classify(uint16_t key, EditMode mode, bool restricted) {
  const bool addendum = mode == EditMode::kAddendum;
  // Three cases follow from two flags: addendum, restricted input and ordinary form field. The
  // addendum is tested first, so restricted makes no difference to keys that exit there.
  const bool form = !addendum && !restricted;
  if (key >= 32 && key <= 126) return {Op::kType};
  switch (key) {
    case k::kLeft: case ctrl('S'): case k::kF7: return {Op::kLeft};
    case k::kRight: case ctrl('D'): case k::kF8: return {Op::kRight};
    case k::kUp: case ctrl('E'): case k::kF5: return {addendum ? Op::kExit : Op::kUp};
    case k::kDown: case ctrl('X'): case k::kF9: return {addendum ? Op::kExit : Op::kDown};
    case k::kHome: return {Op::kHome};
    case k::kEnd: return {Op::kEnd};
    case ctrl('A'): case k::kCtrlLeft: return {Op::kWordLeft};
    case ctrl('F'): case k::kCtrlRight: return {Op::kWordRight};
    // In the addendum the deletion is carried out and then the edit ends, with the key pushed
    // back; elsewhere editing goes on.
    case k::kDel: case ctrl('G'): return {Op::kDelete, addendum};
    case k::kBackspace: return {Op::kBackspace};
    case ctrl('T'): return {Op::kDeleteWord, addendum};
    case ctrl('Y'): return {Op::kEmpty, addendum};
    case ctrl('V'): case k::kIns: return {Op::kToggleInsert};
    case k::kF6: case kShiftF6: return {addendum ? Op::kExit : restricted ? Op::kBeep : Op::kDocumentKey};
    case kAltF6: return {form ? Op::kDocumentKey : Op::kBeep};
    case ctrl('K'): case k::kCtrlEnd: case k::kCtrlHome: case k::kCtrlPgDn: case k::kCtrlPgUp:
      return {addendum ? Op::kExit : Op::kTwoBeeps};
    case ctrl('B'): case ctrl('N'): return {addendum ? Op::kExit : Op::kBeep};
    case k::kAltEquals: return {form ? Op::kExit : Op::kBeep};
    case k::kEnter: return {Op::kEnter};
    default:
      break;
  }
  if (key == alt('T')) return {Op::kDate};
  if (key == alt('P')) return {form ? Op::kExit : Op::kBeep};  // print from the field
  if (key == alt('A')) return {form ? Op::kOpenAddendum : Op::kIgnore};
  if (key == alt('H')) return {restricted ? Op::kIgnore : Op::kHelp};
  if (key == alt('I')) return {addendum ? Op::kExit : Op::kTwoBeeps};
  if (key == alt('C') || key == alt('M')) return {restricted ? Op::kBeep : Op::kExit};
  if (is_plain_exit_key(key)) return {Op::kExit};
  return {Op::kBeep};
}

// Typing inserts unless the loader block says overtype (no block: insert).
bool insert_mode_on(const sys::Runtime& rt) { return !rt.segment_valid() || rt.seg().byte(ldr::kInsertMode) != 0; }

// Keys that leave the text as it is: they need a correct screen first.
bool moves_or_exits(Op op) {
  switch (op) {
    case Op::kLeft: case Op::kRight: case Op::kUp: case Op::kDown: case Op::kHome: case Op::kEnd:
    case Op::kWordLeft: case Op::kWordRight: case Op::kEnter: case Op::kExit:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Both labels are nine characters long, so either one fully covers the other. The callers place
// the cursor again afterwards.
void TextEditor::show_status() {
  rt_.screen.put_text(24, 1, insert_mode_on(rt_) ? " INSERT  " : "OVERTYPE ", te::colour::kStatus);
}

// Runs until a key ends the edit and returns the text buffer itself, not a copy. Each key is
// classified, adjusted for ruler and alignment, made to settle a word running past its row, and
// then acted on. The key that ends the edit is pushed back so that the caller can read and act on
// it; the one exit that skips this is a full addendum line.
char* TextEditor::edit_text(int start_pos, bool restricted) {
  State& s = *st_;
  char* t = text();
  const bool in_addendum = mode == EditMode::kAddendum;
  const bool form = !in_addendum && !restricted;
  s.refresh();
  // The cursor goes no further than the text and its capacity.
  int start = std::min(start_pos, s.length());
  // A capacity of 0 sets no bound here. With 40 characters, a capacity of 30 and start_pos 99, the
  // start becomes 40 and then 30; a negative start ends up at 0.
  if (s.capacity > 0) start = std::min(start, s.capacity);
  s.pos = std::max(0, start);
  show_status();
  place_cursor();
  // Cleared on entry because the flag tells the caller why the edit ended, and an earlier line may
  // have left it set.
  if (in_addendum) addendum.line_full = false;

  for (;;) {
    if (in_addendum) {
      show_addendum_status();
      place_cursor();
    }
    const uint16_t key = rt_.kb.get_key();
    Action a = classify(key, mode, restricted);
    // Accented letters (é, ñ, ß) go into texts; number and code fields refuse them.
    if (a.op == Op::kBeep && accented_letters && scr::is_cp437_letter(key)) a = {Op::kType};
    const bool ruler = in_addendum && addendum.ruler;
    // The replacement action also drops exit_after, so Ctrl-T or Ctrl-Y on a ruler neither changes
    // it nor ends the edit.
    if (ruler && (a.op == Op::kWordLeft || a.op == Op::kWordRight || a.op == Op::kDeleteWord ||
                  a.op == Op::kEmpty || a.op == Op::kDate))
      a = {Op::kIgnore};
    if (in_addendum && addendum.align > 0) {
      if (a.op == Op::kRight) {
        end_alignment();  // Right only ends the alignment
        continue;
      }
      if (moves_or_exits(a.op)) end_alignment();
    }
    // Typing is left out because it decides itself whether the word grows, and beeps and ignored
    // keys change nothing. Marking the text dirty forces a new lay_out, which without the hold
    // wraps the word normally.
    if (a.op != Op::kType && a.op != Op::kBeep && a.op != Op::kTwoBeeps && a.op != Op::kIgnore &&
        s.hold.active()) {
      // A word left running past its row is wrapped as soon as anything else happens.
      s.hold.clear();
      s.dirty = true;
      s.incomplete = true;
    }
    if (moves_or_exits(a.op) && s.incomplete) show_from_cursor(true);

    bool changed = false;
    bool done = a.exit_after;
    switch (a.op) {
      case Op::kType: {
        // beyond_last_slot and locate read the places of the last lay_out, so these must match the
        // text before either is asked.
        s.refresh();
        const int n = s.length();
        // Section codes are read only once the segment is known to be valid. When take_overflow
        // accepts the key, the character is not typed here as well, and changed stays false
        // because the redraw is already done.
        if (form && s.beyond_last_slot(s.pos) && rt_.segment_valid() &&
            rt_.seg().byte(ldr::kSectionCodesOn) && owner_ != nullptr &&
            owner_->addendum.take_overflow(*owner_, key)) {
          show_from_cursor(true);
          break;
        }
        const char c = static_cast<char>(key);
        if (ruler) {
          if (ruler_type(c))
            changed = true;
          else
            plat::ring_bell();
          break;
        }
        if (in_addendum && addendum.align > 0 && align_type(c)) {
          changed = true;
          break;
        }
        const bool insert = insert_mode_on(rt_);
        // At the end of the text a word may run past its row's end until a
        // blank or hyphen is typed.
        te::Hold next_hold;
        // A blank or hyphen, or typing inside the text, leaves next_hold empty; storing that below
        // ends the run, and lay_out wraps the word.
        if (s.pos == n && !te::is_break(c)) {
          const te::CursorLoc loc = s.locate(n);
          const int last = static_cast<int>(s.slots.size()) - 1;
          // The last slot has no next row to wrap to, and lay_out has its own rule for the split
          // first row. Example: a slot starting at text index 0 with 10 usable cells is full, and
          // the wrap column is further right. The 11th letter gives the hold [10, 11); the 12th
          // finds hold.to equal to n and extends it to [10, 12).
          if (loc.slot >= 0 && loc.slot < last && loc.slot != s.split_first && loc.off >= s.use[loc.slot].usable) {
            if (s.hold.slot == loc.slot && s.hold.to == n)
              next_hold = {loc.slot, s.hold.from, n + 1};
            else
              next_hold = {loc.slot, n, n + 1};
          }
        }
        // A refused character leaves the hold and the position as they were; both may advance only
        // together with the text.
        if (!(insert ? insert_char(s.pos, c) : overwrite_char(s.pos, c))) break;
        s.hold = next_hold;
        ++s.pos;
        changed = true;
        if (in_addendum && s.length() >= AddendumLine::kCapacity) {
          // The line is full: the addendum editor carries the last word on.
          show_from_cursor(true);
          addendum.line_full = true;
          // No push_key here: the character is already in the text, and pushing it back would
          // offer it a second time.
          return t;
        }
        break;
      }
      case Op::kLeft:
        // With nowhere left to go the edit ends, and the pushed-back key lets the caller carry on
        // the movement. Right, Up and Down work the same way.
        if (!prev_pos()) done = true;
        break;
      case Op::kRight:
        if (!next_pos()) done = true;
        break;
      case Op::kUp:
        if (!line_up()) done = true;
        break;
      case Op::kDown:
        if (!line_down()) done = true;
        break;
      case Op::kHome:
        text_start();
        break;
      case Op::kEnd:
        text_end();
        break;
      case Op::kWordLeft:
        if (!word_left()) {
          if (in_addendum) done = true;
          else plat::ring_bell();
        }
        break;
      case Op::kWordRight:
        if (!word_right()) {
          if (in_addendum) done = true;
          else plat::ring_bell();
        }
        break;
      case Op::kDelete:
        if (ruler) {
          changed = s.clear_stop(s.pos);
          show_ruler();
        } else {
          changed = delete_at(s.pos);
        }
        break;
      case Op::kBackspace:
        if (ruler) {
          // Clearing a stop replaces a character and removes none, so the position steps back here
          // only to follow the cleared cell.
          if (s.clear_stop(s.pos - 1)) {
            --s.pos;
            changed = true;
          }
          show_ruler();
        } else if (in_addendum && addendum.align > 0 && align_undo()) {
          changed = true;
        } else {
          // Reached when there is no alignment or align_undo had nothing to take back; the
          // alignment must be over before an ordinary deletion shifts the text.
          end_alignment();
          if (delete_before(s.pos)) {
            --s.pos;
            changed = true;
          }
        }
        break;
      case Op::kDeleteWord:
        delete_word(s.pos);
        changed = true;
        break;
      case Op::kEmpty:
        t[0] = '\0';
        clear_field();
        break;
      case Op::kToggleInsert:
        // Without a segment there is nowhere to keep the mode: the key has no effect and the
        // status goes on showing INSERT.
        if (rt_.segment_valid()) {
          const uint8_t now = rt_.seg().byte(ldr::kInsertMode) ? 0 : 1;
          rt_.seg().set_byte(ldr::kInsertMode, now);
        }
        show_status();
        place_cursor();
        break;
      case Op::kDate: {
        const int after = insert_date(s.pos);
        // A negative result means no date went in, so the position and the screen stay as they
        // are.
        if (after >= 0) {
          s.pos = after;
          changed = true;
        }
        break;
      }
      case Op::kOpenAddendum:
        if (owner_ != nullptr) {
          owner_->addendum.open_from_field(*owner_);
          show_from_cursor(true);
        }
        break;
      case Op::kHelp: {
        const int page = in_addendum ? kHelpAddendum : mode == EditMode::kComparable ? kHelpComparables : help_page;
        rt_.screen.show_help(rt_.module.help_file, page, rt_.kb, rt_.bufs.work_buf);
        show_from_cursor(true);
        break;
      }
      case Op::kDocumentKey:
        if (owner_ != nullptr) {
          owner_->library.document_key(*owner_, key);
          show_from_cursor(true);
        }
        break;
      case Op::kEnter:
        // A text of one blank left with Enter is emptied.
        if (!in_addendum && t[0] == ' ' && t[1] == '\0' && s.pos == 1) {
          t[0] = '\0';
          clear_field();
        }
        done = true;
        break;
      case Op::kExit:
        done = true;
        break;
      case Op::kTwoBeeps:
        plat::ring_bell();
        // Falling through rings the second beep.
        [[fallthrough]];
      case Op::kBeep:
        plat::ring_bell();
        break;
      case Op::kIgnore:
        break;
    }
    if (changed) show_from_cursor(false);
    if (done) {
      // Typing redraws with false, which may leave work pending; it is finished here so that the
      // caller gets a complete screen.
      if (s.incomplete || s.dirty) show_from_cursor(true);
      rt_.kb.push_key(key);
      return t;
    }
  }
}

}  // namespace fp
