// Typing speed of the text field editor through the headless key path: a
// 400-character paragraph typed into a wrapping field of six rows, key by
// key and pasted (typed ahead), in front of an empty field and in front of
// a text that has to move on every key.
#include <chrono>
#include <cstdio>
#include <string>

#include "formpad/text_editor/text_editor.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shared/runtime.h"

namespace {

constexpr int kRuns = 200;

// Cycles through the 16 words until at least 400 characters are there, then trims to exactly 400,
// so the last word can be cut: 59 words with their blanks make 402, and the text ends in
// "maintenanc".
std::string paragraph() {
  std::string s;
  const char* words[] = {"the", "appraised", "unit", "is", "in", "average", "condition", "with", "no",
                         "deferred", "maintenance", "noted,", "comparable", "sales", "support", "value"};
  for (int i = 0; s.size() < 400; ++i) s += std::string(words[i % 16]) + " ";
  s.resize(400);
  return s;
}

form::FieldLayout wrapping_field() {
  form::FieldLayout l;
  // Room for the 300 characters already there plus the 400 typed.
  l.capacity = 800;
  l.row = 3;
  l.col = 10;
  l.first_len = 60;
  l.split_len = 60;
  l.cont_row = 4;
  l.cont_col = 10;
  l.cont_width = 60;
  return l;
}

struct Figures {
  double keys_per_second = 0;
  double cells_per_key = 0;
};

// Replays the same script kRuns times and averages over all runs. With ahead set, text must not be
// empty, since substr(1) would throw.
Figures type(const std::string& text, bool ahead, const std::string& existing) {
  const std::string script = ahead ? text.substr(0, 1) + "<ahead>" + text.substr(1) + "</ahead><Esc>" : text + "<Esc>";
  // The closing Esc counts as a key, the ahead markers do not: 400 characters give 401 keys a run,
  // 80200 over 200 runs.
  const int keys = static_cast<int>(text.size()) + 1;
  double seconds = 0;
  uint64_t cells = 0;
  for (int run = 0; run < kRuns; ++run) {
    // Machine, runtime and editor are made anew for each run, so no run starts with text typed by
    // the one before.
    plat::HeadlessSetup setup;
    setup.script = script;
    plat::machine_start_headless("bench", setup);
    sys::Runtime rt;
    fp::TextEditor ed(rt);
    ed.screen_convert(wrapping_field());
    ed.init_text(existing.c_str());
    // Taken after init_text, so cells written while setting up the field stay out of the count, as
    // its time stays out of the clock.
    const uint64_t before = ed.cells_written();
    const auto t0 = std::chrono::steady_clock::now();
    ed.edit_text(0, false);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cells += ed.cells_written() - before;
    plat::machine_stop();
  }
  return {static_cast<double>(keys) * kRuns / seconds, static_cast<double>(cells) / (static_cast<double>(keys) * kRuns)};
}

}  // namespace

int main() {
  const std::string text = paragraph();
  const std::string existing = text.substr(0, 300);
  std::printf("text field editor: %zu-character paragraph into a wrapping field, %d runs each\n", text.size(), kRuns);
  std::printf("  %-34s %14s %16s\n", "", "keys/second", "cells/key");
  struct Row {
    const char* name;
    bool ahead;
    // Points at a string of main, which must outlive the table.
    const std::string* before;
  };
  const std::string none;
  for (const Row& r : {Row{"empty field, key by key", false, &none}, Row{"empty field, typed ahead", true, &none},
                       Row{"before 300 characters, key by key", false, &existing},
                       Row{"before 300 characters, typed ahead", true, &existing}}) {
    const Figures f = type(text, r.ahead, *r.before);
    std::printf("  %-34s %14.0f %16.1f\n", r.name, f.keys_per_second, f.cells_per_key);
  }
  return 0;
}
