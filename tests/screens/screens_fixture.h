// A formpad on a test runtime with a new report "SMITH.ECA" saved to C:\,
// its colours set so that every colour index has an attribute of its own
// (0x20 + index), and helpers to run the screens with a key script.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formpad/app/command_loop.h"
#include "formpad/app/exit_path.h"
#include "formpad/app/formpad_state.h"
#include "formpad/screens/field_editor.h"
#include "formpad/screens/paint.h"
#include "formpad/screens/screen_support.h"
#include "formpad/screens/screen_tables.h"
#include "platform/snapshot.h"
#include "tests/support/runtime_fixture.h"

namespace screens {

namespace key = scr::key;
namespace keys = fp::keys;

inline testsupport::RuntimeFixture::Options options(const std::string& script,
                                                    std::function<void(ldr::LoaderSegment&)> prepare = {}) {
  testsupport::RuntimeFixture::Options o;
  o.script = script;
  o.program_name = "formpad";
  o.prepare = [prepare](ldr::LoaderSegment& seg) {
    for (int i = 0; i < 16; ++i) seg.colours()[i] = static_cast<uint8_t>(0x20 + i);
    if (prepare) prepare(seg);
  };
  return o;
}

class Pad {
 public:
  explicit Pad(const std::string& script = "", std::function<void(ldr::LoaderSegment&)> prepare = {})
      : fx_(options(script, std::move(prepare))), rt(fx_.runtime()), pad(rt) {
    pad.report.allocate_values(&rt);
    pad.report.start_new(rt.num);
    pad.st.report_name = "SMITH.ECA";
    pad.report.before_save = [this](rpt::Report&) { fp::write_resume_state(pad); };
  }

  testsupport::RuntimeFixture& fx() { return fx_; }

  // Paints screen n as the screen loop does and runs the field editor on it.
  uint16_t edit_screen(int n, bool from_menu = false) {
    const fp::ScreenEntry& e = fp::screen_entry(n);
    pad.st.cur_section = static_cast<uint8_t>(e.section);
    pad.st.cur_page = static_cast<int16_t>(e.page);
    fp::draw_screen(pad, n);
    return fp::field_editor(pad, from_menu);
  }

  form::FieldRecord& field(int screen, int i) { return pad.def.table(screen)[i]; }
  std::string value(int screen, int i) { return field(screen, i).value ? field(screen, i).value : ""; }

  // Screen cells.
  char cell(int row, int col) { return static_cast<char>(rt.screen.cell_char(row, col)); }
  uint8_t glyph(int row, int col) { return rt.screen.cell_char(row, col); }
  int colour_at(int row, int col) { return rt.screen.cell_attr(row, col) - 0x20; }
  std::string text_at(int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += cell(row, col + i);
    return s;
  }
  bool screen_has(const std::string& text) {
    for (int r = 0; r < 25; ++r)
      if (text_at(r, 0, 80).find(text) != std::string::npos) return true;
    return false;
  }

  // The report file the saves write.
  std::string saved_file() { return fx_.read_file("SMITH.ECA"); }
  bool saved() { return !saved_file().empty(); }

  // Snapshots the key script asked for.
  std::vector<plat::Snapshot> snaps() { return plat::read_snapshots(fx_.temp_dir() + "/snapshots.txt"); }
  plat::Snapshot snap(const std::string& label) {
    for (auto& s : snaps())
      if (s.label == label) return s;
    ADD_FAILURE() << "no snapshot " << label;
    return {};
  }

 private:
  testsupport::RuntimeFixture fx_;

 public:
  sys::Runtime& rt;
  fp::Formpad pad;
};

// A help file of n pages; page p shows "HELP PAGE p" on its first row.
inline std::string help_file(int pages) {
  std::string out;
  for (int p = 0; p < pages; ++p) {
    std::string page(4008, '\0');
    for (int cell = 0; cell < 2000; ++cell) {
      page[8 + cell * 2] = ' ';
      page[9 + cell * 2] = 7;
    }
    std::string title = "HELP PAGE " + std::to_string(p);
    for (size_t i = 0; i < title.size(); ++i) page[8 + i * 2] = title[i];
    out += page;
  }
  return out;
}

}  // namespace screens
