// The help viewer: full-screen pages of the form's help file.
#include <cstdio>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "shared/keyboard.h"
#include "shared/screen.h"

namespace scr {

namespace {
// A page is 8 bytes and then 4000 bytes of cells: 25 rows of 80, two bytes each.
constexpr long kPageBytes = 4008;
constexpr int kImageOffset = 8;  // bytes 0-7 of a page are not used
}  // namespace

// A file that does not open and a page that cannot be read both ring the bell and fall through to
// the restore at the end. A work_buf passed in must hold at least 4008 bytes.
void Screen::show_help(std::string_view help_file, int page, Keyboard& kb, uint8_t* work_buf) {
  const Rect whole{0, 0, 24, 79};
  save_area(whole);
  hide_cursor();

  plat::Stream file(dos::fopen(help_file, "rb"));
  std::FILE* f = file.get();
  if (!f) {
    plat::ring_bell();
  } else {
    std::vector<uint8_t> own;
    if (!work_buf) {
      own.resize(kPageBytes);
      work_buf = own.data();
    }
    long pages = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
      long size = std::ftell(f);
      // Whole pages only: 9000 bytes count as 2 pages, and the last 984 bytes cannot be reached.
      if (size > 0) pages = size / kPageBytes;
    }
    // A page that does not exist shows the first one.
    if (page < 0 || page >= pages) page = 0;
    for (;;) {
      // With no whole page in the file, page is 0 here and the short read ends the viewer.
      if (std::fseek(f, page * kPageBytes, SEEK_SET) != 0 ||
          std::fread(work_buf, 1, kPageBytes, f) != static_cast<size_t>(kPageBytes)) {
        plat::ring_bell();
        break;
      }
      // Each pass reads the page afresh, so no attribute byte is converted twice.
      for (long i = kImageOffset + 1; i < kPageBytes; i += 2) work_buf[i] = attribute(work_buf[i]);
      const uint8_t* cell = work_buf + kImageOffset;
      for (int row = 0; row < plat::kScreenRows; ++row)
        for (int col = 0; col < plat::kScreenCols; ++col, cell += 2) put_cell(row, col, cell[0], cell[1]);
      uint16_t k = kb.get_key();
      if (k == key::kUp || k == key::kPgUp) {
        if (page > 0) --page;
      } else if (k == key::kDown || k == key::kPgDn) {
        if (page < pages - 1) ++page;
      } else {
        break;
      }
    }
  }

  restore_area(whole);
  block_cursor();
}

}  // namespace scr
