// Line slots of a field layout and where the text lands on them: word wrap,
// the split first row with its overflow and "-", the word that runs past a
// slot's end while it is being typed.
#include <algorithm>
#include <cstring>

#include "formpad/text_editor/text_editor_state.h"
#include "platform/video.h"

namespace fp {

using te::CursorLoc;
using te::Place;
using te::Slot;
using te::SlotUse;

void TextEditor::screen_convert(const form::FieldLayout& l) {
  layout_ = l;
  State& s = *st_;
  s.slots.clear();
  s.split_first = s.split_second = -1;
  const int first_len = l.first_len;
  const int split = l.split_len;
  const int width = l.cont_width;
  int row = l.row;
  int remaining = static_cast<int>(l.capacity) - first_len;

  if (first_len > 0) {
    if (split < first_len) {
      if (split > 0) {
        s.split_first = static_cast<int>(s.slots.size());
        s.slots.push_back({l.row, l.col, split});
      }
      s.split_second = static_cast<int>(s.slots.size());
      s.slots.push_back({l.row + 1, l.cont_col, first_len - split});
      row = l.row + 2;
    } else {
      s.slots.push_back({l.row, l.col, first_len});
      row = l.row + 1;
    }
    int entries = 1;
    while (remaining > 0) {
      // A zero width could never place the rest: as fatal as too many rows.
      if (++entries > te::kMaxEntries || width == 0) rt_.fatal_exit(1, "SCREEN_CONVERT: Text field too large");
      for (int half = 0; half < 2 && remaining > 0; ++half) {
        int len = std::min(width, remaining);
        s.slots.push_back({row + half, l.cont_col, len});
        remaining -= len;
      }
      row += 2;
    }
  }
  s.capacity = l.capacity;
  s.wrap_col = l.cont_col + width + te::kWrapSlack;
  s.pos = 0;
  s.hold.clear();
  s.incomplete = false;
  s.over_drawn.assign(s.slots.size(), 0);
  s.use.assign(s.slots.size(), SlotUse{});
  s.places.clear();
}

int TextEditor::State::length() const { return static_cast<int>(std::strlen(buf)); }

void TextEditor::State::lay_out() {
  const char* t = buf;
  const int n = length();
  const int nslots = static_cast<int>(slots.size());
  const int limit = wrap_limit();
  places.assign(static_cast<size_t>(n), Place{});
  use.assign(slots.size(), SlotUse{});

  int i = 0;
  int first_overflow = 0;  // what the split first row took from the second slot
  for (int s = 0; s < nslots && i < n; ++s) {
    const Slot& sl = slots[s];
    SlotUse& u = use[s];
    u.first = i;
    u.usable = sl.len;
    if (s == split_second) u.usable = std::max(0, sl.len - first_overflow);
    const int rest = n - i;
    int m;
    if (s == split_first) {
      // The split first row keeps a word typed past its length on that row
      // until a blank or hyphen closes it or the wrap column is reached.
      m = std::min(rest, sl.len);
      if (rest > sl.len && !te::is_break(t[i + m - 1])) {
        while (i + m < n) {
          if (sl.col + m >= limit - 1) {
            if (sl.col + m < te::kScreenCols) u.hyphen = m;
            break;
          }
          char c = t[i + m++];
          if (te::is_break(c)) break;
        }
      }
      first_overflow = std::max(0, m - sl.len);
    } else if (rest <= u.usable) {
      m = rest;
    } else if (s == nslots - 1) {
      m = u.usable;  // the rest is kept but not shown
    } else if (hold.slot == s && hold.from == i + u.usable && hold.to <= n &&
               sl.col + u.usable + (hold.to - hold.from) <= limit) {
      m = hold.to - i;
    } else if (t[i + u.usable] == ' ') {
      // The blank after a full row hangs past its end (drawn only within
      // the wrap column, so that it never lands on a neighbour's cells).
      m = u.usable + 1;
      u.hidden_blank = sl.col + u.usable >= limit;
    } else {
      // Word wrap: carry the word to the next slot when a break lies within
      // the last characters, else break it at the slot end.
      m = u.usable;
      const int j = i + u.usable;
      for (int k = j - 1; k >= std::max(i, j - te::kWrapBack); --k)
        if (te::is_break(t[k])) {
          m = k + 1 - i;
          break;
        }
    }
    u.count = m;
    for (int c = 0; c < m; ++c) {
      Place& p = places[static_cast<size_t>(i + c)];
      p.slot = s;
      p.col = sl.col + c;
      if (c >= sl.len && t[i + c] == ' ')
        p.colour = te::colour::kBlank;
      else if (c >= u.usable && c < sl.len)
        p.colour = te::colour::kBeyond;
      else
        p.colour = te::colour::kText;
    }
    i += m;
  }
  // Slots the text did not reach are empty over their usable length.
  for (int s = 0; s < nslots; ++s)
    if (use[s].count == 0) {
      use[s].first = n;
      use[s].usable = slots[s].len;
      if (s == split_second) use[s].usable = std::max(0, slots[s].len - first_overflow);
    }
}

CursorLoc TextEditor::State::locate(int text_pos) const {
  const int nslots = static_cast<int>(slots.size());
  if (nslots == 0) return {};
  const CursorLoc beyond{nslots - 1, slots[nslots - 1].len};
  const int n = static_cast<int>(places.size());
  if (text_pos < n) {
    const Place& p = places[static_cast<size_t>(text_pos)];
    if (p.slot < 0) return beyond;
    return {p.slot, p.col - slots[p.slot].col};
  }
  if (n == 0) return {0, 0};
  const Place& p = places[static_cast<size_t>(n - 1)];
  if (p.slot < 0) return beyond;
  const Slot& sl = slots[p.slot];
  const SlotUse& u = use[p.slot];
  const char last = buf[n - 1];
  const int next = p.col - sl.col + 1;
  const CursorLoc next_slot = p.slot + 1 < nslots ? CursorLoc{p.slot + 1, 0} : beyond;
  if (p.slot == split_first) {
    if (next < sl.len) return {p.slot, next};
    if (!te::is_break(last) && u.hyphen < 0 && sl.col + next < wrap_limit() - 1) return {p.slot, next};
    return next_slot;
  }
  if (next < u.usable) return {p.slot, next};
  if (p.slot == nslots - 1) return {p.slot, std::min(next, sl.len)};
  // A character typed here would run past the slot's end on this row.
  if (!te::is_break(last) && sl.col + next < wrap_limit()) return {p.slot, next};
  return next_slot;
}

void TextEditor::State::cell_of(const CursorLoc& loc, int& row, int& col) const {
  if (loc.slot < 0) {
    row = col = 0;
    return;
  }
  row = std::clamp(slots[loc.slot].row, 0, plat::kScreenRows - 1);
  col = std::min(slots[loc.slot].col + loc.off, te::kScreenCols - 1);
}

bool TextEditor::State::beyond_last_slot(int text_pos) const {
  if (slots.empty()) return true;
  const int n = static_cast<int>(places.size());
  if (text_pos < n) return places[static_cast<size_t>(text_pos)].slot < 0;
  if (n == 0) return false;
  if (places[static_cast<size_t>(n - 1)].slot < 0) return true;
  const int last = static_cast<int>(slots.size()) - 1;
  const CursorLoc loc = locate(n);
  return loc.slot == last && use[last].count > 0 && loc.off >= use[last].usable;
}

std::vector<LineSlotInfo> TextEditor::slots() const { return st_->slots; }

}  // namespace fp
