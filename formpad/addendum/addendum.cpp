#include "formpad/addendum/addendum.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "formpad/addendum/addendum_editor.h"
#include "formpad/addendum/addendum_file.h"
#include "formpad/app/formpad_state.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_support.h"
#include "formpad/screens/screen_tables.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/safe_replace.h"
#include "shared/loader_block.h"
#include "shared/report_damage.h"

namespace fp {

namespace {

namespace k = scr::key;
using add::kNone;

constexpr int kMenuColour = 11, kTitleColour = 4, kSelectedColour = 5, kPromptColour = 9;
constexpr int kMenuLeft = 18, kMenuTop = 6, kMenuRight = 62, kMenuBottom = 17;
constexpr int kMenuRow = 9, kMenuCol = 20, kMenuWidth = 41;
constexpr int kLinesAbove = 8;  // lines drawn above the current line when a section opens

const scr::Rect kWindowArea{addwin::kTop, 0, addwin::kBottom, 79};

// Sections keep text of their own when, past rulers and default text,
// a line with text or a following line is reached (nothing is added).
bool has_own_text(const add::LinePool& p, int s) {
  int16_t i = p.head(s);
  while (i != kNone && p[i].has(add::kRuler)) i = p[i].next;
  while (i != kNone && p[i].has(add::kDefault)) i = p[i].next;
  return i != kNone && (p[i].length() > 0 || p[i].next != kNone);
}

// The field being edited on the current screen, nullptr when none.
form::FieldRecord* current_field(Formpad& fp) {
  if (!fp.screen.table || fp.st.cur_field < 0 || fp.st.cur_field >= fp.screen.field_count) return nullptr;
  return &fp.screen.table[fp.st.cur_field];
}

std::string current_code(Formpad& fp) {
  if (fp.screen.screen < 0 || fp.st.cur_field < 0) return "";
  const ScreenEntry& e = screen_entry(fp.screen.screen);
  return position_code(e.section, e.page + 1, fp.st.cur_field + 1);
}

// The field's text cut into addendum lines: up to 78 characters, ended at a
// blank or a hyphen among the last eleven when the text goes on (the blank
// goes, the hyphen stays), else after 77.
std::vector<std::string> cut_field_text(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    if (text.size() <= static_cast<size_t>(add::kLineCapacity)) {
      out.emplace_back(text);
      break;
    }
    size_t end = 0, next = 0;
    for (int i = add::kLineCapacity - 1; i >= add::kLineCapacity - 11; --i) {
      const char c = text[static_cast<size_t>(i)];
      if (c == ' ') {
        end = static_cast<size_t>(i);
        next = end + 1;
        break;
      }
      if (c == '-') {
        end = next = static_cast<size_t>(i) + 1;
        break;
      }
    }
    if (next == 0) end = next = add::kFlowWidth;
    out.emplace_back(text.substr(0, end));
    text.remove_prefix(next);
  }
  return out;
}

// The defaults report's addendum file, when there is one to read.
std::optional<add::Bytes> read_defaults(sys::Runtime& rt) {
  const std::string path = add::addendum_read_path(rt, "DEFAULTS");
  if (path.empty()) return std::nullopt;
  auto read = dos::read_file(path);
  if (!read) return std::nullopt;
  return std::move(*read);
}

}  // namespace

void Addendum::init_pool() {
  pool_->reset();
  for (size_t i = 0; i < titles_.size(); ++i) titles_[i] = add::kSections[i].title;
}

void Addendum::free_pool() { pool_->reset(); }

void Addendum::load(sys::Runtime& rt, const std::string& report_name) {
  const std::string path = add::addendum_read_path(rt, report_name);
  std::optional<add::Bytes> file;
  if (!path.empty()) {
    auto read = dos::read_file(path);
    if (read)
      file = std::move(*read);
    else
      rt.screen.message_line(("Addendum file " + path + " cannot be read: " + read.why().why).substr(0, 79), rt.kb);
  }
  const auto defaults = read_defaults(rt);
  const add::LoadOutcome got = add::load_addendum(*pool_, add::LoadMode::kReport, -1, file ? &*file : nullptr, false,
                                                  defaults ? &*defaults : nullptr);
  saved_image_ = image();
  if (file && got.damaged) {
    // What could not be read stays in a copy beside the file, for the user
    // to find: the next save writes over the file itself.
    const std::string keep = rpt::keep_damaged_copy(path);
    if (!keep.empty()) rt.screen.message_line(("Damaged addendum file copied to " + keep).substr(0, 79), rt.kb);
  }
}

bool Addendum::save(sys::Runtime& rt, const std::string& report_name, bool ask) {
  bool counted = false;
  const add::Bytes bytes = add::addendum_image(*pool_, counted);
  const std::string path = add::addendum_write_path(rt, report_name);
  if (path.empty()) {
    if (ask) rt.screen.message_line("Addendum not saved: its path is too long.", rt.kb);
    return false;
  }
  // This form's addendum file has the report's own name: never write it
  // over a report that lies in the same folder.
  if (dos::exists(path)) {
    const auto head = dos::read_file(path);
    if (head && add::looks_like_report(*head, rt.seg().form_code())) {
      if (ask) rt.screen.put_text(23, 0, "The addendum was not saved: " + path + " is a report.", kPromptColour);
      return false;
    }
  }
  if (!counted) {
    if (dos::exists(path) && dos::remove(path) != 0) return false;
    saved_image_ = bytes;
    return true;
  }
  for (;;) {
    const auto written = add::write_file(path, bytes);
    if (written) break;
    if (!ask) return false;
    const std::string& why = written.why().why;
    if (!sys::write_error_prompt(rt, path)) {
      // The text stays in the editor; the user is told what kept it off the disk.
      rt.screen.message_line(
          ("Addendum not saved: " + (why.empty() ? std::string("write error") : why) + ". The text is kept here.")
              .substr(0, 79),
          rt.kb);
      return false;
    }
  }
  saved_image_ = bytes;
  return true;
}

std::vector<uint8_t> Addendum::image() {
  bool counted = false;
  return add::addendum_image(*pool_, counted);
}

bool Addendum::changed_since_save() { return image() != saved_image_; }

bool Addendum::take_image(sys::Runtime& rt, const std::vector<uint8_t>& bytes) {
  // Read into a pool of its own first: a copy that cannot be read whole
  // leaves the loaded text alone.
  auto taken = std::make_unique<add::LinePool>();
  taken->reset();
  const auto defaults = read_defaults(rt);
  const add::LoadOutcome got =
      add::load_addendum(*taken, add::LoadMode::kReport, -1, &bytes, false, defaults ? &*defaults : nullptr);
  if (!got.read || got.damaged) return false;
  pool_ = std::move(taken);
  return true;
}

bool Addendum::holds_text(std::string_view code) const {
  const int s = add::section_of_key(code);
  return s >= 0 && has_own_text(*pool_, s);
}

void Addendum::zap_section(sys::Runtime& rt, int section) {
  add::LinePool& p = *pool_;
  for (int16_t i = p.head(section); i != kNone;) {
    const int16_t next = p[i].next;
    p.release_line(i);
    i = next;
  }
  p.head(section) = kNone;
  if (const auto defaults = read_defaults(rt))
    add::load_addendum(p, add::LoadMode::kDefaults, section, &*defaults, false, nullptr);
  if (p.head(section) == kNone) (void)p.append(section);
  // Only the first paragraph of the defaults stays, then an empty line.
  int16_t end = p.head(section);
  while (end != kNone && !p[end].has(add::kEnd)) end = p[end].next;
  if (end != kNone && p[end].next != kNone) {
    for (int16_t i = p[end].next; i != kNone;) {
      const int16_t next = p[i].next;
      p.unlink(section, i);
      p.release_line(i);
      i = next;
    }
    const int16_t fresh = p.alloc_line();
    if (fresh != kNone) p.link_after(end, fresh);
  } else if (end != kNone && p[end].length() > 0) {
    const int16_t fresh = p.alloc_line();
    if (fresh != kNone) p.link_after(end, fresh);
  }
}

bool Addendum::insert_at_cursor(std::string_view text) { return editing && editing->insert_text(text); }

void Addendum::sections_menu(Formpad& fp) {
  scr::Screen& s = fp.rt.screen;
  const scr::Rect area{kMenuTop, kMenuLeft, kMenuBottom + 1, kMenuRight + 1};
  s.save_area(area);
  int sel = 0;
  auto draw = [&] {
    for (int i = 0; i < add::kSectionCount; ++i) {
      std::string& t = titles_[static_cast<size_t>(i)];
      if (t.empty()) t = add::kSections[static_cast<size_t>(i)].title;
      t[1] = has_own_text(*pool_, i) ? '*' : ' ';
    }
    s.open_window(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, "ADDENDUM WRITER SECTIONS", kMenuColour);
    for (int i = 0; i < add::kSectionCount; ++i) {
      std::string shown = titles_[static_cast<size_t>(i)].substr(1);
      shown.resize(kMenuWidth, ' ');
      s.put_text(kMenuRow + i, kMenuCol, shown, i == sel ? kSelectedColour : kTitleColour);
    }
    s.set_cursor(kMenuRow + sel, kMenuCol);
  };
  draw();
  for (;;) {
    uint16_t key = fp.rt.kb.get_key_or_press();
    if (key == k::kMousePress) {
      // A click on a section opens it; the wheel moves the selection.
      const plat::MouseReport& p = fp.rt.kb.last_press;
      key = p.button == plat::MouseReport::kWheelUp ? k::kUp : p.button == plat::MouseReport::kWheelDown ? k::kDown : 0;
      if (p.button == plat::MouseReport::kLeft && p.row >= kMenuRow && p.row < kMenuRow + add::kSectionCount &&
          p.col >= kMenuCol && p.col < kMenuCol + kMenuWidth) {
        sel = p.row - kMenuRow;
        key = k::kEnter;
      }
    }
    if (key == k::kEsc || key == k::kF3) break;
    if (key == k::kUp || key == 5 || key == k::kF5) {
      sel = std::max(0, sel - 1);
    } else if (key == k::kDown || key == 24 || key == k::kF9) {
      sel = std::min(add::kSectionCount - 1, sel + 1);
    } else if (key == k::kHome) {
      sel = 0;
    } else if (key == k::kEnd) {
      sel = add::kSectionCount - 1;
    } else if (key == k::kEnter) {
      fp.editor.text()[0] = '\0';
      open_section(fp, sel, true);
    } else if (key >= 32 && key < 127) {
      const char c = scr::upper(static_cast<char>(key));
      for (int i = 0; i < add::kSectionCount; ++i)
        if (scr::upper(titles_[static_cast<size_t>(i)][0]) == c) {
          sel = i;
          break;
        }
    }
    draw();
  }
  s.restore_area(area);
}

void Addendum::open_from_field(Formpad& fp) {
  const std::string code = current_code(fp);
  bool any = false;
  for (int s = 0; s < add::kSectionCount; ++s)
    if (code == add::kSections[static_cast<size_t>(s)].key) {
      open_section(fp, s, false);
      any = true;
    }
  if (!any) plat::ring_bell();
}

bool Addendum::take_overflow(Formpad& fp, uint16_t key) {
  const int s = add::section_of_key(current_code(fp));
  if (s < 0 || has_own_text(*pool_, s)) return false;
  TextEditor& ed = fp.editor;
  if (!ed.insert_char(static_cast<int>(std::strlen(ed.text())), static_cast<char>(key))) return false;
  open_section(fp, s, false);
  return true;
}

void Addendum::open_section(Formpad& fp, int section, bool from_menu) {
  sys::Runtime& rt = fp.rt;
  scr::Screen& scr = rt.screen;
  add::LinePool& p = *pool_;
  TextEditor& ed = fp.editor;
  field_key_ = add::kSections[static_cast<size_t>(section)].key;
  if (field_key_.size() == 1) field_key_.clear();

  form::FieldRecord* field = from_menu ? nullptr : current_field(fp);
  const form::FieldLayout field_layout = ed.layout();
  std::string field_text;
  size_t capacity = 0;
  if (field) {
    if (!marker_upper_ && rt.segment_valid() && rt.seg().byte(ldr::kUpperCase)) {
      for (char& c : marker_) c = scr::upper(c);
      marker_upper_ = true;
    }
    capacity = field->width;
    // All of the buffer goes to the addendum: a character typed past the
    // end of a full field is in it too.
    field_text = ed.text();
    set_field_value(*field, std::string_view(field_text).substr(0, capacity));
    ed.clear_field();
  }

  scr.save_area(kWindowArea);
  addwin::open(fp.rt.screen);
  int16_t first = p.first_text_line(section, 0);
  if (p.head(section) == kNone) first = p.append(section);
  if (first == kNone) {
    plat::ring_bell();
    scr.restore_area(kWindowArea);
    if (field) {
      ed.screen_convert(field_layout);
      ed.init_text(field->value);
    }
    return;
  }

  bool imported = false;
  if (field && !field_text.empty() && p[first].length() == 0 && p[first].next == kNone) {
    const std::vector<std::string> pieces = cut_field_text(field_text);
    // All of the text or none of it: a text cut short by a full pool would
    // lose its end once the field shows the marker.
    if (static_cast<int>(pieces.size()) - 1 <= p.free_lines()) {
      int16_t at = first;
      p[at].set_text(pieces[0]);
      for (size_t i = 1; i < pieces.size(); ++i) {
        const int16_t fresh = p.alloc_line();
        if (fresh == kNone) break;  // counted above: not reached
        p.insert_after(at, fresh);
        p[fresh].set_text(pieces[i]);
        at = fresh;
      }
      imported = true;
    }
  }

  // The last line becomes current with up to eight lines drawn above it.
  const int16_t cur = p.last_line(section);
  int above = 0;
  int16_t top = cur;
  while (above < kLinesAbove && p[top].prev != kNone) {
    top = p[top].prev;
    ++above;
  }
  {
    AddendumEditor editor(fp, section);
    editor.run(cur, p[cur].length(), addwin::kFirstRow + above);
  }

  if (field) {
    const bool was_marker = scr::equal_no_case(field_text, marker_);
    bool given = imported || field_text.empty() || was_marker;
    const int16_t from = p.first_text_line(section, 1);
    const bool has_text = !p.no_text_at(from);
    if (!has_text) given = false;
    size_t chars = 0, lines = 0;
    for (int16_t i = from; has_text && i != kNone; i = p[i].next) {
      if (p[i].has(add::kRuler)) continue;
      chars += static_cast<size_t>(p[i].length());
      ++lines;
    }
    std::string result(field_value(*field));
    if (given && chars + lines < capacity) {
      bool yes = rt.segment_valid() && rt.seg().byte(ldr::kAddendumImportAuto);
      if (!yes) {
        scr.put_text(24, 1, "Import Addendum Field?", kPromptColour);
        scr.set_cursor(24, 23);
        for (;;) {
          plat::ring_bell();
          const uint16_t a = rt.kb.get_key();
          if (a == 'Y' || a == 'y' || a == 'N' || a == 'n') {
            yes = a == 'Y' || a == 'y';
            break;
          }
        }
        scr.put_text(24, 1, std::string(22, ' '), 11);
      }
      if (yes) {
        std::string joined;
        for (int16_t i = from; i != kNone; i = p[i].next) {
          if (p[i].has(add::kRuler)) continue;
          if (!joined.empty() && joined.back() != ' ') joined += ' ';
          joined += p[i].text;
        }
        // The lines go; a section whose first line was among them keeps it, emptied.
        const bool keep_head = from == p.head(section);
        for (int16_t i = keep_head ? p[from].next : from; i != kNone;) {
          const int16_t next = p[i].next;
          p.unlink(section, i);
          p.release_line(i);
          i = next;
        }
        if (keep_head) {
          p[from].set_text("");
          p[from].line_flags = 0;
        } else if (p.last_line(section) != kNone) {
          const int16_t last = p.last_line(section);
          if (p[last].length() > 0 || p[last].has(add::kRuler) || p[last].has(add::kDefault)) {
            const int16_t fresh = p.alloc_line();
            if (fresh != kNone) p.link_after(last, fresh);
          }
        }
        result = joined;
      } else {
        result = marker_.substr(0, capacity);
      }
    } else if (given) {
      result = marker_.substr(0, capacity);
    } else if (was_marker) {
      result.clear();
    }
    set_field_value(*field, result);
    std::strncpy(ed.text(), result.c_str(), sys::kMsgBufSize - 1);
    ed.text()[sys::kMsgBufSize - 1] = '\0';
  }
  scr.restore_area(kWindowArea);
  if (field) {
    ed.screen_convert(field_layout);
    ed.init_text(field->value);
  }
}

}  // namespace fp
