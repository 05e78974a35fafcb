/*
 * Claims, shows and rewrites the document and scrap libraries. library_status claims a file and
 * sets the ready flag that saving, blanking, renumbering and alphabetizing depend on;
 * release_libraries gives the claims back. browse_library works out a shape from the fields, a
 * window from the shape, and then runs the Browser key loop, which returns a document number from
 * 1 or a value not above 0 for no choice. The number list and the find state live in LibraryState,
 * so the caller can read the whole list after the browser closes.
 */
#include "formpad/library/library_browser.h"

#include <algorithm>
#include <cstdio>

#include "formpad/app/formpad_state.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_support.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "shared/library_file.h"

namespace fp {

namespace k = scr::key;

const std::vector<DocumentGroup> kDocumentGroups = {
    {'!', 0, 0, 0}, {'A', 0, 5, 3}, {'C', 3, 1, 2}, {'E', 0, 1, 6}, {'E', 0, 2, 4},
};

// Screen and field count from 0. A field in no group counts as 1, and table entries with a count
// of 0 are passed over, so callers can loop over the result without a special case.
int group_count(char section, int screen, int field) {
  for (const DocumentGroup& g : kDocumentGroups)
    if (g.section == section && g.screen == screen && g.field == field && g.count > 0) return g.count;
  return 1;
}

namespace {

constexpr int kStatusRow = 24, kStatusCol = 50, kStatusColour = 6, kStatusBlankColour = 11;
constexpr int kNumberColour = 1, kFoundColour = 2, kTextColour = 7, kPromptColour = 5, kNoticeColour = 9;
constexpr int kQuestionColour = 10, kTitleColour = 11, kWindowColour = 7;
constexpr int kHelpLibrary = 3;
constexpr int kScrapWidth = 62, kScrapLine = 48, kMinWidth = 40;

std::string form_code(sys::Runtime& rt) { return rt.segment_valid() ? rt.seg().form_code() : std::string("ECA"); }

void put_padded(sys::Runtime& rt, int row, int col, std::string_view text, int width, int colour) {
  // The padding wipes out a longer text shown before. A negative width is raised to 0, as it would
  // turn into a huge size_t.
  std::string s(text.substr(0, static_cast<size_t>(std::max(width, 0))));
  s.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  rt.screen.put_text(row, col, s, colour);
}

// A text broken into lines of the given widths at blanks where it can be.
std::vector<std::string> wrap(std::string_view text, const std::vector<int>& widths) {
  std::vector<std::string> out;
  size_t at = 0;
  // There is one line for each width given, and text beyond the last one is dropped.
  for (size_t i = 0; i < widths.size(); ++i) {
    // At least one character is taken per line, so the position moves on even for a width of 0.
    const size_t w = static_cast<size_t>(std::max(widths[i], 1));
    while (at < text.size() && text[at] == ' ' && !out.empty()) ++at;
    if (at >= text.size()) break;
    size_t take = std::min(w, text.size() - at);
    if (at + take < text.size() && i + 1 < widths.size()) {
      // One character past the width is looked at, so a word that ends exactly at the edge stays
      // whole: "HELLO WORLD" at width 5 breaks into "HELLO" and "WORLD". A word longer than the
      // line is cut, and so is the last line.
      const size_t blank = text.substr(at, take + 1).find_last_of(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    out.emplace_back(text.substr(at, take));
    at += take;
  }
  return out;
}

// The line widths of one field as the browser shows it.
std::vector<int> field_lines(const ScreenState& screen, const form::FieldRecord& f) {
  const int width = f.width;
  if (f.field_kind() == 0 && f.group != 0 && f.group < screen.layouts.size()) {
    const form::FieldLayout& l = screen.layouts[f.group];
    int first = l.split_len && l.split_len < l.first_len ? l.split_len : l.first_len;
    int cont = l.cont_width ? l.cont_width : first;
    // browser_geometry adds 14 columns around a field of several lines; 65 is the widest line that
    // still keeps within 79.
    if (std::max(first, cont) + 14 > 79) first = cont = 65;
    std::vector<int> lines{first};
    // The number of lines follows the field's own layout, not the widths shown: a first length of
    // 60, continuations of 70 and a capacity of 200 make three lines, each shown 65 wide. The
    // minimum step of 1 and the limit of 18 lines end the loop for odd layouts.
    int placed = l.first_len;
    while (placed < l.capacity && lines.size() < 18) {
      lines.push_back(cont);
      placed += std::max<int>(l.cont_width, 1);
    }
    return lines;
  }
  // A plain field of 66 or more is shown in two halves, 75 as 37 and 38, while a shorter one keeps
  // a single line.
  if (width < 66) return {std::max(width, 1)};
  return {width / 2, width - width / 2};
}

int capacity_of(const ScreenState& screen, int field_index) {
  // Without a field the limit is the message buffer, less one character.
  if (field_index < 0 || !screen.table) return sys::kMsgBufSize - 1;
  const form::FieldRecord& f = screen.table[field_index];
  if (f.field_kind() == 0 && f.group != 0 && f.group < screen.layouts.size()) return screen.layouts[f.group].capacity;
  return f.width;
}

}  // namespace

std::string document_library_path(sys::Runtime& rt, std::string_view field_key) {
  return rt.make_path(ldr::DOCPATH, lib::document_library_name(field_key, form_code(rt)));
}

std::string scrap_library_path(sys::Runtime& rt) {
  // The name depends on the form code alone, so the fields of a form share one scrap library,
  // while a document library also depends on the field's position code.
  return rt.make_path(ldr::DOCPATH, lib::scrap_library_name(form_code(rt)));
}

void library_status(sys::Runtime& rt, LibraryState& ls, docs::Kind kind, const std::string& path) {
  const bool documents = kind == docs::Kind::kDocuments;
  bool& ready = documents ? ls.docs_ready : ls.scraps_ready;
  std::string& claimed = documents ? ls.claimed_docs : ls.claimed_scraps;
  const char* text;
  // A library that is already claimed and still there is not claimed a second time.
  if ((claimed == path && ready && dos::exists(path)) || rt.claim_file(path)) {
    text = documents ? libstatus::kDocsAvailable : libstatus::kScrapsAvailable;
    ready = true;
    claimed = path;
  } else if (!dos::exists(path)) {
    text = documents ? libstatus::kNoDocs : libstatus::kNoScraps;
    // A missing library counts as ready, so that the first save can create it. Its path is noted
    // as claimed although no file exists yet.
    ready = true;
    claimed = path;
  } else {
    text = documents ? libstatus::kDocsInUse : libstatus::kScrapsInUse;
    // In use elsewhere: the library can still be read and browsed, but saving and changing it are
    // refused.
    ready = false;
  }
  rt.screen.put_text(kStatusRow, kStatusCol, text, kStatusColour);
}

void clear_library_status(sys::Runtime& rt) {
  rt.screen.put_text(kStatusRow, kStatusCol, std::string(22, ' '), kStatusBlankColour);
}

void release_libraries(sys::Runtime& rt, LibraryState& ls) {
  for (std::string* p : {&ls.claimed_docs, &ls.claimed_scraps}) {
    // The noted path may be that of a library that was never created, so only an existing file is
    // released.
    if (!p->empty() && dos::exists(*p)) (void)rt.release_file(*p);
    p->clear();
  }
  ls.docs_ready = ls.scraps_ready = false;
  // The find text is kept, so the next search looks for it again from the first document.
  ls.found = -1;
}

DocumentShape document_shape(const ScreenState& screen, const LoopState& st, int field_index, bool scraps) {
  DocumentShape s;
  s.scraps = scraps;
  // Without a field there are no widths to go by, and the scrap layout of two lines of 48 is used
  // for documents as well.
  if (scraps || field_index < 0 || !screen.table) {
    s.scraps = true;
    s.lines = {{kScrapLine, kScrapLine}};
    return s;
  }
  const int count = group_count(static_cast<char>(st.cur_section), st.cur_page, field_index);
  for (int i = 0; i < count && field_index + i < screen.field_count; ++i)
    s.lines.push_back(field_lines(screen, screen.table[field_index + i]));
  return s;
}

BrowserGeometry browser_geometry(const DocumentShape& shape, int field_row) {
  BrowserGeometry g;
  int width;
  int rows = 0, widest = 0;
  for (const auto& l : shape.lines) {
    rows += static_cast<int>(l.size());
    for (int w : l) widest = std::max(widest, w);
  }
  if (shape.scraps) {
    width = kScrapWidth;
    g.rows_per_document = 3;
  } else if (shape.lines.size() > 1) {
    // The extra columns hold the frame and the document number. Where a document takes several
    // rows, the + 1 leaves a blank row after it.
    width = std::min(widest + 5, 70) + 9;
    g.rows_per_document = rows + 1;
  } else if (rows == 1) {
    width = widest + 9;
    g.rows_per_document = 1;
  } else {
    width = widest + 14;
    g.rows_per_document = rows + 1;
  }
  // A single field of 30 needs 39 columns and gets the minimum of 40, which puts the window at
  // columns 20 to 59.
  width = std::clamp(width, kMinWidth, 80);
  g.left = (80 - width) / 2;
  g.right = g.left + width - 1;
  // Below a field in the upper half of the screen, else above it.
  if (field_row <= 12) {
    g.top = field_row + 1;
    g.bottom = 23;
  } else {
    g.top = 0;
    g.bottom = std::max(field_row - 2, 6);
  }
  // A title row, the documents, the prompt row, inside the frame.
  const int room = g.bottom - g.top - 3;
  // A document taller than the window is held to the rows there are, which also keeps the divisor
  // below at 1 or more.
  g.rows_per_document = std::min(g.rows_per_document, std::max(room, 1));
  g.per_page = std::max(room / g.rows_per_document, 1);
  // The 4 rows are the two frame lines, the title and the prompt. A scrap window for a field in
  // row 12 starts at row 13 with room for 7 rows: two scraps of 3, so the height is 10 and the
  // bottom moves up to row 22.
  const int height = g.per_page * g.rows_per_document + 4;
  // The edge next to the field stays where it is and the far edge moves in.
  if (field_row <= 12) g.bottom = g.top + height - 1;
  else g.top = g.bottom - height + 1;
  return g;
}

namespace {

// A rewrite that could not be put in place: the library is as it was, and
// the user reads why.
void library_not_changed(sys::Runtime& rt) {
  plat::ring_bell();
  std::string why = dos::last_error_reason();
  if (why.empty()) why = "it could not be written";
  rt.screen.message_line(("Library not changed: " + why).substr(0, 79), rt.kb);
}

// State of one browse_library call. The references belong to the caller and must outlive it; file
// holds the raw library and docs the same contents taken apart, so both are renewed together by
// reload. The geometry has to be set before run, because paging divides by its per_page.
struct Browser {
  sys::Runtime& rt;
  const ScreenState& screen;
  LibraryState& ls;
  const std::string& path;
  bool scraps;
  int field_index;
  const std::string& key;
  DocumentShape shape;
  BrowserGeometry g;
  lib::Bytes file;
  std::vector<lib::Document> docs;
  int page = 0;

  int count() const { return static_cast<int>(docs.size()); }
  // Pages count from 0: 15 documents at 7 a page end on page 2, and 14 end on page 1.
  int last_page() const { return count() > 0 ? (count() - 1) / g.per_page : 0; }
  bool available() const { return scraps ? ls.scraps_ready : ls.docs_ready; }

  void reload() {
    // A library that cannot be loaded is treated as empty bytes.
    file = lib::load(path).value_or(lib::Bytes());
    docs = lib::read_all(file);
    // The library may have become shorter, so the page is pulled back to one that exists.
    page = std::min(page, last_page());
  }

  void draw_frame() {
    scr::Screen& s = rt.screen;
    s.open_window(g.left, g.top, g.right, g.bottom, "", kWindowColour);
    char title[80];
    if (scraps) std::snprintf(title, sizeof title, "VIEW SCRAPS, %d Available", count());
    else std::snprintf(title, sizeof title, "VIEW DOCUMENTS (%s), %d Available", key.c_str(), count());
    const int len = static_cast<int>(std::string_view(title).size());
    s.put_text(g.top + 1, g.left + (g.right - g.left + 1 - len) / 2, title, kTitleColour);
  }

  void draw_page() {
    draw_frame();
    scr::Screen& s = rt.screen;
    int row = g.top + 2;
    const int text_col = g.left + 6;
    const int text_width = g.right - text_col;
    for (int n = page * g.per_page; n < count() && n < (page + 1) * g.per_page; ++n) {
      char num[16];
      std::snprintf(num, sizeof num, "%3d:", n + 1);
      s.put_text(row, g.left + 1, num, n == ls.found ? kFoundColour : kNumberColour);
      int r = row;
      const int end = row + g.rows_per_document;
      const lib::Document& d = docs[static_cast<size_t>(n)];
      for (size_t t = 0; t < shape.lines.size() && t < d.size(); ++t) {
        for (const std::string& line : wrap(d[t], shape.lines[t])) {
          // Lines stop at the end of the document's own rows and above the prompt row, so a long
          // text does not run into the next document.
          if (r >= end || r >= g.bottom - 1) break;
          s.put_text_cut(r, text_col, line, kTextColour, text_width);
          ++r;
        }
        if (!shape.scraps && shape.lines[t].size() == 1 && r == row) ++r;
        // Moves on at least one row per text, so an empty text keeps its place and the next one is
        // not drawn in its row.
        r = std::max(r, row + static_cast<int>(t + 1));
      }
      row += g.rows_per_document;
    }
    // The prompt comes last because it leaves the cursor at the end of the number list.
    draw_prompt();
  }

  // The document shown at a press on the page, -1 for none.
  int clicked_document(const plat::MouseReport& p) const {
    const int first_row = g.top + 2;
    // Presses on the frame, the title and the prompt row do not count.
    if (p.row < first_row || p.row >= g.bottom - 1 || p.col <= g.left || p.col >= g.right) return -1;
    // With the window's top at 13, three rows a document and two documents a page, a press in row
    // 18 on page 1 gives (18 - 15) / 3 = 1 and so index 3, shown as number 4.
    const int n = page * g.per_page + (p.row - first_row) / std::max(g.rows_per_document, 1);
    if (n >= count() || n >= (page + 1) * g.per_page) return -1;
    return n;
  }

  void draw_prompt() {
    scr::Screen& s = rt.screen;
    const int row = g.bottom - 1;
    s.put_text(row, g.left + 2, "Enter Document Number:", kPromptColour);
    put_padded(rt, row, g.left + 25, ls.list.text, g.right - g.left - 25, kTextColour);
    s.set_cursor(row, g.left + 25 + static_cast<int>(ls.list.text.size()));
  }

  // A small framed question; true for Y.
  bool ask(std::string_view question) {
    scr::Screen& s = rt.screen;
    const int w = static_cast<int>(question.size()) + 4;
    const int left = (80 - w) / 2, top = 11;
    s.open_window(left, top, left + w - 1, top + 2, "", kQuestionColour);
    s.put_text(top + 1, left + 2, question, kQuestionColour);
    // The cursor is put on the last character of the question, which has to be the default answer
    // N, because Enter counts as no.
    s.set_cursor(top + 1, left + 2 + static_cast<int>(question.size()) - 1);
    for (;;) {
      const uint16_t a = upper_key(rt.kb.get_key());
      if (a == 'Y') return true;
      if (a == 'N' || a == k::kEnter) return false;
      plat::ring_bell();
    }
  }

  // The find string, up to 40 characters: Enter accepts, Esc gives "".
  std::string ask_find_string() {
    scr::Screen& s = rt.screen;
    const int left = 17, top = 11, right = 62;
    s.open_window(left, top, right, top + 2, "", kPromptColour);
    s.put_text(top + 1, left + 2, "Doc Find String:", kPromptColour);
    std::string text;
    for (;;) {
      put_padded(rt, top + 1, left + 19, text, 41, kTextColour);
      s.set_cursor(top + 1, left + 19 + static_cast<int>(text.size()));
      const uint16_t a = rt.kb.get_key();
      if (a == k::kEnter) return text;
      if (a == k::kEsc) return "";
      if (a == k::kBackspace) {
        if (!text.empty()) text.pop_back();
      } else if (a >= 32 && a <= 126 && text.size() < 40) {
        text.push_back(static_cast<char>(a));
      } else {
        plat::ring_bell();
      }
    }
  }

  void search() {
    if (ls.find_text.empty()) return;
    scr::Screen& s = rt.screen;
    s.open_window(30, 11, 49, 13, "", kNoticeColour);
    s.put_text(12, 32, "Searching...(   )", kNoticeColour);
    // Searches the bytes read by the last reload and goes on from the document found before; -1
    // starts at the first.
    const int hit = lib::find_text(file, ls.find_text, ls.found);
    char num[16];
    // Without a hit the counter shows the number of the last document.
    std::snprintf(num, sizeof num, "%3d", (hit >= 0 ? hit : count() - 1) + 1);
    s.put_text(12, 45, num, kNoticeColour);
    ls.list.clear();
    if (hit >= 0) {
      ls.found = hit;
      // A hit at index 9 with four documents a page opens page 2.
      page = hit / g.per_page;
    } else {
      // Past the end: the next search starts again at the first document.
      ls.found = -1;
      plat::ring_bell();
    }
  }

  void blank_listed() {
    if (!available()) {
      plat::ring_bell();
      return;
    }
    // The change is made on a copy and written only if at least one document was blanked. The
    // caller reloads afterwards, so the page shows what the file really holds.
    lib::Bytes changed = file;
    bool any = false;
    for (int n : ls.list.numbers()) {
      int index = 0;
      // Overwrites the document with four empty texts under its own number. A typed 0 is passed
      // over, as documents count from 1.
      if (n >= 1 && lib::write_document(changed, {"", "", "", ""}, n, index) == lib::Fault::kNone) any = true;
    }
    ls.list.clear();
    if (any && !lib::store(rt, path, changed)) library_not_changed(rt);
  }

  int run() {
    reload();
    if (count() == 0) {
      draw_frame();
      rt.screen.put_text(g.top + 2, g.left + 2, "No documents available.", kNoticeColour);
      rt.screen.put_text(std::min(g.top + 5, g.bottom - 1), g.left + 2, "Press any key to exit", kNoticeColour);
      rt.kb.get_key();
      return 0;
    }
    // The last hit may come from a library with more documents than this one.
    if (ls.found >= count()) ls.found = -1;
    draw_page();
    for (;;) {
      uint16_t a = rt.kb.get_key_or_press();
      if (a == k::kMousePress) {
        // The wheel pages; a click on a document chooses it, as its number and Enter would.
        const plat::MouseReport& p = rt.kb.last_press;
        if (p.button != plat::MouseReport::kLeft) {
          a = p.button == plat::MouseReport::kWheelUp ? k::kPgUp : k::kPgDn;
        } else {
          const int n = clicked_document(p);
          if (n < 0) continue;
          ls.list.clear();
          // The digits go through add, so that chosen is set just as if they had been typed: a
          // click on document 12 adds 1 and then 2.
          for (char c : std::to_string(n + 1)) (void)ls.list.add(c);
          draw_prompt();
          a = k::kEnter;
        }
      }
      // Letter commands are compared in upper case, so both cases work.
      const uint16_t u = upper_key(a);
      // Typing in the number list redraws only the prompt; other accepted keys redraw the page,
      // which also covers up questions and notices.
      bool redraw = true;
      if (a == k::kUp || a == k::kPgUp || a == 5 || a == k::kF5) {
        if (page > 0) --page;
      } else if (a == k::kDown || a == k::kPgDn || a == 24 || a == k::kF9) {
        if (page < last_page()) ++page;
      } else if (a == k::kHome) {
        page = 0;
      } else if (a == k::kEnd) {
        page = last_page();
      } else if ((a >= '0' && a <= '9') || a == ',') {
        if (!ls.list.add(static_cast<char>(a))) plat::ring_bell();
        draw_prompt();
        redraw = false;
      } else if (a == k::kBackspace) {
        if (!ls.list.backspace()) plat::ring_bell();
        draw_prompt();
        redraw = false;
      } else if (u == 'V') {
        const auto n = ls.list.numbers();
        // With four documents a page, number 10 opens page (10 - 1) / 4 = 2, and a number past the
        // end opens the last page. The list is then cleared, so a following Enter does not choose
        // that number.
        if (!n.empty() && n.front() >= 1) page = std::min((n.front() - 1) / g.per_page, last_page());
        ls.list.clear();
      } else if (a == k::kEnter) {
        // The list stays as typed, since the caller may want all its numbers and not just the
        // first. An empty list returns 0, the same as Esc.
        return ls.list.chosen;
      } else if (a == k::kEsc) {
        return 0;
      } else if (a == k::kDel || a == 7) {
        blank_listed();
        reload();
      } else if (a == kAltP) {
        // The name alone: DOCOUT finds it in the document directory.
        const size_t leaf = path.find_last_of("\\:");
        (void)print_library(rt, leaf == std::string::npos ? path : path.substr(leaf + 1));
      } else if (u == 'R' || u == 'A') {
        // Both commands rewrite the whole library and so need it claimed.
        if (!available()) {
          plat::ring_bell();
        } else if (u == 'R' && ask("Renumber Documents <Y/N>? N")) {
          if (!renumber_library(rt, path)) library_not_changed(rt);
          // The hit is forgotten because documents may now stand under other numbers.
          ls.found = -1;
          reload();
        } else if (u == 'A' && ask("Alphabetize Documents <Y/N>? N")) {
          int error = 0;
          (void)alphabetize_library(rt, path, capacity_of(screen, field_index), error);
          ls.found = -1;
          reload();
        }
        // A rewrite with nothing left removes the library, and then there is nothing to browse.
        if (count() == 0) return 0;
      } else if (u == 'F') {
        ls.find_text = ask_find_string();
        // F starts from the first document, while N goes on behind the last hit.
        ls.found = -1;
        search();
      } else if (u == 'N') {
        search();
      } else if (a == keys::kAltH) {
        show_help_topic(rt, kHelpLibrary);
      } else {
        plat::ring_bell();
        redraw = false;
      }
      if (redraw) draw_page();
    }
  }
};

// The frame of renumbering and alphabetizing, with its counter.
void progress_frame(sys::Runtime& rt, std::string_view text) {
  rt.screen.open_window(19, 10, 59, 14, "", kNoticeColour);
  rt.screen.put_text(12, 23, text, kNoticeColour);
}
void progress_count(sys::Runtime& rt, int col, int n) {
  char num[16];
  std::snprintf(num, sizeof num, "%4d", n);
  // The column has to match the four blanks in the brackets of the text at column 23:
  // "Renumbering, Please wait...(" is 28 characters long, hence 51, and the alphabetizing text is
  // two longer, hence 53.
  rt.screen.put_text(12, col, num, kNoticeColour);
}

// A library's new contents in place, or the library removed when nothing is left.
bool put_in_place(sys::Runtime& rt, const std::string& path, const lib::Bytes& bytes) {
  if (lib::document_count(bytes) == 0) return lib::remove_library(rt, path).ok();
  return lib::store(rt, path, bytes).ok();
}

}  // namespace

int browse_library(sys::Runtime& rt, const ScreenState& screen, const LoopState& st, LibraryState& ls,
                   const std::string& path, bool scraps, int field_index, const std::string& field_key) {
  Browser b{rt, screen, ls, path, scraps, field_index, field_key, document_shape(screen, st, field_index, scraps),
            {}, {},     {}, 0};
  // Without a field, row 12 puts the window in the lower part of the screen.
  const int field_row = (field_index >= 0 && screen.table) ? screen.table[field_index].entry_row : 12;
  b.g = browser_geometry(b.shape, field_row);
  const scr::Rect area{0, 0, 24, 79};
  // The whole screen is saved, as the questions and progress frames are drawn outside the browser
  // window too.
  rt.screen.save_area(area);
  const int chosen = b.run();
  rt.screen.restore_area(area);
  return chosen;
}

bool renumber_library(sys::Runtime& rt, const std::string& path) {
  progress_frame(rt, "Renumbering, Please wait...(    )");
  const auto file = lib::load(path);
  // A library that cannot be loaded is left alone. The progress frame stays up, and the caller
  // draws over it.
  if (!file) return false;
  const std::vector<lib::Document> docs = lib::read_all(*file);
  progress_count(rt, 51, static_cast<int>(docs.size()));
  return put_in_place(rt, path, lib::rebuild(docs));
}

bool alphabetize_library(sys::Runtime& rt, const std::string& path, int capacity, int& error) {
  progress_frame(rt, "Alphabetizing, Please wait...(    )");
  error = 0;
  const auto loaded = lib::load(path);
  const lib::Bytes file = loaded ? *loaded : lib::Bytes();
  if (!loaded) {
    // The error number is shown to the user and returned: 4 the file could not be loaded, 3 its
    // header is too short, 2 its version is not accepted, 5 the new contents could not be put in
    // place. The first three are found before anything is written.
    error = 4;
  } else {
    lib::Header h;
    const lib::Fault f = lib::read_header(file, h);
    if (f == lib::Fault::kShortHeader) error = 3;
    else if (f == lib::Fault::kBadVersion) error = 2;
  }
  if (error == 0) {
    progress_count(rt, 53, lib::document_count(file));
    if (!put_in_place(rt, path, lib::alphabetize(file, capacity))) error = 5;
  }
  if (error == 0) return true;
  char text[48];
  std::snprintf(text, sizeof text, "Alphabetizing, Error.........(%4d)", error);
  progress_frame(rt, text);
  plat::ring_bell();
  rt.kb.get_key();
  // Only a failed write has a reason from the system to add; the other errors end with the number
  // shown.
  if (error == 5) library_not_changed(rt);
  return false;
}

bool print_library(sys::Runtime& rt, const std::string& file) {
  const scr::Rect area{0, 0, 24, 79};
  rt.screen.save_area(area);
  const std::string program = rt.make_path(ldr::PRINT_PATH, "DOCOUT.COM");
  // A DOS command tail starts with a blank and ends with a carriage return.
  const uint16_t result = dos::exec(program, " " + file + "\r");
  // A high byte of FF means that the program did not start. A result such as 0002 still counts as
  // started, so true does not say that the printing succeeded.
  const bool started = (result & 0xFF00) != 0xFF00;
  if (!started) {
    scr::Screen& s = rt.screen;
    s.open_window(21, 8, 57, 13, "", kNoticeColour);
    s.put_text(10, 23, "Error...Cannot Spawn DOCOUT.COM", kNoticeColour);
    s.put_text(11, 27, "Press any key to continue", kNoticeColour);
    rt.kb.get_key();
  }
  // Brings the screen back in both cases, over the error window or whatever the program has drawn.
  rt.screen.restore_area(area);
  return started;
}

}  // namespace fp
