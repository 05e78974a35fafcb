// Stand-in until the screens are laid out: sections and pages only.
#include "formpad/screen_tables.h"

#include <array>

#include "shared/form_def.h"

namespace fp {

namespace {
std::array<ScreenEntry, kScreenCount> make_entries() {
  std::array<ScreenEntry, kScreenCount> e{};
  for (int n = 0; n < kScreenCount; ++n) {
    e[n].section = form::kTables[n].section;
    // Pages count from 0 and restart when the section differs from the previous table's, so
    // sections A, A, B give 0, 1, 0; a section's tables must stand together.
    e[n].page = n == 0 ? 0 : (form::kTables[n - 1].section == e[n].section ? e[n - 1].page + 1 : 0);
    e[n].title = "";
  }
  return e;
}
const std::array<ScreenEntry, kScreenCount> kEntries = make_entries();
}  // namespace

// The index is not checked: n must be from 0 to kScreenCount - 1, so test first_screen's -1 before
// passing it here.
const ScreenEntry& screen_entry(int n) { return kEntries[n]; }
int first_screen(char section) {
  for (int n = 0; n < kScreenCount; ++n)
    if (kEntries[n].section == section) return n;
  return -1;
}
int screen_pages(char section) {
  int c = 0;
  for (const auto& e : kEntries) c += e.section == section;
  return c;
}

}  // namespace fp
