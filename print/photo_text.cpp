// The photo text file: 135 numbered lines for one photo page.
#include <cstdio>

#include "platform/dos.h"
#include "print/work_file.h"

namespace wrk {

bool write_photo_file(std::string_view dos_path, const form::FormDef& def, int photo_screen) {
  std::FILE* f = dos::fopen(dos_path, "w");
  if (!f) return false;
  const bool written = write_lines(f, photo_file_lines(def, photo_screen));
  const bool closed = std::fclose(f) == 0;
  // A stream that failed to write is not a written file, even if it closes.
  return written && closed;
}

}  // namespace wrk
