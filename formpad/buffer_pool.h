// The buffer pool: scratch texts for the field rules, handed out from the
// 4096-byte work buffer. Releasing a text also releases every text handed
// out after it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fp {

class BufferPool {
 public:
  BufferPool() = default;
  void attach(uint8_t* base, size_t size) {
    base_ = base;
    size_ = size;
    free_ = 0;
  }
  // Called when a request does not fit: saves the report and ends the
  // program (code 8) with the message it is given. Must not return.
  std::function<void(const std::string& message)> on_exhausted;

  char* get_buf(size_t size);
  void release(char* text);
  void reset() { free_ = 0; }
  size_t bytes_free() const { return size_ - free_; }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  size_t free_ = 0;
};

}  // namespace fp
