/*
 * Reads streams and files to their end through one template loop, which serves both the byte and
 * the string results.
 */
#include "platform/stream.h"

namespace plat {

namespace {

template <class Out>
std::optional<Out> read_to_end(std::FILE* f) {
  Out out;
  char chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  // fread returns 0 at the end and on an error alike; only ferror tells them apart. Data read
  // before an error is dropped.
  if (std::ferror(f)) return std::nullopt;
  return out;
}

template <class Out>
std::optional<Out> read_whole(const std::string& host_path) {
  Stream f(std::fopen(host_path.c_str(), "rb"));
  if (!f) return std::nullopt;
  return read_to_end<Out>(f.get());
}

}  // namespace

// f stays open and remains the caller's to close.
std::optional<Bytes> read_rest(std::FILE* f) { return read_to_end<Bytes>(f); }

std::optional<Bytes> read_host_file(const std::string& host_path) { return read_whole<Bytes>(host_path); }

std::optional<std::string> read_host_text(const std::string& host_path) { return read_whole<std::string>(host_path); }

}  // namespace plat
