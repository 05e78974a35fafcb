// Test helpers for the print program's boxes: keys handed out one by one
// with a picture of the screen taken at each key wait, and a bell counter.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/runtime_fixture.h"

namespace boxtest {

class ProbeKeys : public plat::KeySource {
 public:
  std::deque<uint16_t> keys;
  std::vector<plat::VideoMemory> seen;  // the screen at each key wait
  bool key_available() override { return false; }
  bool read_key(uint16_t& code) override {
    seen.push_back(plat::video());
    if (keys.empty()) return false;
    code = keys.front();
    keys.pop_front();
    return true;
  }
  bool wait_key(int) override { return false; }
  bool exhausted() override { return true; }
};

class BellCounter : public plat::Display {
 public:
  int bells = 0;
  void flush(const plat::VideoMemory&) override {}
  void bell() override { ++bells; }
};

// A runtime on a headless machine whose keys and bells the test controls.
struct Bench {
  testsupport::RuntimeFixture fx;
  ProbeKeys* keys = nullptr;
  BellCounter* display = nullptr;

  Bench() {
    auto k = std::make_unique<ProbeKeys>();
    keys = k.get();
    plat::machine().keys = std::move(k);
    auto d = std::make_unique<BellCounter>();
    display = d.get();
    plat::machine().display = std::move(d);
  }
  sys::Runtime& rt() { return fx.runtime(); }
  void type(std::initializer_list<uint16_t> list) {
    for (uint16_t k : list) keys->keys.push_back(k);
  }
  void type_text(const std::string& s) {
    for (char c : s) keys->keys.push_back(static_cast<uint8_t>(c));
  }
  // Fills the screen with a pattern so that restores can be checked.
  void fill_screen() {
    plat::VideoMemory& v = plat::video();
    for (int r = 0; r < plat::kScreenRows; ++r)
      for (int c = 0; c < plat::kScreenCols; ++c) {
        v.ch(r, c) = static_cast<uint8_t>('a' + (r + c) % 26);
        v.attr(r, c) = static_cast<uint8_t>(0x10 + r);
      }
  }
};

inline std::string row_text(const plat::VideoMemory& v, int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len && c < plat::kScreenCols; ++c) s += static_cast<char>(v.ch(row, c));
  return s;
}

inline bool same_cells(const plat::VideoMemory& a, const plat::VideoMemory& b) { return a.bytes == b.bytes; }

}  // namespace boxtest
