// The addendum file: written and read back byte for byte, version 1 files,
// defaults text, damaged files and a full pool.
#include <gtest/gtest.h>

#include "formpad/addendum/addendum_file.h"
#include "tests/addendum/pool_text.h"

namespace addtest {
namespace {

using fp::add::Bytes;
using fp::add::LoadMode;

// One line record as the file holds it.
void put(Bytes& b, int16_t prev, int16_t next, const std::string& text, uint8_t flags, uint8_t spare = 0) {
  b.push_back(static_cast<uint8_t>(7 + text.size()));
  b.push_back(static_cast<uint8_t>(prev & 0xFF));
  b.push_back(static_cast<uint8_t>((prev >> 8) & 0xFF));
  b.push_back(static_cast<uint8_t>(next & 0xFF));
  b.push_back(static_cast<uint8_t>((next >> 8) & 0xFF));
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  b.push_back(flags);
  b.push_back(spare);
}
void put_empty(Bytes& b) { put(b, -1, -1, "", 0); }

// A file whose sections are lines as drawn; line indices are given in the
// order a fresh pool hands them out while loading.
Bytes file_of(uint8_t version, const std::vector<Lines>& sections) {
  LinePool pool;
  for (size_t s = 0; s < sections.size(); ++s) fill(pool, static_cast<int>(s), sections[s]);
  Bytes b{version};
  for (size_t s = 0; s < sections.size(); ++s) {
    if (sections[s].size() == 1 && sections[s][0].empty()) {
      put_empty(b);
      continue;
    }
    for (int16_t i = pool.head(static_cast<int>(s)); i != fp::add::kNone; i = pool[i].next)
      put(b, pool[i].prev, pool[i].next, pool[i].text, pool[i].line_flags);
  }
  return b;
}

const std::vector<Lines> kTyped = {
    {""},
    {"R:L.........D", "Fees for the pool", "and the garage.<", "Parking 12.50<"},
    {""},
    {"One line<"},
    {""},
    {""},
    {"Last words<"},
};

TEST(AddendumFile, WrittenAndReadBackByteForByte) {
  const Bytes file = file_of(2, kTyped);
  LinePool pool;
  const auto got = fp::add::load_addendum(pool, LoadMode::kReport, -1, &file, false, nullptr);
  EXPECT_TRUE(got.read);
  EXPECT_FALSE(got.damaged);
  expect_sound(pool);
  EXPECT_EQ(dump(pool, 1), kTyped[1]);
  bool counted = false;
  EXPECT_EQ(fp::add::addendum_image(pool, counted), file);
  EXPECT_TRUE(counted);
  // The spare byte is kept as it was read.
  Bytes spare{2};
  put(spare, -1, -1, "x", 1, 7);
  for (int s = 1; s < 7; ++s) put_empty(spare);
  LinePool p2;
  fp::add::load_addendum(p2, LoadMode::kReport, -1, &spare, false, nullptr);
  EXPECT_EQ(fp::add::addendum_image(p2, counted), spare);
}

TEST(AddendumFile, NothingCountedWithoutTextOfTheUsersOwn) {
  struct Case {
    const char* name;
    Lines section;
    bool counted;
  };
  const Case cases[] = {
      {"no text", {""}, false},
      {"one default paragraph only", {"DM:Default text<"}, false},
      {"a default paragraph and more", {"DM:Default text<", "D:more<"}, true},
      {"a ruler only", {"R:L...."}, false},
      {"the user's text", {"mine<"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinePool pool;
    for (int s = 0; s < 7; ++s) fill(pool, s, s == 2 ? c.section : Lines{""});
    bool counted = true;
    const Bytes b = fp::add::addendum_image(pool, counted);
    EXPECT_EQ(counted, c.counted);
    if (!c.counted) {
      EXPECT_EQ(b.size(), 1u + 7 * 8);
    }
  }
}

TEST(AddendumFile, DefaultsFillWhatTheFileLacks) {
  const Bytes defaults = file_of(2, {{"Begin one", "begin two<", "second para<"}, {"Fee default<"}, {""}, {""},
                                     {""}, {""}, {"End default<"}});
  // A version 1 file: the five middle sections only.
  Bytes v1{1};
  put(v1, -1, -1, "Own fees", 0);
  for (int s = 0; s < 4; ++s) put_empty(v1);
  LinePool pool;
  const auto got = fp::add::load_addendum(pool, LoadMode::kReport, -1, &v1, false, &defaults);
  EXPECT_TRUE(got.read);
  EXPECT_FALSE(got.damaged);
  EXPECT_EQ(dump(pool, 0), (Lines{"DM:Begin one", "DM:begin two<", "D:second para<"}));
  EXPECT_EQ(dump(pool, 1), (Lines{"Own fees"}));
  EXPECT_EQ(dump(pool, 2), (Lines{""}));
  EXPECT_EQ(dump(pool, 6), (Lines{"DM:End default<"}));
  expect_sound(pool);

  // No file at all: everything from the defaults report.
  LinePool p2;
  EXPECT_FALSE(fp::add::load_addendum(p2, LoadMode::kReport, -1, nullptr, false, &defaults).read);
  EXPECT_EQ(dump(p2, 1), (Lines{"DM:Fee default<"}));
  expect_sound(p2);

  // Neither: one empty line each.
  LinePool p3;
  fp::add::load_addendum(p3, LoadMode::kReport, -1, nullptr, false, nullptr);
  for (int s = 0; s < 7; ++s) EXPECT_EQ(dump(p3, s), Lines{""});
  EXPECT_EQ(p3.free_lines(), 400 - 7);

  // One section back to its defaults; the others stay.
  fp::add::load_addendum(pool, LoadMode::kDefaults, 1, &defaults, false, nullptr);
  EXPECT_EQ(dump(pool, 1), (Lines{"DM:Fee default<"}));
  EXPECT_EQ(dump(pool, 0)[0], "DM:Begin one");
  expect_sound(pool);
}

TEST(AddendumFile, DamagedFilesAreReadAsFarAsTheyGo) {
  const Bytes whole = file_of(2, kTyped);
  const Bytes defaults = file_of(2, {{""}, {""}, {""}, {"Default three<"}, {""}, {""}, {""}});
  struct Case {
    const char* name;
    Bytes bytes;
    Lines section1;
    Lines section3;
  };
  Bytes cut(whole.begin(), whole.begin() + 40);
  Bytes bad_version = whole;
  bad_version[0] = 9;
  Bytes short_record = whole;
  short_record[1] = 3;  // a record shorter than its fixed part
  const Case cases[] = {
      {"cut inside section 1", cut, {"R:L.........D"}, {"DM:Default three<"}},
      {"an unknown version", bad_version, {""}, {"DM:Default three<"}},
      {"a record too short", short_record, {""}, {"DM:Default three<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinePool pool;
    EXPECT_TRUE(fp::add::load_addendum(pool, LoadMode::kReport, -1, &c.bytes, false, &defaults).damaged);
    EXPECT_EQ(dump(pool, 1), c.section1);
    EXPECT_EQ(dump(pool, 3), c.section3);
    expect_sound(pool);
  }
}

TEST(AddendumFile, AFullPoolStopsASectionAndReadsOn) {
  // Section 1 holds more lines than the pool.
  Bytes b{2};
  put_empty(b);
  for (int i = 0; i < 420; ++i)
    put(b, static_cast<int16_t>(i == 0 ? -1 : i), static_cast<int16_t>(i == 419 ? -1 : i + 2), "line", 0);
  for (int s = 2; s < 5; ++s) put_empty(b);
  put(b, -1, -1, "after", 1);
  put_empty(b);
  LinePool pool;
  EXPECT_FALSE(fp::add::load_addendum(pool, LoadMode::kReport, -1, &b, false, nullptr).damaged);
  expect_sound(pool);
  EXPECT_EQ(pool.free_lines(), 0);
  EXPECT_EQ(pool.line_count(1), 399);
  // The records past the full pool are read past, not taken for the next section.
  LinePool one;
  fp::add::load_addendum(one, LoadMode::kDefaults, 5, &b, true, nullptr);
  EXPECT_EQ(dump(one, 5), (Lines{"after<"}));
  expect_sound(one);
}

}  // namespace
}  // namespace addtest
