#include "formpad/extraction/extraction.h"

#include <algorithm>
#include <cstring>

#include "formpad/app/formpad_state.h"
#include "formpad/screens/field_entry.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_support.h"
#include "formpad/screens/screen_tables.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "shared/field_layout.h"

namespace fp {

namespace extract {

namespace {
std::string trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}
}  // namespace

std::string report_path_of(std::string_view typed, std::string_view form_code, std::string_view datpath) {
  std::string name = trimmed(typed);
  // The extension goes; only a point in the file name counts (a directory
  // of a whole path may have one too).
  const size_t name_start = name.find_last_of("\\:");
  const size_t point = name.find('.', name_start == std::string::npos ? 0 : name_start + 1);
  if (point != std::string::npos) name.resize(point);
  name += "." + std::string(form_code);
  if (name.find('\\') != std::string::npos) return name;
  if (dos::names_drive(name)) {
    std::string path = std::string(datpath) + name.substr(2);
    if (!path.empty()) path[0] = name[0];
    return path;
  }
  return std::string(datpath) + name;
}

bool read_whole_report(const form::FormDef& def, const std::string& path, std::vector<std::string>& values) {
  form::FormDef other_def;
  for (int n = 0; n < form::kFieldCount; ++n) other_def.field(n).width = def.field(n).width;
  rpt::Report other(other_def);
  // The loader opens the file for reading only.
  if (!other.load(path)) return false;
  values.clear();
  values.reserve(form::kFieldCount);
  for (int n = 0; n < form::kFieldCount; ++n) values.emplace_back(other.value(n));
  return true;
}

}  // namespace extract

namespace {

namespace key = scr::key;

constexpr scr::Rect kSaved{9, 11, 16, 68};
constexpr int kBoxTop = 9, kBoxLeft = 11, kBoxBottom = 15, kBoxRight = 67;
constexpr int kPromptRow = 12, kPromptCol = 13;
constexpr int kWindowColour = 11, kErrorColour = 10, kTextWordColour = 1;
constexpr int kNameCells = 40, kNameCol = 26;

// What the questions of an extraction use: the screen and the keys, and the
// text editor for the typed answers.
struct Dialog {
  sys::Runtime& rt;
  TextEditor& ed;
};

class Window {
 public:
  explicit Window(sys::Runtime& rt) : rt_(rt) {
    rt_.screen.save_area(kSaved);
    rt_.screen.open_window(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, "Extract Section From Report", kWindowColour);
  }
  ~Window() { close(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  void close() {
    if (open_) rt_.screen.restore_area(kSaved);
    open_ = false;
  }

 private:
  sys::Runtime& rt_;
  bool open_ = true;
};

void clear_inside(sys::Runtime& rt) {
  for (int row = 12; row <= 13; ++row) rt.screen.put_text(row, 12, std::string(55, ' '), kWindowColour);
}

// One answer typed after the prompt; false on Esc (or F3).
bool ask(const Dialog& d, const std::string& prompt, int cells, int col, std::string& answer) {
  sys::Runtime& rt = d.rt;
  TextEditor& ed = d.ed;
  // Asked from the addendum editor too: the answer is a plain one-line text.
  const EditMode caller_mode = ed.mode;
  ed.mode = EditMode::kFormField;
  rt.screen.put_text(kPromptRow, kPromptCol, prompt, kWindowColour);
  rt.screen.put_text(kPromptRow, col, std::string(static_cast<size_t>(cells), ' '), kWindowColour);
  ed.screen_convert(form::one_line_layout(static_cast<uint16_t>(cells), kPromptRow, static_cast<uint8_t>(col)));
  ed.init_text("");
  int at = 0;
  uint16_t k = 0;
  for (;;) {
    rt.screen.put_text(24, 74, " TEXT ", kTextWordColour);
    answer = ed.edit_text(at, true);
    at = ed.text_pos();
    k = rt.kb.get_key();
    if (k == key::kEnter || k == key::kEsc || k == key::kF3) break;
  }
  rt.screen.put_text(24, 1, std::string(8, ' '), kWindowColour);
  ed.mode = caller_mode;
  return k == key::kEnter;
}

// The other report's path, asked until a file of that name exists; empty
// when the user gave up.
std::string choose_report(const Dialog& d) {
  sys::Runtime& rt = d.rt;
  const std::string datpath = rt.make_path(ldr::DATPATH, "");
  const bool datpath_cut = rt.path_was_cut();
  for (;;) {
    std::string typed;
    if (!ask(d, "Report Name:", kNameCells, kNameCol, typed)) return "";
    if (typed.find_first_not_of(' ') == std::string::npos) return "";
    const std::string path = extract::report_path_of(typed, rt.seg().form_code(), datpath);
    // A device name (PRN.ECA is the printer on DOS) is no report to read.
    const std::string leaf = path.substr(path.find_last_of("\\:") + 1);
    if (!datpath_cut && path.size() < static_cast<size_t>(sys::kPathBufSize) && !dos::is_device_name(leaf) &&
        dos::exists(path))
      return path;
    rt.screen.put_text(13, kPromptCol, "Error...File not found!", kErrorColour);
    plat::ring_bell();
  }
}

// A one-letter answer to prompt, upper-cased: one of letters, or 0 when the
// user gave up (Esc, or an empty answer). Anything else is asked again.
char ask_letter(const Dialog& d, const std::string& prompt, std::string_view letters) {
  for (;;) {
    std::string answer;
    if (!ask(d, prompt, 1, kPromptCol + static_cast<int>(prompt.size()) + 1, answer)) return 0;
    const size_t at = answer.find_first_not_of(' ');
    if (at == std::string::npos) return 0;
    const char a = scr::upper(answer[at]);
    if (letters.find(a) != std::string_view::npos) return a;
    d.rt.screen.put_text(13, kPromptCol, "Error...Invalid Response!", kErrorColour);
    plat::ring_bell();
  }
}

// "Extract Addendum with Section (Y/N):": Y or N in either case; empty or
// Esc count as N; anything else is asked again.
bool addendum_wanted(const Dialog& d) {
  clear_inside(d.rt);
  return ask_letter(d, "Extract Addendum with Section (Y/N):", "YN") == 'Y';
}

// The other report's addendum file (found as this report's is: by its name
// in ADDPATH); false when there is none to read.
bool read_other_addendum(sys::Runtime& rt, const std::string& report_path, add::Bytes& bytes) {
  const std::string leaf = report_path.substr(report_path.find_last_of("\\:") + 1);
  const std::string file = add::addendum_read_path(rt, leaf);
  if (file.empty()) return false;
  auto read = dos::read_file(file);
  if (read) bytes = std::move(*read);
  return read.ok();
}

// The addendum sections tied to fields of the section's screens, in order.
std::vector<int> addendum_sections_of(char section) {
  std::vector<int> out;
  const int first = first_screen(section);
  for (int p = 0; p < screen_pages(section); ++p) {
    const int records = form::FormDef::table_size(first + p);
    for (int j = 0; j < records; ++j) {
      const int s = add::section_of_key(position_code(section, p + 1, j + 1));
      if (s >= 0) out.push_back(s);
    }
  }
  return out;
}

void bad_report(sys::Runtime& rt) {
  clear_inside(rt);
  rt.screen.put_text(12, 22, "Error...Incompatible or Bad Report!", kErrorColour);
  plat::ring_bell();
  rt.kb.get_key();
}

// The choice record of the group a record belongs to (the record itself
// when it is no option).
int group_head(const form::FieldRecord* table, int j) {
  while (j > 0 && table[j].field_kind() == form::kOption) --j;
  return j;
}

// What field r held before the copy, as the field rules compare with it.
void set_old_value(OldValue& old, const form::FieldRecord* table, int r, const std::vector<std::string>& before) {
  old = OldValue{};
  const std::string& v = before[static_cast<size_t>(r)];
  std::memcpy(old.text.data(), v.data(), std::min(v.size(), old.text.size() - 1));
  const uint8_t kind = table[r].field_kind();
  if (is_mark_kind(kind) && kind != form::kBox) {
    const int n = group_records(table, r, static_cast<int>(old.marks.size()));
    for (int i = 0; i < n; ++i) {
      const std::string& m = before[static_cast<size_t>(r + i)];
      old.marks[static_cast<size_t>(i)] = m.empty() ? '\0' : m[0];
    }
  }
}

}  // namespace

bool Extraction::extract_addendum_section(sys::Runtime& rt, TextEditor& editor, add::LinePool& pool, int section,
                                          int16_t& line, int& col) {
  const Dialog d{rt, editor};
  std::string path;
  extract::Take how = extract::Take::kInsert;
  {
    Window window(rt);
    path = choose_report(d);
    if (path.empty()) return false;
    clear_inside(rt);
    const char a = ask_letter(d, "Insert/Append/Replace (I/A/R):", "IAR");
    if (a == 0) return false;
    how = static_cast<extract::Take>(a);
  }
  add::Bytes bytes;
  if (!read_other_addendum(rt, path, bytes)) return false;
  return extract::take_addendum_section(pool, section, bytes, how, line, col);
}

void Extraction::extract_section(Formpad& fp) {
  LoopState& st = fp.st;
  const uint8_t section = st.cur_section;
  const int16_t page = st.cur_page;
  const int16_t field = st.cur_field;
  const int shown = fp.screen.screen;
  const int first = first_screen(static_cast<char>(section));
  if (first < 0 || shown < 0) return;

  std::vector<std::string> values;
  const std::vector<int> sections = addendum_sections_of(static_cast<char>(section));
  add::Bytes other_addendum;
  bool with_addendum = false;
  {
    const Dialog d{fp.rt, fp.editor};
    Window window(fp.rt);
    const std::string path = choose_report(d);
    if (path.empty()) return;
    if (!extract::read_whole_report(fp.def, path, values)) {
      bad_report(fp.rt);
      return;
    }
    // Asked once, before anything is copied; without an addendum file of
    // the other report there is nothing to take.
    if (!sections.empty() && addendum_wanted(d)) with_addendum = read_other_addendum(fp.rt, path, other_addendum);
  }
  if (with_addendum) {
    for (int s : sections) {
      int16_t line = fp.addendum.pool().head(s);
      int col = 0;
      (void)extract::take_addendum_section(fp.addendum.pool(), s, other_addendum, extract::Take::kReplace, line, col);
    }
  }

  // Every value of the section at once, then the field rules of each field
  // as if it had been typed and left with Enter, so that computed fields
  // follow.
  const int pages = screen_pages(static_cast<char>(section));
  for (int p = 0; p < pages; ++p) {
    form::FieldRecord* table = fp.def.table(first + p);
    const int base = form::FormDef::first_field(first + p);
    const int records = count_records(table);
    std::vector<std::string> before;
    for (int j = 0; j < records; ++j) before.emplace_back(field_value(table[j]));
    for (int j = 0; j < records; ++j) set_field_value(table[j], values[static_cast<size_t>(base + j)]);
    select_screen(fp.screen, fp.def, fp.editor, first + p);
    st.cur_page = static_cast<int16_t>(p);
    for (int j = 0; j < records; ++j) {
      if (group_head(table, j) != j) continue;  // an option's group was ruled on with its choice
      set_old_value(fp.old, table, j, before);
      st.cur_field = static_cast<int16_t>(j);
      (void)field_rules(fp, -1, key::kEnter);
    }
  }

  st.cur_section = section;
  st.cur_page = page;
  st.cur_field = field;
  draw_screen(fp, shown);
  // The field goes on from its new value.
  if (field >= 0 && field < count_records(fp.screen.table)) keep_old_value(fp.old, fp.screen.table, field);
}

}  // namespace fp
