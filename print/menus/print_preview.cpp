// The print preview: the pages a run printed into memory, shown one at a
// time through the 80 x 25 screen.
#include <algorithm>
#include <cstdio>

#include "platform/machine.h"
#include "platform/printed_pages.h"
#include "print/menus/print_menus.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace menu {

// Lays the printed bytes out as sheets and keeps the text lines of each. The scroll area only
// grows from its 84 x 103 default, so one long or wide page widens the scrolling for all pages.
PreviewPages preview_pages(const std::string& printed) {
  PreviewPages out;
  // Drawing commands show as the text they draw.
  for (const auto& p : plat::lay_out_pages(printed)) {
    std::vector<std::string> lines = plat::text_cells(p);
    out.rows = std::max(out.rows, static_cast<int>(lines.size()));
    for (const std::string& l : lines) out.columns = std::max(out.columns, static_cast<int>(l.size()));
    out.pages.push_back(std::move(lines));
  }
  return out;
}

namespace {

// All three values count from 0; draw() adds 1 for display.
struct View {
  int page = 0, top = 0, left = 0;
};

// Repaints the whole screen from the view. It relies on show_preview() to keep v.page below the
// page count, since the page is indexed unchecked.
void draw(sys::Runtime& rt, const PreviewPages& pp, const View& v) {
  scr::Screen& sc = rt.screen;
  sc.clear_screen(11);
  sc.draw_frame({0, 0, 24, 79});
  sc.put_text_centred(0, " PRINT PREVIEW ", 4);
  const int count = static_cast<int>(pp.pages.size());
  char buf[80];
  std::snprintf(buf, sizeof buf, " Page %d of %d ", count ? v.page + 1 : 0, count);
  sc.put_text(0, 2, buf, 5);
  std::snprintf(buf, sizeof buf, " Row %d Col %d ", v.top + 1, v.left + 1);
  // Right-aligned to end at column 77: " Row 1 Col 1 " has 13 characters and starts at 65.
  sc.put_text(0, 78 - static_cast<int>(std::string(buf).size()), buf, 8);
  sc.put_text(24, 2, " PgUp/PgDn Page   Arrows Home End Scroll   ESC Back ", 6);
  if (!count) {
    sc.put_text(12, 30, "Nothing was printed.", 1);
    return;
  }
  const auto& lines = pp.pages[static_cast<size_t>(v.page)];
  for (int r = 0; r < kPreviewRows; ++r) {
    const size_t li = static_cast<size_t>(v.top + r);
    if (li >= lines.size()) break;
    const std::string& l = lines[li];
    // A line ending left of the view leaves its row blank; without this skip, substr() would throw
    // for a start beyond the line's end.
    if (static_cast<int>(l.size()) <= v.left) continue;
    // Cells go to the screen as they are: the screen's character set is the
    // printer's, so box and check characters show as printed.
    sc.put_text(1 + r, 1, std::string_view(l).substr(static_cast<size_t>(v.left), kPreviewColumns), 1);
  }
}

}  // namespace

void show_preview(sys::Runtime& rt, const PreviewPages& pp) {
  namespace key = scr::key;
  View v;
  // The last offsets that still fill the frame: 84 - 23 = 61 rows and 103 - 78 = 25 columns by
  // default.
  const int max_top = std::max(0, pp.rows - kPreviewRows);
  const int max_left = std::max(0, pp.columns - kPreviewColumns);
  const int count = static_cast<int>(pp.pages.size());
  for (;;) {
    draw(rt, pp, v);
    rt.screen.hide_cursor();
    const uint16_t k = rt.kb.get_key();
    if (k == key::kEsc) break;
    // Changing page returns to its top left corner. On the last page the condition fails and the
    // key falls through to the bell, while arrows at a limit stay silent.
    if (k == key::kPgDn && v.page + 1 < count) v = View{v.page + 1, 0, 0};
    else if (k == key::kPgUp && v.page > 0) v = View{v.page - 1, 0, 0};
    else if (k == key::kDown) v.top = std::min(max_top, v.top + 1);
    else if (k == key::kUp) v.top = std::max(0, v.top - 1);
    else if (k == key::kRight) v.left = std::min(max_left, v.left + 8);
    else if (k == key::kLeft) v.left = std::max(0, v.left - 8);
    else if (k == key::kHome) v.top = v.left = 0;
    else if (k == key::kEnd) {
      v.top = max_top;
      v.left = max_left;
    } else plat::ring_bell();
  }
  rt.screen.normal_cursor();
}

}  // namespace menu
