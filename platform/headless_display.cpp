// The headless display: nothing to show; snapshots are appended to a file,
// numbered on along a chain of programs that share the file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/fd.h"
#include "platform/headless.h"
#include "platform/snapshot.h"

namespace plat {

namespace {

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(std::string file) : file_(std::move(file)) {}

  void flush(const VideoMemory&) override {}
  void bell() override { ++bells_; }

  void snapshot(const VideoMemory& v, const std::string& reason) override {
    int bells = bells_;
    bells_ = 0;
    if (file_.empty()) return;
    if (seq_ < 0) seq_ = count_snapshots(file_);
    std::string text = format_snapshot(v, ++seq_, machine().program_name, reason, bells);
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::fprintf(stderr, "snapshot file %s: cannot be opened\n", file_.c_str());
      return;
    }
    if (write_all(fd, text.data(), text.size()) != text.size())
      std::fprintf(stderr, "snapshot file %s: write failed\n", file_.c_str());
    ::close(fd);
  }

 private:
  std::string file_;
  int bells_ = 0;
  int seq_ = -1;  // last number written; counted from the file at first use
};

}  // namespace

std::unique_ptr<Display> make_headless_display(const std::string& snapshot_file) {
  return std::make_unique<HeadlessDisplay>(snapshot_file);
}

}  // namespace plat
