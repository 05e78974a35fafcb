// The addendum's lines: a fixed pool of 400 line records shared by the
// addendum sections of the form, linked into one list per section, with the
// operations that allocate, free, link, count and re-flow them. No screen and
// no files here: the editor and the addendum file work on this pool.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace fp::add {

inline constexpr int kPoolSize = 400;
inline constexpr int kTextSize = 80;     // bytes of a line's text, NUL included
inline constexpr int kLineCapacity = 78; // characters a line holds
inline constexpr int kFlowWidth = 77;    // characters of a re-flowed line
inline constexpr int kSectionCount = 7;
inline constexpr int16_t kNone = -1;
inline constexpr char kMiddleDot = static_cast<char>(249);

// Flags of a line.
inline constexpr uint8_t kEnd = 0x01;      // paragraph end: re-flow never joins the next line to it
inline constexpr uint8_t kMark = 0x02;     // paragraph mark
inline constexpr uint8_t kDefault = 0x08;  // taken from the defaults report
inline constexpr uint8_t kRuler = 0x10;    // a ruler (tab-stop) line
inline constexpr uint8_t kStar = 0x20;     // second paragraph mark

struct Line {
  int16_t prev = kNone;
  int16_t next = kNone;
  char text[kTextSize] = {};
  uint8_t line_flags = 0;
  uint8_t spare = 0;

  bool has(uint8_t flag) const { return (line_flags & flag) != 0; }
  int length() const;
  void set_text(std::string_view s);  // cut to kLineCapacity
};

// One addendum section of the form: its key (a field's position code or a
// digit) and its menu title (first character, marker cell, blank, title).
struct SectionInfo {
  const char* key;
  const char* title;
};
extern const std::array<SectionInfo, kSectionCount> kSections;
// The section whose key is a field's position code, -1 when none.
int section_of_key(std::string_view key);

// The marker cell shown right of a line: its character and colour index.
struct Marker {
  char ch;
  int colour;
};
Marker marker_of(const Line& line);

// Block marks of the editor: begin and end line and column (a line of -1
// is not set). Re-flow keeps them on the characters they name.
struct BlockMarks {
  int16_t begin_line = kNone;
  int begin_col = 0;
  int16_t end_line = kNone;
  int end_col = 0;
  bool complete() const { return begin_line != kNone && end_line != kNone; }
};

class LinePool {
 public:
  LinePool() { reset(); }

  // Every line free, every section without a head, the count full.
  void reset();

  Line& operator[](int16_t i) { return lines_[static_cast<size_t>(i)]; }
  const Line& operator[](int16_t i) const { return lines_[static_cast<size_t>(i)]; }
  int16_t& head(int section) { return heads_[static_cast<size_t>(section)]; }
  int16_t head(int section) const { return heads_[static_cast<size_t>(section)]; }
  int free_lines() const { return free_lines_; }

  // A free line's index (-1 when none); the search starts after the line
  // handed out last, so lines freed just now are not reused at once.
  [[nodiscard]] int16_t alloc_line();
  void release_line(int16_t i);
  // Appends fresh after line, the last of its section: line gets a
  // paragraph end, fresh no flags.
  void link_after(int16_t line, int16_t fresh);
  // Puts fresh in front of line (fresh becomes the head when line was).
  void link_before(int section, int16_t line, int16_t fresh);
  // Puts fresh after line (anywhere in the list).
  void insert_after(int16_t line, int16_t fresh);
  // Takes a line out of its section's list (the head moves on) without freeing it.
  void unlink(int section, int16_t line);
  // Appends a new line at the end of a section; -1 when the pool is full.
  [[nodiscard]] int16_t append(int section);

  // The first line the user wrote himself (skip_first_paragraph 0), or the
  // first after the first paragraph of default text (1); -1 for none. Adds
  // an empty line after trailing ruler or default lines.
  int16_t first_text_line(int section, int skip_first_paragraph);
  // Whether first_text_line's result stands for a section without text.
  bool no_text_at(int16_t line) const;
  // Re-flows count lines (-1: up to the paragraph end) from line, at most
  // kFlowWidth characters each; returns the first line of the treated text.
  int16_t reflow(int section, int16_t line, int count, BlockMarks* marks);
  // Recounts free_lines from the pool.
  void count_free_lines();
  // Lines the section prints: up to its last line with text, rulers not counted.
  int print_lines(int section) const;
  // Puts a ruler line with the text in front of line; returns it (line
  // itself when the pool is full). The line before it gets a paragraph end
  // unless it is a ruler.
  int16_t insert_ruler(int section, int16_t line, std::string_view ruler_text);

  int16_t last_line(int section) const;
  // Lines of a section (all of them).
  int line_count(int section) const;
  bool is_head(int16_t i) const;
  // The section a line belongs to, -1 for a free line.
  int section_of_line(int16_t i) const;

 private:
  std::array<Line, kPoolSize> lines_{};
  std::array<int16_t, kSectionCount> heads_{};
  int free_lines_ = kPoolSize;
  int cursor_ = kPoolSize;
};

}  // namespace fp::add
