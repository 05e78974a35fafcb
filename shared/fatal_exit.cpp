// The guarded allocator with its emergency save, and the fatal exit.
#include <cstdio>
#include <string>

#include "platform/machine.h"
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
  const std::string prompt = "Error writing " + path + ":  A=Abort/R=Retry ";
  rt.screen.put_text(23, 4, prompt, kMessageColour);
  // The prompt ends with a backspace: the cursor waits on its last blank.
  rt.screen.set_cursor(23, 4 + static_cast<int>(prompt.size()) - 1);
  const uint16_t k = rt.kb.get_key_from_set("AR\r", true);
  rt.screen.put_text(23, 2, std::string(76, ' '), kClearColour);
  return k != 'A';
}

void Runtime::fatal_exit(int code, const std::string& message) {
  if (hooks.exit_routine) {
    hooks.exit_routine(code, message);
  } else {
    common_exit_screen(*this, code, message);
  }
  // An exit routine that came back still ends the program.
  plat::machine_exit(code);
}

void* Runtime::allocate(size_t size) {
  if (void* p = heap.try_allocate(size)) return p;

  char msg[128];
  std::snprintf(msg, sizeof msg, "\a\r\nMemory allocation error.\r\nmalloc()=%u, size=%d\n", 0u,
                static_cast<int>(size));

  if (hooks.loop_active && *hooks.loop_active && hooks.save_report) {
    if (hooks.pre_save) hooks.pre_save();
    std::string path;
    while (!hooks.save_report(path)) {
      if (!write_error_prompt(*this, path)) break;
    }
  }
  fatal_exit(8, msg);
}

}  // namespace sys
