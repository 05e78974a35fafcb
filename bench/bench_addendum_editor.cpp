// Typing a 2,000-character paragraph into the addendum editor one key at a
// time through the headless key path, against the form field editor typing
// the same text into a wrapping field: keys per second and the bytes a
// terminal would receive per key (the screen rendered at every key wait, for
// xterm without REP), beside the least the changed cells cost when each is
// written where it is: their characters, a cursor move (3 bytes) to each run
// of them but where the last one ended, a colour change (5 bytes, 8 for both
// colours) where the colour differs from the one before, and the cursor's
// move to where it waits.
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
#include "platform/cp437.h"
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

// xterm itself without REP (its cursor may be saved), or any terminal of
// the xterm kind.
plat::TerminalCaps xterm_without_rep(bool save_cursor) {
  plat::TerminalCaps caps;
  caps.erase = true;
  caps.save_cursor = save_cursor;
  return caps;
}

// A terminal that counts what it is sent, and the characters of the cells
// that changed since the last flush.
class CountingDisplay : public plat::Display {
 public:
  explicit CountingDisplay(bool save_cursor) : renderer_(xterm_without_rep(save_cursor)) {
    for (int c = 0; c < 256; ++c) {
      std::string s;
      plat::append_cp437_utf8(s, static_cast<uint8_t>(c));
      glyph_bytes_[c] = static_cast<uint8_t>(s.size());
    }
  }
  void flush(const plat::VideoMemory& v) override {
    out_.clear();
    renderer_.render(v, out_);
    bytes += out_.size();
    if (!counted_) {  // the first flush: the cursor and colours start unknown
      counted_ = true;
      last_ = v;
      return;
    }
    int at_row = last_.cursor.row, at_col = last_.cursor.col;
    for (int r = 0; r < plat::kScreenRows; ++r)
      for (int c = 0; c < plat::kScreenCols; ++c) {
        if (v.ch(r, c) == last_.ch(r, c) && v.attr(r, c) == last_.attr(r, c)) continue;
        if (r != at_row || c != at_col) changed_bytes += 3;
        const uint8_t a = v.attr(r, c);
        if (a != attr_) changed_bytes += ((a ^ attr_) & 0x0F) && ((a ^ attr_) & 0xF0) ? 8 : 5;
        attr_ = a;
        changed_bytes += glyph_bytes_[v.ch(r, c)];
        at_row = r;
        at_col = c + 1;
      }
    if (!v.cursor.hidden() && (v.cursor.row != at_row || v.cursor.col != at_col)) changed_bytes += 3;
    last_ = v;
  }
  void bell() override {}
  uint64_t bytes = 0, changed_bytes = 0;

 private:
  plat::TerminalRenderer renderer_;
  std::string out_;
  plat::VideoMemory last_;
  bool counted_ = false;
  uint8_t attr_ = 0x07;
  uint8_t glyph_bytes_[256] = {};
};

struct Figures {
  double keys_per_second = 0;
  double bytes_per_key = 0;
  double seconds_per_run = 0;
  double bytes_per_run = 0;
  double least_per_key = 0;
};

template <typename Run>
Figures measure(const std::string& script, int keys, Run run, bool save_cursor = true) {
  double seconds = 0;
  uint64_t bytes = 0, least = 0;
  for (int r = 0; r < kRuns; ++r) {
    testsupport::RuntimeFixture::Options o;
    o.script = script;
    testsupport::RuntimeFixture fx(o);
    auto counter = std::make_unique<CountingDisplay>(save_cursor);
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
    least += display->changed_bytes;
  }
  return {static_cast<double>(keys) * kRuns / seconds, static_cast<double>(bytes) / (static_cast<double>(keys) * kRuns),
          seconds / kRuns, static_cast<double>(bytes) / kRuns,
          static_cast<double>(least) / (static_cast<double>(keys) * kRuns)};
}

Figures addendum(const std::string& script, int keys, bool save_cursor = true) {
  return measure(
      script, keys,
      [](fp::Formpad& pad) {
        pad.addendum.init_pool();
        auto& pool = pad.addendum.pool();
        for (int s = 0; s < fp::add::kSectionCount; ++s) (void)pool.append(s);
        fp::addwin::open(pad.rt.screen);
        fp::AddendumEditor ed(pad, 1);
        ed.run(pool.head(1), 0, fp::addwin::kFirstRow);
      },
      save_cursor);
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
  std::printf("  %-46s %12s %12s %12s\n", "", "keys/second", "bytes/key", "least/key");
  const Figures a = addendum(text + "<F3>", static_cast<int>(text.size()) + 1);
  std::printf("  %-46s %12.0f %12.2f %12.2f\n", "addendum editor, typing at the end", a.keys_per_second,
              a.bytes_per_key, a.least_per_key);
  const Figures u = addendum(text + "<F3>", static_cast<int>(text.size()) + 1, false);
  std::printf("  %-46s %12.0f %12.2f %12.2f\n", "the same, the cursor never saved", u.keys_per_second, u.bytes_per_key,
              u.least_per_key);
  const Figures b = addendum(reflowing + "<F3>", static_cast<int>(text.size()) * 2 + 1);
  std::printf("  %-46s %12.0f %12.2f %12.2f\n", "addendum editor, ^B re-flow after every key", b.keys_per_second,
              b.bytes_per_key, b.least_per_key);
  const Figures p = addendum(text.substr(0, 1) + "<ahead>" + text.substr(1) + "</ahead><F3>",
                             static_cast<int>(text.size()) + 1);
  std::printf("  %-46s %12.0f %12.2f %12.2f\n", "addendum editor, the paragraph pasted", p.keys_per_second,
              p.bytes_per_key, p.least_per_key);
  const std::string short_text = text.substr(0, 70);
  const Figures c = addendum(short_text + "<F3>", static_cast<int>(short_text.size()) + 1);
  std::printf("  %-46s %12.0f %12.2f %12.2f\n", "addendum editor, 70 characters on one line", c.keys_per_second,
              c.bytes_per_key, c.least_per_key);
  const Figures f = field(field_text + "<Esc>", static_cast<int>(field_text.size()) + 1);
  std::printf("  %-46s %12.0f %12.2f %12.2f\n", "form field editor, 990 characters (its limit)", f.keys_per_second,
              f.bytes_per_key, f.least_per_key);
  std::printf(
      "  bytes per key, addendum against the field editor: %.2f; against the least: %.2f, the cursor never saved "
      "%.2f, with ^B %.2f\n",
      a.bytes_per_key / f.bytes_per_key, a.bytes_per_key / a.least_per_key, u.bytes_per_key / u.least_per_key,
      b.bytes_per_key / b.least_per_key);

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
