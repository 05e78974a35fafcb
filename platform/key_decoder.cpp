#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_names.h"
#include "platform/session_env.h"

namespace plat {

namespace {

constexpr char kEscByte = 0x1B;
// Longest sequence we wait for; anything longer is noise and is dropped.
constexpr size_t kMaxSequence = 40;

// Keys that take modifiers, before the modifiers are applied.
enum Base : int {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1,  // kF1 + 0 .. kF1 + 11 are F1..F12
  kTabKey = kF1 + 12,
};

constexpr std::array<uint16_t, 10> kNavCode = {0x4800, 0x5000, 0x4D00, 0x4B00, 0x4700,
                                               0x4F00, 0x4900, 0x5100, 0x5200, 0x5300};

constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

bool has_alt(int mask) { return (mask & (kAlt | kMeta)) != 0; }

// The BIOS code of a base key with a modifier mask; 0 when keyboard
// function 0 has no code for the combination (the BIOS drops those too).
uint16_t with_mods(int base, int mask) {
  const bool shift = mask & kShift, ctrl = mask & kCtrl, alt = has_alt(mask);
  if (base >= kF1 && base < kF1 + 10) {
    const int i = base - kF1;
    if (alt) return static_cast<uint16_t>((0x68 + i) << 8);
    if (ctrl) return static_cast<uint16_t>((0x5E + i) << 8);
    if (shift) return static_cast<uint16_t>((0x54 + i) << 8);
    return static_cast<uint16_t>((0x3B + i) << 8);
  }
  if (base == kF1 + 10 || base == kF1 + 11) {
    const int i = base - (kF1 + 10);
    if (alt) return static_cast<uint16_t>((0x8B + i) << 8);
    if (ctrl) return static_cast<uint16_t>((0x89 + i) << 8);
    if (shift) return static_cast<uint16_t>((0x87 + i) << 8);
    return static_cast<uint16_t>((0x85 + i) << 8);
  }
  if (base == kTabKey) {
    if (alt || ctrl) return 0;
    return shift ? 0x0F00 : 9;
  }
  if (base < 0 || base > kDel) return 0;
  if (alt) return 0;
  if (ctrl) {
    switch (base) {
      case kLeft: return 0x7300;
      case kRight: return 0x7400;
      case kEnd: return 0x7500;
      case kPgDn: return 0x7600;
      case kHome: return 0x7700;
      case kPgUp: return 0x8400;
      default: return 0;
    }
  }
  return kNavCode[base];  // Shift with a grey key gives the plain code
}

// Characters that show nothing (zero-width spaces and joiners, the byte
// order mark): left out of what is typed or pasted.
bool is_invisible(char32_t u) { return (u >= 0x200B && u <= 0x200D) || u == 0x2060 || u == 0xFEFF; }

// The code page 437 text of a character beyond ASCII: its byte, its close
// form, nothing for an invisible one, else "?" (counted in unmapped).
void append_char(std::string& out, char32_t u, int& unmapped) {
  const int b = unicode_to_cp437(u);
  if (b > 0) {
    out += static_cast<char>(b);
    return;
  }
  if (is_invisible(u)) return;
  const std::string_view close = cp437_close_form(u);
  if (!close.empty()) {
    out += close;
    return;
  }
  out += '?';
  ++unmapped;
}

// Marks a typed character that has no code page 437 byte (see char_with_mods).
constexpr int kNoByte = -1;

// A character key reported with modifiers ("CSI k;m u", "CSI 27;m;k ~").
// Returns the code, 0 to drop, kNoByte for a character without a code page
// 437 byte (typed as its close form).
int char_with_mods(uint32_t k, int mask) {
  const bool shift = mask & kShift, ctrl = mask & kCtrl, alt = has_alt(mask);
  switch (k) {
    case 9: return with_mods(kTabKey, mask);
    case 13: return alt ? 0 : ctrl ? 10 : 13;
    case 27: return (alt || ctrl) ? 0 : 27;
    case 8:
    case 127: return alt ? 0 : ctrl ? 127 : 8;
    case 32: return alt ? 0 : ctrl ? 0x0300 : 32;
    default: break;
  }
  if (k < 32) return (alt || shift) ? 0 : static_cast<int>(k);
  if (k < 127) {
    const char c = static_cast<char>(k);
    if (alt) return ctrl ? 0 : alt_code_of(c);
    if (ctrl) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return c & 0x1F;
      switch (c) {
        case '2': case '@': return 0x0300;
        case '6': case '^': return 30;
        case '-': case '_': return 31;
        case '[': return 27;
        case '\\': return 28;
        case ']': return 29;
        default: return 0;
      }
    }
    if (shift && c >= 'a' && c <= 'z') return c - 'a' + 'A';
    return c;
  }
  if (k >= 0xE000 && k <= 0xF8FF) return 0;  // private-use codes of function keys
  if (alt || ctrl) return 0;
  return unicode_to_cp437(k) > 0 ? unicode_to_cp437(k) : kNoByte;
}

// One decoding step over the start of the held bytes.
struct Step {
  // kSkipCsi, kSkipSs3: a sequence too long to be a key; these bytes are
  // dropped and so is the rest of it, as it arrives, up to its final byte.
  // kText: a typed character's close form, one key per character of text;
  // kUnmapped: a typed character with none.
  enum Kind { kNeedMore, kCode, kDrop, kBell, kSkipCsi, kSkipSs3, kText, kUnmapped, kPasteStart, kMouse } kind = kDrop;
  size_t used = 0;
  uint16_t code = 0;
  std::string text = {};
  MouseReport mouse = {};
};

Step need_more() { return {Step::kNeedMore, 0, 0}; }
Step drop(size_t n) { return {Step::kDrop, n, 0}; }
Step code_or_drop(size_t n, int code) {
  if (code < 0) return {Step::kBell, n, 0};
  if (code == 0) return drop(n);
  return {Step::kCode, n, static_cast<uint16_t>(code)};
}
// A typed character beyond ASCII: its byte, or its close form as keys.
Step typed_char(size_t n, char32_t u) {
  const int b = unicode_to_cp437(u);
  if (b > 0) return {Step::kCode, n, static_cast<uint16_t>(b)};
  Step st{Step::kText, n, 0};
  int unmapped = 0;
  append_char(st.text, u, unmapped);
  if (st.text.empty()) st.kind = Step::kDrop;
  // Without a close form: a "?" that the text readers take with their
  // message saying so, as from a paste; other readers pass over it.
  if (unmapped > 0) st.kind = Step::kUnmapped;
  return st;
}

struct Params {
  std::vector<int> v;
  int get(size_t i, int dflt) const { return i < v.size() && v[i] >= 0 ? v[i] : dflt; }
  // Modifier mask from the parameter 1 + mask.
  int mask(size_t i) const {
    const int m = get(i, 1);
    return m >= 1 ? m - 1 : 0;
  }
};

Params parse_params(std::string_view s) {
  Params p;
  int cur = -1;
  bool sub = false;  // after ':' the rest of a parameter is ignored
  for (char c : s) {
    if (c == ';') {
      p.v.push_back(cur);
      cur = -1;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 1000000) cur = 1000000;
    }
  }
  p.v.push_back(cur);
  return p;
}

// The base key of "CSI k ~" (VT220, PuTTY, rxvt, Linux console).
int tilde_base(int k, bool shift_f1_as_f11, int& extra_mask) {
  switch (k) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + (k - 11);
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + (k - 17);
    case 23: case 24:
      if (shift_f1_as_f11) {
        extra_mask |= kShift;
        return kF1 + (k - 23);
      }
      return kF1 + 10 + (k - 23);
    // F13..F20: Shift-F3..Shift-F10 on the Linux console and rxvt.
    case 25: case 26: extra_mask |= kShift; return kF1 + 2 + (k - 25);
    case 28: case 29: extra_mask |= kShift; return kF1 + 4 + (k - 28);
    case 31: case 32: case 33: case 34: extra_mask |= kShift; return kF1 + 6 + (k - 31);
    default: return -1;
  }
}

int letter_base(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return kF1 + (final - 'P');
    case 'Z': return kTabKey;  // back tab
    default: return -1;
  }
}

// Interprets a complete CSI sequence; alt_mask is kAlt when it came after
// an extra ESC (rxvt and others send Alt that way).
int interpret_csi(char priv, std::string_view params, std::string_view inter, char final, int alt_mask,
                  const KeyDecoder::Options& opt, char32_t& no_byte) {
  if (priv != 0 || !inter.empty()) return 0;
  // A character without a code page 437 byte: the caller types its close form.
  auto with_char = [&no_byte](uint32_t k, int mask) {
    const int c = char_with_mods(k, mask);
    if (c == kNoByte) no_byte = static_cast<char32_t>(k);
    return c;
  };
  const Params p = parse_params(params);
  int extra = alt_mask;
  switch (final) {
    case '~': case '$': case '^': case '@': {
      if (final == '$') extra |= kShift;
      if (final == '^') extra |= kCtrl;
      if (final == '@') extra |= kCtrl | kShift;
      const int k = p.get(0, 0);
      if (k == 27 && final == '~') return with_char(static_cast<uint32_t>(p.get(2, 0)), p.mask(1) | extra);
      const int base = tilde_base(k, opt.shift_f1_as_f11, extra);
      if (base < 0) return 0;
      return with_mods(base, p.mask(1) | extra);
    }
    case 'u': {
      const int k = p.get(0, 0);
      if (k <= 0) return 0;
      return with_char(static_cast<uint32_t>(k), p.mask(1) | extra);
    }
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift-arrows
      if (params.empty()) return with_mods(kUp + (final - 'a'), kShift | extra);
      return 0;
    case 'Z':
      return with_mods(kTabKey, kShift | p.mask(1) | extra);
    default: {
      const int base = letter_base(final);
      // Keys send "CSI 1;m x"; other first numbers are reports (cursor position).
      if (base < 0 || p.get(0, 1) != 1) return 0;
      return with_mods(base, p.mask(1) | extra);
    }
  }
}

// The key of "SS3 x" (application cursor and keypad modes, xterm F1-F4).
int interpret_ss3(std::string_view params, char final, int alt_mask) {
  int mask = alt_mask;
  if (!params.empty()) {
    const Params p = parse_params(params);
    mask |= p.mask(p.v.size() - 1);
  }
  switch (final) {
    case 'a': case 'b': case 'c': case 'd':  // rxvt Ctrl-arrows
      return with_mods(kUp + (final - 'a'), kCtrl | mask);
    case 'M': return 13;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: break;
  }
  if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
  const int base = letter_base(final);
  if (base < 0 || final == 'Z') return 0;
  return with_mods(base, mask);
}

bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }

// An SGR mouse report "CSI < b ; x ; y M" (press; "m" is a release): the
// left button's press and the wheel; the rest (releases, motion, other
// buttons) is dropped.
Step mouse_report(size_t used, std::string_view params, char final) {
  const Params p = parse_params(params);
  const int b = p.get(0, -1), x = p.get(1, 0), y = p.get(2, 0);
  if (final != 'M' || b < 0 || (b & 32) || x < 1 || y < 1) return drop(used);
  Step st{Step::kMouse, used, 0};
  switch (b & ~(4 | 8 | 16)) {  // without Shift, Alt and Ctrl
    case 0: st.mouse.button = MouseReport::kLeft; break;
    case 64: st.mouse.button = MouseReport::kWheelUp; break;
    case 65: st.mouse.button = MouseReport::kWheelDown; break;
    default: return drop(used);
  }
  st.mouse.row = y - 1;
  st.mouse.col = x - 1;
  return st;
}

// Parses a CSI body starting at s[i] (just after "ESC [" or 0x9B).
Step parse_csi(std::string_view s, size_t i, int alt_mask, const KeyDecoder::Options& opt) {
  if (i < s.size() && s[i] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (i + 1 >= s.size()) return need_more();
    const char c = s[i + 1];
    if (c >= 'A' && c <= 'E') return code_or_drop(i + 2, with_mods(kF1 + (c - 'A'), alt_mask));
    return drop(is_final(c) ? i + 2 : i + 1);
  }
  size_t j = i;
  char priv = 0;
  if (j < s.size() && (s[j] == '<' || s[j] == '=' || s[j] == '>' || s[j] == '?')) priv = s[j++];
  const size_t pstart = j;
  while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
  const size_t pend = j;
  // '$' ends rxvt's shifted keys; it is never an intermediate in key input.
  while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F && s[j] != '$') ++j;
  const size_t iend = j;
  if (j >= s.size()) {
    if (s.size() <= kMaxSequence) return need_more();
    // code 1: the intermediate bytes have begun.
    return Step{Step::kSkipCsi, s.size(), static_cast<uint16_t>(iend > pend ? 1 : 0)};
  }
  const char final = s[j];
  if (!is_final(final) && final != '$') return drop(j);  // broken off: drop what came so far
  ++j;
  if (j > kMaxSequence) return drop(j);  // too long for a key, however it arrived
  if (final == 'M' && priv == 0 && pend == pstart) {  // X10 mouse report: three raw bytes follow
    if (s.size() < j + 3) return need_more();
    return drop(j + 3);
  }
  const std::string_view params = s.substr(pstart, pend - pstart);
  if (priv == '<' && iend == pend && (final == 'M' || final == 'm')) return mouse_report(j, params, final);
  if (priv == 0 && iend == pend && final == '~' && params == "200" && alt_mask == 0)
    return {Step::kPasteStart, j, 0};
  char32_t no_byte = 0;
  const int code = interpret_csi(priv, params, s.substr(pend, iend - pend), final, alt_mask, opt, no_byte);
  if (code == kNoByte) return typed_char(j, no_byte);
  return code_or_drop(j, code);
}

Step parse_ss3(std::string_view s, size_t i, int alt_mask) {
  size_t j = i;
  while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
  if (j >= s.size()) return s.size() > kMaxSequence ? Step{Step::kSkipSs3, s.size(), 0} : need_more();
  const char final = s[j];
  if (!is_final(final)) return drop(j);
  if (j + 1 > kMaxSequence) return drop(j + 1);  // too long for a key, however it arrived
  return code_or_drop(j + 1, interpret_ss3(s.substr(i, j - i), final, alt_mask));
}

// Plain byte: control keys, printable ASCII.
int plain_byte(uint8_t b) {
  if (b == 127) return 8;  // Backspace sends DEL on most terminals
  if (b == 0) return 0x0300;  // Ctrl-Space / Ctrl-@
  return b;
}

Step parse(std::string_view s, bool timed_out, const KeyDecoder::Options& opt) {
  const auto b0 = static_cast<uint8_t>(s[0]);
  if (b0 == 0x1B) {
    if (s.size() == 1) return timed_out ? Step{Step::kCode, 1, 27} : need_more();
    const auto b1 = static_cast<uint8_t>(s[1]);
    Step st;
    if (b1 == '[') {
      st = parse_csi(s, 2, 0, opt);
    } else if (b1 == 'O') {
      st = parse_ss3(s, 2, 0);
    } else if (b1 == 0x1B) {
      if (s.size() == 2) {
        st = need_more();
      } else if (s[2] == '[') {
        st = parse_csi(s, 3, kAlt, opt);
      } else if (s[2] == 'O') {
        st = parse_ss3(s, 3, kAlt);
      } else {
        return {Step::kCode, 1, 27};  // Esc, then whatever follows
      }
    } else if (b1 >= 0x80) {
      char32_t u;
      const size_t n = decode_utf8(s, 1, u);
      if (n == std::string_view::npos) {
        st = need_more();
      } else {
        return drop(1 + (n == 0 ? 1 : n));  // Alt with a non-ASCII character has no code
      }
    } else {
      if (b1 < 0x20 || b1 == 0x7F) return drop(2);  // Ctrl-Alt combinations
      return code_or_drop(2, alt_code_of(b1));
    }
    if (st.kind == Step::kNeedMore && timed_out) {
      // Cut off. "ESC O" and the like were Alt with that key; longer pieces are dropped.
      if (b1 == 0x1B) return {Step::kCode, 1, 27};
      if (s.size() == 2) return code_or_drop(2, b1 < 0x80 ? alt_code_of(b1) : 0);
      return drop(s.size());
    }
    return st;
  }
  if (b0 == 0x9B || b0 == 0x8F) {  // 8-bit CSI and SS3
    Step st = b0 == 0x9B ? parse_csi(s, 1, 0, opt) : parse_ss3(s, 1, 0);
    if (st.kind == Step::kNeedMore && timed_out) return drop(s.size());
    return st;
  }
  if (b0 >= 0x80) {
    char32_t u;
    const size_t n = decode_utf8(s, 0, u);
    if (n == std::string_view::npos && !timed_out) return need_more();
    if (n != 0 && n != std::string_view::npos) return typed_char(n, u);
    // Not UTF-8: the terminal sets bit 7 for Alt (8-bit meta).
    const auto c = static_cast<uint8_t>(b0 & 0x7F);
    if (c < 0x20 || c == 0x7F) return drop(1);
    return code_or_drop(1, alt_code_of(c));
  }
  return code_or_drop(1, plain_byte(b0));
}

constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

PasteText paste_from_utf8(std::string_view s) {
  PasteText p;
  p.text.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b == '\r' || b == '\n') {
      p.text += '\n';
      i += (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    ++i;
    if (b == '\t') p.text += ' ';
    if (b < 0x20 || b == 0x7F) continue;  // tabs done; other control characters are not text
    if (b < 0x80) {
      p.text += static_cast<char>(b);
      continue;
    }
    char32_t u = 0;
    const size_t n = decode_utf8(s, i - 1, u);
    if (n == 0 || n == std::string_view::npos) {
      p.text += '?';
      ++p.unmapped;
      continue;
    }
    i += n - 1;
    append_char(p.text, u, p.unmapped);
  }
  return p;
}

KeyDecoder::Options KeyDecoder::options_from_env() {
  Options o;
  if (const char* ms = std::getenv(env::kEscTimeout)) {
    char* end = nullptr;
    const long v = std::strtol(ms, &end, 10);
    if (end != ms && *end == '\0' && v >= 1 && v <= 5000) o.esc_ms = static_cast<int>(v);
  }
  o.partial_ms = o.esc_ms * 4 > 250 ? o.esc_ms * 4 : 250;
  if (const char* term = std::getenv("TERM")) {
    o.shift_f1_as_f11 = std::strncmp(term, "linux", 5) == 0 || std::strncmp(term, "rxvt", 4) == 0;
  }
  return o;
}

void KeyDecoder::feed(std::string_view bytes, int64_t now_ms) {
  if (bytes.empty()) return;
  // Bytes held too long are resolved before new ones join them; the rest of
  // an overlong sequence comes at once or not at all.
  tick(now_ms);
  if (skip_ != Skip::kNone && now_ms - last_ms_ >= opt_.partial_ms) skip_ = Skip::kNone;
  held_.append(bytes);
  last_ms_ = now_ms;
  run(now_ms, false);
}

void KeyDecoder::tick(int64_t now_ms) {
  const auto d = deadline();
  if (d && now_ms >= *d) run(now_ms, true);
}

std::optional<int64_t> KeyDecoder::deadline() const {
  if (pasting_) return last_ms_ + opt_.paste_ms;
  if (held_.empty()) return std::nullopt;
  // Esc, or Esc Esc (Esc pressed twice, or Esc and an Alt prefix), is settled
  // by the short timeout; pieces of longer sequences get the longer one.
  const bool only_escapes = held_.size() <= 2 && held_.find_first_not_of(kEscByte) == std::string::npos;
  return last_ms_ + (only_escapes ? opt_.esc_ms : opt_.partial_ms);
}

KeyEvent KeyDecoder::pop() {
  KeyEvent e = events_.front();
  events_.pop_front();
  return e;
}

void KeyDecoder::run(int64_t now_ms, bool timed_out) {
  (void)now_ms;
  while (!held_.empty() || pasting_) {
    if (pasting_) {
      if (!take_paste(timed_out)) break;
      continue;
    }
    if (skip_ != Skip::kNone) {
      skip_overlong();
      continue;
    }
    const Step st = parse(held_, timed_out, opt_);
    if (st.kind == Step::kNeedMore) break;
    held_.erase(0, st.used ? st.used : 1);
    if (st.kind == Step::kSkipCsi) skip_ = st.code ? Skip::kCsiIntermediates : Skip::kCsiParams;
    if (st.kind == Step::kSkipSs3) skip_ = Skip::kSs3;
    if (st.kind == Step::kCode) deliver(st.code);
    if (st.kind == Step::kBell) emit({KeyEvent::kBell, 0});
    if (st.kind == Step::kText)
      for (char c : st.text) deliver(static_cast<uint8_t>(c));
    if (st.kind == Step::kUnmapped) {
      prefix_ = Prefix::kNone;
      KeyEvent e{KeyEvent::kPaste, 0};
      e.paste = PasteText{st.text, 1};
      emit(std::move(e));
    }
    if (st.kind == Step::kMouse) {
      prefix_ = Prefix::kNone;
      KeyEvent e{KeyEvent::kMouse, 0};
      e.mouse = st.mouse;
      emit(std::move(e));
    }
    if (st.kind == Step::kPasteStart) {
      prefix_ = Prefix::kNone;  // a paste is no key for a prefix
      pasting_ = true;
      paste_.clear();
      paste_cut_ = false;
    }
  }
}

bool KeyDecoder::take_paste(bool timed_out) {
  auto add = [this](std::string_view bytes) {
    if (paste_cut_ || paste_.size() + bytes.size() > kMaxPasteBytes) {
      paste_cut_ = true;
      paste_.clear();
    } else {
      paste_.append(bytes);
    }
  };
  const size_t end = held_.find(kPasteEnd);
  if (end != std::string::npos) {
    add(std::string_view(held_).substr(0, end));
    held_.erase(0, end + kPasteEnd.size());
    end_paste();
    return true;
  }
  if (timed_out) {  // the end never came: the paste is what arrived
    add(held_);
    held_.clear();
    end_paste();
    return true;
  }
  // Bytes at the end that may begin the end marker wait for the rest.
  size_t keep = std::min(held_.size(), kPasteEnd.size() - 1);
  while (keep > 0 && held_.compare(held_.size() - keep, keep, kPasteEnd.substr(0, keep)) != 0) --keep;
  add(std::string_view(held_).substr(0, held_.size() - keep));
  held_.erase(0, held_.size() - keep);
  return false;
}

void KeyDecoder::end_paste() {
  pasting_ = false;
  KeyEvent e{KeyEvent::kPaste, 0};
  if (paste_cut_) e.paste.too_long = true;
  else e.paste = paste_from_utf8(paste_);
  paste_.clear();
  paste_.shrink_to_fit();
  paste_cut_ = false;
  emit(std::move(e));
}

// Drops the held bytes that continue an overlong sequence, with its final
// byte, following the same grammar as parse_csi() and parse_ss3(): a byte
// that cannot continue it ends the skip and is decoded as usual.
void KeyDecoder::skip_overlong() {
  const char c = held_[0];
  bool more = false, used = false;
  switch (skip_) {
    case Skip::kCsiParams:
      if (c >= 0x30 && c <= 0x3F) {
        used = more = true;
        break;
      }
      [[fallthrough]];
    case Skip::kCsiIntermediates:
      if (c >= 0x20 && c <= 0x2F && c != '$') {
        used = more = true;
        skip_ = Skip::kCsiIntermediates;
      } else {
        used = is_final(c) || c == '$';
      }
      break;
    case Skip::kSs3:
      if ((c >= '0' && c <= '9') || c == ';') used = more = true;
      else used = is_final(c);
      break;
    case Skip::kNone:
      break;
  }
  if (used) held_.erase(0, 1);
  if (!more) skip_ = Skip::kNone;
}

// The Ctrl-O prefix: F keys by digit, with s/c/a for Shift/Ctrl/Alt, m for
// Alt with a character, Ctrl with the grey keys, Shift-Tab, Print Screen.
void KeyDecoder::deliver(uint16_t code) {
  auto fkey_index = [](uint16_t c) -> int {
    if (c >= '1' && c <= '9') return c - '1';
    if (c == '0') return 9;
    if (c == '-') return 10;
    if (c == '=') return 11;
    return -1;
  };
  const Prefix p = prefix_;
  prefix_ = Prefix::kNone;
  switch (p) {
    case Prefix::kNone:
      if (code == kKeyPrefixByte) {
        prefix_ = Prefix::kFn;
      } else if (code == kPrintScreenByte) {
        emit({KeyEvent::kPrintScreen, 0});
      } else {
        emit({KeyEvent::kKey, code});
      }
      return;
    case Prefix::kFn: {
      if (code == 27) return;  // cancelled
      if (code == kKeyPrefixByte || code == kPrintScreenByte) {
        emit({KeyEvent::kKey, code});
        return;
      }
      const int i = fkey_index(code);
      if (i >= 0) {
        emit({KeyEvent::kKey, with_mods(kF1 + i, 0)});
        return;
      }
      switch (code) {
        case 's': case 'S': prefix_ = Prefix::kFnShift; return;
        case 'c': case 'C': prefix_ = Prefix::kFnCtrl; return;
        case 'a': case 'A': prefix_ = Prefix::kFnAlt; return;
        case 'm': case 'M': prefix_ = Prefix::kMeta; return;
        case 'p': case 'P': emit({KeyEvent::kPrintScreen, 0}); return;
        case 9: emit({KeyEvent::kKey, 0x0F00}); return;
        default: break;
      }
      for (int b = kUp; b <= kDel; ++b) {
        if (kNavCode[b] == code) {
          const uint16_t c = with_mods(b, kCtrl);
          if (c) {
            emit({KeyEvent::kKey, c});
            return;
          }
        }
      }
      emit({KeyEvent::kBell, 0});
      return;
    }
    case Prefix::kFnShift:
    case Prefix::kFnCtrl:
    case Prefix::kFnAlt: {
      if (code == 27) return;
      const int i = fkey_index(code);
      if (i < 0) {
        emit({KeyEvent::kBell, 0});
        return;
      }
      const int mask = p == Prefix::kFnShift ? kShift : p == Prefix::kFnCtrl ? kCtrl : kAlt;
      emit({KeyEvent::kKey, with_mods(kF1 + i, mask)});
      return;
    }
    case Prefix::kMeta: {
      if (code == 27) return;
      const uint16_t c = code < 128 ? alt_code_of(code) : 0;
      emit(c ? KeyEvent{KeyEvent::kKey, c} : KeyEvent{KeyEvent::kBell, 0});
      return;
    }
  }
}

}  // namespace plat
