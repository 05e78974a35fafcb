// The loader segment as shared memory: a host file mapped shared, created by
// the loader and mapped by each program at start-up, so that what one program
// writes there the next one sees. Its location reaches a program through the
// environment (TAMBO_SEGMENT, and TAMBO_PSP for the two PSP words).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

inline constexpr size_t kLoaderSegmentSize = 4096;

class SharedSegment {
 public:
  SharedSegment() = default;
  ~SharedSegment();
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  // Creates (or truncates) the file, sized and zero-filled, and maps it.
  bool create(const std::string& host_file);
  // Maps an existing segment file.
  bool map(const std::string& host_file);
  void unmap();

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  bool mapped() const { return data_ != nullptr; }
  const std::string& file() const { return file_; }

 private:
  uint8_t* data_ = nullptr;
  std::string file_;
};

// The PSP words at 0x5C (segment) and 0x5E (offset) as the loader set them.
struct PspWords {
  uint16_t segment = 0;
  uint16_t offset = 0;
};
// Reads TAMBO_PSP ("SSSS:OOOO", hexadecimal); both words 0 when unset or bad.
PspWords psp_words_from_env();
std::string format_psp_words(PspWords w);

}  // namespace plat
