// Alphabetizing a 512-document library of realistic texts (made here with a
// fixed seed) against GNU `sort -f` of the same first texts, and find over
// the same library. Prints milliseconds per run, their ratio, and MB/s of
// library text searched. Beside `sort -f`, the same sort done in this
// process (read the texts, sort them without regard to case, write them):
// the floor without a process start.
//   bench_library [runs] [folder]   (folder: where the files go; default a temp folder)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "shared/library_file.h"
#include "shared/runtime.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millis_since(Clock::time_point t0, int runs) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / runs;
}

bool run_sort(const std::string& in, const std::string& out) {
  const char* argv[] = {"sort", "-f", "-o", out.c_str(), in.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sort", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What that `sort -f` does, in this process.
bool sort_in_process(const std::string& in, const std::string& out) {
  std::ifstream f(in, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  auto folded = [](const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  };
  std::stable_sort(lines.begin(), lines.end(),
                   [&](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  for (const auto& l : lines) o << l << '\n';
  return static_cast<bool>(o);
}

// Sentences an appraiser writes again and again.
std::string sentence(std::mt19937& rng) {
  static const char* const words[] = {
      "the",        "subject",     "unit",       "is",         "located",  "in",          "a",           "well",
      "maintained", "condominium", "project",    "with",       "adequate", "parking",     "and",         "amenities",
      "typical",    "for",         "the",        "market",     "area",     "no",          "adverse",     "conditions",
      "were",       "noted",       "at",         "time",       "of",       "inspection",  "association", "fees",
      "include",    "water",       "sewer",      "trash",      "exterior", "maintenance", "insurance",   "reserves",
      "appear",     "adequate",    "management", "company",    "reports",  "special",     "assessments", "pending",
      "litigation", "none",        "known",      "Comparable", "sales",    "were",        "taken",       "from",
      "within",     "the",         "complex"};
  const int n = 4 + static_cast<int>(rng() % 30);
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += words[rng() % (sizeof words / sizeof *words)];
  }
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s + ".";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  std::string folder;
  if (argc > 2) {
    folder = argv[2];
  } else {
    char tmpl[] = "/tmp/bench_library_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    folder = tmpl;
  }
  std::filesystem::create_directories(folder);
  dos::map_drive('C', folder);
  dos::set_current_drive('C');
  sys::Runtime rt;

  std::mt19937 rng(12);
  lib::Bytes file;
  std::string firsts;
  int index = 0;
  for (int i = 0; i < lib::kMaxDocuments; ++i) {
    lib::Document d;
    const int texts = 1 + static_cast<int>(rng() % 3);
    for (int t = 0; t < texts; ++t) d.push_back(sentence(rng));
    if (lib::write_document(file, d, 0, index) != lib::Fault::kNone) return 1;
    firsts += d[0] + "\n";
  }
  { std::ofstream(folder + "/firsts.txt", std::ios::binary) << firsts; }
  if (!lib::store(rt, "C:\\LIB.ECD", file)) return 1;

  // Alphabetizing as the browser does it: load, sort, put in place.
  auto t0 = Clock::now();
  for (int r = 0; r < runs; ++r) {
    const auto b = lib::load("C:\\LIB.ECD");
    if (!b) return 1;
    if (!lib::store(rt, "C:\\SORTED.ECD", lib::alphabetize(*b, 1000))) return 1;
  }
  const double ours = millis_since(t0, runs);
  t0 = Clock::now();
  for (int r = 0; r < runs; ++r)
    if (!run_sort(folder + "/firsts.txt", folder + "/sorted.txt")) return 1;
  const double sort_ms = millis_since(t0, runs);
  t0 = Clock::now();
  for (int r = 0; r < runs; ++r)
    if (!sort_in_process(folder + "/firsts.txt", folder + "/sorted2.txt")) return 1;
  const double sort_floor_ms = millis_since(t0, runs);
  // Load and alphabetize, the new library's bytes made but not written.
  t0 = Clock::now();
  size_t made = 0;
  for (int r = 0; r < runs; ++r) {
    const auto b = lib::load("C:\\LIB.ECD");
    if (!b) return 1;
    made += lib::alphabetize(*b, 1000).size();
  }
  const double unwritten = millis_since(t0, runs);
  // The sort alone, in memory.
  t0 = Clock::now();
  size_t keep = 0;
  for (int r = 0; r < runs; ++r) keep += lib::alphabetical_order(file, 1000).size();
  const double in_memory = millis_since(t0, runs);

  // Find: a string no document holds, so every text is searched.
  const int find_runs = runs * 20;
  t0 = Clock::now();
  int found = 0;
  for (int r = 0; r < find_runs; ++r) found += lib::find_text(file, "zzz not there", -1);
  const double find_ms = millis_since(t0, find_runs);
  const double mb_per_s = (static_cast<double>(file.size()) / 1e6) / (find_ms / 1000.0);

  std::printf("library: %d documents, %zu bytes\n", lib::kMaxDocuments, file.size());
  std::printf("alphabetize (load, sort, safe replace): %.3f ms\n", ours);
  std::printf("  load and alphabetize, not written:    %.3f ms\n", unwritten);
  std::printf("  the sort alone, in memory:            %.3f ms\n", in_memory);
  std::printf("sort -f of the first texts:             %.3f ms\n", sort_ms);
  std::printf("the same sort in this process (floor):  %.3f ms\n", sort_floor_ms);
  std::printf("ratio alphabetize / sort -f:            %.2f (goal at most 2)\n", ours / sort_ms);
  std::printf("ratio alphabetize / floor:              %.2f\n", ours / sort_floor_ms);
  std::printf("ratio without the flushed write:        %.2f\n", unwritten / sort_ms);
  std::printf("find over the library:                  %.3f ms, %.0f MB/s (goal at least 50)\n", find_ms, mb_per_s);
  if (argc <= 2) std::filesystem::remove_all(folder);
  return (found == -find_runs && keep > 0 && made > 0) ? 0 : 1;
}
