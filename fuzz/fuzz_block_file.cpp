// Any bytes as a block file read into a section at the cursor: the text is
// taken or refused whole, lines stay within 77 characters once re-flowed,
// and the pool stays sound.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formpad/addendum/addendum_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::string text;
  if (!fp::add::block_file_text(bytes, text)) return 0;
  std::vector<fp::add::Line> lines;
  if (!fp::add::lines_of_text(text, lines)) return 0;
  for (const fp::add::Line& l : lines)
    if (l.length() > fp::add::kFlowWidth) std::abort();

  static fp::add::LinePool pool;
  pool.reset();
  for (const char* t : {"first line of text", "second line<", "third"}) {
    const int16_t i = pool.append(1);
    pool[i].set_text(t);
  }
  const int before = pool.free_lines();
  fp::add::Cursor cur{pool[pool.head(1)].next, static_cast<int>(size % 14)};
  fp::add::BlockMarks marks;
  const bool put = fp::add::insert_lines(pool, 1, cur, lines, marks);
  int used = 0;
  for (int16_t i = pool.head(1), prev = fp::add::kNone; i != fp::add::kNone; prev = i, i = pool[i].next) {
    if (pool[i].prev != prev || ++used > fp::add::kPoolSize) std::abort();
  }
  if (pool.free_lines() != fp::add::kPoolSize - used) std::abort();
  if (!put && pool.free_lines() != before) std::abort();
  if (put && fp::add::index_in(pool, 1, marks.begin_line) < 0) std::abort();
  return 0;
}
