// Smaller JPEG photos for the PDF device's e-mail size, with libjpeg: the
// photo decoded at a half, a quarter or an eighth of its size (libjpeg's
// own fast scaling) and encoded again.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "platform/image_info.h"
#include "platform/pdf_device.h"

namespace plat {

namespace {

struct ErrorTrap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void on_error(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorTrap*>(c->err)->jump, 1); }
void no_message(j_common_ptr) {}

// The error manager of a (de)compression that leaves by longjmp, quietly.
jpeg_error_mgr* trap_errors(ErrorTrap& trap) {
  jpeg_error_mgr* mgr = jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = on_error;
  trap.mgr.output_message = no_message;
  return mgr;
}

// Pixels of the photo at 1/scale (malloc'd, freed by the caller); false
// when it cannot be decoded. Only plain locals: libjpeg leaves by longjmp.
bool decode(const unsigned char* data, size_t n, int scale, unsigned char** pixels, int* width, int* height,
            int* components) {
  jpeg_decompress_struct d;
  ErrorTrap trap;
  d.err = trap_errors(trap);
  unsigned char* volatile buf = nullptr;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&d);
    std::free(buf);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, const_cast<unsigned char*>(data), static_cast<unsigned long>(n));
  jpeg_read_header(&d, TRUE);
  if (d.num_components != 1 && d.num_components != 3) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  d.scale_num = 1;
  d.scale_denom = static_cast<unsigned int>(scale);
  d.out_color_space = d.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&d);
  const size_t stride = static_cast<size_t>(d.output_width) * static_cast<size_t>(d.output_components);
  buf = static_cast<unsigned char*>(std::malloc(stride * d.output_height));
  if (!buf) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = buf + static_cast<size_t>(d.output_scanline) * stride;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  *width = static_cast<int>(d.output_width);
  *height = static_cast<int>(d.output_height);
  *components = d.output_components;
  jpeg_destroy_decompress(&d);
  *pixels = buf;
  return true;
}

bool encode(const unsigned char* pixels, int width, int height, int components, int quality, std::string& out) {
  jpeg_compress_struct c;
  ErrorTrap trap;
  c.err = trap_errors(trap);
  unsigned char* volatile mem = nullptr;
  unsigned long size = 0;
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&c);
    std::free(mem);
    return false;
  }
  jpeg_create_compress(&c);
  unsigned char* dest = nullptr;
  jpeg_mem_dest(&c, &dest, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(pixels) + static_cast<size_t>(c.next_scanline) * stride;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  mem = dest;
  out.assign(reinterpret_cast<const char*>(dest), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return true;
}

}  // namespace

std::optional<std::string> shrink_jpeg(std::string_view jpeg, size_t target, int min_width, int min_height) {
  std::optional<std::string> best;
  const auto info = image_info(jpeg);
  if (!info || info->kind != ImageKind::kJpeg) return best;
  // The fewest pixels that still keep what the frame needs.
  int first = 1;
  while (first < 8 && info->width / (first * 2) >= min_width && info->height / (first * 2) >= min_height) first *= 2;
  for (int scale = first; scale <= 8; scale *= 2) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0, comps = 0;
    if (!decode(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), scale, &pixels, &w, &h, &comps))
      return best;
    for (int quality : {85, 70, 55}) {
      std::string out;
      if (!encode(pixels, w, h, comps, quality, out)) continue;
      if (!best || out.size() < best->size()) best = std::move(out);
      if (best->size() <= target) break;
    }
    std::free(pixels);
    if (best && best->size() <= target) break;
  }
  return best;
}

}  // namespace plat
