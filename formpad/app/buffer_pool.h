// The buffer pool: scratch texts for the field rules, handed out from the
// 4096-byte work buffer. Releasing a text also releases every text handed
// out after it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fp {

struct Formpad;

class BufferPool {
 public:
  BufferPool() = default;
  void attach(uint8_t* base, size_t size) {
    base_ = base;
    size_ = size;
    free_ = 0;
  }
  bool attached_to(const uint8_t* base) const { return base_ != nullptr && base_ == base; }
  // Called when a request does not fit: saves the report and ends the
  // program (code 8) with the message it is given. Must not return.
  std::function<void(const std::string& message)> on_exhausted;

  // An empty text of size bytes at the free position. A request larger than
  // the bytes still free goes to on_exhausted; nullptr only when that came
  // back (or is not set).
  char* get_buf(size_t size);
  // Moves the free position back to text when it was handed out here.
  void release(char* text);
  void reset() { free_ = 0; }
  size_t bytes_free() const { return size_ - free_; }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  size_t free_ = 0;
};

// Makes the runtime's work buffer formpad's pool: an exhausted pool saves the
// report and the addendum file, then ends through the exit routine with code
// 8 and "Buffer allocation error.".
void install_buffer_pool(Formpad& fp);

}  // namespace fp
