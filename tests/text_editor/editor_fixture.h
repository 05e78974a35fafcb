// A text field editor in a fresh program environment, driven by a headless
// key script, with readers for the cells it drew.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "formpad/text_editor/text_editor.h"
#include "shared/field_layout.h"
#include "shared/loader_block.h"
#include "tests/support/runtime_fixture.h"

namespace te_test {

inline form::FieldLayout layout(uint16_t capacity, uint8_t row, uint8_t col, uint16_t first_len, uint16_t split_len,
                                uint8_t cont_col, uint16_t cont_width) {
  return form::wrapping_layout(capacity, row, col, first_len, split_len, cont_col, cont_width);
}

inline testsupport::RuntimeFixture::Options options(const std::string& script, const std::string& time) {
  testsupport::RuntimeFixture::Options o;
  o.script = script;
  o.fixed_time = time;
  return o;
}

class Editor {
 public:
  explicit Editor(const std::string& script = "", const std::string& time = "2024-03-15 10:30:00")
      : fx(options(script, time)), ed(fx.runtime()) {
    // Video memory outlives a machine: start from cells nothing was written to.
    rt().screen.video().bytes.fill(0);
  }

  sys::Runtime& rt() { return fx.runtime(); }

  // Starts an edit of text over the layout and runs it; returns the key
  // that ended it (taken back off the keyboard).
  uint16_t edit(const form::FieldLayout& l, const std::string& text, int start, bool restricted = false) {
    ed.screen_convert(l);
    ed.init_text(text.c_str());
    return finish(start, restricted);
  }
  uint16_t finish(int start, bool restricted = false) {
    ed.edit_text(start, restricted);
    return rt().kb.get_key();
  }

  std::string cells(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) {
      const char ch = static_cast<char>(rt().screen.cell_char(row, c));
      s += ch ? ch : '.';  // a cell nothing was written to
    }
    return s;
  }
  // The colour index of a cell (the first whose attribute matches).
  int colour(int row, int col) {
    const uint8_t a = rt().screen.cell_attr(row, col);
    for (int i : {7, 6, 11, 9, 5, 1})
      if (rt().screen.attribute(i) == a) return i;
    return -1;
  }
  // One colour index per cell: "7" text, "6" empty, "B" blank (11), "9", "." never written.
  std::string colours(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) {
      if (rt().screen.cell_char(row, c) == 0 && rt().screen.cell_attr(row, c) == 0) {
        s += '.';
        continue;
      }
      int i = colour(row, c);
      s += i == 11 ? 'B' : i < 0 ? '?' : static_cast<char>('0' + i);
    }
    return s;
  }
  int bells() { return fx.snap().bells; }
  uint8_t insert_mode() { return fx.loader().byte(ldr::kInsertMode); }

  testsupport::RuntimeFixture fx;
  fp::TextEditor ed;
};

}  // namespace te_test
