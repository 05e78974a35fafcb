/*
 * Hands out scratch texts by moving one offset up through a single block, so texts must be given
 * back last first.
 */
#include "formpad/buffer_pool.h"

#include <cstdio>

namespace fp {

char* BufferPool::get_buf(size_t size) {
  if (size > bytes_free()) {
    char text[96];
    std::snprintf(text, sizeof text, "\a\r\nBuffer allocation error.\r\nget_buf()=%u, size=%d\n",
                  static_cast<unsigned>(bytes_free()), static_cast<int>(size));
    if (on_exhausted) on_exhausted(text);
    return nullptr;
  }
  char* t = reinterpret_cast<char*>(base_ + free_);
  if (size > 0) t[0] = '\0';
  free_ += size;
  return t;
}

void BufferPool::release(char* text) {
  auto* p = reinterpret_cast<uint8_t*>(text);
  // A pointer outside the part handed out, null included, changes nothing.
  if (p >= base_ && p < base_ + free_) free_ = static_cast<size_t>(p - base_);
}

}  // namespace fp
