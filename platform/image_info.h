// What a picture file's first bytes say: its kind, size in pixels and, for a
// JPEG, the EXIF orientation. A pure core: bytes in, facts out.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace plat {

enum class ImageKind : uint8_t { kJpeg, kPng };

struct ImageInfo {
  ImageKind kind = ImageKind::kJpeg;
  int width = 0, height = 0;  // as stored, before the orientation turns it
  int components = 0;         // JPEG: 1 grey, 3 colour, 4 CMYK
  int orientation = 1;        // EXIF 1-8 (1: as stored)
  // The size on the page: width and height swapped for orientations 5-8.
  int shown_width() const { return orientation >= 5 ? height : width; }
  int shown_height() const { return orientation >= 5 ? width : height; }
};

// The facts of a JPEG (baseline or progressive) or PNG file; none when the
// bytes are neither, or are cut short before the size.
std::optional<ImageInfo> image_info(std::string_view bytes);

}  // namespace plat
