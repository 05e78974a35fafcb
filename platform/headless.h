// Headless machine: keys come from a key script, the screen goes to snapshot
// files, the clock can be fixed and waits do not really wait.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace plat {

// One entry of a parsed key script: a key code, or a request for a snapshot.
struct ScriptItem {
  enum Kind { kKey, kSnapshot } kind = kKey;
  uint16_t code = 0;
  std::string label;  // snapshot name
};

// Parses a key script; error names the position of a bad entry.
bool parse_key_script(const std::string& text, std::vector<ScriptItem>& items, std::string& error);

std::unique_ptr<Display> make_headless_display(const std::string& snapshot_file);
std::unique_ptr<KeySource> make_script_keys(const std::string& script_file, const std::string& position_file,
                                            Display& display);
std::unique_ptr<Clock> make_fixed_clock(const std::string& fixed_time);  // "" = real time, virtual waits
std::unique_ptr<Clock> make_real_clock();

}  // namespace plat
