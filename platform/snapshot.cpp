/*
 * Writes a text-mode screen as a block of plain text lines and reads such blocks back into values
 * that can be queried by row or cell. Writer and parser share only the header prefix and the
 * screen size, so a change to the line order or another marker in one must be made in the other
 * too. The parser splits the text into lines, searches for a header, and keeps a block only if its
 * attribute rows decode and its end marker follows.
 */
#include "platform/snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/cp437.h"
#include "platform/digits.h"
#include "platform/stream.h"

namespace plat {

namespace {

constexpr const char* kHeader = "@@ snapshot ";

const char kHex[] = "0123456789ABCDEF";

// Byte offsets of the first col cells of a UTF-8 line (and the end).
size_t cell_offset(const std::string& line, int col) {
  // A cell starts at a byte that is not a UTF-8 continuation (10xxxxxx): in "\xC3\xA9a" col 1
  // gives offset 2. A col past the end gives line.size(), which keeps substr in text() within
  // range.
  size_t i = 0;
  for (int c = 0; c < col && i < line.size(); ++c) {
    ++i;
    while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

bool starts_with(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

std::string Snapshot::row(int r) const {
  if (r < 0 || r >= kScreenRows) return {};
  std::string s = lines[r];
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Snapshot::text(int r, int col, int len) const {
  if (r < 0 || r >= kScreenRows || col < 0 || len <= 0) return {};
  const std::string& line = lines[r];
  size_t from = cell_offset(line, col);
  size_t to = cell_offset(line, col + len);
  return line.substr(from, to - from);
}

// Rows are searched untrimmed and one at a time: trailing blanks can match, text running over two
// rows cannot, and an empty s matches row 0.
int Snapshot::find_row(std::string_view s) const {
  for (int r = 0; r < kScreenRows; ++r)
    if (lines[r].find(s) != std::string::npos) return r;
  return -1;
}

std::string Snapshot::screen() const {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    out += row(r);
    out += '\n';
  }
  return out;
}

std::string format_snapshot(const VideoMemory& v, int seq, const std::string& program, const std::string& label,
                            int bells) {
  std::string out;
  // Room for 3 UTF-8 bytes and 2 hex digits per cell and 2 newlines per row: 25 * (240 + 160 + 2)
  // + 200 = 10250 bytes.
  out.reserve(kScreenRows * (kScreenCols * 3 + 2 * kScreenCols + 2) + 200);
  out += kHeader;
  out += std::to_string(seq);
  out += ' ';
  // Spaces separate the header fields, so an empty name needs a placeholder; the parser returns it
  // as "-", not as empty.
  out += program.empty() ? std::string("-") : program;
  // A label never spans lines: it ends the header.
  out += ' ';
  for (char c : label) out += (c == '\n' || c == '\r') ? ' ' : c;
  out += '\n';
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) append_cp437_utf8(out, v.ch(r, c));
    out += '\n';
  }
  out += "@@ attributes\n";
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      uint8_t a = v.attr(r, c);
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "@@ cursor %d %d %d %d\n@@ border %d\n@@ bells %d\n@@ end\n", v.cursor.row,
                v.cursor.col, v.cursor.start_line, v.cursor.end_line, v.border, bells);
  out += buf;
  return out;
}

std::vector<Snapshot> parse_snapshots(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(std::move(l));

  std::vector<Snapshot> out;
  size_t i = 0;
  while (i < lines.size()) {
    if (!starts_with(lines[i], kHeader)) {
      ++i;
      continue;
    }
    Snapshot s;
    {
      std::string rest = lines[i].substr(std::string_view(kHeader).size());
      size_t sp1 = rest.find(' ');
      s.seq = static_cast<int>(read_decimal(rest.substr(0, sp1), std::numeric_limits<int>::max()).value_or(0));
      if (sp1 != std::string::npos) {
        size_t sp2 = rest.find(' ', sp1 + 1);
        s.program = rest.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
        // The label is all that follows the second space: "3 prog main menu" gives seq 3, program
        // "prog", label "main menu".
        if (sp2 != std::string::npos) s.label = rest.substr(sp2 + 1);
      }
    }
    size_t start = i + 1;
    // 25 + 1 + 25 = 51 lines must follow the header before any is indexed. On failure the search
    // resumes right after the header, so a header inside a cut-off block is still found.
    if (start + kScreenRows + 1 + kScreenRows > lines.size() || lines[start + kScreenRows] != "@@ attributes") {
      i = start;
      continue;
    }
    for (int r = 0; r < kScreenRows; ++r) s.lines[r] = lines[start + r];
    bool ok = true;
    for (int r = 0; r < kScreenRows && ok; ++r) {
      const std::string& h = lines[start + kScreenRows + 1 + r];
      if (h.size() != 2 * kScreenCols) {
        ok = false;
        break;
      }
      for (int c = 0; c < kScreenCols; ++c) {
        int hi = hex_digit(h[2 * c]), lo = hex_digit(h[2 * c + 1]);
        if (hi < 0 || lo < 0) {
          ok = false;
          break;
        }
        s.attrs[r][c] = static_cast<uint8_t>(hi * 16 + lo);
      }
    }
    i = start + 2 * kScreenRows + 1;
    bool ended = false;
    for (; ok && i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l == "@@ end") {
        ended = true;
        ++i;
        break;
      }
      // A new header before the end marker drops the unfinished block; i stays on that header so
      // the outer loop parses it next.
      if (starts_with(l, kHeader)) break;
      if (std::sscanf(l.c_str(), "@@ cursor %d %d %d %d", &s.cursor_row, &s.cursor_col, &s.cursor_start,
                      &s.cursor_end) == 4)
        continue;
      if (std::sscanf(l.c_str(), "@@ border %d", &s.border) == 1) continue;
      if (std::sscanf(l.c_str(), "@@ bells %d", &s.bells) == 1) continue;
    }
    if (ok && ended) out.push_back(std::move(s));
  }
  return out;
}

std::vector<Snapshot> read_snapshots(const std::string& file) {
  const auto text = read_host_text(file);
  return text ? parse_snapshots(*text) : std::vector<Snapshot>();
}

// Counts header lines alone, so blocks that parse_snapshots would drop are included.
int count_snapshots(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  if (!f) return 0;
  int n = 0;
  for (std::string l; std::getline(f, l);)
    if (starts_with(l, kHeader)) ++n;
  return n;
}

}  // namespace plat
