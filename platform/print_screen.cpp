// The BIOS Print Screen service: the screen's text, line by line, to PRN.
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace plat {

std::string print_screen_text(const VideoMemory& v) {
  std::string out;
  out.reserve(kScreenRows * (kScreenCols + 2));
  for (int r = 0; r < kScreenRows; ++r) {
    int end = kScreenCols;
    // Blanks and empty cells at the end of a line are not sent.
    while (end > 0 && (v.ch(r, end - 1) == ' ' || v.ch(r, end - 1) == 0)) --end;
    for (int c = 0; c < end; ++c) {
      uint8_t ch = v.ch(r, c);
      out += static_cast<char>(ch == 0 ? ' ' : ch);
    }
    out += "\r\n";
  }
  return out;
}

void print_screen_service() {
  std::string text = print_screen_text(machine().video);
  // The printer may be missing or refuse: the BIOS service just gives up.
  Stream f(dos::fopen("PRN", "wb"));
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f.get());
  (void)f.close();
  // The critical-error handler may have ended the program inside stdio.
  end_if_held();
}

}  // namespace plat
