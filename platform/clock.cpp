// Clocks: the real one, and the virtual one of headless runs, whose waits
// only move it forward.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/headless.h"

namespace plat {

namespace {

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(std::time_t base) : base_(base) {}
  // Whole seconds only: after 1999 ms of waits the clock shows base_ + 1.
  std::time_t now() override { return base_ + static_cast<std::time_t>(elapsed_ms_ / 1000); }
  int64_t monotonic_ms() override { return elapsed_ms_; }
  void sleep_ms(int ms) override {
    // Zero and negative waits are ignored, so this clock cannot run backwards.
    if (ms > 0) elapsed_ms_ += ms;
  }

 private:
  std::time_t base_;
  int64_t elapsed_ms_ = 0;
};

class RealClock : public Clock {
 public:
  explicit RealClock(std::time_t offset) : offset_(offset) {}
  std::time_t now() override { return std::time(nullptr) + offset_; }
  int64_t monotonic_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep_ms(int ms) override {
    if (ms <= 0) return;
    // nanosleep wants the nanoseconds below one thousand million, hence the split: 1500 ms becomes
    // 1 s and 500000000 ns.
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left in ts, so the next round waits only for the
    // rest. Any other error ends the wait.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }

 private:
  std::time_t offset_;
};

std::time_t start_time(const std::string& fixed_time) {
  std::time_t t = std::time(nullptr);
  if (fixed_time.empty()) return t;
  std::time_t fixed;
  if (parse_fixed_time(fixed_time, fixed)) return fixed;
  std::fprintf(stderr, "TAMBO_TIME \"%s\" is not \"YYYY-MM-DD HH:MM:SS\"; using the real time.\n",
               fixed_time.c_str());
  return t;
}

}  // namespace

bool parse_fixed_time(const std::string& text, std::time_t& out) {
  int y, mo, d, h, mi, s, n = 0;
  // %n stores how many characters were read and is not counted among the 6. Comparing it with the
  // size refuses trailing text, and the length of 19 refuses short fields such as "2024-1-5
  // 1:2:3".
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6 ||
      static_cast<size_t>(n) != text.size() || text.size() != 19)
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // The text is local time, and -1 leaves it to mktime to find out whether daylight saving
  // applies.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  // mktime normalises a day past the month's end (2024-02-30) into the next month.
  if (tm.tm_year != y - 1900 || tm.tm_mon != mo - 1 || tm.tm_mday != d) return false;
  out = t;
  return true;
}

std::unique_ptr<Clock> make_fixed_clock(const std::string& fixed_time) {
  return std::make_unique<VirtualClock>(start_time(fixed_time));
}

std::unique_ptr<Clock> make_real_clock(const std::string& fixed_time) {
  // The distance is taken once and added to every reading, so time runs on from the given moment:
  // a start one hour back gives -3600.
  std::time_t offset = fixed_time.empty() ? 0 : start_time(fixed_time) - std::time(nullptr);
  return std::make_unique<RealClock>(offset);
}

}  // namespace plat
