// Any bytes as an addendum file (the first byte chooses whether they also
// stand for the defaults report's file): loading reads as far as it can or
// not at all, and the pool stays sound: every line reachable from one
// section head once, links agreeing, free_lines right, texts within a
// line. What a save would write then loads back without damage.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formpad/addendum/addendum_file.h"

namespace {

void check(fp::add::LinePool& pool) {
  std::vector<bool> seen(fp::add::kPoolSize, false);
  int used = 0;
  for (int s = 0; s < fp::add::kSectionCount; ++s) {
    int16_t prev = fp::add::kNone;
    for (int16_t i = pool.head(s); i != fp::add::kNone; i = pool[i].next) {
      if (i < 0 || i >= fp::add::kPoolSize || seen[static_cast<size_t>(i)]) std::abort();
      if (pool[i].prev != prev || pool[i].length() > fp::add::kLineCapacity) std::abort();
      seen[static_cast<size_t>(i)] = true;
      ++used;
      prev = i;
    }
  }
  if (pool.free_lines() != fp::add::kPoolSize - used) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool as_defaults = data[0] & 1;
  const fp::add::Bytes file(data + 1, data + size);
  static fp::add::LinePool pool;
  pool.reset();
  fp::add::load_addendum(pool, fp::add::LoadMode::kReport, -1, &file, false, as_defaults ? &file : nullptr);
  check(pool);
  // One section back to its defaults, as Alt-Z does.
  fp::add::load_addendum(pool, fp::add::LoadMode::kDefaults, data[0] % fp::add::kSectionCount, &file, false, nullptr);
  check(pool);

  bool counted = false;
  const fp::add::Bytes image = fp::add::addendum_image(pool, counted);
  check(pool);
  static fp::add::LinePool again;
  again.reset();
  if (fp::add::load_addendum(again, fp::add::LoadMode::kReport, -1, &image, false, nullptr).damaged) std::abort();
  check(again);
  return 0;
}
