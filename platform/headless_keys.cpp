// Keys of a key script, typed as the program waits for them, with the
// position kept in a file so that a chain of programs shares one script.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/fd.h"
#include "platform/headless.h"
#include "platform/stream.h"

namespace plat {

namespace {

bool write_whole_file(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, text.data(), text.size()) == text.size();
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace

ScriptKeys::ScriptKeys(std::vector<ScriptItem> items, Options options)
    : items_(std::move(items)), opt_(std::move(options)) {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].typed()) keys_end_ = i + 1;
  load_position();
}

bool ScriptKeys::exhausted() { return read_ >= keys_end_; }

void ScriptKeys::snapshot(const std::string& label) {
  const VideoMemory& v = machine().video;
  Display* d = opt_.display ? opt_.display : machine().display.get();
  if (!d) return;
  d->flush(v);
  d->snapshot(v, label);
}

bool ScriptKeys::type_next() {
  while (typed_ < items_.size()) {
    const ScriptItem& it = items_[typed_];
    if (it.kind == ScriptItem::kSnapshot) {
      ++typed_;
      read_ = typed_;
      snapshot(it.label);
      continue;
    }
    if (it.kind == ScriptItem::kPrintScreen) {
      ++typed_;
      read_ = typed_;
      // The key-wait loop runs the service; give it a pass without a key.
      machine().print_screen_pending = 1;
      return false;
    }
    ++typed_;
    while (typed_ < items_.size() && items_[typed_].typed() && items_[typed_].ahead) ++typed_;
    return true;
  }
  return false;
}

bool ScriptKeys::key_available() {
  // A reader of keys passes over the pastes and mouse presses typed before them.
  while (read_ < typed_ && items_[read_].kind != ScriptItem::kKey) ++read_;
  return input_available();
}

bool ScriptKeys::input_available() {
  if (read_ < typed_) return true;
  // Keys typed ahead at the very start (or after a snapshot) are already
  // waiting before the program's first wait.
  if (read_ < items_.size() && items_[read_].typed() && items_[read_].ahead) return type_next();
  // Polling on and on with no wait, when no key can ever come: the program
  // is stuck waiting for a key.
  if (typed_ >= items_.size() && ++idle_polls_ > opt_.spin_poll_limit) {
    idle_polls_ = 0;
    if (opt_.on_starved) opt_.on_starved();
    else out_of_keys();
  }
  return false;
}

bool ScriptKeys::read_key(uint16_t& code) {
  Input in;
  do {
    if (!read_input(in)) return false;
  } while (in.kind != Input::kKey);
  code = in.key;
  return true;
}

bool ScriptKeys::read_input(Input& in) {
  for (;;) {
    if (read_ < typed_) {
      const ScriptItem& it = items_[read_++];
      in = Input{};
      if (it.kind == ScriptItem::kPaste) {
        in.kind = Input::kPaste;
        in.paste = it.paste;
      } else if (it.kind == ScriptItem::kMouse) {
        in.kind = Input::kMouse;
        in.mouse = it.mouse;
      } else {
        in.key = it.code;
      }
      idle_ms_ = 0;
      idle_polls_ = 0;
      return true;
    }
    if (!type_next() && typed_ >= items_.size()) return false;
  }
}

bool ScriptKeys::wait_key(int ms) {
  idle_polls_ = 0;
  if (read_ < typed_) return true;
  if (type_next()) return true;
  if (typed_ < items_.size()) return false;  // a Print Screen press came first
  // Nothing can come any more: the wait passes in virtual time.
  Clock* clock = machine().clock.get();
  int step = ms > 0 ? ms : 1;
  if (clock) clock->sleep_ms(step);
  idle_ms_ += step;
  if (idle_ms_ > opt_.idle_limit_ms) {
    idle_ms_ = 0;
    if (opt_.on_starved) opt_.on_starved();
    else out_of_keys();
  }
  return false;
}

void ScriptKeys::save_position() {
  if (opt_.position_file.empty()) return;
  std::string text = std::to_string(read_) + " " + std::to_string(typed_) + "\n";
  if (!write_whole_file(opt_.position_file, text))
    std::fprintf(stderr, "key position file %s: cannot be written\n", opt_.position_file.c_str());
}

void ScriptKeys::load_position() {
  if (opt_.position_file.empty()) return;
  std::ifstream f(opt_.position_file);
  if (!f) return;  // a new chain starts at the beginning
  long long r = -1, t = -1;
  f >> r;
  if (!f || r < 0) return;
  if (!(f >> t)) t = r;
  size_t n = items_.size();
  read_ = static_cast<size_t>(r) > n ? n : static_cast<size_t>(r);
  typed_ = read_;
  // Keys typed but not read by the last program are still in the buffer.
  size_t want = t < r ? read_ : (static_cast<size_t>(t) > n ? n : static_cast<size_t>(t));
  while (typed_ < want && items_[typed_].typed()) ++typed_;
  idle_ms_ = 0;
  idle_polls_ = 0;
}

std::unique_ptr<KeySource> make_script_keys(const std::string& script_file, const std::string& position_file,
                                            Display& display) {
  const auto text = read_host_text(script_file);
  if (!text) {
    std::fprintf(stderr, "key script %s: cannot be read\n", script_file.c_str());
    return nullptr;
  }
  std::vector<ScriptItem> items;
  std::string error;
  if (!parse_key_script(*text, items, error)) {
    std::fprintf(stderr, "key script %s: %s\n", script_file.c_str(), error.c_str());
    return nullptr;
  }
  ScriptKeys::Options opt;
  opt.position_file = position_file;
  opt.display = &display;
  return std::make_unique<ScriptKeys>(std::move(items), std::move(opt));
}

}  // namespace plat
