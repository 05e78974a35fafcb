// The user.DOSATTRIB value in the forms Samba reads and writes, on the
// records recorded from Samba (tests/support/samba_records.h).
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_attrib_record.h"
#include "tests/support/samba_records.h"

namespace {

using namespace testsupport::samba_records;

// Checks reading and rewriting of the attribute value as pure work on strings, with no file
// touched. The parser tells a binary record from the text form and from a value it cannot use, and
// yields the version, the attribute word and whether that word counts. The writer takes the old
// value and new attributes and returns a value of the same form where it can. The second test
// feeds the writer's result back to the parser, so the two must agree.
TEST(DosAttribRecord, ReadsEveryFormSambaWrites) {
  using F = dos::AttribForm;
  struct Case {
    const char* what;
    std::string value;
    F form;
    uint16_t version;
    bool valid;
    uint32_t word;
  };
  // The text form is read as hexadecimal with or without its prefix: "26" gives 0x26, not decimal
  // 26. A record that is cut short, or whose version is unknown or stated in two ways, yields no
  // form at all rather than a partly read word.
  const Case cases[] = {
      // smbd, after each change of the client's "setmode" on one file.
      {"put (archive)", v5("20"), F::kRecord, 5, true, 0x20},
      {"+h", v5("22"), F::kRecord, 5, true, 0x22},
      {"+s", v5("26"), F::kRecord, 5, true, 0x26},
      {"-a", v5("06"), F::kRecord, 5, true, 0x06},
      {"-h", v5("04"), F::kRecord, 5, true, 0x04},
      {"-s", v5("00"), F::kRecord, 5, true, 0x00},
      {"+r", v5("01"), F::kRecord, 5, true, 0x01},
      {"+rh", v5("03"), F::kRecord, 5, true, 0x03},
      {"+rhsa", v5("27"), F::kRecord, 5, true, 0x27},
      {"v5 without the word's flag", bytes("00 00 05 00 05 00 00 00 10 00 00 00 22" + std::string(kV5Time)), F::kRecord,
       5, false, 0x22},
      {"v4", bytes(kV4HiddenArchive), F::kRecord, 4, true, 0x22},
      {"v3", bytes(kV3HiddenArchive), F::kRecord, 3, true, 0x22},
      {"v3 with a shorter text", bytes(kV3Hidden), F::kRecord, 3, true, 0x02},
      {"v3 without the word's flag", bytes(kV3NoWord), F::kRecord, 3, false, 0x22},
      {"v2", bytes(kV2HiddenArchive), F::kRecord, 2, true, 0x22},
      {"v1", bytes(kV1HiddenArchive), F::kRecord, 1, true, 0x22},
      {"v1 with a shorter text", bytes(kV1Hidden), F::kRecord, 1, true, 0x02},
      // The text form, as this suite and old Samba write it.
      {"text", "0x22", F::kText, 0, true, 0x22},
      {"text and NUL", std::string("0x2\0", 4), F::kText, 0, true, 0x02},
      {"text without 0x", "26", F::kText, 0, true, 0x26},
      // Nothing to take.
      {"empty", "", F::kNone, 0, false, 0},
      {"not a number", "hidden", F::kNone, 0, false, 0},
      {"unknown version 6", bytes("00 00 06 00 06 00 00 00 11 00 00 00 22" + std::string(kV5Time)), F::kNone, 0, false,
       0},
      {"versions differ", bytes("00 00 05 00 04 00 00 00 11 00 00 00 22" + std::string(kV5Time)), F::kNone, 0, false,
       0},
      {"record cut short", v5("22").substr(0, 20), F::kNone, 0, false, 0},
      {"v2 cut before its name", bytes(kV2HiddenArchive).substr(0, 64), F::kNone, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const dos::AttribValue v = dos::parse_dos_attrib(c.value);
    EXPECT_EQ(v.form, c.form);
    // A record can be well formed and still have a word that does not count: the rows without the
    // word's flag expect 0x22 to be read but marked as not valid.
    EXPECT_EQ(v.word_valid, c.valid);
    // The zeros in the table for such values are fillers, so version and word are not compared.
    if (c.form == F::kNone) continue;
    EXPECT_EQ(v.version, c.version);
    EXPECT_EQ(v.word, c.word);
  }
}

TEST(DosAttribRecord, ChangesOnlyTheAttributes) {
  struct Case {
    const char* what;
    std::string old;
    uint8_t attr;
    std::string want;
  };
  // Only the attribute bits may change. In the text form 0x2020 with attributes 0x22 becomes
  // 0x2022, so the bit 0x2000 survives. The exception is 0x80, normal, which cannot stand beside
  // another mark and is dropped when hidden is set. A record whose word did not count gets its
  // flag set, since the new word does. Where the old value is empty or of an unknown version there
  // is no record to keep, and the text form is written afresh.
  const Case cases[] = {
      // The suite's change gives the bytes smbd writes for the same change.
      {"v5: hidden added", v5("20"), 0x22, v5("22")},
      {"v5: system added", v5("22"), 0x26, v5("26")},
      {"v5: hidden cleared", v5("06"), 0x04, v5("04")},
      {"v5: all cleared", v5("04"), 0x00, v5("00")},
      {"v5: read-only", v5("00"), 0x01, v5("01")},
      {"v5: other bits of the word kept (not indexed)", bytes(std::string(kV5Head) + "22 20" + (kV5Time + 3)), 0x20,
       bytes(std::string(kV5Head) + "20 20" + (kV5Time + 3))},
      {"v5: normal goes when a mark comes", v5("80"), 0x02, v5("02")},
      {"v5: the word's flag set", bytes("00 00 05 00 05 00 00 00 10 00 00 00 22" + std::string(kV5Time)), 0x02,
       v5("02")},
      {"v4: times kept", bytes(kV4HiddenArchive), 0x20, bytes(kV4Archive)},
      {"v3: the text follows, the record moves", bytes(kV3HiddenArchive), 0x02, bytes(kV3Hidden)},
      {"v3: and back", bytes(kV3Hidden), 0x22, bytes(kV3HiddenArchive)},
      {"v2: the name kept", bytes(kV2HiddenArchive), 0x20, bytes(kV2Archive)},
      {"v1", bytes(kV1HiddenArchive), 0x02, bytes(kV1Hidden)},
      // The text form, where there is no record.
      {"none", "", 0x02, "0x2"},
      {"text", "0x20", 0x22, "0x22"},
      {"text keeps other bits", "0x2020", 0x22, "0x2022"},
      {"unknown version: the text form", bytes("00 00 06 00 06 00 00 00 11 00 00 00 22" + std::string(kV5Time)), 0x02,
       "0x2"},
      {"directory", "", 0x12, "0x12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string got = dos::dos_attrib_with(c.old, c.attr);
    // Compared as hex because the records hold NULs and other bytes that would not show in a
    // failure message.
    EXPECT_EQ(hex(got), hex(c.want));
    const dos::AttribValue back = dos::parse_dos_attrib(got);
    EXPECT_TRUE(back.word_valid);
    // The mask 0x37 is the sum of read-only 1, hidden 2, system 4, directory 0x10 and archive
    // 0x20. Bits outside it, such as the kept 0x2000, would otherwise make the comparison fail.
    EXPECT_EQ(back.word & 0x37, c.attr);
  }
}

}  // namespace
