// The PDF device: the bytes of one print run in, one PDF document out. The
// bytes are laid out as platform/printed_pages.h says (text in the grid of
// cells, drawing commands, document information); the pages are US Letter.
// The device knows nothing of the print program: what it needs comes in
// through PdfJob and ImageFiles, so that it can run in a program of its own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Where the files of "image" commands are read (their paths are DOS paths).
class ImageFiles {
 public:
  virtual ~ImageFiles() = default;
  // The whole file; none when it cannot be read.
  virtual std::optional<std::string> read(const std::string& dos_path) = 0;
};

struct PdfJob {
  std::string title;        // document title when the run names none ("meta title")
  std::string created;      // creation date, "YYYY-MM-DDTHH:MM:SSZ"
  uint64_t size_limit = 0;  // e-mail size in bytes: photos are made smaller to stay under it; 0 none
};

struct PdfResult {
  bool ok = false;
  int pages = 0;
  std::string why;  // when not ok
};

// The PDF of a run's bytes into pdf. A run that printed nothing still gives
// a valid document: one empty sheet.
[[nodiscard]] PdfResult render_pdf(std::string_view run_bytes, const PdfJob& job, ImageFiles& images, std::string& pdf);
// The same, written to a host file (replacing it).
[[nodiscard]] PdfResult write_pdf_file(std::string_view run_bytes, const PdfJob& job, ImageFiles& images,
                                       const std::string& host_path);

// A JPEG made smaller until it takes at most target bytes, or as small as it
// gets: first fewer pixels (a half, a quarter, an eighth) as long as it
// keeps at least min_width x min_height, then lower quality, then fewer
// pixels still. None when it cannot be decoded.
std::optional<std::string> shrink_jpeg(std::string_view jpeg, size_t target, int min_width = 0, int min_height = 0);

}  // namespace plat
