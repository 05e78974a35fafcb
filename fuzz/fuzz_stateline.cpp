// Any bytes as a stateline: it is refused with a message or read whole, and
// a line that reads builds again into the same settings.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "print/stateline/stateline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const sl::Result c = sl::check(line);
  if (c.fault != sl::Fault::none && c.message.empty()) std::abort();
  (void)sl::menu_keys(line);
  sl::Settings s;
  const sl::Settings before = s;
  const sl::Result r = sl::read(line, s);
  if (!r) {
    if (r.message.empty() || !(s == before)) std::abort();  // never half read
    return 0;
  }
  if (!c) std::abort();  // read passes only what the check passes
  const char function = line[0];
  const bool single = line.find('^') < line.find('~', 2);
  const auto keys = sl::menu_keys(line);
  if (!keys || keys->empty()) return 0;
  sl::Head head{function, single ? sl::Menu::single_page : sl::Menu::main, (*keys)[0], keys->back()};
  std::string out;
  if (!sl::build(head, s, out)) return 0;
  sl::Settings again;
  if (!sl::read(out, again)) std::abort();
  // Building resets the loop of the other menu; everything else survives.
  if (single) again.main_copy = s.main_copy;
  else again.page_copy = s.page_copy, again.page_block = s.page_block;
  if (!(again == s)) std::abort();
  return 0;
}
