// The photo text file: 135 numbered lines for one photo page.
#include "print/pages/work_file.h"

namespace wrk {

bool write_photo_file(std::string_view dos_path, const form::FormDef& def, int photo_screen) {
  return save_lines(dos_path, photo_file_lines(def, photo_screen));
}

}  // namespace wrk
