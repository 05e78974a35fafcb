// The guarded allocator with its emergency save, and the fatal exit.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/safe_replace.h"
#include "platform/video.h"
#include "shared/runtime.h"

namespace sys {

namespace {
constexpr int kMessageColour = 9;
constexpr int kClearColour = 11;
}  // namespace

void common_exit_screen(Runtime& rt, int code, const std::string& message) {
  if (message.empty()) return;
  rt.screen.put_text(23, 0, message, kMessageColour);
  if (code == 0) return;
  rt.screen.put_text(24, 0, "Hit RETURN when ready", kMessageColour);
  while (rt.kb.get_key() != scr::key::kEnter) {
  }
}

bool write_error_prompt(Runtime& rt, const std::string& path) {
  // Rows 23 and 24 as they were (a window's frame may run along them), to be
  // put back when the prompt goes.
  plat::VideoMemory& v = rt.screen.video();
  const size_t from = static_cast<size_t>(23 * plat::kScreenCols * 2);
  std::array<uint8_t, 2 * plat::kScreenCols * 2> rows{};
  std::copy_n(v.bytes.begin() + static_cast<long>(from), rows.size(), rows.begin());
  // Why the save failed, in the system's words, on the row below.
  const std::string reason = dos::last_error_reason();
  const std::string prompt = "Error writing " + path + ":  A=Abort/R=Retry ";
  rt.screen.put_text(23, 4, prompt, kMessageColour);
  if (!reason.empty()) {
    rt.screen.put_text(24, 0, std::string(plat::kScreenCols, ' '), kClearColour);
    rt.screen.put_text(24, 4, reason, kMessageColour);
  }
  // The prompt ends with a backspace: the cursor waits on its last blank.
  rt.screen.set_cursor(23, 4 + static_cast<int>(prompt.size()) - 1);
  const uint16_t k = rt.kb.get_key_from_set("AR\r", true);
  std::copy(rows.begin(), rows.end(), v.bytes.begin() + static_cast<long>(from));
  return k != 'A';
}

void Runtime::fatal_exit(int code, const std::string& message) {
  if (on_exit.exit_routine) {
    on_exit.exit_routine(code, message);
  } else {
    common_exit_screen(*this, code, message);
  }
  // An exit routine that came back still ends the program.
  plat::end_program(code, message);
}

void* Runtime::allocate(size_t size) {
  if (void* p = heap.try_allocate(size)) return p;

  char msg[128];
  std::snprintf(msg, sizeof msg, "\a\r\nMemory allocation error.\r\nmalloc()=%u, size=%d\n", 0u,
                static_cast<int>(size));

  if (on_exit.loop_active && *on_exit.loop_active && on_exit.save_report) {
    if (on_exit.pre_save) on_exit.pre_save();
    std::string path;
    while (!on_exit.save_report(path)) {
      if (!write_error_prompt(*this, path)) break;
    }
  }
  fatal_exit(8, msg);
}

}  // namespace sys
