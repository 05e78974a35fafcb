// Line pool states written as text, one string per line of a section:
//   "some words<"  a line with a paragraph end (the "<" is not text)
//   "R:L....D"     a ruler line ("." stands for the middle dot)
//   "D:text"       a default line; "M:" a marked one; prefixes combine ("DM:")
// and checks that the pool is sound: every used line reachable from one
// head exactly once, prev and next agreeing, the free count right.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "formpad/addendum/addendum_lines.h"

namespace addtest {

using fp::add::LinePool;
using Lines = std::vector<std::string>;

inline std::string dots(std::string s) {
  for (char& c : s)
    if (c == '.') c = fp::add::kMiddleDot;
  return s;
}

// Appends the lines to a section (which should be empty); returns their indices.
inline std::vector<int16_t> fill(LinePool& pool, int section, const Lines& lines) {
  std::vector<int16_t> out;
  for (std::string s : lines) {
    uint8_t flags = 0;
    const size_t colon = s.find(':');
    if (colon != std::string::npos && colon <= 3 && s.find_first_not_of("RDMS") == colon) {
      for (char c : s.substr(0, colon))
        flags |= c == 'R' ? fp::add::kRuler : c == 'D' ? fp::add::kDefault : c == 'M' ? fp::add::kMark : fp::add::kStar;
      s = s.substr(colon + 1);
    }
    if (!s.empty() && s.back() == '<') {
      flags |= fp::add::kEnd;
      s.pop_back();
    }
    if (flags & fp::add::kRuler) s = dots(s);
    const int16_t i = pool.append(section);
    if (i < 0) throw std::runtime_error("pool full");
    pool[i].set_text(s);
    pool[i].line_flags = flags;
    out.push_back(i);
  }
  return out;
}

inline Lines dump(const LinePool& pool, int section) {
  Lines out;
  for (int16_t i = pool.head(section); i != fp::add::kNone; i = pool[i].next) {
    const auto& l = pool[i];
    std::string prefix;
    if (l.has(fp::add::kRuler)) prefix += 'R';
    if (l.has(fp::add::kDefault)) prefix += 'D';
    if (l.has(fp::add::kMark)) prefix += 'M';
    if (l.has(fp::add::kStar)) prefix += 'S';
    std::string t = l.text;
    if (l.has(fp::add::kRuler))
      for (char& c : t)
        if (c == fp::add::kMiddleDot) c = '.';
    out.push_back((prefix.empty() ? "" : prefix + ":") + t + (l.has(fp::add::kEnd) ? "<" : ""));
  }
  return out;
}

// Every line of every section reachable once with matching links, the rest
// free and empty, and free_lines equal to what is left.
inline void expect_sound(const LinePool& pool) {
  std::set<int16_t> seen;
  for (int s = 0; s < fp::add::kSectionCount; ++s) {
    int16_t prev = fp::add::kNone;
    for (int16_t i = pool.head(s); i != fp::add::kNone; i = pool[i].next) {
      ASSERT_GE(i, 0);
      ASSERT_LT(i, fp::add::kPoolSize);
      ASSERT_TRUE(seen.insert(i).second) << "line " << i << " reached twice";
      ASSERT_EQ(pool[i].prev, prev) << "line " << i;
      ASSERT_LE(pool[i].length(), fp::add::kLineCapacity);
      prev = i;
    }
  }
  for (int16_t i = 0; i < fp::add::kPoolSize; ++i) {
    if (seen.count(i)) continue;
    EXPECT_EQ(pool[i].prev, fp::add::kNone) << "free line " << i;
    EXPECT_EQ(pool[i].next, fp::add::kNone) << "free line " << i;
  }
  EXPECT_EQ(pool.free_lines(), fp::add::kPoolSize - static_cast<int>(seen.size()));
}

}  // namespace addtest
