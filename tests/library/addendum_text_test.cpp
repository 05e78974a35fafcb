// F6 and Shift-F6 of the addendum editor: the number list typed on the
// window's bottom row, and the texts that go in at the editor's cursor.
#include <gtest/gtest.h>

#include <string>

#include "formpad/app/formpad_state.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace std::string_literals;

// Runs addendum_text with scripted keys against small library files and compares the text it
// returns. The script goes into the fixture's options before the runtime and the Formpad are
// built, so each row of cases has a fixture of its own. Snapshots asked for in the script are read
// back from snapshots.txt afterwards, to see what the bottom row showed.
struct Case {
  const char* name;
  const char* keys;
  uint16_t key;
  const char* text;
  const char* bottom;  // row 24 from column 1 while the list is typed ("" none)
};

TEST(AddendumText, NumberListOnTheBottomRow) {
  // Texts go in by the order typed, not by document number: 3,,1 gives "third one", and the empty
  // place between the commas adds nothing.
  const Case cases[] = {
      {"two documents", "3,,1<snap:typed><Enter>", scr::key::kF6, "third one", "Documents Available: 3,,1"},
      {"refused keys ring", "x2<Enter>", scr::key::kF6, "second", ""},
      {"Esc inserts nothing", "2<Esc>", scr::key::kF6, "", ""},
      {"the browser chooses", "<Enter>2<Enter>", scr::key::kF6, "second", ""},
      {"the browser left with Esc", "<Enter><Esc>", scr::key::kF6, "", ""},
      {"scraps", "1<snap:typed><Enter>", 0x5900, "piece", "   Scraps Available: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::RuntimeFixture::Options o;
    o.script = c.keys;
    testsupport::RuntimeFixture fx(o);
    // The s suffix keeps the embedded zeros, where a plain literal would end at the first.
    // Document 2 holds two texts, and the rows that choose it expect "second" alone.
    fx.write_file("A-1-6.ECD", "\xFF\x01\x03\0one\0\x1A" "second\0x\0\x1A" "third\0\x1A"s);
    fx.write_file("SCRAP.ECD", "\xFF\x01\x01\0piece\0\x1A"s);
    fp::Formpad pad(fx.runtime());
    EXPECT_EQ(pad.library.addendum_text(pad.rt, pad.screen, pad.st, c.key, "A-1-6", 0, 24), c.text);
    if (*c.bottom) {
      for (const plat::Snapshot& s : plat::read_snapshots(fx.temp_dir() + "/snapshots.txt"))
        if (s.label == "typed") {
          EXPECT_EQ(s.text(24, 1, static_cast<int>(std::string(c.bottom).size())), c.bottom);
        }
    }
  }
}

TEST(AddendumText, AMissingLibrarySaysSoUntilAKey) {
  testsupport::RuntimeFixture::Options o;
  // The snapshot comes before x, the key that ends the notice.
  o.script = "<snap:missing>x";
  testsupport::RuntimeFixture fx(o);
  fp::Formpad pad(fx.runtime());
  EXPECT_EQ(pad.library.addendum_text(pad.rt, pad.screen, pad.st, scr::key::kF6, "B-1-2", 0, 24), "");
  const auto snaps = plat::read_snapshots(fx.temp_dir() + "/snapshots.txt");
  ASSERT_FALSE(snaps.empty());
  EXPECT_EQ(snaps.front().text(24, 10, 22), "No Documents Available");
}

}  // namespace
