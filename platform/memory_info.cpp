/*
 * Turns the system's count of free pages and the calling thread's stack bounds into byte counts.
 */
#include "platform/memory_info.h"

#include <pthread.h>
#include <unistd.h>

namespace plat {

int64_t free_system_memory() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages < 0 || size < 0) return -1;
  return static_cast<int64_t>(pages) * size;
}

uint64_t stack_available() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* base = nullptr;
  size_t size = 0;
  const int rc = pthread_attr_getstack(&attr, &base, &size);
  pthread_attr_destroy(&attr);
  if (rc != 0 || base == nullptr) return 0;
  const char here = 0;
  const auto low = reinterpret_cast<uintptr_t>(base);
  const auto at = reinterpret_cast<uintptr_t>(&here);
  // The stack grows down towards low: with low 0x1000 and the local at 0x1800, 0x800 bytes are
  // left.
  return at > low && at - low <= size ? at - low : 0;
}

}  // namespace plat
