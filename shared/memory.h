// The guarded allocator: every allocation of both programs goes through it;
// running out of memory saves the report (formpad) and ends with code 8.
// The heap has a fixed capacity, like the 16-bit near heap it stands for, so
// that "bytes free" is a real figure and exhaustion can be tested.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace mem {

// One entry of the heap as a heap walk sees it.
struct HeapEntry {
  const void* address = nullptr;
  size_t size = 0;
  bool used = true;
};

class Heap {
 public:
  explicit Heap(size_t capacity = 60000) : capacity_(capacity) {}
  // Returns the block or nullptr (no emergency handling; see sys::Runtime::allocate).
  void* try_allocate(size_t size);
  void release(void* p);
  size_t free_bytes() const { return used_ >= capacity_ ? 0 : capacity_ - used_; }
  size_t used_bytes() const { return used_; }
  size_t capacity() const { return capacity_; }
  void set_capacity(size_t c) { capacity_ = c; }
  size_t block_count() const { return blocks_.size(); }
  // Every block in address order (the diagnostics' heap walk). The heap
  // keeps no free entries of its own: every entry is in use.
  std::vector<HeapEntry> walk() const;
  ~Heap();

 private:
  size_t capacity_;
  size_t used_ = 0;
  std::unordered_map<void*, size_t> blocks_;
};

}  // namespace mem
