// The editing loop of the text field editor and what each key does there.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "formpad/text_editor/text_editor_state.h"
#include "platform/machine.h"
#include "shared/key_actions.h"
#include "shared/keyboard.h"
#include "shared/loader_block.h"

namespace fp {

namespace {

namespace k = scr::key;

using k::ctrl;
using k::kAltF6, k::kShiftF6, k::kCtrlF6, k::kAlt6;
constexpr int kHelpAddendum = 4, kHelpComparables = 2;

enum class Op {
  kType, kLeft, kRight, kUp, kDown, kHome, kEnd, kWordLeft, kWordRight,
  kDelete, kBackspace, kDeleteWord, kEmpty, kToggleInsert, kDate,
  kOpenAddendum, kHelp, kDocumentKey, kEnter, kExit, kBeep, kTwoBeeps, kIgnore, kUndo, kSpell,
};

struct Action {
  Op op;
  bool exit_after = false;  // the edit ends once the key has acted
};

constexpr uint16_t alt(char letter) { return k::alt_letter(letter); }

bool is_plain_exit_key(uint16_t key) {
  switch (key) {
    case k::kEsc: case k::kTab: case ctrl('C'): case ctrl('R'): case k::kPgUp: case k::kPgDn:
    case k::kF1: case k::kF2: case k::kF3: case k::kF4: case k::kF10: case k::kShiftTab: case k::kShiftF1:
      return true;
    default:
      break;
  }
  if (key >= k::kCtrlF1 && key <= kCtrlF6 && (key & 0xFF) == 0) return true;
  if (key >= k::kAlt1 && key <= kAlt6 && (key & 0xFF) == 0) return true;
  for (char c : {'E', 'O', 'R', 'X', 'Z'})
    if (key == alt(c)) return true;
  return false;
}

// What a key does, by mode: form fields, the addendum line, restricted inputs.
Action classify(uint16_t key, EditMode mode, bool restricted) {
  const bool addendum = mode == EditMode::kAddendum;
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
    // Undo: the addendum editor undoes in its section.
    case ctrl('Z'): return {addendum ? Op::kExit : restricted ? Op::kBeep : Op::kUndo};
    default:
      break;
  }
  if (key == alt('T')) return {Op::kDate};
  if (key == alt('P')) return {form ? Op::kExit : Op::kBeep};  // print from the field
  if (key == alt('A')) return {form ? Op::kOpenAddendum : Op::kIgnore};
  if (key == alt('H')) return {restricted ? Op::kIgnore : Op::kHelp};
  // The spelling check: of the field here, of the section in the addendum editor.
  if (key == alt('K')) return {addendum ? Op::kExit : restricted ? Op::kBeep : Op::kSpell};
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

// What one key's action did to the edit.
enum class Step : uint8_t {
  kGoOn,      // nothing to redisplay
  kChanged,   // the text changed: redisplay from the cursor
  kDone,      // the edit ends with the key
  kLineFull,  // the addendum line is full: the edit ends without handing a key back
};

struct KeyContext {
  uint16_t key;
  bool form;         // a form field (not restricted, not the addendum line)
  bool in_addendum;  // the addendum line
  bool ruler;        // the addendum line is a ruler
};

Step done_unless(bool moved) { return moved ? Step::kGoOn : Step::kDone; }

}  // namespace

// One function per action of the editing loop.
struct TextEditor::Keys {
  using State = TextEditor::State;

  // A form field keeps what it holds: a character or a date that would take
  // more of its text past the capacity or past the last slot is refused
  // with the bell, so that nothing already typed is pushed out of the field
  // (a text that came in too long, from an old report, can still be edited
  // as long as no more of it goes out of sight).
  struct Kept {
    std::string text;
    te::Hold hold;
    int pos = 0;
    int unseen = 0;
  };
  // Characters of the text beyond the capacity or beyond the last slot.
  static int unseen(State& s) {
    s.refresh();
    const int n = std::min(s.length(), static_cast<int>(s.places.size()));
    int count = 0;
    for (int i = 0; i < n; ++i)
      if (s.places[static_cast<size_t>(i)].slot < 0 || (s.capacity > 0 && i >= s.capacity)) ++count;
    return count + (s.length() - n);
  }
  static Kept keep(TextEditor& e, const KeyContext& c) {
    if (!c.form) return {};
    return {e.text(), e.st_->hold, e.st_->pos, unseen(*e.st_)};
  }
  static bool refused(TextEditor& e, const KeyContext& c, const Kept& kept) {
    State& s = *e.st_;
    if (!c.form || unseen(s) <= kept.unseen) return false;
    std::memcpy(e.text(), kept.text.c_str(), kept.text.size() + 1);
    s.hold = kept.hold;
    s.pos = kept.pos;
    s.dirty = true;
    s.refresh();
    plat::ring_bell();
    // Typed ahead, the characters before may have left the rest of the field
    // to be shown: it is shown once no more keys wait.
    if (s.incomplete) e.show_from_cursor(false);
    return true;
  }

  static Step type(TextEditor& e, const KeyContext& c) {
    State& s = *e.st_;
    s.refresh();
    const int n = s.length();
    if (c.form && s.beyond_last_slot(s.pos) && e.rt_.segment_valid() && e.rt_.seg().byte(ldr::kSectionCodesOn) &&
        e.links_ != nullptr && e.links_->take_overflow(c.key)) {
      e.show_from_cursor(true);
      return Step::kGoOn;
    }
    const char ch = static_cast<char>(c.key);
    if (c.ruler) {
      if (e.ruler_type(ch)) return Step::kChanged;
      plat::ring_bell();
      return Step::kGoOn;
    }
    if (c.in_addendum && e.addendum.align > 0 && e.align_type(ch)) return Step::kChanged;
    const bool insert = insert_mode_on(e.rt_);
    // At the end of the text a word may run past its row's end until a
    // blank or hyphen is typed.
    te::Hold next_hold;
    if (s.pos == n && !te::is_break(ch)) {
      const te::CursorLoc loc = s.locate(n);
      const int last = static_cast<int>(s.slots.size()) - 1;
      if (loc.slot >= 0 && loc.slot < last && loc.slot != s.split_first && loc.off >= s.use[loc.slot].usable) {
        if (s.hold.slot == loc.slot && s.hold.to == n)
          next_hold = {loc.slot, s.hold.from, n + 1};
        else
          next_hold = {loc.slot, n, n + 1};
      }
    }
    const Kept kept = keep(e, c);
    if (!(insert ? e.insert_char(s.pos, ch) : e.overwrite_char(s.pos, ch))) return Step::kGoOn;
    s.hold = next_hold;
    ++s.pos;
    if (refused(e, c, kept)) return Step::kGoOn;
    if (c.in_addendum && s.length() >= AddendumLine::kCapacity) {
      // The line is full: the addendum editor carries the last word on.
      e.show_from_cursor(true);
      e.addendum.line_full = true;
      return Step::kLineFull;
    }
    return Step::kChanged;
  }
  static Step left(TextEditor& e, const KeyContext&) { return done_unless(e.prev_pos()); }
  static Step right(TextEditor& e, const KeyContext&) { return done_unless(e.next_pos()); }
  static Step up(TextEditor& e, const KeyContext&) { return done_unless(e.line_up()); }
  static Step down(TextEditor& e, const KeyContext&) { return done_unless(e.line_down()); }
  static Step home(TextEditor& e, const KeyContext&) {
    e.text_start();
    return Step::kGoOn;
  }
  static Step end(TextEditor& e, const KeyContext&) {
    e.text_end();
    return Step::kGoOn;
  }
  // At the end of the line a word motion ends an addendum edit; elsewhere it beeps.
  static Step word_end(const KeyContext& c) {
    if (c.in_addendum) return Step::kDone;
    plat::ring_bell();
    return Step::kGoOn;
  }
  static Step word_left(TextEditor& e, const KeyContext& c) { return e.word_left() ? Step::kGoOn : word_end(c); }
  static Step word_right(TextEditor& e, const KeyContext& c) { return e.word_right() ? Step::kGoOn : word_end(c); }
  static Step del(TextEditor& e, const KeyContext& c) {
    State& s = *e.st_;
    if (!c.ruler) return e.delete_at(s.pos) ? Step::kChanged : Step::kGoOn;
    const bool changed = s.clear_stop(s.pos);
    e.show_ruler();
    return changed ? Step::kChanged : Step::kGoOn;
  }
  static Step backspace(TextEditor& e, const KeyContext& c) {
    State& s = *e.st_;
    if (c.ruler) {
      const bool changed = s.clear_stop(s.pos - 1);
      if (changed) --s.pos;
      e.show_ruler();
      return changed ? Step::kChanged : Step::kGoOn;
    }
    if (c.in_addendum && e.addendum.align > 0 && e.align_undo()) return Step::kChanged;
    e.end_alignment();
    if (!e.delete_before(s.pos)) return Step::kGoOn;
    --s.pos;
    return Step::kChanged;
  }
  static Step delete_word(TextEditor& e, const KeyContext&) {
    e.delete_word(e.st_->pos);
    return Step::kChanged;
  }
  static Step empty(TextEditor& e, const KeyContext&) {
    e.text()[0] = '\0';
    e.clear_field();
    return Step::kGoOn;
  }
  static Step toggle_insert(TextEditor& e, const KeyContext&) {
    if (e.rt_.segment_valid()) {
      const uint8_t now = e.rt_.seg().byte(ldr::kInsertMode) ? 0 : 1;
      e.rt_.seg().set_byte(ldr::kInsertMode, now);
    }
    e.show_status();
    e.place_cursor();
    return Step::kGoOn;
  }
  static Step date(TextEditor& e, const KeyContext& c) {
    const Kept kept = keep(e, c);
    const int after = e.insert_date(e.st_->pos);
    if (after < 0) return Step::kGoOn;
    e.st_->pos = after;
    if (refused(e, c, kept)) return Step::kGoOn;
    return Step::kChanged;
  }
  static Step open_addendum(TextEditor& e, const KeyContext&) {
    if (e.links_ == nullptr) return Step::kGoOn;
    e.links_->open_addendum();
    e.show_from_cursor(true);
    return Step::kGoOn;
  }
  static Step help(TextEditor& e, const KeyContext& c) {
    const int page = c.in_addendum                     ? kHelpAddendum
                     : e.mode == EditMode::kComparable ? kHelpComparables
                                                       : e.help_page;
    e.rt_.screen.show_help(e.rt_.module.help_file, page, e.rt_.kb, e.rt_.bufs.work_buf);
    e.show_from_cursor(true);
    return Step::kGoOn;
  }
  // Taken by the library before the key is classified; comparables mode has none.
  static Step document_key(TextEditor&, const KeyContext&) { return Step::kGoOn; }
  static Step enter(TextEditor& e, const KeyContext& c) {
    // A text of one blank left with Enter is emptied.
    char* t = e.text();
    if (!c.in_addendum && t[0] == ' ' && t[1] == '\0' && e.st_->pos == 1) {
      t[0] = '\0';
      e.clear_field();
    }
    return Step::kDone;
  }
  static Step exit(TextEditor&, const KeyContext&) { return Step::kDone; }
  static Step beep(TextEditor&, const KeyContext&) {
    plat::ring_bell();
    return Step::kGoOn;
  }
  static Step two_beeps(TextEditor&, const KeyContext&) {
    plat::ring_bell();
    plat::ring_bell();
    return Step::kGoOn;
  }
  static Step ignore(TextEditor&, const KeyContext&) { return Step::kGoOn; }
  // The field's text as it was before its last change; the bell when there is none.
  static Step undo(TextEditor& e, const KeyContext&) {
    State& s = *e.st_;
    const std::optional<undo::State> back = s.history.undo(now(e));
    if (!back) {
      plat::ring_bell();
      return Step::kGoOn;
    }
    e.init_text(back->content.c_str());
    e.set_text_pos(back->col);
    return Step::kGoOn;
  }
  static undo::State now(TextEditor& e) { return {e.text(), 0, e.st_->pos}; }
  static Step spell(TextEditor& e, const KeyContext&) {
    if (e.links_ == nullptr) {
      plat::ring_bell();
      return Step::kGoOn;
    }
    State& s = *e.st_;
    std::string text = e.text();
    const size_t limit = s.capacity > 0 ? static_cast<size_t>(s.capacity) : static_cast<size_t>(kLastInsertPos);
    if (e.links_->check_spelling(text, limit)) {
      const int pos = std::min<int>(s.pos, static_cast<int>(text.size()));
      e.init_text(text.c_str());
      e.set_text_pos(pos);
    } else {
      e.place_cursor();
    }
    e.links_->spelling_done();
    return Step::kGoOn;
  }
};

namespace {

using KeyAction = Step (*)(TextEditor&, const KeyContext&);
using ActionEntry = scr::ActionEntry<Op, KeyAction>;
using K = TextEditor::Keys;
// In the order of Op.
constexpr ActionEntry kActions[] = {
    {Op::kType, K::type},
    {Op::kLeft, K::left},
    {Op::kRight, K::right},
    {Op::kUp, K::up},
    {Op::kDown, K::down},
    {Op::kHome, K::home},
    {Op::kEnd, K::end},
    {Op::kWordLeft, K::word_left},
    {Op::kWordRight, K::word_right},
    {Op::kDelete, K::del},
    {Op::kBackspace, K::backspace},
    {Op::kDeleteWord, K::delete_word},
    {Op::kEmpty, K::empty},
    {Op::kToggleInsert, K::toggle_insert},
    {Op::kDate, K::date},
    {Op::kOpenAddendum, K::open_addendum},
    {Op::kHelp, K::help},
    {Op::kDocumentKey, K::document_key},
    {Op::kEnter, K::enter},
    {Op::kExit, K::exit},
    {Op::kBeep, K::beep},
    {Op::kTwoBeeps, K::two_beeps},
    {Op::kIgnore, K::ignore},
    {Op::kUndo, K::undo},
    {Op::kSpell, K::spell},
};
static_assert(scr::in_action_order(kActions, Op::kSpell), "one action per Op, in the order of Op");

KeyAction action(Op op) { return scr::action_of(kActions, op); }

}  // namespace

namespace {
constexpr int kMessageRow = 24, kMessageWidth = 22, kMessageColour = 6;
}  // namespace

void TextEditor::show_message(std::string_view text) {
  clear_message();
  plat::VideoMemory& v = rt_.screen.video();
  message_col_ = mode == EditMode::kAddendum ? 55 : 50;
  for (int c = 0; c < kMessageWidth; ++c) {
    under_message_[static_cast<size_t>(c) * 2] = v.ch(kMessageRow, message_col_ + c);
    under_message_[static_cast<size_t>(c) * 2 + 1] = v.attr(kMessageRow, message_col_ + c);
  }
  std::string cells(text.substr(0, kMessageWidth));
  cells.resize(kMessageWidth, ' ');
  rt_.screen.put_text(kMessageRow, message_col_, cells, kMessageColour);
  message_shown_ = true;
}

void TextEditor::show_unmapped_message(int unmapped) {
  if (unmapped <= 0) return;
  show_message("<" + std::to_string(unmapped) + (unmapped == 1 ? " char" : " chars") + " became ?>");
}

void TextEditor::clear_message() {
  if (!message_shown_) return;
  message_shown_ = false;
  plat::VideoMemory& v = rt_.screen.video();
  for (int c = 0; c < kMessageWidth; ++c) {
    v.ch(kMessageRow, message_col_ + c) = under_message_[static_cast<size_t>(c) * 2];
    v.attr(kMessageRow, message_col_ + c) = under_message_[static_cast<size_t>(c) * 2 + 1];
  }
}

bool TextEditor::paste(const plat::PasteText& p, bool restricted) {
  State& s = *st_;
  auto refuse = [this](std::string_view why) {
    show_message(why);
    plat::ring_bell();
    place_cursor();
    return false;
  };
  if (p.too_long) return refuse("<Paste too long>");
  std::string add = p.text;
  for (char& c : add)
    if (c == '\n') c = ' ';
  if (add.empty()) return false;
  // Every character as typing would take it here, or none.
  const bool ruler = mode == EditMode::kAddendum && addendum.ruler;
  for (char c : add) {
    const uint16_t key = static_cast<uint8_t>(c);
    const Op op = classify(key, mode, restricted).op;
    if (ruler || !(op == Op::kType || (accented_letters && scr::is_cp437_letter(key))))
      return refuse("<Paste not for field>");
  }
  s.refresh();
  const int n = s.length(), len = static_cast<int>(add.size());
  const bool insert = insert_mode_on(rt_);
  const int after = insert ? n + len : std::max(n, s.pos + len);
  const int limit = s.capacity > 0 ? std::min(s.capacity, kLastInsertPos) : kLastInsertPos;
  if (after > limit) return refuse("<Paste does not fit>");
  end_alignment();
  if (insert) {
    if (!insert_text(s.pos, add.c_str())) return refuse("<Paste does not fit>");
  } else {
    char* t = text();
    std::memcpy(t + s.pos, add.data(), add.size());
    if (s.pos + len > n) t[s.pos + len] = '\0';
    s.dirty = true;
  }
  s.pos += len;
  s.hold.clear();
  s.dirty = true;
  show_from_cursor(true);
  show_unmapped_message(p.unmapped);
  place_cursor();
  return true;
}

bool TextEditor::move_to_cell(int row, int col) {
  State& s = *st_;
  s.refresh();
  const int n = s.length();
  int best = -1;
  for (int p = 0; p <= n; ++p) {
    int r, c;
    s.cell_of(s.locate(p), r, c);
    if (r != row || c > col) continue;
    best = p;
    if (c == col) break;
  }
  if (best < 0) {
    // A cell of the field's empty slots stands for the end of the text.
    for (const te::Slot& sl : s.slots)
      if (sl.row == row && col >= sl.col && col < sl.col + sl.len) best = n;
  }
  if (best < 0) return false;
  set_text_pos(best);
  return true;
}

namespace {
bool same_layout(const form::FieldLayout& a, const form::FieldLayout& b) {
  return a.capacity == b.capacity && a.row == b.row && a.col == b.col && a.first_len == b.first_len &&
         a.split_len == b.split_len && a.cont_col == b.cont_col && a.cont_width == b.cont_width;
}
}  // namespace

void TextEditor::start_history() {
  st_->history.start(Keys::now(*this));
  st_->history_layout = layout_;
  st_->history_on = true;
}

void TextEditor::show_status() {
  rt_.screen.put_text(24, 1, insert_mode_on(rt_) ? " INSERT  " : "OVERTYPE ", te::colour::kStatus);
}

char* TextEditor::edit_text(int start_pos, bool restricted) {
  State& s = *st_;
  char* t = text();
  const bool in_addendum = mode == EditMode::kAddendum;
  const bool form = !in_addendum && !restricted;
  s.refresh();
  // The cursor goes no further than the text and its capacity.
  int start = std::min(start_pos, s.length());
  if (s.capacity > 0) start = std::min(start, s.capacity);
  s.pos = std::max(0, start);
  show_status();
  place_cursor();
  if (in_addendum) addendum.line_full = false;
  // A form field's changes made while it was not being typed (a placed
  // document, the calculator's total) are a step of its history too.
  if (form && (!s.history_on || !same_layout(s.history_layout, layout_)))
    start_history();
  else if (form)
    s.history.note(Keys::now(*this));
  // Typing makes one step per word; every other change is a step of its own.
  bool typing = false;
  char typed_last = '\0';

  for (;;) {
    // Keys typed ahead are served first: the column follows once they are.
    if (in_addendum && !rt_.kb.input_available()) {
      show_addendum_status();
      place_cursor();
    }
    const plat::Input in = rt_.kb.get_input();
    if (in.kind != plat::Input::kMouse) clear_message();
    if (in.kind == plat::Input::kPaste) {
      // A paste is text: it never acts as keys and never leaves the field.
      // On the addendum line the addendum editor takes it (line breaks end
      // paragraphs there).
      if (in_addendum) {
        end_alignment();
        s.hold.clear();
        if (s.incomplete || s.dirty) show_from_cursor(true);
        addendum.paste = in.paste;
        addendum.has_paste = true;
        return t;
      }
      if (!(links_ != nullptr && links_->library_sequence_running())) {
        if (form) s.history.note(Keys::now(*this));  // a paste is one step of undo
        typing = false;
        paste(in.paste, restricted);
      }
      continue;
    }
    if (in.kind == plat::Input::kMouse) {
      // A press inside the field moves the cursor there; elsewhere it ends
      // the edit (the field editor makes the field there current).
      if (in.mouse.button != plat::MouseReport::kLeft) {
        // The wheel scrolls the addendum editor three lines, as the arrow keys would.
        if (in_addendum)
          for (int n = 0; n < 3; ++n)
            (void)rt_.kb.push_key(in.mouse.button == plat::MouseReport::kWheelUp ? k::kUp : k::kDown);
        continue;
      }
      if (links_ != nullptr && links_->library_sequence_running()) continue;
      if (!(in_addendum && addendum.ruler) && move_to_cell(in.mouse.row, in.mouse.col)) continue;
      if (restricted) continue;
      if (in_addendum) end_alignment();
      s.hold.clear();
      if (s.incomplete || s.dirty) show_from_cursor(true);
      rt_.kb.last_press = in.mouse;
      rt_.kb.push_key(k::kMousePress);
      return t;
    }
    const uint16_t key = in.key;
    const bool library_key = form && links_ != nullptr && mode == EditMode::kFormField &&
                             (links_->library_sequence_running() || key == k::kF6 || key == kShiftF6 || key == kAltF6);
    Action a = classify(key, mode, restricted);
    // Accented letters (é, ñ, ß) go into texts; number and code fields refuse them.
    if (a.op == Op::kBeep && accented_letters && scr::is_cp437_letter(key)) a = {Op::kType};
    if (form && !(library_key && links_->library_sequence_running())) {
      // The characters a document key sequence shows while it runs are no step.
      const bool types = !library_key && a.op == Op::kType;
      const bool word_goes_on = types && typing && !(typed_last == ' ' && key != ' ');
      if (!word_goes_on) s.history.note(Keys::now(*this));
      typing = types;
      typed_last = static_cast<char>(key);
    }
    // The document keys, and every key while their sequence runs.
    if (library_key) {
      const FieldLinks::LibraryKey done_by_library = links_->document_key(*this, key);
      if (done_by_library == FieldLinks::LibraryKey::kUsed) continue;
      if (done_by_library == FieldLinks::LibraryKey::kEndEdit) {
        rt_.kb.push_key(k::kF6);
        return t;
      }
    }
    const bool ruler = in_addendum && addendum.ruler;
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
    if (a.op != Op::kType && a.op != Op::kBeep && a.op != Op::kTwoBeeps && a.op != Op::kIgnore &&
        s.hold.active()) {
      // A word left running past its row is wrapped as soon as anything else happens.
      s.hold.clear();
      s.dirty = true;
      s.incomplete = true;
    }
    if (moves_or_exits(a.op) && s.incomplete) show_from_cursor(true);

    const KeyContext c{key, form, in_addendum, ruler};
    const Step step = action(a.op)(*this, c);
    if (step == Step::kLineFull) return t;
    if (step == Step::kChanged) show_from_cursor(false);
    if (a.exit_after || step == Step::kDone) {
      if (s.incomplete || s.dirty) show_from_cursor(true);
      rt_.kb.push_key(key);
      return t;
    }
  }
}

}  // namespace fp
