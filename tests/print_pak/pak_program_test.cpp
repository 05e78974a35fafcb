// The program side of the reader: PAK files on drive C:, and failures shown
// in the error box before the fatal exit.
#include <gtest/gtest.h>

#include <memory>

#include "platform/machine.h"
#include "print/pak/pak_parser.h"
#include "tests/print_boxes/box_probe.h"
#include "tests/support/runtime_fixture.h"

namespace {

using testsupport::ProgramExit;

using Keys = boxtest::ProbeKeys;  // hands out keys, remembers the screen at each wait

// Runs the program side on a fresh runtime with scripted keys. A test queues the key that will
// close the error box, calls the reader, catches the exit that the fixture turns into an
// exception, and then reads the screen remembered when the box waited.
struct Program {
  testsupport::RuntimeFixture fx;
  Keys* keys;
  Program() {
    auto k = std::make_unique<Keys>();
    // The pointer is taken before the move, since the machine owns the probe afterwards. It may be
    // used only while the machine keeps that probe installed.
    keys = k.get();
    plat::machine().keys = std::move(k);
  }
  sys::Runtime& rt() { return fx.runtime(); }
};

// Trailing blanks and zero cells are both cut, so a row that was never written compares as empty.
std::string row(const plat::VideoMemory& v, int r) {
  std::string s;
  for (int c = 0; c < plat::kScreenCols; ++c) s += static_cast<char>(v.ch(r, c));
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}

// The message inside the error box (rows 11 and following, columns 6-73).
std::string box_line(const plat::VideoMemory& v, int r) {
  std::string s;
  // Reads 68 cells; a longer message would be cut off here.
  for (int c = 6; c <= 73; ++c) s += static_cast<char>(v.ch(r, c));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(PakProgram, LoadsFromPakPath) {
  Program p;
  // Lines end in CR LF here, and the CR must not reach the titles or commands compared below.
  p.fx.write_file("ERCCA0.PAK", "V 071387\r\nT Full report\r\nT Page 1\r\nN 1 1 1 2 3\r\nB x\r\n*\r\n");
  pak::BlockTable table;
  const std::string path = pak::pak_path(p.rt(), "ERCCA0.PAK");
  EXPECT_EQ(path, "C:\\ERCCA0.PAK");
  pak::load_pak(p.rt(), path, {}, table);
  EXPECT_EQ(table.count(), 1);
  EXPECT_EQ(table.blocks[0].commands[0].text, "Bx");

  const int16_t ptypes[] = {2, 3};
  auto h = pak::read_pak_header(p.rt(), path, {}, ptypes);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->title, "Full report");
  // The final_ptype 3 is second in the list. The draft_ptype 2 is first, so using it by mistake
  // would give 1.
  EXPECT_EQ(h->printer, 2);
  // A missing file gives an empty result here instead of the fatal exit that load_pak takes.
  EXPECT_FALSE(pak::read_pak_header(p.rt(), "C:\\NONE.PAK", {}, ptypes));
}

TEST(PakProgram, MissingPakIsFatal) {
  Program p;
  // Queued before the call because the error box waits for a key before the program exits.
  p.keys->keys.push_back(scr::key::kEnter);
  pak::BlockTable table;
  try {
    pak::load_pak(p.rt(), "C:\\NONE.PAK", {}, table);
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  // Exactly one wait means that one box was shown and one key was used.
  ASSERT_EQ(p.keys->seen.size(), 1u);
  EXPECT_EQ(box_line(p.keys->seen[0], 11), "ERROR: loadpak() PAK file [C:\\NONE.PAK] not found.");
}

TEST(PakProgram, SyntaxErrorNamesLineAndFile) {
  Program p;
  p.fx.write_file("BAD.PAK", "  comment\nT Menu\n");
  p.keys->keys.push_back(scr::key::kEnter);
  pak::BlockTable table;
  EXPECT_THROW(pak::load_pak(p.rt(), "C:\\BAD.PAK", {}, table), ProgramExit);
  // The comment line is counted, hence L2. The box itself adds the leading "ERROR: " and the final
  // full stop.
  EXPECT_EQ(box_line(p.keys->seen[0], 11), "ERROR: Need version line. {L2 [C:\\BAD.PAK]}.");
}

TEST(PakProgram, WrongVersionListsTheAcceptedOnes) {
  Program p;
  p.fx.write_file("OLD.PAK", "V 010187\n");
  p.keys->keys.push_back(scr::key::kEnter);
  const int16_t ptypes[] = {1};
  // Unlike a missing file, a wrong version is fatal for the header reader too.
  EXPECT_THROW(pak::read_pak_header(p.rt(), "C:\\OLD.PAK", {}, ptypes), ProgramExit);
  const plat::VideoMemory& v = p.keys->seen[0];
  // The version list fills rows 0 to 8, with row 1 blank and the six accepted numbers on rows 3 to
  // 8, and so stays clear of the box text on row 11.
  EXPECT_EQ(row(v, 0), "Print version: 102688");
  EXPECT_EQ(row(v, 2), "PAK/PCD files. Version numbers that will work:");
  EXPECT_EQ(row(v, 3), "    ??????");
  EXPECT_EQ(row(v, 8), "    110787");
  EXPECT_EQ(box_line(v, 11), "ERROR: Wrong file version. {L1 [C:\\OLD.PAK]}.");
}

TEST(PakProgram, RLineAndErrmsgNumbers) {
  struct Case {
    std::function<void(sys::Runtime&)> run;
    std::string shown;
  };
  // Numbers without a text, 0 and 9 here, make the box name the reporting function instead. The R
  // line failure also carries number 0, but report_failure gives it a sentence of its own.
  const Case cases[] = {
      {[](sys::Runtime& rt) { pak::errmsg(rt, 12, 40, "A.PAK"); },
       "ERROR: Too many commands in PAK block. {L40 [A.PAK]}."},
      {[](sys::Runtime& rt) { pak::errmsg(rt, 0, 1, "A.PAK"); }, "ERROR: errmsg()."},
      {[](sys::Runtime& rt) { pak::pak_errmsg(rt, 3, 1, 2, "A.PAK"); },
       "ERROR: Label missing. {B1 C2 [A.PAK]}."},
      {[](sys::Runtime& rt) { pak::pak_errmsg(rt, 9, 1, 2, "A.PAK"); }, "ERROR: pak_errmsg()."},
      {[](sys::Runtime& rt) {
         pak::TextBytes src("V 071387\nT M\nT P\nN 1 1 1 1 1\nR X\n*\n");
         pak::BlockTable t;
         const auto loaded = pak::load_blocks(src, "A.PAK", {}, t);
         pak::report_failure(rt, loaded.why());
       },
       "ERROR: R line not allowed in non-paging/expando PAK files."},
  };
  for (const auto& c : cases) {
    // Each case gets its own runtime and key probe, so the first remembered screen belongs to this
    // case.
    Program p;
    p.keys->keys.push_back(scr::key::kEnter);
    EXPECT_THROW(c.run(p.rt()), ProgramExit);
    ASSERT_EQ(p.keys->seen.size(), 1u);
    EXPECT_EQ(box_line(p.keys->seen[0], 11), c.shown);
  }
}

}  // namespace
