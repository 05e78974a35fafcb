// Streams that close themselves, and the one whole-file read.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Owns an open stream (std::fopen or dos::fopen) and closes it once: by
// close(), which says whether the last writes reached the file, or else when
// it goes out of scope, where a failed close can only be passed over (a
// stream that was only read, or one given up on an error already told).
class Stream {
 public:
  Stream() = default;
  explicit Stream(std::FILE* f) : f_(f) {}
  ~Stream() { reset(); }
  Stream(Stream&& o) noexcept : f_(o.release()) {}
  Stream& operator=(Stream&& o) noexcept {
    if (this != &o) {
      reset();
      f_ = o.release();
    }
    return *this;
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  std::FILE* get() const { return f_; }
  explicit operator bool() const { return f_ != nullptr; }
  // Gives the stream up without closing it.
  std::FILE* release() {
    std::FILE* f = f_;
    f_ = nullptr;
    return f;
  }
  // Closes the stream now, passing over a failed close (as the destructor).
  void reset() {
    if (std::FILE* f = release()) std::fclose(f);
  }
  // Closes now: false when a write error was left on the stream or the
  // close itself failed (errno tells why). true for no stream.
  [[nodiscard]] bool close() {
    std::FILE* f = release();
    if (!f) return true;
    const bool clean = !std::ferror(f);
    return (std::fclose(f) == 0) && clean;
  }

 private:
  std::FILE* f_ = nullptr;
};

using Bytes = std::vector<uint8_t>;

// The rest of an open stream, read to its end; none when a read failed (an
// empty stream gives an empty result).
std::optional<Bytes> read_rest(std::FILE* f);
// The whole of a host file; none when it cannot be opened or read (errno
// tells why). An empty file gives an empty result.
std::optional<Bytes> read_host_file(const std::string& host_path);
// The same as text (the bytes as they are).
std::optional<std::string> read_host_text(const std::string& host_path);

}  // namespace plat
