/*
 * Carries out the document keys for the form fields and the addendum editor. document_key feeds a
 * key to docs::doc_key and applies the reply to the text editor; scraps are saved or inserted
 * there and then, while a document request is left in request_ and cursor_ and the edit is ended.
 * field_documents must run next to pick that request up, before leave_field drops it.
 * addendum_text has its own entry loop but shares state.list with the form fields, so the list is
 * cleared when a job is done.
 */
#include "formpad/library/library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formpad/app/formpad_state.h"
#include "formpad/screens/field_entry.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_support.h"
#include "formpad/text_editor/text_editor.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "shared/library_file.h"

namespace fp {

namespace {

constexpr int kSavedRow = 24, kSavedCol = 50, kSavedColour = 6;

// The field's position code; empty outside an entry screen (the library of
// the stand-alone addendum sections).
std::string field_key(const LoopState& st, int index) {
  if (index < 0 || !scr::is_letter(st.cur_section)) return "";
  // Page and field count from 0 in the program and from 1 in the code: page 0 and index 4 become 1
  // and 5.
  return position_code(static_cast<char>(st.cur_section), st.cur_page + 1, index + 1);
}

// A document or scrap that could not be written: the user reads why (the
// field keeps its text; the library is as it was).
void tell_not_saved(sys::Runtime& rt, const char* what) {
  std::string why = dos::last_error_reason();
  if (why.empty()) why = "the library could not be written";
  rt.screen.message_line((std::string(what) + " not saved: " + why).substr(0, 79), rt.kb);
}

// write_doc with a failure told; the number written from 0, or -1.
int write_document(sys::Runtime& rt, const std::string& path, const lib::Document& doc, int number, const char* what) {
  // The last error is cleared first, so that a value found after a failure belongs to this write
  // and not to an earlier call.
  dos::set_last_error(0);
  const int n = lib::write_doc(rt, path, doc, number);
  if (n >= 0) return n;
  plat::ring_bell();
  // A refusal of the library's own (a bad version) has said so itself.
  if (dos::last_error() != 0) tell_not_saved(rt, what);
  return -1;
}

void show_saved(sys::Runtime& rt, const char* format, int number) {
  char text[32];
  std::snprintf(text, sizeof text, format, number);
  // The old status is blanked first, as a shorter text would leave its tail on the row.
  clear_library_status(rt);
  rt.screen.put_text(kSavedRow, kSavedCol, text, kSavedColour);
}

// Removes what the sequence typed before the cursor.
void untype_all(TextEditor& ed, docs::KeyState& ks) {
  // Relies on the typed characters standing directly before the cursor: after F6, F6, 1, 2 the
  // field holds "~~12" there and four deletions remove it. A refused deletion ends the loop.
  for (; ks.typed > 0; --ks.typed) {
    const int pos = ed.text_pos();
    if (!ed.delete_before(pos)) break;
    ed.set_text_pos(pos - 1);
  }
  ks.typed = 0;
}

void drop_marks(TextEditor& ed, docs::KeyState& ks) {
  // The marks are held twice, in the editor and in the key state, and must go together.
  ed.scrap_mark[0] = ed.scrap_mark[1] = -1;
  ks.mark[0] = ks.mark[1] = -1;
}

}  // namespace

Library::KeyAction Library::document_key(sys::Runtime& rt, const ScreenState& screen, const LoopState& st,
                                         TextEditor& ed, uint16_t key) {
  LibraryState& ls = state;
  docs::KeyState& ks = ls.keys;
  const int cursor = ed.text_pos();
  // doc_key has already moved ks on when the reply is carried out, so the kind read below is that
  // of the sequence just started.
  const docs::Reply r = docs::doc_key(ks, ls.list, key, cursor);
  if (r.beep) plat::ring_bell();
  if (r.show_status) {
    const std::string path = ks.kind == docs::Kind::kDocuments ? document_library_path(rt, field_key(st, st.cur_field))
                                                               : scrap_library_path(rt);
    library_status(rt, ls, ks.kind, path);
  }
  if (r.set_mark >= 0) ed.scrap_mark[r.set_mark] = cursor;
  if (r.type) {
    // Only characters that went into the field are counted, so that taking them out later does not
    // eat the user's own text.
    if (ed.insert_char(cursor, r.type)) {
      ed.set_text_pos(cursor + 1);
      ++ks.typed;
    }
  }
  if (r.untype && ks.typed > 0) {
    if (ed.delete_before(cursor)) {
      ed.set_text_pos(cursor - 1);
      --ks.typed;
    }
  }
  switch (r.result) {
    case docs::Result::kGoOn:
      if (r.drop_marks) drop_marks(ed, ks);
      return KeyAction::kGoOn;
    case docs::Result::kIgnore:
      ed.show_from_cursor(true);
      return KeyAction::kUsed;
    case docs::Result::kCancel:
      untype_all(ed, ks);
      drop_marks(ed, ks);
      clear_library_status(rt);
      ed.show_from_cursor(true);
      return KeyAction::kUsed;
    case docs::Result::kInsert:
    case docs::Result::kSave:
      break;
  }
  // The marks typed by the sequence go before the text is read or the cursor noted, or they would
  // end up in the saved scrap or shift the place of insertion.
  untype_all(ed, ks);
  ed.show_from_cursor(true);
  const bool save = r.result == docs::Result::kSave;
  if (ks.kind == docs::Kind::kDocuments) {
    // The form screen does the rest once the edit has ended.
    request_ = save ? Request::kSave : Request::kInsert;
    cursor_ = ed.text_pos();
    return KeyAction::kEndEdit;
  }
  const std::string path = scrap_library_path(rt);
  if (save) {
    // The text between the marks, both included, as a one-text scrap.
    const int a = std::min(ks.mark[0], ks.mark[1]), b = std::max(ks.mark[0], ks.mark[1]);
    const std::string text(ed.text());
    drop_marks(ed, ks);
    // A first mark at the very end of the text has nothing to save. The second mark may lie there,
    // since substr stops at the end.
    if (!ls.scraps_ready || a < 0 || a >= static_cast<int>(text.size())) {
      plat::ring_bell();
    } else {
      // Both ends count, hence the + 1: marks 6 and 10 in "HELLO WORLD" give five characters,
      // "WORLD".
      const std::string scrap = text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a + 1));
      // Without a typed number 0 is passed. The number returned counts from 0, so a result of 4 is
      // shown as 5.
      const int n = write_document(rt, path, {scrap}, ls.list.chosen > 0 ? ls.list.chosen : 0, "Scrap");
      if (n >= 0)
        show_saved(rt, "<Scrap saved as %d>", n + 1);
      else
        clear_library_status(rt);
    }
    ls.list.clear();
    ed.show_from_cursor(true);
    return KeyAction::kUsed;
  }
  // Insert a scrap at the cursor, choosing it in the browser when no number was typed.
  int number = ls.list.chosen;
  if (ls.list.empty()) number = browse_library(rt, screen, st, ls, path, true, st.cur_field, "");
  lib::Document d;
  if (number > 0 && lib::read_doc(rt, path, number, d) && !d.empty()) {
    const int pos = ed.text_pos();
    // A scrap the field has no room for is refused whole: nothing in the
    // field is pushed out by it.
    const size_t room = st.editing ? st.editing->width : static_cast<size_t>(sys::kMsgBufSize - 1);
    // With a width of 60 and 50 characters in the field, a scrap of 10 goes in and one of 11 rings
    // the bell.
    if (std::strlen(ed.text()) + d[0].size() <= room && ed.insert_text(pos, d[0].c_str()))
      ed.set_text_pos(pos + static_cast<int>(d[0].size()));
    else
      plat::ring_bell();
  }
  ls.list.clear();
  clear_library_status(rt);
  ed.show_from_cursor(true);
  return KeyAction::kUsed;
}

int Library::field_documents(Formpad& fp, int index) {
  LibraryState& ls = state;
  const Request request = request_;
  // The request is cleared before anything can return, so it is carried out once and a later call
  // does not repeat it.
  request_ = Request::kNone;
  ScreenState& s = fp.screen;
  if (request == Request::kNone || !s.table || index < 0 || index >= s.field_count) return index;
  const char section = static_cast<char>(fp.st.cur_section);
  // A group is cut at the last field of the screen, which keeps the table accesses below in range.
  const int count = std::min(group_count(section, fp.st.cur_page, index), s.field_count - index);
  const std::string key = field_key(fp.st, index);
  const std::string path = document_library_path(fp.rt, key);

  if (request == Request::kSave) {
    // library_status leaves this flag false when the library is in use elsewhere; saving is then
    // refused, though inserting is not.
    if (!ls.docs_ready) {
      plat::ring_bell();
      return index;
    }
    lib::Document doc;
    // Empty fields are stored too, so that text i of the document stays the text of field i of the
    // group.
    for (int i = 0; i < count; ++i) doc.emplace_back(field_value(s.table[index + i]));
    const int n = write_document(fp.rt, path, doc, ls.list.chosen > 0 ? ls.list.chosen : 0, "Document");
    if (n >= 0)
      show_saved(fp.rt, "<Doc saved as %d>", n + 1);
    else
      clear_library_status(fp.rt);
    ls.list.clear();
    return index;
  }

  // Insert: with no number typed, the browser chooses.
  if (ls.list.empty()) {
    const int chosen = browse_library(fp.rt, fp.screen, fp.st, ls, path, false, index, key);
    // The browser's 0 becomes -2, which the test below takes as nothing chosen.
    ls.list.chosen = static_cast<int16_t>(chosen > 0 ? chosen : -2);
    // The numbers are read from the text and not from chosen, so the text must hold the choice.
    if (chosen > 0 && ls.list.empty()) ls.list.text = std::to_string(chosen);
  }
  if (ls.list.chosen == -2) {
    ls.list.clear();
    clear_library_status(fp.rt);
    return index;
  }
  // The report header remembers the numbers chosen on the module's own codes.
  if (key == fp.rt.module.first_code) fp.report.client_no = ls.list.chosen;
  else if (key == fp.rt.module.last_code) fp.report.appr_no = ls.list.chosen;
  else if (key == fp.rt.module.spare_code) fp.report.rappr_no = ls.list.chosen;

  // Without a valid segment the insert mode counts as off.
  const bool insert_mode = fp.rt.segment_valid() && fp.rt.seg().byte(ldr::kInsertMode) != 0;
  int filled = 0;
  bool at_cursor = false;
  bool first = true;
  for (int number : ls.list.numbers()) {
    lib::Document d;
    if (number < 1 || !lib::read_doc(fp.rt, path, number, d)) continue;
    if (insert_mode && d.size() == 1 && count == 1) {
      // One text into one field: inserted at the cursor.
      form::FieldRecord& f = s.table[index];
      std::string v(field_value(f));
      // The cursor was noted during the edit; it is held between 0 and the length of the value, as
      // insert would throw beyond the end.
      const size_t at = std::min<size_t>(static_cast<size_t>(std::max(cursor_, 0)), v.size());
      const std::string add = (first ? "" : " ") + d[0];
      v.insert(at, add);
      set_field_value(f, v);
      // The next document goes in behind this one: "X" and "Y" put into "AB" at position 1 give
      // "AXB" and then "AX YB".
      cursor_ = static_cast<int>(at + add.size());
      s.text_start = std::min<int>(cursor_, f.width);
      at_cursor = true;
      filled = std::max(filled, 1);
    } else {
      for (size_t t = 0; t < d.size() && static_cast<int>(t) < count; ++t) {
        form::FieldRecord& f = s.table[index + static_cast<int>(t)];
        // The first document replaces what the fields hold. Later ones are added after a blank,
        // and a text that would pass the width is left out whole: 12 characters in a field of 20
        // leave room for 7.
        if (first) {
          set_field_value(f, d[t]);
        } else {
          std::string v(field_value(f));
          if (v.size() + 1 + d[t].size() <= f.width) set_field_value(f, v + " " + d[t]);
        }
        filled = std::max(filled, static_cast<int>(t) + 1);
      }
      s.text_start = 0;
    }
    first = false;
  }
  for (int i = 0; i < filled; ++i) paint_field(fp, index + i);
  // Text put in at the cursor keeps the user in the field behind it, so no Enter is sent then.
  if (!at_cursor && filled > 0) {
    // The field editor moves past every field filled.
    for (int i = 0; i < filled; ++i) fp.rt.kb.push_key(scr::key::kEnter);
  }
  ls.list.clear();
  clear_library_status(fp.rt);
  return index;
}

std::string Library::addendum_text(sys::Runtime& rt, const ScreenState& screen, const LoopState& st, uint16_t key,
                                   const std::string& key_of_field, int left, int bottom) {
  scr::Screen& scr = rt.screen;
  const bool scraps = key != scr::key::kF6;
  const std::string path = scraps ? scrap_library_path(rt) : document_library_path(rt, key_of_field);
  if (!dos::exists(path)) {
    // Shown until a key is pressed: the editor redraws its window afterwards.
    scr.put_text(bottom, left + 10, "No Documents Available", 9);
    rt.kb.get_key();
    return "";
  }
  docs::NumberList& list = state.list;
  list.clear();
  // Both labels are 21 characters long and start at left + 1, so the entry begins at left + 22.
  // Its width holds the 40 characters the list can reach.
  constexpr int kEntryCol = 22, kEntryWidth = 57;
  scr.put_text(bottom, left + 1, scraps ? "   Scraps Available: " : "Documents Available: ", 5);
  for (;;) {
    std::string shown = list.text;
    shown.resize(kEntryWidth, ' ');
    scr.put_text(bottom, left + kEntryCol, shown, 7);
    for (int c = left + kEntryCol + kEntryWidth; c < scr.width() - 1; ++c) scr.put_char(bottom, c, '\xC4', 3);
    scr.set_cursor(bottom, left + kEntryCol + static_cast<int>(list.text.size()));
    const uint16_t k = rt.kb.get_key();
    if (k == scr::key::kEsc) {
      list.clear();
      return "";
    }
    if (k == scr::key::kEnter) {
      if (!list.empty()) break;
      // No field goes with the addendum, hence the -1: the browser then uses its scrap layout and
      // a fixed place on the screen.
      const int chosen = browse_library(rt, screen, st, state, path, scraps, -1, key_of_field);
      if (chosen <= 0) {
        list.clear();
        return "";
      }
      if (list.empty()) list.text = std::to_string(chosen);
      break;
    }
    if (k == scr::key::kBackspace) {
      if (!list.backspace()) plat::ring_bell();
    } else if (!(scr::is_digit(k) || k == ',') || !list.add(static_cast<char>(k))) {
      plat::ring_bell();
    }
  }
  std::string text;
  bool first = true;
  for (int number : list.numbers()) {
    lib::Document d;
    // Documents that cannot be read are passed over without a blank: with 9 missing, the list
    // 3,9,4 gives the texts of 3 and 4 with one blank between them.
    if (number < 1 || !lib::read_doc(rt, path, number, d) || d.empty()) continue;
    if (!first) text += ' ';
    text += d[0];
    first = false;
  }
  list.clear();
  return text;
}

void Library::leave_field(sys::Runtime& rt) {
  // Also drops a document request not yet picked up, so field_documents has to run before this.
  state.keys = docs::KeyState{};
  request_ = Request::kNone;
  release_libraries(rt, state);
}

}  // namespace fp
