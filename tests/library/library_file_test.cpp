// The library file over bytes: layouts built by hand, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "shared/library_file.h"

namespace {

using namespace std::string_literals;
using lib::Bytes;
using lib::Document;
using lib::Fault;

// A library from a header and raw document bytes ("\0" ends a text, "\x1A" a document).
Bytes lib_bytes(uint16_t version, uint16_t count, const std::string& body) {
  std::string all;
  // Both header numbers are stored low byte first, so version 511 (0x01FF) becomes the bytes FF
  // 01.
  all += static_cast<char>(version & 0xFF);
  all += static_cast<char>(version >> 8);
  all += static_cast<char>(count & 0xFF);
  all += static_cast<char>(count >> 8);
  all += body;
  // Copying by iterators takes the whole length, zero bytes included.
  return Bytes(all.begin(), all.end());
}
// Document 2 has two texts, so a reader that took each zero byte for the end of a document would
// number the third one wrongly.
Bytes lib3() { return lib_bytes(511, 3, "one\0\x1A" "two\0b\0\x1A" "three\0\x1A"s); }

// The extension keeps its first two letters and ends in D, so ECA gives ECD. An empty form code is
// not refused and leaves a name that is just the extension.
TEST(LibraryNames, FromFormCodeAndKey) {
  EXPECT_EQ(lib::document_library_name("C-1-14", "ECA"), "C-1-14.ECD");
  EXPECT_EQ(lib::document_library_name("", "ECA"), ".ECD");
  EXPECT_EQ(lib::scrap_library_name("ECA"), "SCRAP.ECD");
}

TEST(LibraryRead, Cases) {
  // Literals are broken up where a digit or a letter from a to f would join the escape before it:
  // "1\02" would hold the single byte 2 instead of a zero byte and the character 2. The same holds
  // for "\x1A" followed by "b".
  struct Case {
    const char* name;
    Bytes file;
    int number;
    // The count in the header and the bytes both set a limit. With a count of 5 and one document
    // present, number 3 is not found; with a count of 0, bytes after the header are not read as
    // document 1. A file that ends inside a text still gives the part that is there.
    Fault fault;
    Document doc;
  } cases[] = {
      {"first", lib3(), 1, Fault::kNone, {"one"}},
      {"two texts", lib3(), 2, Fault::kNone, {"two", "b"}},
      {"last", lib3(), 3, Fault::kNone, {"three"}},
      {"past the count", lib3(), 4, Fault::kNoSuchDocument, {}},
      {"number 0", lib3(), 0, Fault::kNoSuchDocument, {}},
      {"bad version", lib_bytes(510, 3, "one\0\x1A"s), 1, Fault::kBadVersion, {}},
      {"short header", Bytes{0xFF, 0x01, 0}, 1, Fault::kShortHeader, {}},
      {"count past 512", lib_bytes(511, 513, "a\0\x1A"s), 1, Fault::kDamaged, {}},
      {"count 0 with bytes after", lib_bytes(511, 0, "junk\0\x1A"s), 1, Fault::kNoSuchDocument, {}},
      {"starts with 0x1A", lib_bytes(511, 1, "\x1A"), 1, Fault::kNone, {}},
      {"count past the documents", lib_bytes(511, 5, "a\0\x1A"s), 3, Fault::kNoSuchDocument, {}},
      {"file ends inside a text", lib_bytes(511, 1, "a\0bc"s), 1, Fault::kNone, {"a", "bc"}},
      {"empty texts", lib_bytes(511, 1, "\0\0\0\0\x1A"s), 1, Fault::kNone, {"", "", "", ""}},
      {"eleven texts read as ten", lib_bytes(511, 1, "1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9\0" "10\0" "11\0\x1A"s),
       1, Fault::kNone, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const Case& c : cases) {
    // Starts with old content, so the rows that expect an empty document prove that a failed read
    // clears it too.
    Document d{"stale"};
    EXPECT_EQ(lib::read_document(c.file, c.number, d), c.fault) << c.name;
    EXPECT_EQ(d, c.doc) << c.name;
  }
}

TEST(LibraryRead, TextLongerThanAWorkBuffer) {
  const std::string big(9000, 'x');
  // The long text is in document 2, so the reader must first find the end of document 1 and then
  // carry on past 9000 bytes.
  Bytes f = lib_bytes(511, 2, "a\0\x1A"s + big + "\0\x1A"s);
  Document d;
  ASSERT_EQ(lib::read_document(f, 2, d), Fault::kNone);
  // Guards the d[0] below, which is undefined for an empty document.
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], big);
}

TEST(LibraryWrite, Cases) {
  // Numbers count from 1 and the returned index from 0: replacing document 2 returns 1, and
  // appending to three documents returns 3. Number 0 or one past the count appends. After a fault
  // the index is -1 and the bytes are as before.
  struct Case {
    const char* name;
    Bytes before;
    Document doc;
    int number;
    // With a count of 3 but one document present, replacing number 3 is kPastEnd, as its place
    // cannot be found. Appending to the same file is kDamaged: the header would then count four
    // documents where the bytes hold two.
    Fault fault;
    int index;
    Bytes after;
  } cases[] = {
      {"new library", {}, {"hi"}, 0, Fault::kNone, 0, lib_bytes(511, 1, "hi\0\x1A"s)},
      {"append", lib3(), {"four"}, 0, Fault::kNone, 3,
       lib_bytes(511, 4, "one\0\x1A" "two\0b\0\x1A" "three\0\x1A" "four\0\x1A"s)},
      {"number past the count appends", lib3(), {"four"}, 9, Fault::kNone, 3,
       lib_bytes(511, 4, "one\0\x1A" "two\0b\0\x1A" "three\0\x1A" "four\0\x1A"s)},
      {"replace 2 longer", lib3(), {"second", "bb", "c"}, 2, Fault::kNone, 1,
       lib_bytes(511, 3, "one\0\x1A" "second\0bb\0c\0\x1A" "three\0\x1A"s)},
      {"replace 2 shorter", lib3(), {"2"}, 2, Fault::kNone, 1,
       lib_bytes(511, 3, "one\0\x1A" "2\0\x1A" "three\0\x1A"s)},
      {"replace the last", lib3(), {"3"}, 3, Fault::kNone, 2,
       lib_bytes(511, 3, "one\0\x1A" "two\0b\0\x1A" "3\0\x1A"s)},
      {"eleven texts: ten written", {}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, 0, Fault::kNone, 0,
       lib_bytes(511, 1, "1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9\0" "10\0\x1A"s)},
      {"0x1A in a text left out", {}, {"a\x1A" "b"}, 0, Fault::kNone, 0, lib_bytes(511, 1, "ab\0\x1A"s)},
      {"bad version unchanged", lib_bytes(3, 0, ""), {"x"}, 0, Fault::kBadVersion, -1, lib_bytes(3, 0, "")},
      {"short header unchanged", Bytes{0xFF}, {"x"}, 0, Fault::kShortHeader, -1, Bytes{0xFF}},
      {"count past the documents", lib_bytes(511, 3, "a\0\x1A"s), {"x"}, 3, Fault::kPastEnd, -1,
       lib_bytes(511, 3, "a\0\x1A"s)},
      {"append past missing documents", lib_bytes(511, 3, "a\0\x1A"s), {"x"}, 0, Fault::kDamaged, -1,
       lib_bytes(511, 3, "a\0\x1A"s)},
      {"append after an unended document", lib_bytes(511, 1, "a\0b"s), {"x"}, 0, Fault::kDamaged, -1,
       lib_bytes(511, 1, "a\0b"s)},
      {"append after bytes past the count", lib_bytes(511, 0, "junk\0\x1A"s), {"x"}, 0, Fault::kNone, 0,
       lib_bytes(511, 1, "junk\0\x1A" "x\0\x1A"s)},
  };
  for (const Case& c : cases) {
    Bytes f = c.before;
    // No row expects 99, so a write that left the index alone would be noticed.
    int index = 99;
    EXPECT_EQ(lib::write_document(f, c.doc, c.number, index), c.fault) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    EXPECT_EQ(f, c.after) << c.name;
  }
}

TEST(LibraryWrite, TheFiveHundredTwelfthAndThirteenth) {
  Bytes f;
  int index = 0;
  // The first write starts from no bytes at all and makes the header itself. These 511 writes and
  // the one after them fill the library to its limit of 512.
  for (int i = 0; i < 511; ++i) ASSERT_EQ(lib::write_document(f, {"d"}, 0, index), Fault::kNone);
  ASSERT_EQ(lib::write_document(f, {"last"}, 0, index), Fault::kNone);
  EXPECT_EQ(index, 511);
  EXPECT_EQ(lib::document_count(f), 512);
  // A copy to compare with, showing that the refused write changes neither the count nor the
  // documents.
  const Bytes full = f;
  EXPECT_EQ(lib::write_document(f, {"more"}, 0, index), Fault::kFull);
  EXPECT_EQ(f, full);
  // Replacing within a full library still works.
  EXPECT_EQ(lib::write_document(f, {"new"}, 512, index), Fault::kNone);
  // Document 512 has index 511; the replacement did not move it.
  EXPECT_EQ(index, 511);
  Document d;
  ASSERT_EQ(lib::read_document(f, 512, d), Fault::kNone);
  EXPECT_EQ(d, Document{"new"});
}

TEST(LibraryRebuild, BlankedDocumentsCloseUp) {
  // A blanked document here is four empty texts. Rebuilding leaves out documents 2 and 4, so the
  // count falls from 5 to 3 and the old document 5 becomes number 3.
  Bytes f = lib_bytes(511, 5, "1\0\x1A" "\0\0\0\0\x1A" "3\0\x1A" "\0\0\0\0\x1A" "5\0\x1A"s);
  EXPECT_EQ(lib::rebuild(lib::read_all(f)), lib_bytes(511, 3, "1\0\x1A" "3\0\x1A" "5\0\x1A"s));
}

// The order lists old positions counted from 0, with empty documents included, and alphabetize
// drops those when it writes. Upper and lower case compare equal: in "case only" the first "Same"
// changes places with "a", which puts it behind "same", and nothing moves it back.
TEST(LibraryAlphabetize, OrderOfTheTwoSorts) {
  struct Case {
    const char* name;
    Bytes file;
    std::vector<int> order;
    Bytes after;
  } cases[] = {
      {"keys then texts", lib_bytes(511, 4, "pear\0\x1A" "apple\0\x1A" "Plum\0\x1A" "avocado\0\x1A"s),
       {1, 3, 0, 2}, lib_bytes(511, 4, "apple\0\x1A" "avocado\0\x1A" "pear\0\x1A" "Plum\0\x1A"s)},
      {"case only: not exchanged", lib_bytes(511, 3, "Same\0\x1A" "same\0\x1A" "a\0\x1A"s), {2, 1, 0},
       lib_bytes(511, 3, "a\0\x1A" "same\0\x1A" "Same\0\x1A"s)},
      {"empty ones dropped", lib_bytes(511, 3, "\0\0\0\0\x1A" "b\0\x1A" "\0\0\0\0\x1A"s), {2, 0, 1},
       lib_bytes(511, 1, "b\0\x1A"s)},
      {"key from the second text", lib_bytes(511, 2, "\0zed\0\x1A" "b\0\x1A"s), {1, 0},
       lib_bytes(511, 2, "b\0\x1A" "\0zed\0\x1A"s)},
      // An exchange sort is not stable: equal keys can change order in the
      // first pass. C1 and C2 share key C; the first pass exchanges D with B,
      // then the second compares the texts.
      {"first pass exchanges", lib_bytes(511, 4, "D\0\x1A" "C2\0\x1A" "C1\0\x1A" "B\0\x1A"s), {3, 2, 1, 0},
       lib_bytes(511, 4, "B\0\x1A" "C1\0\x1A" "C2\0\x1A" "D\0\x1A"s)},
  };
  for (const Case& c : cases) {
    // A capacity of 1000 is longer than any text in the table, so whole texts are compared in
    // these rows.
    EXPECT_EQ(lib::alphabetical_order(c.file, 1000), c.order) << c.name;
    EXPECT_EQ(lib::alphabetize(c.file, 1000), c.after) << c.name;
  }
}

TEST(LibraryAlphabetize, TextsComparedOnlyUpToTheCapacity) {
  // Capacity 3 compares four bytes ("abcY" > "abcX"), capacity 2 three ("abc" = "abc").
  Bytes f = lib_bytes(511, 2, "abcY\0\x1A" "abcX\0\x1A"s);
  // The parentheses around the vector keep the comma in its braces from being taken as one between
  // macro arguments.
  EXPECT_EQ(lib::alphabetical_order(f, 3), (std::vector<int>{1, 0}));
  EXPECT_EQ(lib::alphabetical_order(f, 2), (std::vector<int>{0, 1}));
}

TEST(LibraryFind, Cases) {
  // The search ignores case and looks at all texts of a document: "gamma" is found at index 1 in
  // the second text. Passing a result back as the start goes on behind it, so 1 leads to 3, and 3
  // to -1 for no more matches. A start of -1 includes the first document.
  Bytes f = lib_bytes(511, 4, "Alpha\0\x1A" "beta\0Gamma ray\0\x1A" "delta\0\x1A" "GAMMA\0\x1A"s);
  struct Case {
    const char* needle;
    int after;
    int found;
  } cases[] = {
      {"gamma", -1, 1}, {"gamma", 1, 3}, {"gamma", 3, -1}, {"ALPHA", -1, 0}, {"ray", 0, 1}, {"zeta", -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(lib::find_text(f, c.needle, c.after), c.found) << c.needle << " " << c.after;
}

}  // namespace
