// Screen snapshots of headless runs: the writer's text format and a reader
// for tests. One snapshot in the file:
//
//   @@ snapshot <seq> <program> <label>
//   25 lines: the screen text in UTF-8, all 80 cells
//   @@ attributes
//   25 lines: 80 attributes each, two hex digits per cell
//   @@ cursor <row> <col> <start line> <end line>
//   @@ border <colour>
//   @@ bells <count rung since the last snapshot>
//   @@ end
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace plat {

struct Snapshot {
  int seq = 0;
  std::string program;
  std::string label;
  std::array<std::string, kScreenRows> lines;  // UTF-8, 80 cells each
  std::array<std::array<uint8_t, kScreenCols>, kScreenRows> attrs{};
  int cursor_row = 0, cursor_col = 0;
  int cursor_start = 6, cursor_end = 7;
  int border = 0;
  int bells = 0;

  // The row's text without trailing blanks.
  std::string row(int r) const;
  // len cells of a row from col, as UTF-8 (trailing blanks kept).
  std::string text(int r, int col, int len) const;
  uint8_t attr(int r, int col) const { return attrs[r][col]; }
  bool cursor_hidden() const { return cursor_start > cursor_end || (cursor_start & 0x20); }
  bool contains(std::string_view s) const { return find_row(s) >= 0; }
  // First row that contains s, or -1.
  int find_row(std::string_view s) const;
  // The whole screen, rows trimmed and joined by "\n" (for test messages).
  std::string screen() const;
};

// The snapshot text of a screen, as the headless display appends it.
std::string format_snapshot(const VideoMemory& v, int seq, const std::string& program, const std::string& label,
                            int bells);
// Parses snapshot text; malformed snapshots are skipped.
std::vector<Snapshot> parse_snapshots(const std::string& text);
// Reads a snapshot file; empty when it is missing.
std::vector<Snapshot> read_snapshots(const std::string& file);
// Number of snapshots already in a file (to continue the numbering).
int count_snapshots(const std::string& file);

}  // namespace plat
