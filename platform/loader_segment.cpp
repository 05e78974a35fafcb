/*
 * Backs a 4096-byte block with a host file through mmap, and converts the PSP word pair from and
 * to text. create() and map() both drop the old mapping first and record the file name only on
 * success, so a failure leaves the object empty.
 */
#include "platform/loader_segment.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/session_env.h"

namespace plat {

SharedSegment::~SharedSegment() { unmap(); }

static uint8_t* map_fd(int fd) {
  void* p = mmap(nullptr, kLoaderSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

bool SharedSegment::create(const std::string& host_file) {
  unmap();
  int fd = ::open(host_file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (ftruncate(fd, kLoaderSegmentSize) != 0) {
    ::close(fd);
    return false;
  }
  // The mapping outlives the descriptor, which can be closed at once.
  data_ = map_fd(fd);
  ::close(fd);
  if (data_) file_ = host_file;
  return data_ != nullptr;
}

bool SharedSegment::map(const std::string& host_file) {
  unmap();
  int fd = ::open(host_file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  off_t size = lseek(fd, 0, SEEK_END);
  // Touching a mapped page wholly past the end of the file raises SIGBUS, so a short file is
  // refused, as is a failed lseek (-1).
  if (size < static_cast<off_t>(kLoaderSegmentSize)) {
    ::close(fd);
    return false;
  }
  data_ = map_fd(fd);
  ::close(fd);
  if (data_) file_ = host_file;
  return data_ != nullptr;
}

void SharedSegment::unmap() {
  if (data_) munmap(data_, kLoaderSegmentSize);
  data_ = nullptr;
  file_.clear();
}

PspWords psp_words_from_env() {
  PspWords w;
  const char* s = std::getenv(env::kPspWords);
  unsigned seg = 0, off = 0;
  // %x also takes 12345; without the range test the cast would cut it to 0x2345.
  if (s && std::sscanf(s, "%x:%x", &seg, &off) == 2 && seg <= 0xFFFF && off <= 0xFFFF) {
    w.segment = static_cast<uint16_t>(seg);
    w.offset = static_cast<uint16_t>(off);
  }
  return w;
}

std::string format_psp_words(PspWords w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", w.segment, w.offset);
  return buf;
}

}  // namespace plat
