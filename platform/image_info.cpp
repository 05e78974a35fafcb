// JPEG markers and PNG header read for size and orientation.
#include "platform/image_info.h"

namespace plat {

namespace {

// Finds a picture's size and orientation from its header bytes, without decoding any pixels.
// image_info() chooses by signature: a PNG has its size at fixed offsets, while jpeg() walks the
// segments up to the frame header and gives EXIF candidates to exif_orientation(). The byte
// readers check no bounds, so lengths are tested before they are called. Broken structure yields
// no result, but unusable EXIF data only means orientation 1.
uint32_t be16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) << 8 | static_cast<uint8_t>(b[at + 1]));
}
uint32_t be32(std::string_view b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

// The orientation tag (0x0112) of an EXIF block ("Exif\0\0" and a TIFF
// header); 1 when there is none or it is out of range.
int exif_orientation(std::string_view e) {
  if (e.size() < 14 || e.substr(0, 6) != std::string_view("Exif\0\0", 6)) return 1;
  // Offsets inside the TIFF data count from its own header, so the six bytes before it are cut
  // off.
  const std::string_view t = e.substr(6);
  const bool little = t.substr(0, 2) == "II";
  if (!little && t.substr(0, 2) != "MM") return 1;
  auto u16 = [&](size_t at) -> uint32_t {
    return little ? static_cast<uint32_t>(static_cast<uint8_t>(t[at]) | static_cast<uint8_t>(t[at + 1]) << 8)
                  : be16(t, at);
  };
  auto u32 = [&](size_t at) -> uint32_t { return little ? u16(at) | u16(at + 2) << 16 : be32(t, at); };
  const uint32_t ifd = u32(4);
  // Comparing ifd first keeps the unsigned subtraction from wrapping.
  if (ifd > t.size() || t.size() - ifd < 2) return 1;
  const uint32_t count = u16(ifd);
  for (uint32_t i = 0; i < count; ++i) {
    // Entries of 12 bytes follow the two-byte count: with ifd 8, entry 2 starts at 34.
    const size_t at = ifd + 2 + static_cast<size_t>(i) * 12;
    if (at + 12 > t.size()) break;
    if (u16(at) != 0x0112) continue;
    const uint32_t v = u16(at + 8);
    return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
  }
  return 1;
}

std::optional<ImageInfo> jpeg(std::string_view b) {
  ImageInfo info;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<uint8_t>(b[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // These markers stand alone, with no length field to read.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const uint32_t len = be16(b, at + 2);
    // The length includes its own two bytes, so anything below 2 would make len - 2 wrap.
    if (len < 2 || at + 2 + len > b.size()) return std::nullopt;
    const std::string_view seg = b.substr(at + 4, len - 2);
    if (marker == 0xE1) {
      const int o = exif_orientation(seg);
      // A later segment without an orientation does not reset one already found.
      if (o != 1 || info.orientation == 1) info.orientation = o;
    }
    // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // Byte 0 is the sample precision; height comes before width.
      if (seg.size() < 6) return std::nullopt;
      info.height = static_cast<int>(be16(seg, 1));
      info.width = static_cast<int>(be16(seg, 3));
      info.components = static_cast<uint8_t>(seg[5]);
      if (info.width == 0 || info.height == 0) return std::nullopt;
      return info;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data before any frame
    at += 2 + len;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageInfo> image_info(std::string_view b) {
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) return jpeg(b);
  if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && b.substr(12, 4) == "IHDR") {
    ImageInfo info;
    info.kind = ImageKind::kPng;
    info.width = static_cast<int>(be32(b, 16));
    info.height = static_cast<int>(be32(b, 20));
    // A size above the int range turns negative in the cast and is refused here with zero.
    if (info.width <= 0 || info.height <= 0) return std::nullopt;
    return info;
  }
  return std::nullopt;
}

}  // namespace plat
