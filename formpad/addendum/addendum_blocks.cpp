/*
 * Works on a marked block in one section's linked list of lines, where a place is a pool index and
 * a column. order_marks() comes first, since the tests for span and cursor count on begin lying
 * before end. block_span() then decides which columns of a line belong to the block, and copying,
 * deleting and writing a block file go through it. A move is a copy followed by deleting the
 * source, whose marks are adjusted in between if the insertion split their line. kEnd on a line
 * ends a paragraph, and the functions set it on a text line that comes to stand before a ruler.
 */
#include "formpad/addendum/addendum_blocks.h"

#include <algorithm>
#include <memory>
#include <string>

namespace fp::add {

// Pool indices say nothing about text order, so the other functions compare these positions
// instead. Each call walks the list from the head.
int index_in(const LinePool& pool, int section, int16_t line) {
  int n = 0;
  for (int16_t i = pool.head(section); i != kNone; i = pool[i].next, ++n)
    if (i == line) return n;
  return -1;
}

// Line and column are swapped together. With begin at position 5, column 3 and end at position 2,
// column 7, begin becomes 2/7 and end 5/3.
void order_marks(const LinePool& pool, int section, BlockMarks& m) {
  if (!m.complete()) return;
  const int b = index_in(pool, section, m.begin_line), e = index_in(pool, section, m.end_line);
  if (b > e || (b == e && m.begin_col > m.end_col)) {
    std::swap(m.begin_line, m.end_line);
    std::swap(m.begin_col, m.end_col);
  }
}

// Needs ordered marks. A cursor right in front of the first marked character is outside, and so is
// one at the end of the end line. With columns 3 to 6 marked on a line of ten characters, 4, 5 and
// 6 are inside, 3 and 7 are not.
bool inside_block(const LinePool& pool, int section, const Cursor& cur, const BlockMarks& m) {
  if (!m.complete()) return false;
  const int i = index_in(pool, section, cur.line);
  const int b = index_in(pool, section, m.begin_line), e = index_in(pool, section, m.end_line);
  if (i < b || i > e) return false;
  if (i > b && i < e) return true;
  const bool after_begin = i > b || cur.col > m.begin_col;
  const bool before_end = i < e || (cur.col <= m.end_col && cur.col < pool[cur.line].length());
  return after_begin && before_end;
}

// Needs ordered marks. end_col names the last marked character, so marks 3 and 6 give from 3 and
// to 7. A begin mark at the end of a line gives an empty span and still returns true. On false,
// from and to are not written.
bool block_span(const LinePool& pool, int section, int16_t line, const BlockMarks& m, int& from, int& to) {
  if (!m.complete()) return false;
  const int i = index_in(pool, section, line);
  const int b = index_in(pool, section, m.begin_line), e = index_in(pool, section, m.end_line);
  if (i < 0 || i < b || i > e) return false;
  const Line& l = pool[line];
  const int len = l.length();
  if (l.has(kRuler)) {
    // A ruler goes whole, unless the block only touches its end or its start.
    if ((i == b && m.begin_col > 0 && b != e) || (i == e && m.end_col == 0 && b != e)) return false;
    from = 0;
    to = len;
    return true;
  }
  from = i == b ? std::min(m.begin_col, len) : 0;
  to = i == e ? std::min(m.end_col + 1, len) : len;
  return true;
}

namespace {

// The block's lines as copies, each with its source's flags.
std::vector<Line> block_lines(const LinePool& pool, int section, const BlockMarks& m) {
  // Copies are needed because insert_lines() may split the very line the block comes from.
  std::vector<Line> out;
  for (int16_t i = m.begin_line; i != kNone; i = pool[i].next) {
    int from = 0, to = 0;
    if (block_span(pool, section, i, m, from, to)) {
      Line copy;
      copy.set_text(std::string_view(pool[i].text + from, static_cast<size_t>(std::max(0, to - from))));
      copy.line_flags = pool[i].line_flags;
      out.push_back(copy);
    }
    if (i == m.end_line) break;
  }
  return out;
}

}  // namespace

bool insert_lines(LinePool& pool, int section, Cursor& cur, const std::vector<Line>& lines, BlockMarks& marks) {
  if (lines.empty() || cur.line == kNone) return false;
  Line& at = pool[cur.line];
  const int len = at.length();
  // Splitting costs one more line, for the text behind the cursor: "HELLO" at column 2 becomes
  // "HE", the new lines, then "LLO".
  const bool split = cur.col > 0 && cur.col < len;
  const size_t need = lines.size() + (split ? 1 : 0);
  if (static_cast<size_t>(pool.free_lines()) < need) return false;
  std::vector<int16_t> got;
  for (size_t k = 0; k < need; ++k) {
    const int16_t i = pool.alloc_line();
    if (i == kNone) break;
    // Linked at once so that it is not handed out again.
    pool[i].next = i;
    got.push_back(i);
  }
  // If the pool gives fewer lines than it counted, those taken go back while the section is still
  // unchanged.
  if (got.size() < need) {
    for (int16_t i : got) pool.release_line(i);
    return false;
  }
  for (int16_t i : got) pool[i].next = kNone;

  int16_t after = cur.line;  // the new lines go after this one (kNone: in front of cur.line)
  if (cur.col == 0) after = at.prev;
  // The tail inherits the old flags, so a paragraph end moves to it and the front part loses kEnd.
  // Its text has to be copied before the terminator cuts the line. It is linked first, and the new
  // lines then go in between.
  if (split) {
    const int16_t tail = got.back();
    got.pop_back();
    pool[tail].set_text(at.text + cur.col);
    pool[tail].line_flags = at.line_flags;
    at.text[cur.col] = '\0';
    at.line_flags = static_cast<uint8_t>(at.line_flags & ~kEnd);
    pool.insert_after(cur.line, tail);
  }
  int16_t prev = after;
  for (size_t k = 0; k < lines.size(); ++k) {
    const int16_t i = got[k];
    pool[i].set_text(lines[k].text);
    pool[i].line_flags = lines[k].line_flags;
    pool[i].spare = 0;
    // prev is kNone when the cursor is at column 0 of the section's first line; the new line then
    // becomes the head.
    if (prev == kNone)
      pool.link_before(section, pool.head(section), i);
    else
      pool.insert_after(prev, i);
    prev = i;
  }
  // Either outer seam may put a text line in front of a ruler, and such a line has to end its
  // paragraph.
  const int16_t first = got.front(), last = got[lines.size() - 1];
  if (pool[first].has(kRuler) && pool[first].prev != kNone && !pool[pool[first].prev].has(kRuler))
    pool[pool[first].prev].line_flags |= kEnd;
  if (pool[last].next != kNone && pool[pool[last].next].has(kRuler) && !pool[last].has(kRuler))
    pool[last].line_flags |= kEnd;
  marks.begin_line = first;
  marks.begin_col = 0;
  marks.end_line = last;
  marks.end_col = std::max(0, pool[last].length() - 1);
  if (cur.col == 0) cur.line = first;
  return true;
}

bool copy_block(LinePool& pool, int section, Cursor& cur, BlockMarks& marks) {
  order_marks(pool, section, marks);
  if (!marks.complete() || inside_block(pool, section, cur, marks)) return false;
  const std::vector<Line> lines = block_lines(pool, section, marks);
  // The new marks go into a spare set, so that a refusal does not lose the block.
  BlockMarks copied = marks;
  if (!insert_lines(pool, section, cur, lines, copied)) return false;
  marks = copied;
  return true;
}

// What remains of the first and last line is joined. With keep 2 and tail_at 4, a cursor at column
// 6 of the end line lands on 2 + 6 - 4 = 4 of the begin line. The cursor is moved first, while the
// old columns still hold.
void delete_block(LinePool& pool, int section, Cursor& cur, BlockMarks& m) {
  order_marks(pool, section, m);
  if (!m.complete()) return;
  Line& b = pool[m.begin_line];
  Line& e = pool[m.end_line];
  int from = 0, to = 0;
  const bool begin_in = block_span(pool, section, m.begin_line, m, from, to);
  const int keep = begin_in ? from : b.length();  // characters kept of the begin line
  int efrom = 0, eto = 0;
  const bool end_in = block_span(pool, section, m.end_line, m, efrom, eto);
  const int tail_at = end_in ? eto : 0;  // where the end line's kept tail starts

  // The cursor first leaves the block.
  if (inside_block(pool, section, cur, m)) {
    if (keep > 0)
      cur = {m.begin_line, 0};
    else if (b.prev != kNone)
      cur = {b.prev, 0};
    else
      cur = {e.next, 0};
  } else if (cur.line == m.end_line && m.begin_line != m.end_line) {
    // Behind the block on its end line: the tail joins the begin line.
    cur = {keep > 0 ? m.begin_line : m.end_line, keep > 0 ? keep + cur.col - tail_at : cur.col - tail_at};
  } else if (cur.line == m.begin_line && m.begin_line == m.end_line && cur.col > keep) {
    cur.col -= tail_at - keep;
  }

  // Copied before any set_text(), because in a one-line block b and e are the same line.
  const std::string tail = e.text + std::min(tail_at, e.length());
  const bool one_line = m.begin_line == m.end_line;
  std::vector<int16_t> gone;
  if (keep > 0) {
    std::string joined = std::string(b.text, static_cast<size_t>(keep)) + tail;
    // The joined line ends a paragraph exactly if the end line did.
    if (!one_line) b.line_flags = static_cast<uint8_t>((b.line_flags & ~kEnd) | (e.line_flags & kEnd));
    b.set_text(joined);
    for (int16_t i = b.next; i != kNone && !one_line; i = pool[i].next) {
      gone.push_back(i);
      if (i == m.end_line) break;
    }
  } else {
    // With nothing kept in front, the rest stays on the end line itself, which then survives.
    const bool end_stays = !tail.empty();
    if (end_stays) e.set_text(tail);
    for (int16_t i = m.begin_line; i != kNone; i = pool[i].next) {
      if (i == m.end_line && end_stays) break;
      gone.push_back(i);
      if (i == m.end_line) break;
    }
  }
  for (int16_t i : gone) {
    const int16_t prev = pool[i].prev;
    const int16_t next = pool[i].next;
    pool.unlink(section, i);
    pool.release_line(i);
    // next may be about to go as well; the cursor is then passed on again when its turn comes.
    if (cur.line == i) cur = {next != kNone ? next : prev, 0};
    // A ruler that now follows a text line ends that line's paragraph.
    if (prev != kNone && next != kNone && pool[next].has(kRuler) && !pool[prev].has(kRuler))
      pool[prev].line_flags |= kEnd;
  }
  // A section keeps at least one line for the cursor to stand on.
  if (pool.head(section) == kNone) {
    const int16_t fresh = pool.append(section);
    cur = {fresh, 0};
  }
  if (cur.line == kNone) cur = {pool.last_line(section), 0};
  cur.col = std::clamp(cur.col, 0, pool[cur.line].length());
  m = BlockMarks{};
}

bool move_block(LinePool& pool, int section, Cursor& cur, BlockMarks& marks) {
  order_marks(pool, section, marks);
  BlockMarks source = marks;
  BlockMarks copied = marks;
  Cursor at = cur;
  // A cursor in front of the block on its begin line makes the copy cut that line. With "ABCDEF",
  // columns 3 and 4 marked and the cursor at 1, the lines become "A", "DE", "BCDEF", and the
  // source is now columns 2 and 3 of the third.
  const bool splits_begin = cur.line == source.begin_line && cur.col > 0 && cur.col <= source.begin_col &&
                            cur.col < pool[cur.line].length();
  if (!copy_block(pool, section, at, copied)) return false;
  if (splits_begin) {
    // The copy split the begin line in front of the block: the block starts on its tail.
    const int16_t tail = pool[copied.end_line].next;
    if (source.end_line == source.begin_line) {
      source.end_line = tail;
      source.end_col -= cur.col;
    }
    source.begin_line = tail;
    source.begin_col -= cur.col;
  }
  delete_block(pool, section, at, source);
  marks = copied;
  cur = at;
  return true;
}

bool lines_of_text(std::string_view text, std::vector<Line>& out) {
  out.clear();
  // A scratch pool lets the text be broken by the same re-flow the editor uses.
  auto scratch = std::make_unique<LinePool>();
  LinePool& p = *scratch;
  int16_t cur = p.append(0);
  for (char ch : text) {
    if (ch == '\0' || ch == '\x1A') break;
    if (ch == '\n') continue;
    if (ch == '\r') {
      p[cur].line_flags |= kEnd;
      cur = p.append(0);
      if (cur == kNone) return false;
      continue;
    }
    Line& l = p[cur];
    const int len = l.length();
    l.text[len] = ch;
    l.text[len + 1] = '\0';
    // A line may run one character past kFlowWidth before it is broken, and the part carried over
    // needs a free line.
    if (len + 1 > kFlowWidth) {
      if (p.free_lines() == 0) return false;
      p.reflow(0, cur, 1, nullptr);
      cur = p.last_line(0);
    }
  }
  // A text that ends with a paragraph end leaves no empty line behind it.
  const int16_t last = p.last_line(0);
  // "AB" and a CR thus give one line. An empty text keeps its single empty line, which has no
  // predecessor.
  if (p[last].length() == 0 && p[last].line_flags == 0 && p[last].prev != kNone) {
    p.unlink(0, last);
    p.release_line(last);
  }
  for (int16_t i = p.head(0); i != kNone; i = p[i].next) {
    Line copy;
    copy.set_text(p[i].text);
    copy.line_flags = p[i].line_flags;
    out.push_back(copy);
  }
  return true;
}

std::vector<uint8_t> block_file_bytes(const LinePool& pool, int section, const BlockMarks& m) {
  std::vector<uint8_t> out = {0xFF, 0x01, 0x01, 0x00};
  std::vector<int16_t> lines;
  for (int16_t i = m.begin_line; i != kNone && m.complete(); i = pool[i].next) {
    // Rulers are left out here, so that last below means the last text line.
    if (!pool[i].has(kRuler)) lines.push_back(i);
    if (i == m.end_line) break;
  }
  for (size_t k = 0; k < lines.size(); ++k) {
    const Line& l = pool[lines[k]];
    int from = 0, to = 0;
    if (!block_span(pool, section, lines[k], m, from, to)) continue;
    out.insert(out.end(), l.text + from, l.text + std::max(from, to));
    const bool last = k + 1 == lines.size();
    // A block that stops inside its last line gets neither a paragraph end nor a blank.
    if (last && to < l.length()) break;
    if (l.has(kEnd)) {
      out.push_back(13);
      out.push_back(10);
    } else if (out.size() > 4 && out.back() != ' ') {
      // Keeps the words of two lines apart without doubling a blank that is already there. The
      // size test stops a blank from following the four header bytes directly.
      out.push_back(' ');
    }
  }
  out.push_back(0);
  out.push_back(0x1A);
  return out;
}

bool block_file_text(const std::vector<uint8_t>& bytes, std::string& text) {
  text.clear();
  // The tag is read low byte first: 0xFF + 0x01 * 256 = 511. The second word must be present, but
  // its value is not looked at.
  if (bytes.size() < 4 || (bytes[0] | bytes[1] << 8) != kBlockFileTag) return false;
  for (size_t i = 4; i < bytes.size() && bytes[i] != 0; ++i) text += static_cast<char>(bytes[i]);
  return true;
}

}  // namespace fp::add
