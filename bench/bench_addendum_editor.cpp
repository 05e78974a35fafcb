// Typing a 2,000-character paragraph into the addendum editor one key at a
// time through the headless key path, against the form field editor typing
// the same text into a wrapping field: keys per second and the bytes a
// terminal would receive per key (the screen rendered at every key wait).
// The addendum editor carries the last word on whenever a line fills; the
// third row also re-flows the whole paragraph (^B) after every character.
// Last, a 10,000-character text in paragraphs pasted into the addendum
// editor as one bracketed paste, against typing it (Enter at each paragraph
// end): the time and the bytes sent to the terminal for the whole text.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "formpad/addendum/addendum_editor.h"
#include "formpad/app/formpad_state.h"
#include "platform/machine.h"
#include "platform/terminal_renderer.h"
#include "shared/field_layout.h"
#include "tests/support/runtime_fixture.h"

namespace {

constexpr int kRuns = 5;

std::string paragraph(size_t n) {
  std::string s;
  const char* words[] = {"the", "appraised", "unit", "is", "in", "average", "condition", "with", "no",
                         "deferred", "maintenance", "noted,", "comparable", "sales", "support", "value"};
  for (int i = 0; s.size() < n; ++i) s += std::string(words[i % 16]) + " ";
  s.resize(n);
  return s;
}

// A terminal that counts what it is sent.
class CountingDisplay : public plat::Display {
 public:
  void flush(const plat::VideoMemory& v) override {
    out_.clear();
    renderer_.render(v, out_);
    bytes += out_.size();
  }
  void bell() override {}
  uint64_t bytes = 0;

 private:
  plat::TerminalRenderer renderer_;
  std::string out_;
};

struct Figures {
  double keys_per_second = 0;
  double bytes_per_key = 0;
  double seconds_per_run = 0;
  double bytes_per_run = 0;
};

template <typename Run>
Figures measure(const std::string& script, int keys, Run run) {
  double seconds = 0;
  uint64_t bytes = 0;
  for (int r = 0; r < kRuns; ++r) {
    testsupport::RuntimeFixture::Options o;
    o.script = script;
    testsupport::RuntimeFixture fx(o);
    auto counter = std::make_unique<CountingDisplay>();
    CountingDisplay* display = counter.get();
    plat::machine().display = std::move(counter);
    auto pad = std::make_unique<fp::Formpad>(fx.runtime());
    fx.runtime().allocate_shared_buffers();
    display->flush(plat::machine().video);  // the first full paint is not counted
    display->bytes = 0;
    const auto t0 = std::chrono::steady_clock::now();
    run(*pad);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bytes += display->bytes;
  }
  return {static_cast<double>(keys) * kRuns / seconds, static_cast<double>(bytes) / (static_cast<double>(keys) * kRuns),
          seconds / kRuns, static_cast<double>(bytes) / kRuns};
}

Figures addendum(const std::string& script, int keys) {
  return measure(script, keys, [](fp::Formpad& pad) {
    pad.addendum.init_pool(pad);
    auto& pool = pad.addendum.pool();
    for (int s = 0; s < fp::add::kSectionCount; ++s) (void)pool.append(s);
    fp::addwin::open(pad);
    fp::AddendumEditor ed(pad, 1);
    ed.run(pool.head(1), 0, fp::addwin::kFirstRow);
  });
}

Figures field(const std::string& script, int keys) {
  return measure(script, keys, [](fp::Formpad& pad) {
    pad.editor.screen_convert(form::wrapping_layout(997, 3, 10, 60, 60, 10, 60));
    pad.editor.init_text("");
    pad.editor.edit_text(0, false);
  });
}

}  // namespace

int main() {
  const std::string text = paragraph(2000);
  const std::string field_text = text.substr(0, 990);
  std::string reflowing;
  for (char c : text) reflowing += std::string(1, c) + "<C-b>";
  std::printf("addendum editor: %zu-character paragraph typed key by key, %d runs each\n", text.size(), kRuns);
  std::printf("  %-46s %12s %12s\n", "", "keys/second", "bytes/key");
  const Figures a = addendum(text + "<F3>", static_cast<int>(text.size()) + 1);
  std::printf("  %-46s %12.0f %12.2f\n", "addendum editor, typing at the end", a.keys_per_second, a.bytes_per_key);
  const Figures b = addendum(reflowing + "<F3>", static_cast<int>(text.size()) * 2 + 1);
  std::printf("  %-46s %12.0f %12.2f\n", "addendum editor, ^B re-flow after every key", b.keys_per_second,
              b.bytes_per_key);
  const Figures p = addendum(text.substr(0, 1) + "<ahead>" + text.substr(1) + "</ahead><F3>",
                             static_cast<int>(text.size()) + 1);
  std::printf("  %-46s %12.0f %12.2f\n", "addendum editor, the paragraph pasted", p.keys_per_second, p.bytes_per_key);
  const std::string short_text = text.substr(0, 70);
  const Figures c = addendum(short_text + "<F3>", static_cast<int>(short_text.size()) + 1);
  std::printf("  %-46s %12.0f %12.2f\n", "addendum editor, 70 characters on one line", c.keys_per_second,
              c.bytes_per_key);
  const Figures f = field(field_text + "<Esc>", static_cast<int>(field_text.size()) + 1);
  std::printf("  %-46s %12.0f %12.2f\n", "form field editor, 990 characters (its limit)", f.keys_per_second,
              f.bytes_per_key);
  std::printf("  bytes per key, addendum against the field editor: %.2f\n", a.bytes_per_key / f.bytes_per_key);

  // 10,000 characters in paragraphs of about 500.
  std::string long_text, typed, pasted;
  while (long_text.size() < 10000) {
    const std::string para = paragraph(499);
    long_text += para + "\n";
    typed += para + "<Enter>";
  }
  pasted = "<paste>" + long_text + "</paste>";
  std::printf("\naddendum editor: %zu characters in paragraphs, %d runs each\n", long_text.size(), kRuns);
  std::printf("  %-46s %12s %14s\n", "", "ms per text", "bytes sent");
  const Figures t = addendum(typed + "<F3>", static_cast<int>(long_text.size()) + 1);
  std::printf("  %-46s %12.2f %14.0f\n", "typed key by key", t.seconds_per_run * 1000, t.bytes_per_run);
  const Figures q = addendum(pasted + "<F3>", 2);
  std::printf("  %-46s %12.2f %14.0f\n", "one bracketed paste", q.seconds_per_run * 1000, q.bytes_per_run);
  std::printf("  paste against typing: time %.4f, bytes %.4f\n", q.seconds_per_run / t.seconds_per_run,
              q.bytes_per_run / t.bytes_per_run);
  return 0;
}
