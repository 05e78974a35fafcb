// Blocks of addendum text: copying, moving and deleting the marked block in
// the line pool, texts turned into lines and inserted at the cursor, and the
// bytes of a block file. Every operation that needs lines checks first that
// the pool has them all: a refused operation leaves the text as it was.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "formpad/addendum/addendum_lines.h"

namespace fp::add {

struct Cursor {
  int16_t line = kNone;
  int col = 0;
};

// Position of a line in its section's list (0 the head), -1 when not in it.
int index_in(const LinePool& pool, int section, int16_t line);
// Puts the two ends in text order (begin before end; on one line the
// smaller column first).
void order_marks(const LinePool& pool, int section, BlockMarks& m);
// Whether the cursor lies inside the block.
bool inside_block(const LinePool& pool, int section, const Cursor& cur, const BlockMarks& m);
// Columns [from, to) of a line that the block covers; false when none of it.
bool block_span(const LinePool& pool, int section, int16_t line, const BlockMarks& m, int& from, int& to);

// Inserts lines at the cursor: at column 0 in front of its line, inside the
// text by splitting the line there, at the end after it. The marks are set
// to the inserted lines. false (nothing changed) when the pool is short.
[[nodiscard]] bool insert_lines(LinePool& pool, int section, Cursor& cur, const std::vector<Line>& lines,
                                BlockMarks& marks);
// ^K C: false when refused (cursor inside the block, pool short).
[[nodiscard]] bool copy_block(LinePool& pool, int section, Cursor& cur, BlockMarks& marks);
// ^K Y: the block's text goes; the marks are cleared.
void delete_block(LinePool& pool, int section, Cursor& cur, BlockMarks& marks);
// ^K V: copy, then delete the source; false (nothing changed) when refused.
[[nodiscard]] bool move_block(LinePool& pool, int section, Cursor& cur, BlockMarks& marks);

// Text turned into lines of at most 77 characters: CR ends a paragraph, LF
// is skipped, NUL ends the text. false when it needs more lines than a pool has.
[[nodiscard]] bool lines_of_text(std::string_view text, std::vector<Line>& out);

inline constexpr uint16_t kBlockFileTag = 511;
// A block file: 511, 1, the text (CR LF after a paragraph end, a blank
// after a soft line end), 0 and 0x1A.
std::vector<uint8_t> block_file_bytes(const LinePool& pool, int section, const BlockMarks& m);
// The text of a block file; false when it is not one (first word not 511,
// no second word).
[[nodiscard]] bool block_file_text(const std::vector<uint8_t>& bytes, std::string& text);

}  // namespace fp::add
