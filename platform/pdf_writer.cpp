// The sheets of the PDF device drawn with cairo.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/fd.h"
#include "platform/printed_pages.h"

namespace plat {

namespace {

constexpr double kPageWidth = 612;   // US Letter in points
constexpr double kPageHeight = 792;
constexpr double kLeft = 18;         // quarter inch
constexpr double kColumn = 72.0 / 16.67;
constexpr double kLine = 72.0 / 8;
constexpr double kBaseline = 7;      // from the top of a line
constexpr const char* kFont = "DejaVu Sans Mono";
constexpr const char* kCreated = "2000-01-01T00:00:00Z";

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool draw(const std::vector<PrintedPage>& pages, std::string& pdf, std::string& why) {
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, kPageWidth, kPageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, kCreated);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "VANTEX");
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Scale the font so that one character is exactly one column wide.
  cairo_set_font_size(cr, 10);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, "M", &ext);
  if (ext.x_advance > 0) cairo_set_font_size(cr, 10 * kColumn / ext.x_advance);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const PrintedPage& page : pages) {
    for (size_t i = 0; i < page.lines.size(); ++i) {
      const std::string& line = page.lines[i];
      // Each run of characters is placed at its own column, so that blanks
      // never depend on the font.
      size_t pos = 0;
      while (pos < line.size()) {
        size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        std::string text;
        for (size_t k = start; k < end; ++k) append_cp437_utf8(text, static_cast<uint8_t>(line[k]));
        cairo_move_to(cr, kLeft + kColumn * static_cast<double>(start), kLine * static_cast<double>(i) + kBaseline);
        cairo_show_text(cr, text.c_str());
        pos = end;
      }
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // No cairo object is left: its font caches (and fontconfig's) go too, so
  // that a long-running program keeps nothing of a print it made once.
  cairo_debug_reset_static_data();
  FcFini();
  if (status != CAIRO_STATUS_SUCCESS) {
    why = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace

bool write_pdf(const std::vector<PrintedPage>& pages, const std::string& host_path, std::string& why) {
  std::string pdf;
  // A run that printed nothing still gives a valid file: one empty sheet.
  std::vector<PrintedPage> one(1);
  if (!draw(pages.empty() ? one : pages, pdf, why)) return false;
  UniqueFd fd(::open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd.valid() || write_all(fd.get(), pdf.data(), pdf.size()) != pdf.size() || !fd.close()) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace plat
