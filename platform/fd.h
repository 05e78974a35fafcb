// Descriptors: an owner that closes one exactly once on every way out of a
// function, and the one whole write.
#pragma once
#include <unistd.h>

#include <cstddef>

namespace plat {

// Owns an open descriptor (-1: none) and closes it with Close.
template <int (*Close)(int)>
class Owned {
 public:
  Owned() = default;
  explicit Owned(int fd) : fd_(fd) {}
  ~Owned() { reset(); }
  Owned(Owned&& o) noexcept : fd_(o.release()) {}
  Owned& operator=(Owned&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held (if any) and takes fd.
  void reset(int fd = -1) {
    if (fd_ >= 0) Close(fd_);
    fd_ = fd;
  }
  // Closes now; false when the close reported an error.
  [[nodiscard]] bool close() {
    const int fd = release();
    return fd < 0 || Close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

inline int close_descriptor(int fd) { return ::close(fd); }
using UniqueFd = Owned<close_descriptor>;

// A write lock on the one byte at offset of fd's file, taken without
// waiting. It is an open file description lock: it goes with the
// descriptor (and with the process, a kill included), and a second
// descriptor of the same process is refused it like any other.
// shared: a read lock, which other read locks do not refuse.
enum class LockTry { kTaken, kHeldElsewhere, kUnsupported };
[[nodiscard]] LockTry try_lock_byte(int fd, off_t offset, bool shared = false);
// Whether another open file description holds a lock on that byte.
[[nodiscard]] bool byte_locked_elsewhere(int fd, off_t offset);

// Writes n bytes, going on after short writes and interruptions by a signal.
// Returns the bytes written: n, or fewer with errno telling why write()
// stopped (EIO when it wrote nothing). Async-signal-safe.
size_t write_all(int fd, const void* data, size_t n);

}  // namespace plat
