// The addendum side of extraction: a section's text from another report's
// addendum file, read into a pool of its own first so that nothing changes
// unless all of it can be taken.
#include <memory>

#include "formpad/extraction/extraction.h"

namespace fp::extract {

namespace {

using add::kNone;

void free_section(add::LinePool& pool, int section) {
  for (int16_t i = pool.head(section); i != kNone;) {
    const int16_t next = pool[i].next;
    pool.release_line(i);
    i = next;
  }
  pool.head(section) = kNone;
}

void copy_line(add::Line& to, const add::Line& from) {
  to.set_text(from.text);
  to.line_flags = from.line_flags;
  to.spare = from.spare;
}

}  // namespace

bool take_addendum_section(add::LinePool& pool, int section, const add::Bytes& other_file, Take how, int16_t& line,
                           int& col) {
  if (section < 0 || section >= add::kSectionCount) return false;
  auto scratch = std::make_unique<add::LinePool>();
  const add::LoadOutcome read =
      add::load_addendum(*scratch, add::LoadMode::kDefaults, section, &other_file, true, nullptr);
  if (!read.read || read.damaged) return false;
  std::vector<add::Line> taken;
  for (int16_t i = scratch->head(section); i != kNone; i = (*scratch)[i].next) taken.push_back((*scratch)[i]);

  if (how == Take::kReplace) {
    if (static_cast<int>(taken.size()) > pool.free_lines() + pool.line_count(section)) return false;
    free_section(pool, section);
    for (const add::Line& l : taken) {
      const int16_t fresh = pool.append(section);
      if (fresh == kNone) break;  // counted above: does not happen
      copy_line(pool[fresh], l);
    }
    if (pool.head(section) == kNone) (void)pool.append(section);
    line = pool.head(section);
    col = 0;
    return true;
  }

  // Empty lines at the end of the other text add nothing.
  while (!taken.empty() && taken.back().length() == 0 && !taken.back().has(add::kRuler)) taken.pop_back();
  if (taken.empty()) return false;
  if (line == kNone || pool.section_of_line(line) != section) line = pool.last_line(section);
  if (line == kNone) return false;
  const bool split = how == Take::kInsert && col < pool[line].length();
  if (static_cast<int>(taken.size()) + (split ? 1 : 0) > pool.free_lines()) return false;

  int16_t after = line;
  if (how == Take::kAppend) {
    after = pool.last_line(section);
    pool[after].line_flags |= add::kEnd;  // the other text starts a paragraph of its own
  } else if (split) {
    // The text from the cursor on goes to a new line after the current one,
    // with the current line's paragraph end.
    add::Line& cur = pool[line];
    const int16_t tail = pool.alloc_line();
    add::Line& t = pool[tail];
    t.set_text(cur.text + col);
    t.line_flags = static_cast<uint8_t>(cur.line_flags & add::kEnd);
    cur.line_flags = static_cast<uint8_t>(cur.line_flags & ~add::kEnd);
    cur.text[col] = '\0';
    pool.insert_after(line, tail);
  }
  for (const add::Line& l : taken) {
    const int16_t fresh = pool.alloc_line();
    copy_line(pool[fresh], l);
    pool.insert_after(after, fresh);
    after = fresh;
  }
  return true;
}

}  // namespace fp::extract
