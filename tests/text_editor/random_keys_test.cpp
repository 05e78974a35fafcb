// Long random key sequences over several layouts: the text never outgrows
// the buffer, the cursor stays on the text, nothing outside the field is
// drawn on, and what the display shows after each edit is exactly what a
// full redisplay of the text shows.
#include <random>
#include <set>
#include <utility>

#include "tests/text_editor/editor_fixture.h"

namespace te_test {
namespace {

std::string random_script(uint32_t seed, int keys) {
  static const char* const kOthers[] = {"<Left>", "<Right>", "<Up>",   "<Down>", "<Home>", "<End>",  "<C-a>",
                                        "<C-f>",  "<Del>",   "<BS>",   "<C-t>",  "<C-y>",  "<Ins>",  "<A-t>",
                                        "<Enter>", "<Tab>",  "<C-k>",  "<F6>",   "<A-a>",  "<F11>",  "<BS*5>"};
  std::mt19937 rng(seed);
  std::string s;
  bool ahead = false;
  for (int i = 0; i < keys; ++i) {
    const int r = static_cast<int>(rng() % 100);
    if (r < 60)
      s += static_cast<char>('a' + rng() % 26);
    else if (r < 72)
      s += ' ';
    else if (r < 75)
      s += '-';
    else
      s += kOthers[rng() % std::size(kOthers)];
    // Now and then a run of keys typed ahead.
    if (!ahead && rng() % 20 == 0) {
      s += "<ahead>";
      ahead = true;
    } else if (ahead && rng() % 8 == 0) {
      s += "</ahead>";
      ahead = false;
    }
  }
  if (ahead) s += "</ahead>";
  return s;
}

TEST(RandomKeys, TextCursorAndScreenStaySound) {
  struct Run {
    form::FieldLayout l;
    fp::EditMode mode;
  };
  const Run runs[] = {
      {form::one_line_layout(20, 3, 10), fp::EditMode::kFormField},
      {layout(200, 5, 20, 40, 40, 10, 60), fp::EditMode::kFormField},
      {layout(100, 3, 50, 40, 10, 2, 60), fp::EditMode::kFormField},
      {layout(89, 5, 13, 61, 61, 2, 28), fp::EditMode::kFormField},
      {layout(78, 15, 1, 78, 78, 1, 78), fp::EditMode::kAddendum},
  };
  for (uint32_t seed = 1; seed <= 6; ++seed)
    for (const Run& run : runs) {
      const form::FieldLayout& l = run.l;
      SCOPED_TRACE("seed " + std::to_string(seed) + ", capacity " + std::to_string(l.capacity));
      Editor e(random_script(seed, 1500));
      e.ed.mode = run.mode;
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
          e.rt().screen.video().ch(r, c) = '#';
          e.rt().screen.video().attr(r, c) = 0x11;
        }
      e.ed.screen_convert(l);
      // The cells the editor may use: its slots, the cells a word may run
      // into up to the wrap column, and the status text.
      std::set<std::pair<int, int>> allowed;
      const int wrap = std::min(l.cont_col + l.cont_width + 5, 80);
      for (const auto& s : e.ed.slots())
        for (int c = s.col; c < std::max(wrap, s.col + s.len) && c < 80; ++c) allowed.insert({s.row, c});
      for (int c = 1; c < 10; ++c) allowed.insert({24, c});
      if (run.mode == fp::EditMode::kAddendum)
        for (int c = 5; c < 16; ++c) allowed.insert({12, c});  // "Column: %2d"

      e.ed.init_text("");
      int pos = 0;
      try {
        for (;;) {
          e.ed.edit_text(pos, false);
          if (!e.ed.addendum.line_full) e.rt().kb.get_key();
          pos = e.ed.text_pos();
          const int n = static_cast<int>(std::strlen(e.ed.text()));
          ASSERT_LE(n, fp::TextEditor::kMaxStartText);
          ASSERT_GE(pos, 0);
          ASSERT_LE(pos, n);
          ASSERT_TRUE(e.ed.display_complete());
          // A full redisplay finds nothing to change.
          const uint64_t before = e.ed.cells_written();
          const std::string copy = e.ed.text();
          e.ed.init_text(copy.c_str());
          ASSERT_EQ(e.ed.cells_written(), before) << "text [" << copy << "]";
          e.ed.set_text_pos(pos);
        }
      } catch (const testsupport::OutOfKeys&) {
      }
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
          if (!allowed.count({r, c})) {
            ASSERT_EQ(e.rt().screen.cell_char(r, c), '#') << r << "," << c;
          }
    }
}

}  // namespace
}  // namespace te_test
