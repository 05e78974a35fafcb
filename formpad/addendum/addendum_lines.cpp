/*
 * Seven sections share one fixed pool of line records, and each section is a doubly linked list of
 * indexes with its head kept apart. A record without neighbours that is no head counts as free, so
 * a line from alloc_line must be linked or made a head to be held, and must be out of its list
 * before release_line wipes it. Re-flow works down a paragraph by pulling words from the next line
 * into the current one, adding and dropping records on the way and carrying the block marks along.
 */
#include "formpad/addendum/addendum_lines.h"

#include <algorithm>
#include <cstring>

namespace fp::add {

const std::array<SectionInfo, kSectionCount> kSections = {{
    {"1", "1  1. <Beginning Addenda>"},
    {"C-1-14", "C  C. Other fees"},
    {"C-1-18", "C  C. Comparison of monthly charges"},
    {"C-2-11", "C  C. Explain any restrictions"},
    {"C-3-1", "C  C. Explain non-recent comparables"},
    {"C-4-1", "C  C. Explain, no comparables from complex"},
    {"2", "2  2. <Ending Addenda>"},
}};

// Only a whole key matches, so "C-1" finds nothing; the result is the number that picks the
// section's head in the pool.
int section_of_key(std::string_view key) {
  if (key.empty()) return -1;
  for (int i = 0; i < kSectionCount; ++i)
    if (key == kSections[static_cast<size_t>(i)].key) return i;
  return -1;
}

int Line::length() const { return static_cast<int>(::strnlen(text, kTextSize - 1)); }

// Zeroing the rest of the 80 bytes ends the text and leaves nothing of a longer earlier one.
void Line::set_text(std::string_view s) {
  const size_t n = std::min(s.size(), static_cast<size_t>(kLineCapacity));
  std::memcpy(text, s.data(), n);
  std::memset(text + n, 0, sizeof text - n);
}

// The order of the tests is the rank: kStar with kEnd gives '*', kStar alone '+', and a ruler
// shows its dot only without either flag. kMark changes just the colour, and not that of a ruler.
Marker marker_of(const Line& l) {
  const int marked = l.has(kMark) ? 2 : 1;
  if (l.has(kStar)) return {l.has(kEnd) ? '*' : '+', marked};
  if (l.has(kEnd)) return {'<', marked};
  if (l.has(kRuler)) return {kMiddleDot, 1};
  return {static_cast<char>(179), l.has(kMark) ? 2 : 3};
}

namespace {

bool is_break(char c) { return c == ' ' || c == '-'; }

// Marks on `from` before column `taken` go to `to` from column `at`; those
// after it shift left by what was taken.
void pull_marks(BlockMarks* m, int16_t from, int taken, int16_t to, int at) {
  // With 10 characters taken to column 40, a mark at column 3 lands at 43 on the other line, and
  // one at 12 stays on its line at 2.
  if (!m) return;
  auto one = [&](int16_t& line, int& col) {
    if (line != from) return;
    if (col < taken) {
      line = to;
      col = at + col;
    } else {
      col -= taken;
    }
  };
  one(m->begin_line, m->begin_col);
  one(m->end_line, m->end_col);
}

// Marks on a line that goes away move to another line at a column.
void move_marks(BlockMarks* m, int16_t from, int16_t to, int col) {
  if (!m) return;
  if (m->begin_line == from) {
    m->begin_line = to;
    m->begin_col = col;
  }
  if (m->end_line == from) {
    m->end_line = to;
    m->end_col = col;
  }
}

void clamp_marks(BlockMarks* m, int16_t line, int len) {
  if (!m) return;
  if (m->begin_line == line) m->begin_col = std::min(m->begin_col, len);
  if (m->end_line == line) m->end_col = std::min(m->end_col, len);
}

}  // namespace

void LinePool::reset() {
  for (Line& l : lines_) l = Line{};
  heads_.fill(kNone);
  free_lines_ = kPoolSize;
  cursor_ = kPoolSize;
}

bool LinePool::is_head(int16_t i) const { return std::find(heads_.begin(), heads_.end(), i) != heads_.end(); }

// The cursor goes round the pool once at most; reset leaves it at 400, so the first line handed
// out is 0. The head test is needed because a section's only line has no neighbours either.
int16_t LinePool::alloc_line() {
  for (int tries = 0; tries < kPoolSize; ++tries) {
    cursor_ = cursor_ >= kPoolSize - 1 ? 0 : cursor_ + 1;
    const auto i = static_cast<int16_t>(cursor_);
    const Line& l = lines_[static_cast<size_t>(i)];
    if (l.prev == kNone && l.next == kNone && !is_head(i)) {
      --free_lines_;
      return i;
    }
  }
  return kNone;
}

// Neighbours are not touched: if the line were still in a list, they would go on pointing at a
// free record.
void LinePool::release_line(int16_t i) {
  lines_[static_cast<size_t>(i)] = Line{};
  ++free_lines_;
}

void LinePool::link_after(int16_t line, int16_t fresh) {
  Line& l = (*this)[line];
  Line& f = (*this)[fresh];
  l.next = fresh;
  f.prev = line;
  f.next = kNone;
  f.line_flags = 0;
  l.line_flags |= kEnd;
}

void LinePool::link_before(int section, int16_t line, int16_t fresh) {
  Line& l = (*this)[line];
  Line& f = (*this)[fresh];
  f.prev = l.prev;
  f.next = line;
  if (l.prev != kNone)
    (*this)[l.prev].next = fresh;
  else
    head(section) = fresh;
  l.prev = fresh;
}

// Unlike link_after this sets no flags, so re-flow may still join the two lines.
void LinePool::insert_after(int16_t line, int16_t fresh) {
  Line& l = (*this)[line];
  Line& f = (*this)[fresh];
  f.prev = line;
  f.next = l.next;
  if (l.next != kNone) (*this)[l.next].prev = fresh;
  l.next = fresh;
}

void LinePool::unlink(int section, int16_t line) {
  Line& l = (*this)[line];
  if (l.prev != kNone)
    (*this)[l.prev].next = l.next;
  else if (head(section) == line)
    head(section) = l.next;
  if (l.next != kNone) (*this)[l.next].prev = l.prev;
  // With its links left in place the record would not look free to alloc_line.
  l.prev = l.next = kNone;
}

int16_t LinePool::append(int section) {
  const int16_t fresh = alloc_line();
  if (fresh == kNone) return kNone;
  const int16_t last = last_line(section);
  if (last == kNone)
    head(section) = fresh;
  else
    insert_after(last, fresh);
  return fresh;
}

int16_t LinePool::last_line(int section) const {
  int16_t i = head(section);
  if (i == kNone) return kNone;
  while ((*this)[i].next != kNone) i = (*this)[i].next;
  return i;
}

int LinePool::line_count(int section) const {
  int n = 0;
  for (int16_t i = head(section); i != kNone; i = (*this)[i].next) ++n;
  return n;
}

int LinePool::section_of_line(int16_t i) const {
  if (i < 0 || i >= kPoolSize) return -1;
  while ((*this)[i].prev != kNone) i = (*this)[i].prev;
  // A free line is its own front and matches no head.
  for (int s = 0; s < kSectionCount; ++s)
    if (head(s) == i) return s;
  return -1;
}

int16_t LinePool::first_text_line(int section, int skip) {
  int16_t i = head(section);
  // Past ruler lines, then past default text.
  auto step = [&]() -> bool {
    // Stepping off the last line adds an empty one. It carries no flags, so both loops below stop
    // on it.
    if ((*this)[i].next == kNone) {
      const int16_t fresh = alloc_line();
      if (fresh == kNone) return false;
      link_after(i, fresh);
    }
    i = (*this)[i].next;
    return true;
  };
  while (i != kNone && (*this)[i].has(kRuler))
    if (!step()) return kNone;
  while (i != kNone && (*this)[i].has(kDefault)) {
    // With skip 1 the search ends at the first default paragraph: the next line with text is
    // returned even if it is default text too.
    if (skip == 1 && (*this)[i].has(kEnd)) {
      for (int16_t j = (*this)[i].next; j != kNone; j = (*this)[j].next)
        if ((*this)[j].length() > 0 && !(*this)[j].has(kRuler)) return j;
      return kNone;
    }
    if (!step()) return kNone;
  }
  return i;
}

bool LinePool::no_text_at(int16_t line) const {
  return line == kNone || ((*this)[line].length() == 0 && (*this)[line].next == kNone);
}

// The current line is filled from the next one until no further word fits, then the next becomes
// current. A positive count drops as lines are finished; -1 is never lowered, so the work runs on
// to a paragraph end, a ruler or the last line. The value returned follows changes at the front,
// where the starting line may be dropped or get a line before it.
int16_t LinePool::reflow(int section, int16_t line, int count, BlockMarks* marks) {
  int16_t first = line;
  int16_t cur = line;
  bool filling = false;
  bool cut_word = false;  // the current line holds the first 77 characters of a longer word
  while (cur != kNone && count != 0) {
    Line* c = &(*this)[cur];
    if (c->has(kRuler)) return cur == line ? cur : first;

    // An empty line goes in front and takes the first part through the ordinary pull below, while
    // the long line keeps the rest and the paragraph end. Of 78 characters without a break, 77
    // move and 1 stays.
    if (c->length() > kFlowWidth) {
      const int16_t fresh = alloc_line();
      if (fresh == kNone) {
        // No line to take the rest: the line keeps what fits.
        c->text[kLineCapacity] = '\0';
        clamp_marks(marks, cur, kLineCapacity);
      } else {
        Line& f = (*this)[fresh];
        link_before(section, cur, fresh);
        f.line_flags = static_cast<uint8_t>(c->line_flags & ~kEnd);
        f.spare = 0;
        if (first == cur) first = fresh;
        cur = fresh;
        c = &f;
        // Keeps the fresh line, still empty, from being dropped by the empty-line test below.
        filling = true;
        cut_word = false;
      }
    }

    if (c->next == kNone || c->has(kEnd)) break;

    if (c->length() == 0 && !filling) {
      // An empty line inside a paragraph goes.
      const int16_t nxt = c->next;
      unlink(section, cur);
      move_marks(marks, cur, nxt, 0);
      release_line(cur);
      if (first == cur) first = nxt;
      cur = nxt;
      continue;
    }

    Line& n = (*this)[c->next];
    if (n.has(kRuler)) break;  // a ruler is never pulled into text
    int len = c->length();
    // Words of two lines need a blank between them, but not after a blank or hyphen. If nothing
    // can be pulled, the trim further down takes it off again.
    if (len > 0 && !is_break(c->text[len - 1]) && !cut_word) {
      c->text[len++] = ' ';
      c->text[len] = '\0';
    }
    const int room = std::max(0, kFlowWidth - len);
    const int nlen = n.length();
    int take = 0;
    bool cut = false;
    if (nlen <= room) {
      take = nlen;
    } else {
      // A line of 3 characters has 4 with its added blank, so room is 73. A blank at n.text[73]
      // means 73 characters end on a whole word: 74 are taken, and the trim leaves 77.
      if (n.text[room] == ' ') {
        take = room + 1;  // the word fits exactly; its blank goes too
      } else {
        for (int k = room - 1; k >= 0; --k)
          if (is_break(n.text[k])) {
            take = k + 1;
            break;
          }
      }
      if (take == 0 && len == 0 && nlen >= kFlowWidth) {
        take = kFlowWidth;  // a word longer than a line is cut
        cut = true;
      }
    }
    if (take > 0) {
      std::memcpy(c->text + len, n.text, static_cast<size_t>(take));
      c->text[len + take] = '\0';
      // The length includes the closing NUL, so taking the whole line leaves it empty.
      std::memmove(n.text, n.text + take, static_cast<size_t>(nlen - take + 1));
      pull_marks(marks, c->next, take, cur, len);
      len += take;
    }
    if (len > 0 && c->text[len - 1] == ' ') {
      c->text[--len] = '\0';
      clamp_marks(marks, cur, len);
    }
    cut_word = cut;

    if (n.length() > 0) {
      const int16_t nxt = c->next;
      if (filling) {
        filling = false;
        // The rest of a split line takes up a short following line as well.
        const bool joins = n.next != kNone && !n.has(kEnd) && !(*this)[n.next].has(kRuler) &&
                           n.length() + (*this)[n.next].length() < kFlowWidth;
        // With count 1, a rest of 10 characters before a line of 60 keeps the count, and the next
        // pass joins them; before a line of 70 it drops to 0 and the work ends.
        if (!joins && count > 0) --count;
      } else if (count > 0) {
        --count;
      }
      cur = nxt;
      cut_word = false;
      continue;
    }
    // The next line was emptied: it goes, the current line takes its paragraph end.
    const int16_t gone = c->next;
    // Without the end flag carried over, the next pass would pull in text of the following
    // paragraph.
    c->line_flags = static_cast<uint8_t>(c->line_flags | (n.line_flags & kEnd));
    c->next = n.next;
    if (n.next != kNone) (*this)[n.next].prev = cur;
    // Marks on it stand before the text that follows.
    if (n.next != kNone)
      move_marks(marks, gone, n.next, 0);
    else
      move_marks(marks, gone, cur, c->length());
    release_line(gone);
  }
  return first;
}

void LinePool::count_free_lines() {
  int n = 0;
  for (const Line& l : lines_)
    if (l.prev == kNone && l.next == kNone && l.text[0] == '\0') ++n;
  // A section's only line, when empty, looked free in the first pass; it is in use and comes off
  // again.
  for (int s = 0; s < kSectionCount; ++s) {
    const int16_t h = head(s);
    if (h != kNone && (*this)[h].prev == kNone && (*this)[h].next == kNone && (*this)[h].text[0] == '\0') --n;
  }
  free_lines_ = n;
}

int LinePool::print_lines(int section) const {
  const int16_t h = head(section);
  if (h == kNone) return 0;
  // Empty lines at the end are left out, those between text count: text, empty, text, empty gives
  // 3.
  int16_t last = last_line(section);
  while (last != h && (*this)[last].length() == 0) last = (*this)[last].prev;
  if (last == h && (*this)[h].next == kNone && (*this)[h].length() == 0) return 0;
  int n = 0;
  for (int16_t i = h;; i = (*this)[i].next) {
    if (!(*this)[i].has(kRuler)) ++n;
    if (i == last) break;
  }
  return n;
}

int16_t LinePool::insert_ruler(int section, int16_t line, std::string_view ruler_text) {
  const int16_t fresh = alloc_line();
  if (fresh == kNone) return line;
  Line& r = (*this)[fresh];
  r.set_text(ruler_text);
  r.line_flags = kRuler;
  link_before(section, line, fresh);
  // Must follow link_before, which sets r.prev.
  if (r.prev != kNone && !(*this)[r.prev].has(kRuler)) (*this)[r.prev].line_flags |= kEnd;
  return fresh;
}

}  // namespace fp::add
