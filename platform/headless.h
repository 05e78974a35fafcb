// Headless machine: keys come from a key script, the screen goes to snapshot
// files, the clock can be fixed and waits do not really wait.
// The formats are described in docs/headless.md.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace plat {

// One entry of a parsed key script: a key code, a paste, a mouse press, or
// a request for a snapshot, or a Print Screen press.
struct ScriptItem {
  enum Kind { kKey, kSnapshot, kPrintScreen, kPaste, kMouse } kind = kKey;
  uint16_t code = 0;
  std::string label;   // snapshot name
  bool ahead = false;  // typed together with the key before it (type-ahead)
  PasteText paste = {};     // kPaste
  MouseReport mouse = {};   // kMouse: the screen cell
  // Keys, pastes and mouse presses are typed; the rest is acted on.
  bool typed() const { return kind == kKey || kind == kPaste || kind == kMouse; }
};

// Parses a key script; error names the line and column of a bad entry.
bool parse_key_script(const std::string& text, std::vector<ScriptItem>& items, std::string& error);

// Keys of a key script. A key is "typed" only when the program waits for one
// (read_key or wait_key) and nothing typed is still unread; keys marked ahead
// are typed together with the key before them, so polls (key_available) see
// them. Snapshot and Print Screen items are acted on when typing reaches them.
class ScriptKeys : public KeySource {
 public:
  struct Options {
    std::string position_file;      // "" = the position is not shared
    Display* display = nullptr;     // receives the snapshots (null: machine().display)
    // Called when the program keeps waiting although no key can ever come
    // (more than idle_limit_ms of virtual waiting, or a spin of polls).
    std::function<void()> on_starved;
    int64_t idle_limit_ms = 10 * 60 * 1000;
    uint64_t spin_poll_limit = 5'000'000;  // polls in a row with no wait in between
  };
  ScriptKeys(std::vector<ScriptItem> items, Options options);

  bool key_available() override;
  bool read_key(uint16_t& code) override;
  bool input_available() override;
  bool read_input(Input& in) override;
  bool wait_key(int ms) override;
  void save_position() override;
  void load_position() override;
  bool exhausted() override;

  size_t position() const { return read_; }  // index of the next unread item

 private:
  // Types the next group of keys; false when nothing could be typed.
  bool type_next();
  void snapshot(const std::string& label);

  std::vector<ScriptItem> items_;
  Options opt_;
  size_t read_ = 0;   // items before this are consumed
  size_t typed_ = 0;  // items before this are typed (read_ <= typed_)
  size_t keys_end_ = 0;  // just past the last key item
  int64_t idle_ms_ = 0;
  uint64_t idle_polls_ = 0;
};

// Headless display: keeps no picture of its own; snapshot() appends the
// screen to the snapshot file (nothing when the file name is empty).
std::unique_ptr<Display> make_headless_display(const std::string& snapshot_file);
// Reads the key script file. An unreadable or bad script is reported on
// standard error and ends the program with kBadScriptExit.
std::unique_ptr<KeySource> make_script_keys(const std::string& script_file, const std::string& position_file,
                                            Display& display);
std::unique_ptr<Clock> make_fixed_clock(const std::string& fixed_time);  // "" = real time, virtual waits
// Real waits; with a fixed_time the date starts there and runs on.
std::unique_ptr<Clock> make_real_clock(const std::string& fixed_time = "");
// "YYYY-MM-DD HH:MM:SS" as local time; false when malformed.
bool parse_fixed_time(const std::string& text, std::time_t& out);

// Sets up machine() as a headless machine with a script given as text; for
// tests and tools. on_out_of_keys, when set, runs instead of the final
// snapshot and exit when the script runs dry (it may throw; if it returns,
// the program ends as usual).
struct HeadlessSetup {
  std::string script;          // key script text
  std::string snapshot_file;   // "" = no snapshots
  std::string position_file;   // "" = not shared
  std::string fixed_time;      // "" = real date, virtual waits
  std::function<void()> on_out_of_keys;
};
void machine_start_headless(const std::string& program_name, const HeadlessSetup& setup);

}  // namespace plat
