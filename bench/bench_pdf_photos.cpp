// The PDF device with three photo pages of three photos each, nine JPEG
// photos of about 3 MB: the time to make the PDF against `cat` of the photo
// files, and the PDF's size against the photos' sum; then the same with an
// e-mail size of 10 MB. The photos are made once with ImageMagick.
//   bench_pdf_photos [folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pdf_device.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

class HostFiles : public plat::ImageFiles {
 public:
  std::optional<std::string> read(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "bench_pdf_photos";
  fs::create_directories(dir);
  const fs::path first = dir / "IMG_1.JPG";
  if (!fs::exists(first)) {
    const std::string make =
        "convert -size 2600x1950 plasma:fractal -attenuate 0.6 +noise Gaussian -quality 92 '" + first.string() + "'";
    if (std::system(make.c_str()) != 0) {
      std::fprintf(stderr, "bench_pdf_photos: ImageMagick's convert is needed to make the photos\n");
      return 1;
    }
  }
  uintmax_t sum = 0;
  std::string run;
  for (int i = 1; i <= 9; ++i) {
    const fs::path p = dir / ("IMG_" + std::to_string(i) + ".JPG");
    if (i > 1 && !fs::exists(p)) fs::copy_file(first, p);
    sum += fs::file_size(p);
    // Three frames a page, as a photo page places them, each with its caption.
    const int slot = (i - 1) % 3;
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "\x1b]image 36 %d 300 220 %s\x07\x1b]text 350 %d l Caption of photo %d\x07",
                  40 + slot * 240, p.c_str(), 150 + slot * 240, i);
    run += cmd;
    if (slot == 2) run += "\f";
  }
  const auto t_cat = Clock::now();
  const std::string cat = "cat '" + dir.string() + "'/IMG_*.JPG > /dev/null";
  if (std::system(cat.c_str()) != 0) return 1;
  const double cat_ms = ms_since(t_cat);
  HostFiles files;
  for (uint64_t limit : {uint64_t{0}, uint64_t{10} * 1024 * 1024}) {
    plat::PdfJob job;
    job.title = "BENCH";
    job.created = "2027-01-01T00:00:00Z";
    job.size_limit = limit;
    std::string pdf;
    const auto t0 = Clock::now();
    const plat::PdfResult r = plat::render_pdf(run, job, files, pdf);
    const double ms = ms_since(t0);
    if (!r.ok) {
      std::fprintf(stderr, "bench_pdf_photos: %s\n", r.why.c_str());
      return 1;
    }
    std::printf("%-22s %d pages, %8.1f ms (cat of the photos %.1f ms, %.1fx), PDF %.2f MB of photos %.2f MB (%.3fx)\n",
                limit ? "e-mail size 10 MB:" : "photos as they are:", r.pages, ms, cat_ms, ms / cat_ms,
                static_cast<double>(pdf.size()) / 1048576.0, static_cast<double>(sum) / 1048576.0,
                static_cast<double>(pdf.size()) / static_cast<double>(sum));
  }
  return 0;
}
