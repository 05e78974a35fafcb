// Any keys on any field of any screen: nothing breaks, no value grows past
// its field's width, and a rule that answers gives a field of the screen.
#include <cstring>
#include <random>
#include <vector>

#include "entry_fixture.h"

namespace fetest {
namespace {

// Printable characters, control codes from 1 to 31 and a choice of special keys, each entry
// equally likely to be drawn.
std::vector<uint16_t> key_pool() {
  std::vector<uint16_t> keys;
  for (int c = 32; c < 127; ++c) keys.push_back(static_cast<uint16_t>(c));
  for (int c = 1; c < 32; ++c) keys.push_back(static_cast<uint16_t>(c));
  for (uint16_t k : {key::kF1, key::kF2, key::kF3, key::kF5, key::kF7, key::kF8, key::kF9, key::kF10, key::kUp,
                     key::kDown, key::kLeft, key::kRight, key::kHome, key::kEnd, key::kDel, key::kIns,
                     key::kShiftTab, key::kCtrlLeft, key::kCtrlRight, key::kPgUp, key::kPgDn, uint16_t(0x2300),
                     uint16_t(0x1400), uint16_t(0x00FF), uint16_t(0x0080)})
    keys.push_back(k);
  return keys;
}

// Works by exclusion up to kRightText, so a kind numbered above that is not tried until the bound
// is moved.
bool can_be_current(uint8_t kind) {
  return kind != form::kOption && kind != form::kShown && kind != form::kShown2 && kind != form::kHidden &&
         kind <= form::kRightText && kind != 12;
}

TEST(AnyKeys, ValuesStayWithinTheirWidthsOnEveryScreen) {
  Pad p;
  const std::vector<uint16_t> keys = key_pool();
  // The fixed seed gives the same keys in each run, so a failure can be repeated. Adding a key to
  // the pool or one more draw changes the whole sequence after it.
  std::mt19937 rng(5);
  auto any_key = [&] { return keys[rng() % keys.size()]; };
  for (int screen = 0; screen < fp::kScreenCount; ++screen) {
    SCOPED_TRACE(testing::Message() << "screen " << screen);
    p.show(screen);
    const int records = form::FormDef::table_size(screen);
    std::vector<int> current;
    for (int i = 0; i < records; ++i)
      if (can_be_current(p.f(i).field_kind())) current.push_back(i);
    // With no field to choose from, the remainder by current.size() below would divide by zero.
    if (current.empty()) continue;
    for (int step = 0; step < 400; ++step) {
      const int i = current[rng() % current.size()];
      p.current(i);
      // For a mark this is the key it acts on; for a typed field it is not typed but only handed
      // to leave as the key that ended the entry.
      uint16_t k = any_key();
      int next;
      if (p.f(i).field_kind() == form::kBox || p.f(i).field_kind() == form::kChoice ||
          p.f(i).field_kind() == form::kChoiceText || p.f(i).field_kind() == form::kLayoutChoice) {
        // Keys a mark may read after the first one.
        p.rt.kb.push_key(any_key());
        p.rt.kb.push_key(any_key());
        next = p.mark(i, k, static_cast<int>(rng() % 11));
      } else {
        // Typed keys, then whatever key leaves the field.
        p.rt.kb.push_key(key::kEnter);
        for (int n = rng() % 4; n > 0; --n) p.rt.kb.push_key(any_key());
        fp::enter_field(p.pad.rt, p.pad.editor, p.pad.screen, p.pad.st, &p.f(i), p.pad.screen.layouts.data(), true);
        // On the last record this equals records, which is why the upper bound below includes it.
        next = i + 1;
      }
      // Keys the field did not read would otherwise reach the next step's field.
      p.rt.kb.clear_keys();
      EXPECT_GE(next, 0);
      EXPECT_LE(next, records);
      int answer = p.leave(i, next, k);
      // An answer equal to next means no rule sent the cursor elsewhere. Any other must lie from
      // -2 to field_count.
      if (answer != next) {
        EXPECT_GE(answer, -2);
        EXPECT_LE(answer, p.pad.screen.field_count);
      }
      // Looks at each record, not just field i, and after leave, so that values written by a rule
      // into other fields are checked as well. A value may fill its width exactly.
      for (int r = 0; r < records; ++r)
        ASSERT_LE(std::strlen(p.f(r).value), p.f(r).width) << "field " << r << " after key 0x" << std::hex << k;
    }
  }
}

}  // namespace
}  // namespace fetest
