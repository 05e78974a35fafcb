// Character classes of the shared library. Only the 7-bit letters count as
// letters: code page 437 accented letters are left alone.
#include <cstring>

#include "shared/keyboard.h"

namespace scr {

bool is_printable(int c) { return c >= 32 && c <= 126; }
bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_7bit(int c) { return c >= 0 && c <= 127; }
bool is_white(int c) { return c == '\t' || c == '\n' || c == ' '; }
// 0x80-0x9A: Ç ü é â ä à å ç ê ë è ï î ì Ä Å É æ Æ ô ö ò û ù ÿ Ö Ü;
// 0xA0-0xA5: á í ó ú ñ Ñ; 0xE1: ß.
bool is_cp437_letter(int c) { return (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5) || c == 0xE1; }

const char* skip_white(const char* s) {
  if (!s) return s;
  while (is_white(static_cast<unsigned char>(*s))) ++s;
  return s;
}

namespace {
bool trailing(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
}  // namespace

void strip_trailing(char* s) {
  if (!s) return;
  size_t n = std::strlen(s);
  while (n > 0 && trailing(s[n - 1])) s[--n] = '\0';
}

std::string_view strip_trailing(std::string_view s) {
  while (!s.empty() && trailing(s.back())) s.remove_suffix(1);
  return s;
}

void cut_at_point(char* name) {
  if (!name) return;
  if (char* p = std::strchr(name, '.')) *p = '\0';
}

}  // namespace scr
