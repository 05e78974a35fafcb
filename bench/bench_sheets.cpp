// Item C, the complete report, to the PDF printer from the shell for a full
// report: every field filled to its width, seven addendum sections, three
// photo pages of three photos each, nine JPEG photos of about 3 MB. Against
// `cat` of the photo files, and the PDF's size against the photos' sum
// (the goal is at most 1.1 times).
//   bench_sheets [runs]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "shared/form_def.h"
#include "shared/number_text.h"
#include "shared/report_file.h"
#include "tests/support/sheet_report.h"
#include "tests/support/suite_run.h"

// Sets up a test installation, writes a report, its addendum and nine generated JPEG files into it
// under the shared name FULL, then times the print command on them and a shell's cat of the same
// photos. The JPEG quality is searched for with one trial picture and then reused for all nine, so
// the photos exist before any timing starts. Both timings keep the fastest run, while the PDF's
// size is taken once, after the last print.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// A photo of 3264 x 2448 pixels: a smooth picture with fine grain, the
// quality chosen so that the file comes near 3 MB.
std::string photo(int seed, int quality) {
  const int w = 3264, h = 2448;
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  // The error manager has to be in place before the compressor is created, because creation
  // already reports its errors through it. The standard one prints a message and ends the process.
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // The library allocates this buffer and replaces it as the data grows, so buf and size are final
  // only after jpeg_finish_compress. jpeg_destroy_compress leaves the buffer alone; it is freed
  // here, after its bytes are copied into the string.
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also set a quality of their
  // own, so jpeg_set_quality must follow.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // The generator is seeded from the argument, so the same seed and quality give the same picture
  // on each call.
  std::mt19937 rng(static_cast<unsigned>(seed));
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  // jpeg_write_scanlines advances next_scanline, which both ends this loop and supplies y.
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < w; ++x) {
      // One grain value from -12 to 11 is shared by the three colours of a pixel. With seed 2 and
      // grain 5, red at x = 1632 is 127 + 5 + 18 = 150; the clamp stops sums outside 0 to 255 from
      // wrapping in the byte.
      const int grain = static_cast<int>(rng() % 24) - 12;
      row[static_cast<size_t>(x) * 3] =
          static_cast<unsigned char>(std::clamp((x * 255 / w) + grain + seed * 9, 0, 255));
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(std::clamp((y * 255 / h) + grain, 0, 255));
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(std::clamp(((x + y) % 256) + grain, 0, 255));
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<const char*>(buf), size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

// Every field filled to its width: numbers in number fields, X in boxes.
void fill_every_field(rpt::Report& r, const form::FormDef& def) {
  const std::string words = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor ";
  for (int n = 0; n < form::kFieldCount; ++n) {
    const form::FieldRecord& f = def.field(n);
    const int k = f.field_kind();
    std::string v;
    if (k == form::kBox || k == form::kChoice || k == form::kOption || k == form::kLayoutChoice) {
      v = "X";
    } else if (k == form::kNumber || k == form::kShown) {
      // A width of 4 gives 1234; a field wider than ten characters gets just these ten.
      v = std::string("1234567.89").substr(0, f.width);
    } else {
      while (v.size() < f.width) v += words;
      // The loop above may overshoot by part of a phrase, and this cuts the text to the exact
      // width.
      v.resize(f.width);
    }
    r.set_value(n, v);
  }
  // Each photo page: three photos of 3.5 x 5.0 inches.
  for (int t = 10; t <= 12; ++t) {
    // Runs after the general fill so that its values replace those: fields 3 and 5 get X, and 1,
    // 2, 4 and 6 become empty.
    for (int i = 1; i <= 6; ++i) testsupport::set_field(r, t, i, i == 3 || i == 5 ? "X" : "");
  }
}

// The redirection needs a shell, so the time measured around this call includes starting sh as
// well as cat. The shell's exit status is that of cat, which is how an unreadable photo shows up
// as false.
bool run_cat(const std::vector<std::string>& files, const std::string& to) {
  std::string cmd = "cat";
  for (const auto& f : files) cmd += " '" + f + "'";
  cmd += " > '" + to + "'";
  const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  testsupport::SuiteHome::Options opt;
  // The programs are looked for beside this executable, whatever the current folder is.
  opt.bin_dir = fs::canonical("/proc/self/exe").parent_path().string();
  testsupport::SuiteHome home(opt);
  if (home.run("<Esc>").exit_code != 0) {
    std::fprintf(stderr, "cannot set up the installation\n");
    return 1;
  }
  form::FormDef def;
  rpt::Report report(def);
  num::NumberText number;
  report.allocate_values();
  report.start_new(number);
  fill_every_field(report, def);
  const auto image = report.image();
  testsupport::SuiteHome::write_file(home.data_file("FULL.ECA"), std::string(image.begin(), image.end()));
  std::vector<std::vector<std::pair<std::string, uint8_t>>> sections;
  for (int s = 0; s < 7; ++s) {
    std::vector<std::pair<std::string, uint8_t>> lines;
    // The second value is 1 on every fifth line (5, 10, up to 40) and 0 on the others.
    for (int l = 0; l < 40; ++l)
      lines.push_back({"Section " + std::to_string(s + 1) + ", line " + std::to_string(l + 1) +
                           ": the unit and its complex, as seen on the day of the inspection.",
                       static_cast<uint8_t>(l % 5 == 4)});
    sections.push_back(lines);
  }
  const auto add = testsupport::addendum_file(sections);
  testsupport::SuiteHome::write_file(home.tambo_dir() / "ADDENDA" / "FULL.ECA", std::string(add.begin(), add.end()));
  // Nine photos of about 3 MB.
  int quality = 90;
  // Goes down from 98 and stops at the first quality whose trial picture is at most 3,200,000
  // bytes, so the photos are as large as that limit allows. If none down to 60 fits, 90 stays.
  for (int q = 98; q >= 60; --q)
    if (photo(0, q).size() <= 3'200'000) {
      quality = q;
      break;
    }
  std::vector<std::string> photos;
  uint64_t photo_bytes = 0;
  for (int i = 1; i <= 9; ++i) {
    const std::string bytes = photo(i, quality);
    const fs::path p = home.tambo_dir() / "PHOTOS" / "FULL" / ("IMG_" + std::to_string(i) + ".JPG");
    testsupport::SuiteHome::write_file(p, bytes);
    photos.push_back(p.string());
    photo_bytes += bytes.size();
  }

  double best_print = 1e18, best_cat = 1e18;
  std::string output;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    auto run = home.run("", {"--print", "FULL", "--printer", "5"});
    best_print = std::min(best_print, ms_since(t0));
    if (run.exit_code != 0) {
      std::fprintf(stderr, "printing failed: %s\n", run.output.c_str());
      return 1;
    }
    output = run.output;
    t0 = Clock::now();
    if (!run_cat(photos, (home.home() / "cat.out").string())) return 1;
    best_cat = std::min(best_cat, ms_since(t0));
  }
  fs::path pdf = home.tambo_dir() / "PDF" / "FULL.PDF";
  // The second path is tried when no PDF bears the report's name. With neither file present the
  // size is printed as 0.
  if (!fs::exists(pdf)) pdf = home.tambo_dir() / "DATA" / "PRINTOUT.PDF";
  const uint64_t pdf_bytes = fs::exists(pdf) ? fs::file_size(pdf) : 0;
  std::printf("item C of a full report to the PDF printer (best of %d runs)\n", runs);
  std::printf("  %s", output.c_str());
  std::printf("  print %.0f ms, cat of the 9 photos %.1f ms (%.1f x)\n", best_print, best_cat, best_print / best_cat);
  std::printf("  PDF %.2f MB, photos %.2f MB (%.3f x; goal <= 1.1)\n", pdf_bytes / 1e6, photo_bytes / 1e6,
              static_cast<double>(pdf_bytes) / static_cast<double>(photo_bytes));
  return 0;
}
