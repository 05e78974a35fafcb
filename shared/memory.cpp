// The heap behind the guarded allocator: a fixed capacity, as the program's
// near heap had, so that running out can happen and be tested.
#include "shared/memory.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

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

std::vector<HeapEntry> Heap::walk() const {
  std::vector<HeapEntry> out;
  out.reserve(blocks_.size());
  for (const auto& [p, size] : blocks_) out.push_back({p, size, true});
  std::sort(out.begin(), out.end(),
            [](const HeapEntry& a, const HeapEntry& b) { return std::less<const void*>()(a.address, b.address); });
  return out;
}

}  // namespace mem
