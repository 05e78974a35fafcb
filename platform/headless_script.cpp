// Key script parser: literal characters, <Name> keys, <0xCODE> raw codes,
// << for "<", <snap> / <snap:label>, <PrtSc>, <ahead> ... </ahead>, <Key*N>
// repeats, <paste>text</paste>, <click:R,C>, <wheelup:R,C>, <wheeldown:R,C>
// and "##" comment lines. Line ends are not keys (inside a paste they are
// its line breaks).

#include "platform/cp437.h"
#include "platform/digits.h"
#include "platform/headless.h"
#include "platform/key_decoder.h"
#include "platform/key_names.h"

namespace plat {

namespace {

// Turns the text of a key script into a list of items. parse_key_script() hands the text to a
// Parser, whose run() walks it with the cursor i and gives each piece to literal(), paste() or
// named(); these append to items, or write error and end the walk. line and line_start must follow
// the cursor over each line end, since fail() works out its position from them. The ahead flag,
// switched by the two ahead tags, is copied into keys, pastes and mouse presses as they are added.
constexpr int kMaxRepeat = 9999;

struct Parser {
  const std::string& text;
  std::vector<ScriptItem>& items;
  std::string& error;
  size_t i = 0;
  int line = 1;
  size_t line_start = 0;
  bool ahead = false;

  // at must lie on the current line, or the subtraction wraps. The column counts bytes from 1:
  // line_start 10 and at 14 give column 5. The result is false so that callers can return it
  // directly.
  bool fail(size_t at, const std::string& what) {
    error = "line " + std::to_string(line) + " column " + std::to_string(at - line_start + 1) + ": " + what;
    return false;
  }

  void add_key(uint16_t code, int count = 1) {
    for (int n = 0; n < count; ++n) {
      ScriptItem it;
      it.kind = ScriptItem::kKey;
      it.code = code;
      it.ahead = ahead;
      items.push_back(it);
    }
  }

  // Unlike add_key(), this does not copy the ahead flag, so a snapshot or Print Screen between the
  // ahead tags is not marked.
  void add(ScriptItem::Kind kind, std::string label = {}) {
    ScriptItem it;
    it.kind = kind;
    it.label = std::move(label);
    items.push_back(std::move(it));
  }

  // "Name*N": the count, or 1 when there is no repeat suffix. 0 on a bad count.
  static int split_repeat(std::string_view& name) {
    size_t star = name.rfind('*');
    // A star at either end belongs to the key's own name, as in <*>, and so does one followed by
    // anything but digits.
    if (star == std::string_view::npos || star == 0 || star + 1 == name.size()) return 1;
    std::string_view digits = name.substr(star + 1);
    for (char c : digits)
      if (decimal_digit(c) < 0) return 1;
    // "F1*3" leaves "F1" in the caller's view and returns 3. The view is cut even when the count
    // turns out bad, so named() passes a copy and keeps the full name for its message.
    name = name.substr(0, star);
    const auto n = read_decimal(digits, kMaxRepeat);
    return n && *n >= 1 ? static_cast<int>(*n) : 0;
  }

  bool named(size_t open, std::string_view name) {
    if (name.empty()) return fail(open, "empty key name <>");
    if (name == "snap") {
      add(ScriptItem::kSnapshot);
      return true;
    }
    if (name.substr(0, 5) == "snap:") {
      add(ScriptItem::kSnapshot, std::string(name.substr(5)));
      return true;
    }
    if (name == "ahead") {
      if (ahead) return fail(open, "<ahead> inside <ahead>");
      ahead = true;
      return true;
    }
    if (name == "/ahead") {
      if (!ahead) return fail(open, "</ahead> without <ahead>");
      ahead = false;
      return true;
    }
    if (name == "PrtSc") {
      add(ScriptItem::kPrintScreen);
      return true;
    }
    for (auto [word, button] : {std::pair{"click:", MouseReport::kLeft}, std::pair{"wheelup:", MouseReport::kWheelUp},
                                std::pair{"wheeldown:", MouseReport::kWheelDown}}) {
      const std::string_view w = word;
      if (name.substr(0, w.size()) != w) continue;
      int row = -1, col = -1;
      const std::string_view at = name.substr(w.size());
      const size_t comma = at.find(',');
      // The order matters: the range test on row and col counts only after both numbers were read.
      // "click:24,79" is the last cell accepted.
      if (comma == std::string_view::npos || !number(at.substr(0, comma), row) || !number(at.substr(comma + 1), col) ||
          row >= kScreenRows || col >= kScreenCols)
        return fail(open, "bad cell in <" + std::string(name) + "> (row 0-24, column 0-79)");
      ScriptItem it;
      it.kind = ScriptItem::kMouse;
      it.mouse = MouseReport{button, row, col};
      it.ahead = ahead;
      items.push_back(std::move(it));
      return true;
    }
    std::string_view key = name;
    int count = split_repeat(key);
    if (count == 0) return fail(open, "bad repeat count in <" + std::string(name) + "> (1-" +
                                          std::to_string(kMaxRepeat) + ")");
    std::optional<uint16_t> code = key_from_name(key);
    if (!code || *code == 0) return fail(open, "unknown key <" + std::string(name) + ">");
    add_key(*code, count);
    return true;
  }

  // At most three digits are taken, so the value fits an int. On failure out keeps its old value.
  static bool number(std::string_view digits, int& out) {
    const auto n = digits.size() <= 3 ? read_decimal(digits) : std::nullopt;
    if (n) out = static_cast<int>(*n);
    return n.has_value();
  }

  // "<paste>" at open, its name ending at close: the text up to
  // "</paste>", line ends included, pasted as a terminal pastes it.
  bool paste(size_t open, size_t close) {
    static constexpr std::string_view kEnd = "</paste>";
    // The first end tag closes the paste; other tags in between are plain text of the body.
    const size_t end = text.find(kEnd, close + 1);
    if (end == std::string::npos) return fail(open, "<paste> without </paste>");
    const std::string_view body = std::string_view(text).substr(close + 1, end - close - 1);
    ScriptItem it;
    it.kind = ScriptItem::kPaste;
    it.paste = paste_from_utf8(body);
    it.ahead = ahead;
    items.push_back(std::move(it));
    // The cursor jumps over the body, so its line ends are counted here; otherwise later errors
    // would name the wrong line and column.
    for (size_t k = close + 1; k < end; ++k)
      if (text[k] == '\n') {
        ++line;
        line_start = k + 1;
      }
    i = end + kEnd.size();
    return true;
  }

  // A literal character starting at i (UTF-8 beyond ASCII); advances i.
  bool literal() {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return fail(i, "NUL byte in the script");
    // An ASCII byte is its own key code. That includes a tab; line ends and '<' never get here, as
    // run() takes them first.
    if (c < 0x80) {
      add_key(c);
      ++i;
      return true;
    }
    char32_t u = 0;
    const size_t len = decode_utf8(text, i, u);
    if (len == 0 || len == std::string_view::npos) return fail(i, "bad UTF-8");
    int b = unicode_to_cp437(u);
    // A result of 0 is refused along with the negative ones, because no key item may carry code 0.
    if (b <= 0) return fail(i, "character without a code page 437 byte");
    add_key(static_cast<uint16_t>(b));
    i += len;
    return true;
  }

  bool run() {
    while (i < text.size()) {
      char c = text[i];
      // Only a "##" in the first column starts a comment; further along the line it is typed. The
      // line end is left for the branch below, which counts it.
      if (i == line_start && text.compare(i, 2, "##") == 0) {
        while (i < text.size() && text[i] != '\n') ++i;
        continue;
      }
      if (c == '\n') {
        ++i;
        ++line;
        line_start = i;
        continue;
      }
      if (c == '\r') {
        ++i;
        continue;
      }
      if (c == '<') {
        // Tested before the search for '>', so "<<F1>" types the four characters <, F, 1 and >.
        if (i + 1 < text.size() && text[i + 1] == '<') {
          add_key('<');
          i += 2;
          continue;
        }
        // The search stops at the line end, so a forgotten '>' is reported where it happened
        // instead of swallowing the next lines.
        size_t close = i + 1;
        while (close < text.size() && text[close] != '>' && text[close] != '\n') ++close;
        if (close >= text.size() || text[close] != '>') return fail(i, "'<' without '>' (write << for a '<')");
        // Handled apart from named() because the body lies beyond close and paste() moves the
        // cursor itself.
        if (text.compare(i, 7, "<paste>") == 0) {
          if (!paste(i, close)) return false;
          continue;
        }
        if (!named(i, std::string_view(text).substr(i + 1, close - i - 1))) return false;
        i = close + 1;
        continue;
      }
      if (!literal()) return false;
    }
    return true;
  }
};

}  // namespace

// The Parser works directly on the caller's items and error, so both are emptied first. On failure
// the items parsed so far are dropped too, and only the message remains.
bool parse_key_script(const std::string& text, std::vector<ScriptItem>& items, std::string& error) {
  items.clear();
  error.clear();
  Parser p{text, items, error};
  if (p.run()) return true;
  items.clear();
  return false;
}

}  // namespace plat
