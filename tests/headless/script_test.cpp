/*
 * Checks parse_key_script() with two tables, one of scripts it must accept and one of scripts it
 * must refuse. Accepted scripts yield a list of items that describe() flattens into one string, so
 * that a whole result compares with a literal. Refused scripts must return false, explain
 * themselves in the error text and leave no items. A failing row prints its script, which
 * identifies it in the table.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"

namespace {

using plat::ScriptItem;

// Compact picture of parsed items: keys as hex codes ("+" marks type-ahead),
// snapshots as "snap:label", Print Screen as "prtsc".
std::string describe(const std::vector<ScriptItem>& items) {
  std::string out;
  // Enough for the longest key or mouse entry in the tables, such as "m2@24,79"; snprintf() would
  // cut a longer one and not overrun.
  char buf[16];
  for (const ScriptItem& it : items) {
    if (!out.empty()) out += ' ';
    switch (it.kind) {
      case ScriptItem::kKey:
        // The type-ahead mark is shown for keys alone, so a paste inside <ahead> looks like any
        // other paste.
        std::snprintf(buf, sizeof buf, "%s%X", it.ahead ? "+" : "", it.code);
        out += buf;
        break;
      case ScriptItem::kSnapshot:
        out += "snap:" + it.label;
        break;
      case ScriptItem::kPrintScreen:
        out += "prtsc";
        break;
      case ScriptItem::kPaste:
        out += "paste[" + it.paste.text + "]";
        // Counts the characters that had no replacement: in the table a dash becomes "-" and the
        // euro sign "EUR", while the one Chinese character becomes "?" and gives "?1".
        if (it.paste.unmapped) out += "?" + std::to_string(it.paste.unmapped);
        break;
      case ScriptItem::kMouse:
        std::snprintf(buf, sizeof buf, "m%d@%d,%d", static_cast<int>(it.mouse.button), it.mouse.row, it.mouse.col);
        out += buf;
        break;
    }
  }
  return out;
}

// One accepted script and the picture its items must give.
struct ParseCase {
  const char* script;
  const char* items;  // describe() of the result
};

TEST(KeyScript, ParsesEntries) {
  // Characters give their own byte, so "a" is 61, while keys without a character have a zero low
  // byte, as in 3B00 for <F1>. A repeat count works only inside the brackets: <Down*3> is three
  // keys, but x*3 is the three characters typed.
  const ParseCase cases[] = {
      {"ab", "61 62"},
      {"a b", "61 20 62"},
      {"<Enter><Esc><Tab><BS>", "D 1B 9 8"},
      {"<F1><F3><F10><F11><F12>", "3B00 3D00 4400 8500 8600"},
      {"<S-F1><C-F6><A-F3>", "5400 6300 6A00"},
      {"<A-p><A-=><A-1><A-0>", "1900 8300 7800 8100"},
      {"<C-Home><PgDn><PgUp><Up><Down><S-Tab>", "7700 5100 4900 4800 5000 F00"},
      {"<C-a><C-z>", "1 1A"},
      {"<0x2D00><0x41>", "2D00 41"},
      {"<<", "3C"},
      {"a<<b", "61 3C 62"},
      {">", "3E"},
      {"<snap>", "snap:"},
      {"<snap:main menu>x", "snap:main menu 78"},
      {"<PrtSc>", "prtsc"},
      {"<Down*3>", "5000 5000 5000"},
      {"x*3", "78 2A 33"},
      {"<ahead>ab<Enter></ahead>c", "+61 +62 +D 63"},
      // Line ends are not keys; "##" at the start of a line is a comment.
      {"a\nb\r\nc", "61 62 63"},
      {"## fill in the name\nJO\n## done\n<Enter>", "4A 4F D"},
      {"a## not a comment", "61 23 23 20 6E 6F 74 20 61 20 63 6F 6D 6D 65 6E 74"},
      {"#1", "23 31"},
      {"\xC3\xA9", "82"},  // é is 0x82 in code page 437
      {"\xE2\x94\x80", "C4"},  // a frame line
      // A paste is its text, line ends and "<" included, mapped as a terminal's paste is.
      {"<paste>two\r\nlines <b></paste>x", "paste[two\nlines <b>] 78"},
      {"<paste>a\xE2\x80\x94" "b\xE2\x82\xAC\xE4\xB8\xAD</paste>", "paste[a-bEUR?]?" "1"},
      {"<ahead><paste>p</paste></ahead>", "paste[p]"},
      {"<click:3,18><wheelup:14,1><wheeldown:24,79>", "m0@3,18 m1@14,1 m2@24,79"},
      {"", ""},
  };
  for (const ParseCase& c : cases) {
    std::vector<ScriptItem> items;
    std::string error;
    // An assertion, because the items of a refused script mean nothing; it ends the test at that
    // row, whereas a wrong picture lets the next rows run.
    ASSERT_TRUE(plat::parse_key_script(c.script, items, error)) << c.script << ": " << error;
    EXPECT_EQ(describe(items), c.items) << "script: " << c.script;
  }
}

// The text need only occur somewhere in the message, so a row can leave out the position.
struct BadCase {
  const char* script;
  const char* error_part;
};

TEST(KeyScript, RejectsBadEntriesWithPosition) {
  // Lines and columns count from 1 and point at the opening "<", so "ab<Nope>" fails at column 3.
  // The limits are tried from just outside: key codes 0 and 0x10000, repeat counts 0 and 10000,
  // row 25 and column 80. A "<" must be closed on its own line.
  const BadCase cases[] = {
      {"ab<Nope>", "line 1 column 3: unknown key <Nope>"},
      {"ab\ncd<Enter", "line 2 column 3: '<' without '>'"},
      {"<Enter\n>", "line 1 column 1: '<' without '>'"},
      {"<>", "empty key name"},
      {"<0x0>", "unknown key"},
      {"<0x10000>", "unknown key"},
      {"<Down*0>", "bad repeat count"},
      {"<Down*10000>", "bad repeat count"},
      {"<ahead><ahead>", "<ahead> inside <ahead>"},
      {"</ahead>", "</ahead> without <ahead>"},
      {"\xC3", "bad UTF-8"},
      {"\xC3(", "bad UTF-8"},
      {"\xC0\xAF", "bad UTF-8"},  // an overlong "/"
      {"\xE2\x82\xAC", "without a code page 437 byte"},  // the euro sign
      {"<paste>never ends", "<paste> without </paste>"},
      {"<click:25,0>", "bad cell in <click:25,0>"},
      {"<click:3>", "bad cell"},
      {"<wheelup:1,80>", "bad cell"},
  };
  for (const BadCase& c : cases) {
    // Starts with one item in the list, so that the emptiness check below proves the parser clears
    // it. Items read before the error, such as "ab" in the first row, must go too.
    std::vector<ScriptItem> items{ScriptItem{}};
    std::string error;
    EXPECT_FALSE(plat::parse_key_script(c.script, items, error)) << c.script;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.script << " gave: " << error;
    EXPECT_TRUE(items.empty());
  }
}

}  // namespace
