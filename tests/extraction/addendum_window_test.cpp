// Alt-X of the addendum editor: the report asked for, the letter asked
// until it is I, A or R, and the other report's text taken from its
// addendum file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formpad/addendum/addendum_file.h"
#include "formpad/extraction/extraction.h"
#include "formpad/text_editor/text_editor.h"
#include "platform/snapshot.h"
#include "tests/report/report_bytes.h"
#include "tests/support/runtime_fixture.h"

namespace {

using fp::add::kNone;

constexpr int kSection = 1;

fp::add::Bytes addendum_with(const std::string& text) {
  auto pool = std::make_unique<fp::add::LinePool>();
  for (int s = 0; s < fp::add::kSectionCount; ++s) {
    const int16_t i = pool->append(s);
    // Each section has a line, but text and a paragraph end go only into kSection, so the text
    // expected below can come from no other section.
    if (s == kSection) {
      (*pool)[i].set_text(text);
      (*pool)[i].line_flags = fp::add::kEnd;
    }
  }
  bool counted = false;
  return fp::add::addendum_image(*pool, counted);
}

struct Outcome {
  bool taken = false;
  std::vector<std::string> lines;
  std::vector<plat::Snapshot> snaps;
};

// Runs one Alt-X dialogue with the scripted keys against a report JUNE and its addendum, starting
// from a section that holds "Mine", and returns the result, the section's lines and the screens.
Outcome run(const std::string& keys) {
  testsupport::RuntimeFixture::Options o;
  o.script = keys;
  o.prepare = [](ldr::LoaderSegment& seg) { seg.set_path(ldr::ADDPATH, "C:", "\\ADD\\"); };
  testsupport::RuntimeFixture fx(o);
  reportbytes::FileCase june;
  // The report's own fields are all empty; the text to take stands in the addendum file alone.
  june.values.assign(337, "");
  fx.write_file("JUNE.ECA", reportbytes::file_of(june));
  const fp::add::Bytes add = addendum_with("Their text");
  fx.write_file("ADD/JUNE.ECA", std::string(add.begin(), add.end()));
  fp::TextEditor editor(fx.runtime());
  auto pool = std::make_unique<fp::add::LinePool>();
  const int16_t mine = pool->append(kSection);
  (*pool)[mine].set_text("Mine");
  int16_t line = mine;
  int col = 4;
  Outcome out;
  out.taken = fp::Extraction().extract_addendum_section(fx.runtime(), editor, *pool, kSection, line, col);
  for (int16_t i = pool->head(kSection); i != kNone; i = (*pool)[i].next) out.lines.emplace_back((*pool)[i].text);
  out.snaps = plat::read_snapshots(fx.temp_dir() + "/snapshots.txt");
  return out;
}

TEST(ExtractionAddendumWindow, AnswersAndWhatIsTaken) {
  struct Case {
    const char* what;
    const char* keys;
    // False for a dialogue given up at the name or at the letter; the section must then still hold
    // just "Mine".
    bool taken;
    std::vector<std::string> lines;
  };
  // The letter counts in either case, and so does the name: "june" finds JUNE.ECA. After the
  // refused x the prompt stays open, so the a that follows is taken without typing the name again.
  const Case cases[] = {
      {"A after a wrong letter", "june<Enter><snap:letter>x<Enter><snap:invalid>a<Enter>", true, {"Mine", "Their text"}},
      {"R", "june<Enter>R<Enter>", true, {"Their text"}},
      {"I at the end of the line", "june<Enter>i<Enter>", true, {"Mine", "Their text"}},
      {"Esc at the letter", "june<Enter><Esc>", false, {"Mine"}},
      {"an empty letter", "june<Enter><Enter>", false, {"Mine"}},
      {"Esc at the name", "<Esc>", false, {"Mine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = run(c.keys);
    EXPECT_EQ(o.taken, c.taken);
    EXPECT_EQ(o.lines, c.lines);
    // Snapshots are matched by label, so cases whose keys take none are judged by their result and
    // lines alone.
    for (const plat::Snapshot& s : o.snaps) {
      if (s.label == "letter") {
        EXPECT_EQ(s.text(12, 13, 30), "Insert/Append/Replace (I/A/R):") << s.screen();
      }
      if (s.label == "invalid") {
        EXPECT_EQ(s.text(13, 13, 25), "Error...Invalid Response!") << s.screen();
        // One bell for the one wrong letter.
        EXPECT_EQ(s.bells, 1);
      }
    }
  }
}

}  // namespace
