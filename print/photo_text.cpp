// The photo text file: 135 numbered lines for one photo page.
#include <cstdio>

#include "platform/dos.h"
#include "print/work_file.h"

namespace wrk {

int write_photo_file(std::string_view dos_path, const form::FormDef& def, int photo_screen) {
  std::FILE* f = dos::fopen(dos_path, "w");
  if (!f) return 0;
  bool write_failed = write_lines(f, photo_file_lines(def, photo_screen)) == 0;
  bool close_failed = std::fclose(f) != 0;
  // A stream that failed to write is not a written file, even if it closes.
  return (write_failed || close_failed) ? 0 : 1;
}

}  // namespace wrk
