/*
 * Runs the block file commands (write, read, print, delete), which all get their file from one
 * chooser window. The chooser keeps a search pattern and a typed name: Enter completes the name to
 * a path, which either becomes the new pattern and reloads the list or ends the choice. An empty
 * path means the user left with Esc, and the commands then do nothing. The rules for typed
 * characters, path completion and listed names stand apart from the screen work.
 */
#include "formpad/addendum/addendum_files_ui.h"

#include <algorithm>
#include <vector>

#include "formpad/addendum/addendum_editor.h"
#include "formpad/addendum/addendum_file.h"
#include "formpad/app/formpad_state.h"
#include "formpad/screens/screen_support.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace fp {

namespace {

namespace k = scr::key;
constexpr int kWindowColour = 11, kPromptColour = 3, kNameColour = 7;
constexpr int kNameMax = 20;
constexpr int kListRow = 17, kListCol = 7, kPerPage = 10, kPerColumn = 5, kColumnGap = 35;
constexpr size_t kMaxListed = 300;

bool alnum(char c) { return scr::is_letter(c) || scr::is_digit(c); }

std::string library_extension(sys::Runtime& rt) { return ldr::companion_extension(rt.seg().form_code(), 'D'); }

// "C:\DIR\" and "ECD" of a pattern "C:\DIR\*.ECD".
void split_pattern(const std::string& pattern, std::string& dir, std::string& ext) {
  // The cut falls after the last backslash or colon, so dir keeps its separator and a name can be
  // appended directly. The point is then looked for in the leaf alone, as a directory name may
  // hold one too.
  const size_t cut = pattern.find_last_of("\\:");
  dir = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
  const std::string leaf = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  const size_t point = leaf.find('.');
  ext = point == std::string::npos ? "" : leaf.substr(point + 1);
}

bool is_scrap(std::string_view name) {
  const size_t point = name.find('.');
  return scr::equal_no_case(name.substr(0, point), "SCRAP");
}

std::string leaf_of(const std::string& path) {
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool is_directory(const std::string& path) {
  uint8_t attr = 0;
  // A path whose attributes cannot be read counts as no directory.
  return dos::get_attributes(path, attr) == 0 && (attr & dos::kDirectory);
}

}  // namespace

namespace chooser {

// Judges c against the name typed so far, so it must be asked before c is appended.
bool accepts(const std::string& name, char c, bool plain_only) {
  if (name.size() >= static_cast<size_t>(kNameMax)) return false;
  const size_t part = name.find_last_of('\\');
  const std::string last = part == std::string::npos ? name : name.substr(part + 1);
  const size_t point = last.find('.');
  if (alnum(c) || (!plain_only && c == '*')) {
    // Keeps to eight characters and three after the point: for "NOTES.EC", 8 - 5 - 1 = 2 is below
    // 3, so one more fits. Without plain_only just the total length is limited.
    if (plain_only) return point == std::string::npos ? last.size() < 8 : last.size() - point - 1 < 3;
    return true;
  }
  if (c == '.') return point == std::string::npos && !last.empty();
  if (plain_only) return false;
  // A colon is taken only as the second character, after a drive letter.
  if (c == ':') return name.size() == 1 && scr::is_letter(name[0]);
  if (c == '\\') return true;
  return false;
}

std::string build_path(const std::string& typed, const std::string& pattern) {
  std::string dir, ext;
  split_pattern(pattern, dir, ext);
  std::string path = typed.find('\\') != std::string::npos ? typed : dir + typed;
  if (!path.empty() && path.back() == '\\') return path + "*." + ext;
  const size_t cut = path.find_last_of("\\:");
  const size_t point = path.find('.', cut == std::string::npos ? 0 : cut + 1);
  if (point == std::string::npos) return path + "." + ext;
  const std::string typed_ext = path.substr(point + 1);
  // An extension stays only if it ends in D or holds a "*". With the pattern "C:\DIR\*.ECD",
  // "NOTE.TXT" becomes "C:\DIR\NOTE.ECD", while "NOTE.XYD" keeps its own.
  if (typed_ext.empty() || (scr::upper(typed_ext.back()) != 'D' && typed_ext.find('*') == std::string::npos))
    return path.substr(0, point) + "." + ext;
  return path;
}

bool listable(std::string_view file_name) {
  const std::string_view stem = file_name.substr(0, file_name.find('.'));
  // The empty stem needs its own test, since all_of is true for an empty range.
  if (stem.empty() || is_scrap(file_name)) return false;
  return std::all_of(stem.begin(), stem.end(), alnum);
}

}  // namespace chooser

std::string choose_file(sys::Runtime& rt, std::string_view prompt, bool plain_only) {
  scr::Screen& s = rt.screen;
  const std::string lib_ext = library_extension(rt);
  std::string pattern = rt.make_path(ldr::DOCPATH, "*." + lib_ext);
  const scr::Rect area{12, 0, 24, 79};
  s.save_area(area);
  std::string name;
  std::vector<std::string> list;
  size_t page = 0;
  auto load_list = [&] {
    list.clear();
    page = 0;
    dos::FindData fd;
    if (dos::find_first(pattern, 0, fd) == 0) {
      do {
        // The limit applies before the sort, so a fuller directory shows the first names found,
        // not the first in the alphabet.
        if (chooser::listable(fd.name)) list.emplace_back(fd.name);
      } while (list.size() < kMaxListed && dos::find_next(fd) == 0);
    }
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return scr::compare_no_case(a, b) < 0; });
  };
  auto draw = [&] {
    s.open_window(0, 12, 79, 24, pattern, kWindowColour);
    s.put_text_centred(14, prompt, kPromptColour);
    s.put_text(24, 8, "PGUP/PGDN", kPromptColour);
    std::string dir, ext;
    split_pattern(pattern, dir, ext);
    // The extension is shown only when the pattern looks for another one than the library's, as
    // after typing "*.*".
    const bool show_ext = !scr::equal_no_case(ext, lib_ext);
    for (size_t n = 0; n < static_cast<size_t>(kPerPage) && page + n < list.size(); ++n) {
      const std::string& f = list[page + n];
      // Names run down the left column, then the right: n = 7 gives row 17 + 2 = 19 and column 7 +
      // 35 = 42.
      const int row = kListRow + static_cast<int>(n) % kPerColumn;
      const int col = kListCol + static_cast<int>(n) / kPerColumn * kColumnGap;
      const size_t point = f.find('.');
      s.put_text(row, col, f.substr(0, point), kNameColour);
      if (show_ext && point != std::string::npos) s.put_text(row, col + 9, f.substr(point + 1), kNameColour);
    }
  };
  auto draw_name = [&] {
    // The underscores go first to wipe what is left of a longer name after Backspace.
    s.put_text(15, 3, std::string(kNameMax, '_'), 6);
    s.put_text(15, 3, name, kNameColour);
    s.set_cursor(15, 3 + static_cast<int>(name.size()));
  };
  load_list();
  draw();
  draw_name();
  std::string chosen;
  for (;;) {
    const uint16_t key = rt.kb.get_key();
    if (key == k::kEsc) break;
    if (key == k::kPgDn || key == k::kPgUp) {
      // With 23 names the pages start at 0, 10 and 20; from 20 the next start, 30, is past the end
      // and the page stays. The PgUp test keeps the unsigned page from wrapping below zero.
      if (key == k::kPgDn && page + kPerPage < list.size()) page += kPerPage;
      if (key == k::kPgUp && page >= static_cast<size_t>(kPerPage)) page -= kPerPage;
      draw();
      draw_name();
      continue;
    }
    if (key == k::kBackspace) {
      if (!name.empty()) name.pop_back();
      draw_name();
      continue;
    }
    if (key == k::kEnter) {
      if (name.empty()) {
        plat::ring_bell();
        continue;
      }
      const std::string path = chooser::build_path(name, pattern);
      // A wildcard or a directory does not end the choice: it sets the new pattern, and the typing
      // starts over.
      if (path.find('*') != std::string::npos || is_directory(path)) {
        pattern = is_directory(path) ? path + "\\*." + lib_ext : path;
        name.clear();
        load_list();
        draw();
        draw_name();
        continue;
      }
      // SCRAP is refused under any extension, matching its absence from the list.
      if (is_scrap(leaf_of(path))) {
        plat::ring_bell();
        continue;
      }
      chosen = path;
      break;
    }
    // Codes from 256 up are no characters; they become NUL and ring the bell below.
    const char c = key < 256 ? scr::upper(static_cast<char>(key)) : '\0';
    if (c && chooser::accepts(name, c, plain_only)) {
      name += c;
      draw_name();
    } else {
      plat::ring_bell();
    }
  }
  s.restore_area(area);
  return chosen;
}

void write_block_file(sys::Runtime& rt, const add::LinePool& pool, int section, const add::BlockMarks& marks) {
  const std::string path = choose_file(rt, "Write Block Name:", true);
  if (path.empty()) return;
  const std::vector<uint8_t> bytes = add::block_file_bytes(pool, section, marks);
  if (!add::write_file(path, bytes)) {
    // The same bytes are tried again until a write succeeds or the prompt returns false.
    while (sys::write_error_prompt(rt, path))
      if (add::write_file(path, bytes)) break;
  }
}

bool read_block_file(sys::Runtime& rt, add::LinePool& pool, int section, add::Cursor& cur, add::BlockMarks& marks) {
  const std::string path = choose_file(rt, "Read Block Name:", false);
  if (path.empty()) return false;
  const auto bytes = dos::read_file(path);
  std::string text;
  if (!bytes || !add::block_file_text(*bytes, text)) return false;
  std::vector<add::Line> lines;
  // The section is changed only in this last step, after the file was read and its text accepted.
  // The bell covers a failure here; an unreadable or unaccepted file returns false without a
  // sound.
  if (!add::lines_of_text(text, lines) || !add::insert_lines(pool, section, cur, lines, marks)) {
    plat::ring_bell();
    return false;
  }
  return true;
}

void print_block_file(sys::Runtime& rt) {
  const std::string path = choose_file(rt, "Print Block Name:", false);
  if (!path.empty()) (void)print_library(rt, path);
}

void delete_block_file(sys::Runtime& rt) {
  // The plain form keeps "*", ":" and "\" from being typed, so a wildcard never gets as far as the
  // removal.
  const std::string path = choose_file(rt, "Delete Block Name:", true);
  if (!path.empty()) dos::remove(path);
}

}  // namespace fp
