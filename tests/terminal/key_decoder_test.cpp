// Terminal bytes -> BIOS key codes, per terminal family, whole and split
// over reads, with the Esc timeout on a fake clock.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/key_names.h"

namespace {

using plat::KeyDecoder;
using plat::KeyEvent;

constexpr int64_t kLater = 10'000;  // long after every timeout

// Feeds the bytes in one read at time 0, then lets all timeouts pass.
std::vector<KeyEvent> decode(const std::string& bytes, KeyDecoder::Options opt = {}) {
  KeyDecoder d(opt);
  d.feed(bytes, 0);
  d.tick(kLater);
  std::vector<KeyEvent> out;
  while (d.has_event()) out.push_back(d.pop());
  return out;
}

// The same one byte per read, all at time 0 (a slow line).
std::vector<KeyEvent> decode_bytewise(const std::string& bytes, KeyDecoder::Options opt = {}) {
  KeyDecoder d(opt);
  for (char c : bytes) d.feed(std::string(1, c), 0);
  d.tick(kLater);
  std::vector<KeyEvent> out;
  while (d.has_event()) out.push_back(d.pop());
  return out;
}

std::string describe(const std::vector<KeyEvent>& ev) {
  std::string s;
  for (const KeyEvent& e : ev) {
    if (!s.empty()) s += ' ';
    if (e.kind == KeyEvent::kBell) s += "bell";
    else if (e.kind == KeyEvent::kPrintScreen) s += "prtsc";
    else if (e.kind == KeyEvent::kPaste)
      s += "paste[" + (e.paste.too_long ? std::string("too long") : e.paste.text) + "]" +
           (e.paste.unmapped ? "?" + std::to_string(e.paste.unmapped) : "");
    else if (e.kind == KeyEvent::kMouse)
      s += "mouse" + std::to_string(e.mouse.button) + "@" + std::to_string(e.mouse.row) + "," +
           std::to_string(e.mouse.col);
    else s += plat::key_name(e.code);
  }
  return s;
}

KeyEvent key(uint16_t code) { return {KeyEvent::kKey, code}; }

// What the decoder has decoded so far.
std::string drain(KeyDecoder& d) {
  std::vector<KeyEvent> out;
  while (d.has_event()) out.push_back(d.pop());
  return describe(out);
}

struct Case {
  const char* family;
  const char* bytes;
  uint16_t code;
};

// Every key the programs know, as the common terminals send it.
const Case kCases[] = {
    // Ordinary keys (the same everywhere).
    {"any", "\x01", 1}, {"any", "\x1a", 26}, {"any", "\x7f", 8}, {"any", "\x08", 8}, {"any", "\t", 9},
    {"any", "\r", 13}, {"any", "a", 'a'}, {"any", "Z", 'Z'}, {"any", "\xc3\xa9", 0x82},
    // xterm and its kin (gnome-terminal, konsole, alacritty, kitty, foot).
    {"xterm", "\x1bOP", 0x3B00}, {"xterm", "\x1bOQ", 0x3C00}, {"xterm", "\x1bOR", 0x3D00},
    {"xterm", "\x1bOS", 0x3E00}, {"xterm", "\x1b[15~", 0x3F00}, {"xterm", "\x1b[17~", 0x4000},
    {"xterm", "\x1b[18~", 0x4100}, {"xterm", "\x1b[19~", 0x4200}, {"xterm", "\x1b[20~", 0x4300},
    {"xterm", "\x1b[21~", 0x4400}, {"xterm", "\x1b[23~", 0x8500}, {"xterm", "\x1b[24~", 0x8600},
    {"xterm", "\x1b[1;2P", 0x5400}, {"xterm", "\x1b[1;2S", 0x5700}, {"xterm", "\x1b[21;2~", 0x5D00},
    {"xterm", "\x1b[1;5P", 0x5E00}, {"xterm", "\x1b[17;5~", 0x6300}, {"xterm", "\x1b[21;5~", 0x6700},
    {"xterm", "\x1b[1;3P", 0x6800}, {"xterm", "\x1b[15;3~", 0x6C00}, {"xterm", "\x1b[21;3~", 0x7100},
    {"xterm", "\x1bq", 0x1000}, {"xterm", "\x1bp", 0x1900}, {"xterm", "\x1b" "a", 0x1E00},
    {"xterm", "\x1bl", 0x2600}, {"xterm", "\x1bz", 0x2C00}, {"xterm", "\x1bm", 0x3200},
    {"xterm", "\x1bP", 0x1900}, {"xterm", "\x1b" "1", 0x7800}, {"xterm", "\x1b" "9", 0x8000},
    {"xterm", "\x1b" "0", 0x8100}, {"xterm", "\x1b-", 0x8200}, {"xterm", "\x1b=", 0x8300},
    {"xterm", "\x1b[H", 0x4700}, {"xterm", "\x1bOH", 0x4700}, {"xterm", "\x1b[A", 0x4800},
    {"xterm", "\x1bOA", 0x4800}, {"xterm", "\x1b[5~", 0x4900}, {"xterm", "\x1b[D", 0x4B00},
    {"xterm", "\x1b[C", 0x4D00}, {"xterm", "\x1b[F", 0x4F00}, {"xterm", "\x1bOF", 0x4F00},
    {"xterm", "\x1b[B", 0x5000}, {"xterm", "\x1b[6~", 0x5100}, {"xterm", "\x1b[2~", 0x5200},
    {"xterm", "\x1b[3~", 0x5300}, {"xterm", "\x1b[Z", 0x0F00}, {"xterm", "\x1b[1;5D", 0x7300},
    {"xterm", "\x1b[1;5C", 0x7400}, {"xterm", "\x1b[1;5F", 0x7500}, {"xterm", "\x1b[6;5~", 0x7600},
    {"xterm", "\x1b[1;5H", 0x7700}, {"xterm", "\x1b[5;5~", 0x8400}, {"xterm", "\x1b[1;2A", 0x4800},
    // xterm's keypad in application mode: grey keys and keypad give the same codes.
    {"xterm", "\x1bOM", 13}, {"xterm", "\x1bOk", '+'}, {"xterm", "\x1bOm", '-'}, {"xterm", "\x1bOp", '0'},
    // xterm modifyOtherKeys and the "k;m u" form (kitty, foot, recent xterm).
    {"xterm", "\x1b[27;3;113~", 0x1000}, {"xterm", "\x1b[27;5;97~", 1}, {"xterm", "\x1b[27;3;61~", 0x8300},
    {"xterm", "\x1b[113;3u", 0x1000}, {"xterm", "\x1b[49;3u", 0x7800}, {"xterm", "\x1b[9;2u", 0x0F00},
    {"xterm", "\x1b[13u", 13}, {"xterm", "\x1b[27u", 27}, {"xterm", "\x1b[127u", 8},
    // 8-bit controls and 8-bit meta.
    {"xterm", "\x9b" "A", 0x4800}, {"xterm", "\x8fP", 0x3B00}, {"meta8", "\xf1", 0x1000}, {"meta8", "\xb1", 0x7800},
    // tmux and GNU screen (TERM=screen / tmux, with and without xterm-keys).
    {"tmux", "\x1bOP", 0x3B00}, {"tmux", "\x1b[1~", 0x4700}, {"tmux", "\x1b[4~", 0x4F00},
    {"tmux", "\x1b[1;2Q", 0x5500}, {"tmux", "\x1b[19;5~", 0x6500}, {"tmux", "\x1b[1;3S", 0x6B00},
    {"tmux", "\x1b[1;5D", 0x7300}, {"tmux", "\x1b[4;5~", 0x7500}, {"tmux", "\x1b[1;5~", 0x7700},
    {"tmux", "\x1b[6;5~", 0x7600}, {"tmux", "\x1bOD", 0x4B00}, {"tmux", "\x1b\x1bOP", 0x6800},
    {"tmux", "\x1b\x1b[5~", 0}, {"tmux", "\x1b[Z", 0x0F00},
    // The Linux console.
    {"linux", "\x1b[[A", 0x3B00}, {"linux", "\x1b[[B", 0x3C00}, {"linux", "\x1b[[E", 0x3F00},
    {"linux", "\x1b[17~", 0x4000}, {"linux", "\x1b[21~", 0x4400}, {"linux", "\x1b[1~", 0x4700},
    {"linux", "\x1b[4~", 0x4F00}, {"linux", "\x1b[3~", 0x5300},
    // PuTTY (the default "ESC [ n ~" function keys) and rxvt.
    {"putty", "\x1b[11~", 0x3B00}, {"putty", "\x1b[12~", 0x3C00}, {"putty", "\x1b[14~", 0x3E00},
    {"putty", "\x1b[1~", 0x4700}, {"putty", "\x1b[4~", 0x4F00}, {"putty", "\x1b\x1b[11~", 0x6800},
    {"rxvt", "\x1b[11^", 0x5E00}, {"rxvt", "\x1b[5^", 0x8400}, {"rxvt", "\x1b[8^", 0x7500},
    {"rxvt", "\x1b[7^", 0x7700}, {"rxvt", "\x1bOd", 0x7300}, {"rxvt", "\x1bOc", 0x7400},
    {"rxvt", "\x1b[2$", 0x5200}, {"rxvt", "\x1b[7~", 0x4700}, {"rxvt", "\x1b[8~", 0x4F00},
};

TEST(KeyDecoder, EveryKeyOfEveryFamilyWholeAndSplit) {
  for (const Case& c : kCases) {
    const std::string bytes = c.bytes;
    const std::string want = c.code ? plat::key_name(c.code) : "";
    SCOPED_TRACE(std::string(c.family) + " " + plat::key_name(c.code));
    EXPECT_EQ(describe(decode(bytes)), want);
    EXPECT_EQ(describe(decode_bytewise(bytes)), want);
    // Followed at once by an ordinary key, which must come out unharmed.
    std::string both = want.empty() ? "x" : want + " x";
    EXPECT_EQ(describe(decode(bytes + "x")), both);
  }
}

// Keys typed quickly arrive together, cut anywhere by the reads: any run of
// keys decodes to the same keys however it is cut.
TEST(KeyDecoder, RunsOfKeysCutAnywhereDecodeTheSame) {
  std::mt19937 rng(2024);
  std::vector<const Case*> pool;
  for (const Case& c : kCases)
    if (std::string(c.family) != "meta8") pool.push_back(&c);  // lone 8-bit bytes join into UTF-8
  for (int round = 0; round < 500; ++round) {
    std::string bytes, want;
    const int n = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) {
      const Case& c = *pool[rng() % pool.size()];
      bytes += c.bytes;
      if (c.code) want += (want.empty() ? "" : " ") + plat::key_name(c.code);
    }
    KeyDecoder d;
    for (size_t at = 0; at < bytes.size();) {
      const size_t len = 1 + rng() % 6;
      d.feed(bytes.substr(at, len), 0);
      at += len;
    }
    d.tick(kLater);
    std::vector<KeyEvent> got;
    while (d.has_event()) got.push_back(d.pop());
    ASSERT_EQ(describe(got), want) << "round " << round;
  }
}

TEST(KeyDecoder, LinuxConsoleAndRxvtShiftedFunctionKeys) {
  KeyDecoder::Options linux_opt;
  linux_opt.shift_f1_as_f11 = true;
  const Case shifted[] = {
      {"linux", "\x1b[23~", 0x5400}, {"linux", "\x1b[24~", 0x5500}, {"linux", "\x1b[25~", 0x5600},
      {"linux", "\x1b[26~", 0x5700}, {"linux", "\x1b[28~", 0x5800}, {"linux", "\x1b[29~", 0x5900},
      {"linux", "\x1b[31~", 0x5A00}, {"linux", "\x1b[34~", 0x5D00},
  };
  for (const Case& c : shifted) {
    SCOPED_TRACE(c.bytes + 1);
    EXPECT_EQ(decode(c.bytes, linux_opt), std::vector<KeyEvent>{key(c.code)});
  }
  // Elsewhere 23~ and 24~ are F11 and F12.
  EXPECT_EQ(decode("\x1b[23~"), std::vector<KeyEvent>{key(0x8500)});
}

TEST(KeyDecoder, LoneEscWaitsForItsTimeout) {
  KeyDecoder::Options opt;
  opt.esc_ms = 50;
  opt.partial_ms = 250;
  KeyDecoder d(opt);
  d.feed("\x1b", 1000);
  ASSERT_TRUE(d.deadline());
  EXPECT_EQ(*d.deadline(), 1050);
  d.tick(1049);
  EXPECT_EQ(drain(d), "");
  d.tick(1050);
  EXPECT_EQ(drain(d), "Esc");
  EXPECT_FALSE(d.holding());

  // Esc then a letter within the timeout is Alt with it; after it, two keys.
  d.feed("\x1b", 2000);
  d.feed("x", 2040);
  EXPECT_EQ(drain(d), "A-x");
  d.feed("\x1b", 3000);
  d.feed("x", 3060);
  EXPECT_EQ(drain(d), "Esc x");

  // A cut-off sequence waits the longer timeout, then is dropped whole.
  d.feed("\x1b[1", 4000);
  d.tick(4100);
  EXPECT_EQ(drain(d), "");
  EXPECT_TRUE(d.holding());
  d.feed(";5D", 4200);  // the rest arrives late but within the partial timeout
  EXPECT_EQ(drain(d), "C-Left");
  d.feed("\x1b[1", 5000);
  d.tick(5250);
  EXPECT_EQ(drain(d), "");
  EXPECT_FALSE(d.holding());

  // Esc pressed twice is settled by the short timeout too.
  d.feed("\x1b\x1b", 6000);
  d.tick(6049);
  EXPECT_EQ(drain(d), "");
  d.tick(6050);
  EXPECT_EQ(drain(d), "Esc Esc");
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  const char* noise[] = {
      "\x1b[99~",         // no such key
      "\x1b[?1;2c",       // device attributes report
      "\x1b[12;40R",      // cursor position report
      "\x1b[M !!",        // X10 mouse report
      "\x1b[<0;10;5m",    // SGR mouse release
      "\x1b[<2;10;5M",    // SGR right button
      "\x1b[<32;10;5M",   // SGR motion
      "\x1b[1;9~",        // modifiers without a BIOS code
      "\x1b[2;3~",        // Alt-Ins has no code in function 0
      "\x1bOz",           // unknown SS3 key
      "\x1b[201~",        // a paste's end without its start
  };
  std::vector<std::string> all(std::begin(noise), std::end(noise));
  // Too long to be a key, however it is cut: never a digit leaks out.
  all.push_back("\x1b[" + std::string(60, '1') + ";5D");
  all.push_back("\x1b[" + std::string(45, '2') + " /q");
  all.push_back("\x1bO" + std::string(50, '5') + "P");
  for (const std::string& n : all) {
    SCOPED_TRACE(n.substr(1));
    EXPECT_EQ(describe(decode("a" + n + "b")), "a b");
    EXPECT_EQ(describe(decode_bytewise("a" + n + "b")), "a b");
  }
}

TEST(KeyDecoder, TypedCharactersBecomeCodePage437OrTheBell) {
  EXPECT_EQ(decode("\xc3\xa9"), std::vector<KeyEvent>{key(0x82)});           // é
  EXPECT_EQ(decode("\xc3\xbc"), std::vector<KeyEvent>{key(0x81)});           // ü
  EXPECT_EQ(decode("\xc2\xa3"), std::vector<KeyEvent>{key(0x9C)});           // £
  // Without a byte: the close form as keys, else "?".
  EXPECT_EQ(describe(decode("\xe2\x80\x93")), "-");          // en dash
  EXPECT_EQ(describe(decode("\xe2\x80\x9c")), "\"");         // left double quote
  EXPECT_EQ(describe(decode("\xe2\x80\xa6")), ". . .");      // ellipsis
  EXPECT_EQ(describe(decode("\xe4\xb8\xad")), "paste[?]?1");  // a CJK character: "?" with its count
  EXPECT_EQ(describe(decode("\xe2\x80\x8b")), "");           // zero-width space: nothing
  EXPECT_EQ(describe(decode("\x1b[8211u")), "-");               // en dash reported as "CSI 8211 u"
  EXPECT_EQ(describe(decode("\xc2\xa0")), plat::key_name(255));  // the no-break space keeps its byte
  // Split over reads the same.
  KeyDecoder d;
  d.feed("\xc3", 0);
  EXPECT_EQ(drain(d), "");
  d.feed("\xa9", 1);
  EXPECT_EQ(drain(d), plat::key_name(0x82));
}

// Bracketed paste: one event with the text in code page 437, never keys.
TEST(KeyDecoder, BracketedPasteIsOneTextNeverKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string want;
  };
  const std::string start = "\x1b[200~", end = "\x1b[201~";
  const Case cases[] = {
      {"plain", "a" + start + "two words" + end + "b", "a paste[two words] b"},
      {"line breaks", start + "one\r\ntwo\rthree\nfour" + end, "paste[one\ntwo\nthree\nfour]"},
      {"keys inside are text", start + "\x1b[A\x0fq\x03\t" + end, "paste[[Aq ]"},
      {"close forms", start + "Thank you \xe2\x80\x94 merci\xe2\x80\xa6 \xe2\x80\x98" "ok\xe2\x80\x99 \xe2\x80\xa2" + end,
       "paste[Thank you - merci... 'ok' *]"},
      {"accents keep their bytes", start + "Pe\xc3\xb1" "a" + end, "paste[Pe\xa4" "a]"},
      {"the rest becomes ?, counted", start + "a\xe4\xb8\xad\xe6\x96\x87" "b\xff" + end, "paste[a??b?]?3"},
      {"empty", start + end + "x", "paste[] x"},
      {"end never comes", start + "abc", "paste[abc]"},
      {"after a prefix", "\x0f" + start + "x" + end + "1", "paste[x] 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(decode(c.bytes)), c.want);
    EXPECT_EQ(describe(decode_bytewise(c.bytes)), c.want);
  }
  // Too long: one event saying so, and the keys after it decode as keys.
  EXPECT_EQ(describe(decode(start + std::string(plat::kMaxPasteBytes + 1, 'x') + end + "q")), "paste[too long] q");
  // Inside a paste the decoder holds the bytes without the Esc timeout.
  KeyDecoder d;
  d.feed(start + "abc\x1b[20", 0);
  d.tick(1000);
  EXPECT_TRUE(d.pasting());
  EXPECT_EQ(drain(d), "");
  d.feed("1~", 1100);
  EXPECT_EQ(drain(d), "paste[abc]");
}

TEST(KeyDecoder, SgrMouseReportsBecomeMouseEvents) {
  struct Case {
    std::string bytes;
    std::string want;
  };
  const Case cases[] = {
      {"\x1b[<0;10;5M", "mouse0@4,9"},     // left press, 1-based in the report
      {"\x1b[<4;1;1M", "mouse0@0,0"},      // with Shift
      {"\x1b[<64;3;2M", "mouse1@1,2"},     // wheel up
      {"\x1b[<65;80;25M", "mouse2@24,79"}, // wheel down
      {"\x1b[<0;0;5M", ""},                // no such cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(1));
    EXPECT_EQ(describe(decode(c.bytes)), c.want);
    EXPECT_EQ(describe(decode_bytewise(c.bytes)), c.want);
  }
}

TEST(KeyDecoder, PrefixReachesKeysSomeTerminalsCannotSend) {
  struct Alt {
    const char* bytes;
    KeyEvent ev;
  };
  const Alt alts[] = {
      {"\x0f" "1", key(0x3B00)},           {"\x0f" "0", key(0x4400)},
      {"\x0f-", key(0x8500)},              {"\x0f=", key(0x8600)},
      {"\x0fs1", key(0x5400)},             {"\x0fS0", key(0x5D00)},
      {"\x0f" "c6", key(0x6300)},          {"\x0f" "a1", key(0x6800)},
      {"\x0f" "a0", key(0x7100)},          {"\x0fmq", key(0x1000)},
      {"\x0fm=", key(0x8300)},             {"\x0f\x1b[D", key(0x7300)},
      {"\x0f\x1b[C", key(0x7400)},         {"\x0f\x1b[4~", key(0x7500)},
      {"\x0f\x1b[6~", key(0x7600)},        {"\x0f\x1b[1~", key(0x7700)},
      {"\x0f\x1b[5~", key(0x8400)},        {"\x0f\t", key(0x0F00)},
      {"\x0f\x0f", key(0x0F)},             {"\x0fp", {KeyEvent::kPrintScreen, 0}},
      {"\x1d", {KeyEvent::kPrintScreen, 0}}, {"\x0fx", {KeyEvent::kBell, 0}},
      {"\x0fsx", {KeyEvent::kBell, 0}},
  };
  for (const Alt& a : alts) {
    SCOPED_TRACE(a.bytes + 1);
    EXPECT_EQ(decode(a.bytes), std::vector<KeyEvent>{a.ev});
  }
  // Esc cancels a prefix; the next key is itself again.
  KeyDecoder d;
  d.feed("\x0f\x1b", 0);
  d.tick(1000);
  d.feed("\x1b[A", 2000);
  EXPECT_EQ(drain(d), "Up");
}

}  // namespace
