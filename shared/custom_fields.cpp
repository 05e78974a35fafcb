#include "shared/custom_fields.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "shared/keyboard.h"
#include "shared/number_text.h"

namespace form {

namespace {

// No more than twenty lines are ever looked at, each of at most 78 bytes and
// its line end.
constexpr size_t kReadLimit = kCustomFields * (kCustomLineMax + 2);

uint8_t kind_for_word(std::string_view word) {
  if (scr::equal_no_case(word, "HOT_BOX")) return kBox;
  if (scr::equal_no_case(word, "NUMBER")) return kNumber;
  if (scr::equal_no_case(word, "RIGHTTEXT")) return kRightText;
  return kText;
}

// Next line of at most 78 bytes starting at pos; a line end right after the
// 78th byte still belongs to the line, anything else starts the next line.
std::string_view next_line(std::string_view data, size_t& pos) {
  const size_t start = pos;
  while (pos < data.size() && pos - start < static_cast<size_t>(kCustomLineMax)) {
    if (data[pos++] == '\n') return data.substr(start, pos - start);
  }
  std::string_view line = data.substr(start, pos - start);
  if (pos < data.size() && data[pos] == '\n') {
    ++pos;
  } else if (pos + 1 < data.size() && data[pos] == '\r' && data[pos + 1] == '\n') {
    pos += 2;
  }
  return line;
}

// One line that begins with a double quote, applied to record r.
void apply_line(FormDef& def, int n, std::string_view line, num::NumberText& num) {
  FieldRecord& r = def.table(kCustomTable)[n];
  size_t pos = 1;
  const size_t close = line.find('"', pos);
  const size_t label_end = close == std::string_view::npos ? line.size() : close;
  def.set_custom_label(n, line.data() + pos, label_end - pos);
  if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != ',') {
    r.kind = kText;
    return;
  }
  pos = close + 2;
  size_t comma = line.find(',', pos);
  std::string_view item = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
  const double width = num.read_number(item, static_cast<int>(item.size()));
  if (static_cast<double>(r.width) > width) {
    // A negative width would wrap round to a huge field; it means no room.
    r.width = width <= 0 ? 0 : static_cast<uint16_t>(std::trunc(width));
  }
  if (comma == std::string_view::npos) {
    r.kind = kText;
    return;
  }
  pos = comma + 1;
  comma = line.find(',', pos);
  item = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
  r.kind = kind_for_word(item);
  if (comma == std::string_view::npos) return;
  item = line.substr(comma + 1);
  const double decimals = num.read_number(item, static_cast<int>(item.size()));
  if (decimals == 1 || decimals == 2 || decimals == 3) {
    r.format = static_cast<uint8_t>(r.format | static_cast<int>(decimals) << 4);
  }
}

}  // namespace

int read_custom_fields(FormDef& def, num::NumberText& num, std::FILE* file) {
  std::vector<char> data(kReadLimit);
  const size_t got = std::fread(data.data(), 1, data.size(), file);
  const std::string_view all(data.data(), got);
  size_t pos = 0;
  int n = 0;
  while (pos < all.size()) {
    std::string_view line = next_line(all, pos);
    // The line is a C string: a NUL byte ends it.
    line = line.substr(0, std::min(line.size(), line.find('\0')));
    line = scr::strip_trailing(line);
    if (!line.empty() && line[0] == '"') apply_line(def, n, line, num);
    ++n;
    if (def.table(kCustomTable)[n].is_end()) break;
  }
  return n;
}

int read_custom_fields(FormDef& def, num::NumberText& num) {
  const char* name = nullptr;
  if (dos::exists(kCustomFileName)) {
    name = kCustomFileName;
  } else if (dos::exists(kCustomFallbackName)) {
    name = kCustomFallbackName;
  } else {
    return 0;
  }
  plat::Stream f(dos::fopen(name, "rb"));
  if (!f) return 0;
  return read_custom_fields(def, num, f.get());
}

}  // namespace form
