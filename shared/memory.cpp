// The heap behind the guarded allocator: a fixed capacity, as the program's
// near heap had, so that running out can happen and be tested.
#include "shared/memory.h"

#include <cstdlib>

namespace mem {

void* Heap::try_allocate(size_t size) {
  if (size > capacity_ || used_ > capacity_ - size) return nullptr;
  // Zeroed, so that a block never shows what a freed one held.
  void* p = std::calloc(1, size ? size : 1);
  if (!p) return nullptr;
  blocks_[p] = size;
  used_ += size;
  return p;
}

void Heap::release(void* p) {
  auto it = blocks_.find(p);
  if (it == blocks_.end()) return;  // not ours, or already freed
  used_ -= it->second;
  blocks_.erase(it);
  std::free(p);
}

Heap::~Heap() {
  for (auto& [p, size] : blocks_) std::free(p);
}

}  // namespace mem
