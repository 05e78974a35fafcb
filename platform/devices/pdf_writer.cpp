// The sheets of the PDF device drawn with cairo: the thin shell around the
// layout of platform/printed_pages.h.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/cp437.h"
#include "platform/fd.h"
#include "platform/image_info.h"
#include "platform/pdf_device.h"
#include "platform/printed_pages.h"

namespace plat {

namespace {

constexpr double kBaseline = 7;  // from the top of a grid line
constexpr const char* kCreator = "VANTEX";

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct ReadClosure {
  std::string_view bytes;
  size_t at = 0;
};
cairo_status_t read_from(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<ReadClosure*>(closure);
  if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

std::string utf8(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) append_cp437_utf8(out, c);
  return out;
}

// A picture ready to draw: a surface of its stored size (for a JPEG, its
// file as the surface's own data, embedded as it is) and its orientation.
struct Picture {
  cairo_surface_t* surface = nullptr;
  ImageInfo info;
  bool stretched = false;  // a one-pixel surface standing for the whole picture
  ~Picture() {
    if (surface) cairo_surface_destroy(surface);
  }
};

// The files of a run's image commands, read once each; the JPEG files
// (after any shrinking) are kept for the size reckoning of the e-mail size.
struct Pictures {
  ImageFiles& files;
  std::map<std::string, std::string> jpegs;                 // DOS path -> the JPEG bytes to embed
  std::map<std::string, int> turns;                         // DOS path -> the orientation of the file as it was
  std::map<std::string, std::pair<double, double>> frames;  // DOS path -> its largest frame, stored way round
  std::map<std::string, std::unique_ptr<Picture>> loaded;

  Picture* get(const std::string& path) {
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second.get();
    auto p = std::make_unique<Picture>();
    if (!load(path, *p)) p.reset();
    return loaded.emplace(path, std::move(p)).first->second.get();
  }

  bool load(const std::string& path, Picture& p) {
    std::optional<std::string> bytes;
    if (auto j = jpegs.find(path); j != jpegs.end())
      bytes = j->second;
    else
      bytes = files.read(path);
    if (!bytes) return false;
    const auto info = image_info(*bytes);
    if (!info) return false;
    p.info = *info;
    // A shrunk photo has lost its EXIF block: the file's own orientation holds.
    if (auto t = turns.find(path); t != turns.end())
      p.info.orientation = t->second;
    else
      turns.emplace(path, info->orientation);
    if (info->kind == ImageKind::kPng) {
      ReadClosure rc{*bytes};
      p.surface = cairo_image_surface_create_from_png_stream(read_from, &rc);
    } else {
      // The pixels are never drawn: the PDF takes the JPEG file itself, so
      // the surface is one pixel that the drawing stretches over the photo.
      p.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
      p.stretched = true;
      if (cairo_surface_status(p.surface) == CAIRO_STATUS_SUCCESS) {
        auto* data = static_cast<unsigned char*>(std::malloc(bytes->size()));
        if (data) {
          std::memcpy(data, bytes->data(), bytes->size());
          if (cairo_surface_set_mime_data(p.surface, CAIRO_MIME_TYPE_JPEG, data, bytes->size(), std::free, data) !=
              CAIRO_STATUS_SUCCESS)
            std::free(data);
        }
      }
      jpegs.emplace(path, std::move(*bytes));
    }
    if (cairo_surface_status(p.surface) != CAIRO_STATUS_SUCCESS) return false;
    return true;
  }
};

void select_face(cairo_t* cr, Face f, double size) {
  const char* family = "DejaVu Sans Mono";
  cairo_font_slant_t slant = CAIRO_FONT_SLANT_NORMAL;
  cairo_font_weight_t weight = CAIRO_FONT_WEIGHT_NORMAL;
  switch (f) {
    case Face::kMono: break;
    case Face::kSans: family = "DejaVu Sans"; break;
    case Face::kSansBold: family = "DejaVu Sans", weight = CAIRO_FONT_WEIGHT_BOLD; break;
    case Face::kSerif: family = "DejaVu Serif"; break;
    case Face::kSerifBold: family = "DejaVu Serif", weight = CAIRO_FONT_WEIGHT_BOLD; break;
    case Face::kSerifItalic: family = "DejaVu Serif", slant = CAIRO_FONT_SLANT_ITALIC; break;
  }
  cairo_select_font_face(cr, family, slant, weight);
  cairo_set_font_size(cr, size);
}

void show_text(cairo_t* cr, double x, double y, char align, const std::string& text) {
  if (align != 'l') {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    x -= align == 'r' ? ext.x_advance : ext.x_advance / 2;
  }
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// A picture that cannot be shown: its frame with the file name inside.
void missing_picture(cairo_t* cr, const DrawOp& op) {
  cairo_save(cr);
  cairo_set_line_width(cr, 0.5);
  cairo_rectangle(cr, op.x, op.y, op.x2, op.y2);
  cairo_stroke_preserve(cr);
  cairo_clip(cr);
  select_face(cr, Face::kSans, 8);
  show_text(cr, op.x + op.x2 / 2, op.y + op.y2 / 2, 'c', utf8(op.text));
  cairo_restore(cr);
}

// The picture fitted into the box keeping its proportions, centred, turned
// as its orientation says.
void draw_picture(cairo_t* cr, const DrawOp& op, const Picture& p) {
  const double w = p.info.width, h = p.info.height;
  const double scale = std::min(op.x2 / p.info.shown_width(), op.y2 / p.info.shown_height());
  // Stored image coordinates (from its centre) to shown ones.
  static constexpr double kTurn[9][4] = {
      {1, 0, 0, 1}, {1, 0, 0, 1},  {-1, 0, 0, 1},  {-1, 0, 0, -1}, {1, 0, 0, -1},
      {0, 1, 1, 0}, {0, 1, -1, 0}, {0, -1, -1, 0}, {0, -1, 1, 0},
  };
  const auto& t = kTurn[p.info.orientation];
  cairo_matrix_t turn;
  cairo_matrix_init(&turn, t[0], t[1], t[2], t[3], 0, 0);
  cairo_save(cr);
  cairo_translate(cr, op.x + op.x2 / 2, op.y + op.y2 / 2);
  cairo_scale(cr, scale, scale);
  cairo_transform(cr, &turn);
  cairo_translate(cr, -w / 2, -h / 2);
  if (p.stretched) cairo_scale(cr, w, h);
  cairo_set_source_surface(cr, p.surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, p.stretched ? 1 : w, p.stretched ? 1 : h);
  cairo_fill(cr);
  cairo_restore(cr);
}

void draw_op(cairo_t* cr, const DrawOp& op, Pictures& pictures) {
  switch (op.kind) {
    case DrawKind::kLine:
      cairo_set_line_width(cr, op.value);
      cairo_move_to(cr, op.x, op.y);
      cairo_line_to(cr, op.x2, op.y2);
      cairo_stroke(cr);
      break;
    case DrawKind::kBox:
      cairo_set_line_width(cr, op.value);
      cairo_rectangle(cr, op.x, op.y, op.x2, op.y2);
      cairo_stroke(cr);
      break;
    case DrawKind::kFill:
      cairo_set_source_rgb(cr, op.value, op.value, op.value);
      cairo_rectangle(cr, op.x, op.y, op.x2, op.y2);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      break;
    case DrawKind::kText:
      select_face(cr, op.face, op.size);
      show_text(cr, op.x, op.y, op.align, utf8(op.text));
      break;
    case DrawKind::kImage:
      if (const Picture* p = pictures.get(op.text)) {
        draw_picture(cr, op, *p);
        auto& f = pictures.frames[op.text];
        const bool across = p->info.orientation >= 5;
        f.first = std::max(f.first, across ? op.y2 : op.x2);
        f.second = std::max(f.second, across ? op.x2 : op.y2);
      } else
        missing_picture(cr, op);
      break;
  }
}

// The grid text of a sheet: each run of characters placed at its own
// column, so that blanks never depend on the font.
void draw_grid(cairo_t* cr, const PrintedPage& page, double mono_size) {
  select_face(cr, Face::kMono, mono_size);
  for (size_t i = 0; i < page.lines.size(); ++i) {
    const std::string& line = page.lines[i];
    size_t pos = 0;
    while (pos < line.size()) {
      const size_t start = line.find_first_not_of(' ', pos);
      if (start == std::string::npos) break;
      size_t end = line.find(' ', start);
      if (end == std::string::npos) end = line.size();
      cairo_move_to(cr, kGridLeft + kGridColumn * static_cast<double>(start),
                    kGridTop + kGridLine * static_cast<double>(i) + kBaseline);
      cairo_show_text(cr, utf8(std::string_view(line).substr(start, end - start)).c_str());
      pos = end;
    }
  }
}

PdfResult draw(const PrintedDocument& doc, const PdfJob& job, Pictures& pictures, std::string& pdf) {
  PdfResult result;
  pdf.clear();
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, kSheetWidth, kSheetHeight);
  const std::string title = utf8(doc.info.title.empty() ? job.title : doc.info.title);
  if (!title.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  if (!doc.info.subject.empty())
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, utf8(doc.info.subject).c_str());
  if (!doc.info.author.empty())
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, utf8(doc.info.author).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                 doc.info.creator.empty() ? kCreator : utf8(doc.info.creator).c_str());
  if (!job.created.empty())
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, job.created.c_str());
  cairo_t* cr = cairo_create(surface);
  // The grid's font is scaled so that one character is exactly one column wide.
  select_face(cr, Face::kMono, 10);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, "M", &ext);
  const double mono_size = ext.x_advance > 0 ? 10 * kGridColumn / ext.x_advance : 10;
  cairo_set_source_rgb(cr, 0, 0, 0);
  const std::vector<PrintedPage> one(1);
  const std::vector<PrintedPage>& pages = doc.pages.empty() ? one : doc.pages;
  for (const PrintedPage& page : pages) {
    // Drawing first, the grid's text over it.
    for (const DrawOp& op : page.ops) draw_op(cr, op, pictures);
    draw_grid(cr, page, mono_size);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  pictures.loaded.clear();
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    result.why = cairo_status_to_string(status);
    return result;
  }
  result.ok = true;
  result.pages = static_cast<int>(pages.size());
  return result;
}

}  // namespace

PdfResult render_pdf(std::string_view run_bytes, const PdfJob& job, ImageFiles& images, std::string& pdf) {
  const PrintedDocument doc = lay_out_document(run_bytes);
  Pictures pictures{images, {}, {}, {}, {}};
  PdfResult r = draw(doc, job, pictures, pdf);
  // Over the e-mail size: the photos are made smaller in proportion to their
  // share of the file, and the document drawn again.
  for (int round = 0; r.ok && job.size_limit && pdf.size() > job.size_limit && round < 4; ++round) {
    size_t photos = 0;
    for (const auto& [path, bytes] : pictures.jpegs) photos += bytes.size();
    if (photos == 0) break;
    const double rest = static_cast<double>(pdf.size() - std::min(photos, pdf.size()));
    const double room = static_cast<double>(job.size_limit) * 0.97 - rest;
    const double share = std::min(0.8, std::max(room, 1.0) / static_cast<double>(photos));
    for (auto& [path, bytes] : pictures.jpegs) {
      const size_t target = static_cast<size_t>(static_cast<double>(bytes.size()) * share);
      // 200 pixels an inch of its largest frame are kept where the size allows.
      const auto frame = pictures.frames[path];
      const int need_w = static_cast<int>(frame.first * 200 / 72), need_h = static_cast<int>(frame.second * 200 / 72);
      if (auto smaller = shrink_jpeg(bytes, target, need_w, need_h); smaller && smaller->size() < bytes.size())
        bytes = std::move(*smaller);
    }
    r = draw(doc, job, pictures, pdf);
  }
  // No cairo object is left: its font caches (and fontconfig's) go too, so
  // that a long-running program keeps nothing of a print it made once.
  cairo_debug_reset_static_data();
  FcFini();
  return r;
}

PdfResult write_pdf_file(std::string_view run_bytes, const PdfJob& job, ImageFiles& images,
                         const std::string& host_path) {
  std::string pdf;
  PdfResult r = render_pdf(run_bytes, job, images, pdf);
  if (!r.ok) return r;
  UniqueFd fd(::open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd.valid() || write_all(fd.get(), pdf.data(), pdf.size()) != pdf.size() || !fd.close()) {
    r.ok = false;
    r.why = std::strerror(errno);
  }
  return r;
}

}  // namespace plat
