// Any keys at all through the screen loops of every section: nothing
// crashes, no value grows past its field's width, no popup is left open.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/screens/screens_fixture.h"

namespace screens {
namespace {

// Each entry is one key in script notation; "<<" stands for a typed '<', since a single one opens
// a key name.
const char* const kKeys[] = {
    "a", "Z", "7", "0", " ", "'", "!", "@", "X", "Y", "N", "y", "n", "C", "D", "<<", "<Enter>", "<Tab>",
    "<S-Tab>", "<Esc>", "<BS>", "<Del>", "<Ins>", "<Up>", "<Down>", "<Left>", "<Right>", "<Home>", "<End>",
    "<PgUp>", "<PgDn>", "<F1>", "<S-F1>", "<F2>", "<F3>", "<F4>", "<F5>", "<F6>", "<F8>", "<F9>", "<F10>",
    "<A-z>", "<A-x>", "<A-=>", "<A-h>", "<A-t>", "<A-c>", "<A-1>", "<C-F1>", "<C-d>", "<C-e>", "<C-x>", "<C-y>",
    "<C-t>", "<A-F6>", "<S-F6>",
};

// `count` is the number of steps, not of keys, as one step may add up to 12 letters. A seed
// repeats its script only with the same compiler and standard library, because the distributions
// and the order of the two draws for a letter run are left to them.
std::string random_script(unsigned seed, int count) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<size_t> pick(0, std::size(kKeys) - 1);
  std::uniform_int_distribution<int> run(1, 12);
  std::string s;
  for (int i = 0; i < count; ++i) {
    // Runs of letters fill fields; single keys move and leave.
    if (gen() % 4 == 0) {
      s += std::string(run(gen), static_cast<char>('a' + gen() % 26));
    } else {
      s += kKeys[pick(gen)];
    }
  }
  return s;
}

class AnyKeys : public ::testing::TestWithParam<unsigned> {};

TEST_P(AnyKeys, KeepValuesWithinTheirWidths) {
  const unsigned seed = GetParam();
  Pad p(random_script(seed, 3000));
  const char sections[] = "ABCDEFG";
  const fp::LoopEntry entries[] = {fp::LoopEntry::kCommandLoop, fp::LoopEntry::kMenu, fp::LoopEntry::kMenuConfined};
  try {
    // The loop has no end of its own: it runs until the script is used up and OutOfKeys is thrown,
    // or the assertion fails. With 7 sections and 3 entries stepping together, the pairs repeat
    // after 21 rounds.
    for (int round = 0;; ++round) {
      const char s = sections[(seed + round) % 7];
      fp::LoopEntry e = entries[(seed + round) % 3];
      // Sections D to G are entered confined only, whatever entry the round picked.
      if (s > 'C') e = fp::LoopEntry::kMenuConfined;
      fp::screen_loop(p.pad, static_cast<uint8_t>(s), e);
      ASSERT_EQ(p.rt.screen.save_level(), -1);
      if (round % 5 == 4) fp::main_menu(p.pad);
    }
  } catch (const testsupport::OutOfKeys&) {
  }
  for (int n = 0; n < form::kFieldCount; ++n) {
    const form::FieldRecord& f = p.pad.def.field(n);
    ASSERT_NE(f.value, nullptr);
    EXPECT_LE(std::strlen(f.value), f.width) << "field " << n;
  }
}

// Range leaves out its end, so the seeds are 1 to 12.
INSTANTIATE_TEST_SUITE_P(Seeds, AnyKeys, ::testing::Range(1u, 13u));

}  // namespace
}  // namespace screens
