// Byte-level report files built by the tests, independent of the code under
// test: header fields, Ctrl-Z, values and the checksum are laid out by hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace reportbytes {

inline uint8_t checksum_of(const std::vector<std::string>& values) {
  int counter = 0;
  for (const std::string& v : values) {
    for (unsigned char c : v) counter = (counter + static_cast<signed char>(c) % 8) & 0xFF;
  }
  return static_cast<uint8_t>(counter % 255);
}

struct FileCase {
  uint8_t version = 5;
  std::vector<std::string> values;  // one per field of that version
  int checksum = -1;                // -1: the right one
  bool ctrl_z = true;
  int16_t client_no = 0, appr_no = 0, rappr_no = 0;
  uint8_t resume[3] = {0, 0, 0};
  std::string stateline;
  std::string tag = std::string("ECA:\0", 5);
};

inline std::string header_of(const FileCase& s) {
  std::string h(128, '\0');
  h.replace(0, s.tag.size(), s.tag);
  h[6] = static_cast<char>(s.version);
  auto put16 = [&h](int off, int16_t v) {
    h[off] = static_cast<char>(v & 0xFF);
    h[off + 1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
  };
  put16(12, s.client_no);
  put16(14, s.appr_no);
  put16(16, s.rappr_no);
  for (int i = 0; i < 3; ++i) h[18 + i] = static_cast<char>(s.resume[i]);
  h.replace(33, s.stateline.size(), s.stateline);
  h[127] = static_cast<char>(s.checksum >= 0 ? s.checksum : checksum_of(s.values));
  return h;
}

inline std::string file_of(const FileCase& s) {
  std::string out = header_of(s);
  if (s.ctrl_z) out.push_back('\x1A');
  for (const std::string& v : s.values) {
    out += v;
    out.push_back('\0');
  }
  return out;
}

// Values of a file of n fields: field i holds "v<i>" (short enough for every width).
inline std::vector<std::string> numbered_values(int n, const char* prefix = "v") {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

}  // namespace reportbytes
