#include "formpad/screens/version_screen.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formpad/screens/screen_support.h"

namespace fp {

namespace {

int program_data_marker = 0;

// Figures of a 16-bit memory model, taken from what this process has: the
// heap's free bytes, the stack room left under its limit, the data end and
// the free physical memory; "segments" are the paragraph numbers of a data
// and a code address.
struct MemoryFigures {
  unsigned heap_free = 0;
  unsigned stack_free = 0;
  unsigned data_end = 0;
  long system_free = 0;
  unsigned ds = 0;
  unsigned cs = 0;
};

MemoryFigures memory_figures(sys::Runtime& rt) {
  MemoryFigures m;
  m.heap_free = static_cast<unsigned>(rt.heap.free_bytes() & 0xFFFF);
  rlimit lim{};
  unsigned stack_room = 0xFFFF;
  if (getrlimit(RLIMIT_STACK, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < 0xFFFF)
    stack_room = static_cast<unsigned>(lim.rlim_cur);
  m.stack_free = stack_room;
  m.data_end = static_cast<unsigned>(reinterpret_cast<uintptr_t>(&program_data_marker) & 0xFFFF);
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  m.system_free = pages > 0 && page_size > 0 ? pages * page_size : 0;
  m.ds = static_cast<unsigned>((reinterpret_cast<uintptr_t>(&program_data_marker) >> 4) & 0xFFFF);
  m.cs = static_cast<unsigned>((reinterpret_cast<uintptr_t>(&version_screen) >> 4) & 0xFFFF);
  return m;
}

}  // namespace

void version_screen(sys::Runtime& rt) {
  scr::Screen& scr = rt.screen;
  scr.clear_screen(colour::kBlank);
  scr.set_cursor(0, 0);
  const MemoryFigures m = memory_figures(rt);
  const std::vector<std::string> lines = {
      "Form: ERC CONDOMINIUM ADDENDUM",
      "Compile version: " + rt.module.compile_version(),
      std::string("Release version: ") + rt.module.release_version,
      "",
      "Heap: ",
      "_memavl()=" + std::to_string(m.heap_free) + " ",
      "stackavail()=" + std::to_string(m.stack_free) + " ",
      "sbrk(0)=" + std::to_string(m.data_end),
      "",
      "Free system memory: " + std::to_string(m.system_free) + "   ",
      "ds=" + std::to_string(m.ds) + " ",
      "cs=" + std::to_string(m.cs),
  };
  // Each line of the text starts a row of its own, as the console prints it.
  for (size_t row = 0; row < lines.size(); ++row) scr.put_text(static_cast<int>(row), 0, lines[row], colour::kBlank);
  scr.set_cursor(static_cast<int>(lines.size()) - 1, static_cast<int>(lines.back().size()));
  rt.kb.get_key();
  scr.clear_screen(colour::kBlank);
}

}  // namespace fp
