// Cost per key of the headless key path: a script of 100 000 keys parsed and
// read back through the BIOS calls, both directly and through the key-wait
// loop's poll-then-wait pattern.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace {

constexpr int kKeys = 100'000;

std::string make_script() {
  // Literal text mixed with named keys and a raw code: 14 + 5 keys.
  const char* piece = "Main Street 12<Tab><F3><Enter><A-p><0x2D00>";
  const int keys_per_piece = 19;
  std::string s;
  for (int n = 0; n < kKeys / keys_per_piece; ++n) s += piece;
  // Top up with literals to exactly kKeys keys.
  int have = (kKeys / keys_per_piece) * keys_per_piece;
  s.append(static_cast<size_t>(kKeys - have), 'x');
  return s;
}

double ns_since(std::chrono::steady_clock::time_point t0, int n) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
  return static_cast<double>(ns) / n;
}

}  // namespace

int main() {
  std::string script = make_script();

  auto t0 = std::chrono::steady_clock::now();
  std::vector<plat::ScriptItem> items;
  std::string error;
  if (!plat::parse_key_script(script, items, error) || items.size() != static_cast<size_t>(kKeys)) {
    std::fprintf(stderr, "script: %s (%zu items)\n", error.c_str(), items.size());
    return 1;
  }
  double parse_ns = ns_since(t0, kKeys);

  plat::HeadlessSetup setup;
  setup.script = script;
  plat::machine_start_headless("bench", setup);
  unsigned sum = 0;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kKeys; ++i) sum += plat::bios_read_key();
  double direct_ns = ns_since(t0, kKeys);

  plat::machine_start_headless("bench", setup);
  plat::Machine& m = plat::machine();
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kKeys; ++i) {
    while (!plat::bios_key_available()) m.keys->wait_key(10);
    sum += plat::bios_read_key();
  }
  double loop_ns = ns_since(t0, kKeys);
  plat::machine_stop();

  std::printf("headless key path, %d keys (checksum %u)\n", kKeys, sum);
  std::printf("  parse script          %8.1f ns/key\n", parse_ns);
  std::printf("  bios_read_key         %8.1f ns/key\n", direct_ns);
  std::printf("  poll + wait + read    %8.1f ns/key\n", loop_ns);
  return 0;
}
