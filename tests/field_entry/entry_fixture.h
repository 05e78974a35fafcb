// A formpad on a test runtime with a new report, showing one entry screen
// the way the field editor leaves it for field entry and the rules.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formpad/app/formpad_state.h"
#include "formpad/screens/field_entry.h"
#include "formpad/screens/marks.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_tables.h"
#include "tests/support/runtime_fixture.h"

namespace fetest {

namespace key = scr::key;

// Colour indices of field entry.
inline constexpr int kCEmpty = 6, kCValue = 7;

class Pad {
 public:
  explicit Pad(testsupport::RuntimeFixture::Options opt = {})
      : fx_(std::move(opt)), rt(fx_.runtime()), pad(rt) {
    pad.report.allocate_values(&rt);
    pad.report.start_new(rt.num);
    pad.st.report_name = "TEST.ECA";
  }

  testsupport::RuntimeFixture& fx() { return fx_; }

  // Shows screen n: its section, page, table and layouts.
  void show(int n) {
    const fp::ScreenEntry& e = fp::screen_entry(n);
    pad.st.cur_section = static_cast<uint8_t>(e.section);
    pad.st.cur_page = static_cast<int16_t>(e.page);
    fp::select_screen(pad.screen, pad.def, pad.editor, n);
  }

  form::FieldRecord& f(int i) { return pad.screen.table[i]; }
  std::string val(int i) { return std::string(fp::field_value(f(i))); }
  void set(int i, const std::string& v) { fp::set_field_value(f(i), v); }

  // Field i becomes current, as the field editor makes it.
  void current(int i) {
    fp::keep_old_value(pad.old, pad.screen.table, i);
    pad.st.cur_field = static_cast<int16_t>(i);
  }
  // Field i is left towards next with key: the rules' answer.
  int leave(int i, int next, uint16_t k) {
    pad.st.cur_field = static_cast<int16_t>(i);
    return fp::field_rules(pad, next, k);
  }
  int mark(int i, uint16_t k, int options) {
    return fp::mark_key(pad.rt, pad.editor, pad.screen.table, pad.screen.layouts.data(), i, k, options);
  }
  // Enters field i with its current value, leaving the edit with k; the key
  // the entry hands back is taken off the key stack as the field editor does.
  uint16_t enter_and_leave(int i, uint16_t k) { return enter_and_leave(f(i), k); }
  uint16_t enter_and_leave(form::FieldRecord& field, uint16_t k) {
    rt.kb.push_key(k);
    uint16_t back = fp::enter_field(pad.rt, pad.editor, pad.screen, pad.st, &field, pad.screen.layouts.data(), true);
    if (rt.kb.counter() >= 0 && rt.kb.peek_key() == back) rt.kb.get_key();
    return back;
  }

  // Screen cells.
  char cell(int row, int col) { return static_cast<char>(rt.screen.cell_char(row, col)); }
  int colour_at(int row, int col) {
    uint8_t a = rt.screen.cell_attr(row, col);
    for (int c = 0; c < 16; ++c)
      if (rt.screen.attribute(c) == a) return c;
    return -1;
  }
  std::string text_at(int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += cell(row, col + i);
    return s;
  }
  // The cell of a mark field: its character and colour index.
  char cell_of(int i) { return cell(f(i).entry_row, f(i).entry_col); }
  int colour_of(int i) { return colour_at(f(i).entry_row, f(i).entry_col); }

  // Bells rung since the last call.
  int bells() { return fx_.snap().bells; }

 private:
  testsupport::RuntimeFixture fx_;

 public:
  sys::Runtime& rt;
  fp::Formpad pad;
};

}  // namespace fetest
