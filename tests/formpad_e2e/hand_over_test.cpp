// The command slots each exit key leaves, on a loader segment of the test's
// own (in-process: the slots as formpad wrote them, before a loader runs them).
#include <gtest/gtest.h>

#include "formpad/app/exit_path.h"
#include "formpad/app/formpad_state.h"
#include "tests/support/runtime_fixture.h"

namespace {

TEST(FormpadHandOver, ExitKeysWriteTheirCommands) {
  struct Case {
    const char* what;
    uint16_t key;
    uint8_t selector_alt;
    const char* print_dir;
    const char* report;
    const char* next;
    const char* ret;
    const char* message;
  };
  const std::string long_dir = "\\" + std::string(60, 'P') + "\\";
  const std::string long_name = std::string(50, 'R') + ".ECA";
  const Case cases[] = {
      {"F3", scr::key::kF3, 0, "\\PRINT\\", "SMITH.ECA", "ZOQ.EXE", "", "Loading File Selector..."},
      {"Esc", scr::key::kEsc, 0, "\\PRINT\\", "SMITH.ECA", "ZOQ.EXE", "", "Loading File Selector..."},
      {"F3, selector_alt", scr::key::kF3, 1, "\\PRINT\\", "SMITH.ECA", "selvo.exe", "", "Loading File Selector..."},
      {"Alt-P", fp::kAltP, 1, "\\PRINT\\", "SMITH.ECA", "D:\\PRINT\\VANTEX.EXE SMITH.ECA", "C:\\TAMBO\\FORMPAD.EXE SMITH.ECA",
       "Loading Print Program..."},
      // A print command longer than a slot would start a cut command: the
      // selector runs instead and nothing is left in return_command.
      {"Alt-P, command too long", fp::kAltP, 0, long_dir.c_str(), long_name.c_str(), "ZOQ.EXE", "", "Loading File Selector..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::RuntimeFixture::Options o;
    o.prepare = [&c](ldr::LoaderSegment& seg) {
      seg.set_byte(ldr::kSelectorAlt, c.selector_alt);
      seg.set_path(ldr::PRINT_PATH, "D:", c.print_dir);
      seg.set_path(ldr::ENTRY_PATH, "C:", "\\TAMBO\\");
    };
    testsupport::RuntimeFixture fx(o);
    fp::Formpad pad(fx.runtime());
    pad.st.report_name = c.report;
    EXPECT_EQ(fp::hand_over(pad, c.key), c.message);
    EXPECT_EQ(fx.loader().next_command(), c.next);
    EXPECT_EQ(fx.loader().return_command(), c.ret);
  }
}

}  // namespace
