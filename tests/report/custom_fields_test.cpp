/*
 * Exercises the reader that turns a custom field definition file into records of a form's custom
 * table. The plain tests pass text through read_text, which presents a string as an open stream,
 * and then inspect the changed records through custom. The CustomFieldFiles tests instead put
 * files on a mapped drive C: and call the overload that finds the file itself. That drive mapping
 * is shared by the whole process, so the fixture sets it before a test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "shared/custom_fields.h"
#include "shared/number_text.h"
#include "tests/support/runtime_fixture.h"

namespace {

using form::FieldRecord;
using form::FormDef;

// Reads text as a custom field definition file.
int read_text(FormDef& def, const std::string& text) {
  num::NumberText num;
  // The stream reads straight from this buffer, so the copy has to live until fclose.
  std::string copy = text;
  std::FILE* f = ::fmemopen(copy.data(), copy.size() ? copy.size() : 1, "rb");
  if (copy.empty()) std::fgetc(f);  // fmemopen needs a size; step over it
  const int n = form::read_custom_fields(def, num, f);
  std::fclose(f);
  return n;
}

// An n of kCustomFields is valid too and gives the end record behind the last custom field.
const FieldRecord& custom(const FormDef& def, int n) { return def.table(form::kCustomTable)[n]; }

TEST(CustomFields, OneLineSetsLabelWidthKindAndDecimals) {
  struct Case {
    const char* line;
    const char* label;
    // A width of 80 is refused and leaves the built-in 50, a fraction is cut (12.7 gives 12), and
    // text or a negative number gives 0.
    uint16_t width;
    uint8_t kind;
    // The decimals go into the upper four bits: 2 turns the built-in 0x06 into 0x06 | 0x20 = 0x26.
    // A count of 4 is ignored and leaves 0x06.
    uint8_t format;
  };
  const Case cases[] = {
      {"\"Pool Fee\",12,NUMBER,2", "Pool Fee", 12, 5, 0x26},
      // Blanks after the commas belong to the kind word: not a kind.
      {"\"Pool Fee\", 12, NUMBER, 2", "Pool Fee", 12, 0, 0x26},
      {"\"Only a label\"", "Only a label", 50, 0, 0x06},
      {"\"Wide\",80", "Wide", 50, 0, 0x06},
      {"\"Thirty characters of label....\",10", "Thirty characters of labe", 10, 0, 0x06},
      {"\"Lower\",9,number,1", "Lower", 9, 5, 0x16},
      {"\"Mixed\",9,NuMbEr", "Mixed", 9, 5, 0x06},
      {"\"Box\",1,HOT_BOX", "Box", 1, 1, 0x06},
      {"\"Right\",20,righttext,3", "Right", 20, 13, 0x36},
      {"\"Unknown\",20,DATE,2", "Unknown", 20, 0, 0x26},
      {"\"Four\",20,NUMBER,4", "Four", 20, 5, 0x06},
      {"\"Fraction\",12.7,NUMBER", "Fraction", 12, 5, 0x06},
      {"\"NaN width\",abc,NUMBER", "NaN width", 0, 5, 0x06},
      {"\"Negative\",-5,NUMBER", "Negative", 0, 5, 0x06},
      {"\"Open label,12,NUMBER", "Open label,12,NUMBER", 50, 0, 0x06},
      {"\"Quote then\" junk,12", "Quote then", 50, 0, 0x06},
      {"\"Trailing\",12,NUMBER   \t\r", "Trailing", 12, 5, 0x06},
      {"\"\",12,NUMBER", "", 12, 5, 0x06},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FormDef def;
    EXPECT_EQ(read_text(def, std::string(c.line) + "\r\n"), 1);
    // A quoted line without a known kind word still changes the kind, from kHidden to 0, so the
    // field becomes visible by its label alone.
    const FieldRecord& r = custom(def, 0);
    EXPECT_STREQ(r.label, c.label);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(custom(def, 1).kind, form::kHidden);  // the next field is untouched
  }
}

TEST(CustomFields, DecimalsAreOredIntoTheFormat) {
  FormDef def;
  // Starting from 0x26 tells the two ways of setting decimals apart: or-ing in 1 gives 0x26 | 0x10
  // = 0x36, while replacing the digit would give 0x16.
  def.table(form::kCustomTable)[0].format = 0x26;
  read_text(def, "\"Rate\",8,NUMBER,1\n");
  EXPECT_EQ(custom(def, 0).format, 0x36);
}

TEST(CustomFields, EveryLineCountsAndOnlyQuotedLinesChangeTheirField) {
  FormDef def;
  // The empty third line uses up field 2, which is why "Fourth" lands in field 3. The unquoted
  // fifth line likewise leaves field 4 with its built-in kind and width.
  read_text(def, "\"First\",10\n\"Second\",11\n\n\"Fourth\",12,NUMBER\nno quote,5,NUMBER\n");
  EXPECT_STREQ(custom(def, 0).label, "First");
  EXPECT_STREQ(custom(def, 1).label, "Second");
  EXPECT_STREQ(custom(def, 2).label, "");
  EXPECT_EQ(custom(def, 2).kind, form::kHidden);
  EXPECT_EQ(custom(def, 2).width, 50);
  EXPECT_STREQ(custom(def, 3).label, "Fourth");
  EXPECT_EQ(custom(def, 3).kind, form::kNumber);
  EXPECT_EQ(custom(def, 4).kind, form::kHidden);
  EXPECT_EQ(custom(def, 4).width, 50);
}

TEST(CustomFields, LinesAreAtMost78Characters) {
  // 78 characters and then more on the same line: the rest describes the next field.
  FormDef a;
  // The 78 x's have no opening quote, so they use up field 0 without changing it, and the rest of
  // the same line is read as field 1.
  read_text(a, std::string(78, 'x') + "\"Next\",5\n\"Third\"\n");
  EXPECT_STREQ(custom(a, 0).label, "");
  EXPECT_STREQ(custom(a, 1).label, "Next");
  EXPECT_EQ(custom(a, 1).width, 5);
  EXPECT_STREQ(custom(a, 2).label, "Third");

  // Exactly 78 characters and the line end: the line end still belongs to it.
  FormDef b;
  // The parts add up to 1 + 25 + 3 + 48 + 1 = 78: quote, label, the closing quote with ",9",
  // blanks and a tab. If the line end were taken as a line of its own, "Second" would land in
  // field 2.
  const std::string line78 = "\"" + std::string(25, 'L') + "\",9" + std::string(78 - 30, ' ') + "\t";
  ASSERT_EQ(line78.size(), 78u);
  read_text(b, line78 + "\r\n\"Second\"\r\n");
  EXPECT_EQ(custom(b, 0).width, 9);
  EXPECT_STREQ(custom(b, 1).label, "Second");
}

TEST(CustomFields, ReadingStopsAtTheTwentiethField) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "\"F" + std::to_string(i) + "\",10,NUMBER\n";
  FormDef def;
  EXPECT_EQ(read_text(def, text), form::kCustomFields);
  EXPECT_STREQ(custom(def, 19).label, "F19");
  EXPECT_TRUE(custom(def, 20).is_end());
}

TEST(CustomFields, OddBytesGiveAtWorstOddLabels) {
  FormDef def;
  // The NUL ends the first line's text early, so its closing quote and width are not seen: the
  // label is "A" and the width stays 50.
  const std::string text = std::string("\"A") + '\0' + "B\",7\n\"\xE9t\xE9\",\xFF\xFF,NUMBER,\x80\n";
  read_text(def, text);
  EXPECT_STREQ(custom(def, 0).label, "A");
  EXPECT_EQ(custom(def, 0).width, 50);
  EXPECT_STREQ(custom(def, 1).label, "\xE9t\xE9");
  EXPECT_EQ(custom(def, 1).kind, form::kNumber);
}

class CustomFieldFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::unmap_all_drives();
    dos::map_drive('C', dir_.path());
    dos::set_current_drive('C');
    dos::chdir("C:\\");
  }
  void TearDown() override { dos::unmap_all_drives(); }
  void write(const std::string& name, const std::string& text) {
    testsupport::write_host_file(dir_.path() + "/" + name, text);
  }
  testsupport::TempDir dir_;
  num::NumberText num_;
};

TEST_F(CustomFieldFiles, ErccaFrmComesFirst) {
  write("ERCCA.FRM", "\"From ERCCA\"\n");
  write("CUSTOM.FRM", "\"From CUSTOM\"\n");
  FormDef def;
  EXPECT_EQ(form::read_custom_fields(def, num_), 1);
  EXPECT_STREQ(custom(def, 0).label, "From ERCCA");
}

TEST_F(CustomFieldFiles, CustomFrmWhenErccaFrmIsMissing) {
  // The name is written in lower case to show that the lookup on the mapped drive does not depend
  // on case.
  write("custom.frm", "\"From CUSTOM\",20,RIGHTTEXT\n");
  FormDef def;
  EXPECT_EQ(form::read_custom_fields(def, num_), 1);
  EXPECT_STREQ(custom(def, 0).label, "From CUSTOM");
  EXPECT_EQ(custom(def, 0).kind, form::kRightText);
}

TEST_F(CustomFieldFiles, NoFileChangesNothing) {
  FormDef def;
  EXPECT_EQ(form::read_custom_fields(def, num_), 0);
  EXPECT_EQ(custom(def, 0).kind, form::kHidden);
}

}  // namespace
