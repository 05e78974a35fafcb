/*
 * Runs a modal pick list: saves the screen under the frame, draws the items, then loops on keys
 * and mouse presses. Each pass works out a target index, and only the two rows that differ are
 * redrawn. Every break from the loop leads to the single restore at the end, with -1 left in place
 * unless an item was chosen.
 */
#include "formpad/companions/list_menu.h"

#include <algorithm>

#include "shared/keyboard.h"

namespace fp {

namespace {

namespace key = scr::key;

// Padding or cutting to the full width makes a redraw in the other colour cover the whole row.
void show_item(sys::Runtime& rt, const ListMenu& m, int i, bool selected) {
  std::string line = m.items[static_cast<size_t>(i)].text;
  line.resize(static_cast<size_t>(m.width), ' ');
  rt.screen.put_text(m.first_row + i, m.first_col, line, selected ? kListSelectedColour : kListItemColour);
}

}  // namespace

int run_list_menu(sys::Runtime& rt, const ListMenu& m, int selected) {
  const int count = static_cast<int>(m.items.size());
  if (count == 0) return -1;
  // One row and column beyond the frame, to take in its shadow.
  const scr::Rect saved{m.box.top, m.box.left, static_cast<uint8_t>(m.box.bottom + 1),
                        static_cast<uint8_t>(m.box.right + 1)};
  rt.screen.save_area(saved);
  rt.screen.open_window(m.box.left, m.box.top, m.box.right, m.box.bottom, m.title, kListFrameColour);
  // Needs count of at least 1, which the early return ensures.
  int at = std::clamp(selected, 0, count - 1);
  for (int i = 0; i < count; ++i) show_item(rt, m, i, i == at);
  int chosen = -1;
  for (;;) {
    rt.screen.set_cursor(m.first_row + at, m.first_col);
    const uint16_t k = rt.kb.get_key_or_press();
    int to = at;
    if (k == key::kMousePress) {
      // A click on an item chooses it; the wheel moves the selection.
      const plat::MouseReport& p = rt.kb.last_press;
      if (p.button == plat::MouseReport::kWheelUp) {
        to = std::max(at - 1, 0);
      } else if (p.button == plat::MouseReport::kWheelDown) {
        to = std::min(at + 1, count - 1);
      } else if (p.row >= m.first_row && p.row < m.first_row + count && p.col >= m.first_col &&
                 p.col < m.first_col + m.width) {
        // With first_row 5, a press on row 7 chooses index 2 at once, without moving the
        // highlight.
        chosen = p.row - m.first_row;
        break;
      }
    } else if (k == key::kUp || k == key::kCtrlE || k == key::kF5) {
      to = std::max(at - 1, 0);
    } else if (k == key::kDown || k == key::kCtrlX || k == key::kF9) {
      to = std::min(at + 1, count - 1);
    } else if (k == key::kHome) {
      to = 0;
    } else if (k == key::kEnd) {
      to = count - 1;
    } else if (k == key::kEnter) {
      chosen = at;
      break;
    } else if (k == key::kEsc || k == key::kF3) {
      break;
    } else if (k >= 32 && k <= 126) {
      // The first match wins, and it only moves the selection; Enter still has to confirm it.
      for (int i = 0; i < count; ++i)
        if (scr::upper(m.items[static_cast<size_t>(i)].key) == scr::upper(static_cast<char>(k))) {
          to = i;
          break;
        }
    }
    if (to != at) {
      show_item(rt, m, at, false);
      show_item(rt, m, to, true);
      at = to;
    }
  }
  rt.screen.restore_area(saved);
  return chosen;
}

}  // namespace fp
