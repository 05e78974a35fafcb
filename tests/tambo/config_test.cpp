#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "shared/loader_block.h"
#include "shared/screen.h"
#include "tambo/config.h"

namespace {

const char* kGood = R"(; a full configuration
[drives]
C = /tmp
d = /var

[dos workstations]
d = yes
C = no

[paths]
MASPATH = C:\TAMBO\
DATPATH = C:\TAMBO\DATA
DEFPATH = 0:
DOCPATH = 0:.
PIMPATH = d:\pics\
ADDPATH = .
TEXTPATH = C:.
PAKPATH = C:\TAMBO\PAK\
COMPATH = C:\TAMBO\COM\
COPYPATH = C:\TAMBO\COPY\
ARCPATH = C:\TAMBO\ARCHIVE\
program_path = C:\TAMBO\
entry_path = C:\TAMBO\
print_path = C:\PRINT\

[settings]
form_code = eca
entry_program = ERCCA.EXE
print_program = VANTEX.EXE
colours = mono
zero_screen_2 = "  -  "
zero_print_2 = ""
keep_backup = yes
print_offset = 0x35
insert_mode = 0
autosave_every = 010
access_flags = 4
selector_alt = 1
draw_argument = "Maker (c) 1990"

[devices]
prn = cmd:lp -d office -o raw
LPT2 = file:/tmp/lpt2.txt

[pdf]
email_size = 9mb

[start]
directory = c:\tambo
command = C:\TAMBO\ERCCA.EXE SMITH.ECA
)";

TEST(Config, ReadsEveryKindOfValue) {
  const auto read = tambo::parse_config(kGood, "good.ini");
  ASSERT_TRUE(read) << read.why().text();
  const tambo::Config& c = *read;
  EXPECT_EQ(c.drives.at('C'), "/tmp");
  EXPECT_EQ(c.drives.at('D'), "/var");
  EXPECT_EQ(c.dos_shared, std::set<char>{'D'});
  EXPECT_EQ(c.paths[0], (tambo::PathText{"C:", "\\TAMBO\\"}));
  EXPECT_EQ(c.paths[1], (tambo::PathText{"C:", "\\TAMBO\\DATA\\"}));  // backslash added
  EXPECT_EQ(c.paths[2], (tambo::PathText{"0:", "0:"}));
  EXPECT_EQ(c.paths[3], (tambo::PathText{"0:", ""}));
  EXPECT_EQ(c.paths[4], (tambo::PathText{"D:", "\\PICS\\"}));
  EXPECT_EQ(c.paths[5], (tambo::PathText{"", ""}));
  EXPECT_EQ(c.paths[6], (tambo::PathText{"C:", ""}));
  EXPECT_EQ(c.print_path, (tambo::PathText{"C:", "\\PRINT\\"}));
  EXPECT_EQ(c.form_code, "ECA");
  EXPECT_EQ(c.entry_program, "ERCCA.EXE");
  EXPECT_EQ(c.colours, scr::kColourSets[1]);
  EXPECT_EQ(c.zero_texts[2].screen, "  -  ");
  EXPECT_EQ(c.zero_texts[2].print, "");
  EXPECT_EQ(c.zero_texts[0].screen, "0");  // default kept
  EXPECT_EQ(c.keep_backup, 1);
  EXPECT_EQ(c.print_offset, 0x35);
  EXPECT_EQ(c.insert_mode, 0);
  EXPECT_EQ(c.autosave_every, 10);  // decimal, not octal
  EXPECT_EQ(c.access_flags, 4);
  EXPECT_EQ(c.selector_command(), "selvo.exe");
  EXPECT_EQ(c.draw_argument, "Maker_(c)_1990");  // blanks become underscores
  EXPECT_EQ(c.devices.at("PRN"), "cmd:lp -d office -o raw");
  EXPECT_EQ(c.devices.at("LPT2"), "file:/tmp/lpt2.txt");
  EXPECT_EQ(c.pdf_email_size, 9u * 1024 * 1024);
  EXPECT_EQ(c.start_dir, "C:\\TAMBO");
  EXPECT_EQ(c.first_command, "C:\\TAMBO\\ERCCA.EXE SMITH.ECA");
}

TEST(Config, FormatReadsBackTheSame) {
  const auto read = tambo::parse_config(kGood, "good.ini");
  ASSERT_TRUE(read) << read.why().text();
  tambo::Config c = *read;
  c.colours[5] = 0x42;  // no longer a named set: written as 16 bytes
  std::string text = tambo::format_config(c);
  const auto again = tambo::parse_config(text, "again.ini");
  ASSERT_TRUE(again) << again.why().text() << "\n" << text;
  const tambo::Config& back = *again;
  EXPECT_EQ(back.drives, c.drives);
  EXPECT_EQ(back.dos_shared, c.dos_shared);
  EXPECT_EQ(back.paths, c.paths);
  EXPECT_EQ(back.colours, c.colours);
  EXPECT_EQ(back.zero_texts[2].screen, c.zero_texts[2].screen);
  EXPECT_EQ(back.devices, c.devices);
  EXPECT_EQ(back.first_command, c.first_command);
  EXPECT_EQ(back.print_offset, c.print_offset);
  EXPECT_EQ(back.draw_argument, c.draw_argument);
  EXPECT_EQ(back.pdf_email_size, c.pdf_email_size);
}

TEST(Config, EmailSizeOfThePdf) {
  struct Case {
    const char* value;
    uint64_t bytes;  // 1 = refused
  };
  for (const Case& c : {Case{"10", 10u << 20}, Case{"10MB", 10u << 20}, Case{"800kb", 800u << 10},
                        Case{"800K", 800u << 10}, Case{"0", 0}, Case{"", 1}, Case{"MB", 1}, Case{"1.5MB", 1},
                        Case{"10GB", 1}, Case{"-1", 1}, Case{"12345678", 1}}) {
    SCOPED_TRACE(c.value);
    const auto cfg =
        tambo::parse_config(std::string("[drives]\nC = /tmp\n[pdf]\nemail_size = ") + c.value + "\n", "x.ini");
    EXPECT_EQ(cfg.ok(), c.bytes != 1) << (cfg ? "" : cfg.why().text());
    if (cfg)
      EXPECT_EQ(cfg->pdf_email_size, c.bytes);
    else
      EXPECT_NE(cfg.why().text().find("email_size"), std::string::npos) << cfg.why().text();
  }
}

struct BadCase {
  const char* text;
  int line;
  const char* what;  // part of the message
};

TEST(Config, BadInputNamesLineAndProblem) {
  const std::string big(130, 'X');
  const std::string long_dir = "[drives]\nC = /tmp\n[paths]\nDATPATH = C:\\" + std::string(70, 'A') + "\\\n";
  const std::string long_cmd = "[drives]\nC = /tmp\n[start]\ncommand = " + big + "\n";
  const std::string long_line = "[drives]\nC = /tmp\n; " + std::string(200, 'x') + "\n";
  const std::vector<BadCase> cases = {
      {"[drives]\nC = /tmp\n[settings]\nkeep_backup = 300\n", 4, "keep_backup"},
      {"[drives]\nC = /tmp\n[settings]\nkeep_backup = 0x\n", 4, "keep_backup"},
      {"[drives]\nC = /tmp\n[settings]\nkeep_backup = 0x-1\n", 4, "keep_backup"},
      {"[drives]\nC = /tmp\n[settings]\nkeep_backup = 1 2\n", 4, "keep_backup"},
      {"[drives]\nC = /tmp\n[settings]\nform_code = ECA12\n", 4, "form_code"},
      {"[drives]\nC = /tmp\n[settings]\nform_code = E.A\n", 4, "letters and digits"},
      {"[drives]\nC = /tmp\n[settings]\ncolours = 01 02 03\n", 4, "16 hexadecimal"},
      {"[drives]\nC = /tmp\n[settings]\ncolours = color 9\n", 4, "colours"},
      {"[drives]\nC = /tmp\n[settings]\nentry_program = C:\\X.EXE\n", 4, "entry_program"},
      {"[drives]\nC = /tmp\n[settings]\nzero_screen_1 = 12345678\n", 4, "at most 7"},
      {"[drives]\nC = /tmp\n[settings]\nzero_screen_4 = 0\n", 4, "unknown setting"},
      {"[drives]\nC = /tmp\n[settings]\nwhatever = 1\n", 4, "unknown setting"},
      {"[drives]\nC = /tmp\n[settings]\ndraw_argument = 1234567890123456789012345678901234\n", 4, "at most 33"},
      {"[drives]\nC = /tmp\n[devices]\nLPT9 = file:/x\n", 4, "unknown device"},
      {"[drives]\nC = /tmp\n[devices]\nPRN = /dev/lp0\n", 4, "file:PATH"},
      {"[drives]\n1 = /tmp\n", 2, "not a letter"},
      {"[drives]\nC = relative/folder\n", 2, "absolute"},
      {"[drives]\nC = /tmp\n[dos workstations]\nC = maybe\n", 4, "yes or no"},
      {"[drives]\nC = /tmp\n[dos workstations]\nCD = yes\n", 4, "not a letter"},
      {"[drives]\nC = /tmp\n[dos workstations]\nF = yes\n", 4, "not in [drives]"},
      {"[colour]\nx = 1\n", 2, "unknown section"},
      {"[drives]\nC = /tmp\n\nthis line is wrong\n", 4, "not a [section]"},
      {"[drives]\nC = /tmp\n[paths]\nDATPATH = E:\\DATA\\\n", 4, "not in [drives]"},
      {"[drives]\nC = /tmp\n[paths]\nMASPATH = 0:\n", 4, "MASPATH"},
      {"[drives]\nC = /tmp\n[paths]\nFOOPATH = C:\\\n", 4, "unknown path entry"},
      {"[drives]\nC = /tmp\n[paths]\nDATPATH = C:\\A*B\\\n", 4, "does not allow"},
      {"[drives]\nC = /tmp\n[start]\ndirectory = TAMBO\n", 4, "directory"},
      {"[drives]\nC = /tmp\n[start]\ndirectory = D:\\TAMBO\n", 4, "not in [drives]"},
      {"[settings]\naccess_flags = 1\n", 0, "no [drives]"},
      {long_dir.c_str(), 4, "63 characters"},
      {long_cmd.c_str(), 4, "124 characters"},
      {long_line.c_str(), 3, "longer than"},
      {"[drives]\nC = /tmp\n\x01\x02garbage\n", 3, "control character"},
      // A key given twice, also in another case or a second [section] of the same name.
      {"[drives]\nC = /tmp\n[settings]\nkeep_backup = 1\nkeep_backup = 0\n", 5, "set twice in [settings] (first on line 4)"},
      {"[drives]\nC = /tmp\nc = /var\n", 3, "set twice in [drives]"},
      {"[drives]\nC = /tmp\n[settings]\nplus_sign = 1\n[SETTINGS]\nPLUS_SIGN = 0\n", 6, "set twice"},
  };
  for (const BadCase& bc : cases) {
    const auto read = tambo::parse_config(bc.text, "bad.ini");
    ASSERT_FALSE(read) << bc.text;
    const tambo::ConfigError& e = read.why();
    EXPECT_EQ(e.line, bc.line) << bc.text << " -> " << e.text();
    EXPECT_NE(e.what.find(bc.what), std::string::npos) << bc.text << " -> " << e.text();
    EXPECT_EQ(e.text().rfind("bad.ini", 0), 0u) << e.text();
  }
}

TEST(Config, DamagedTextsAreRefusedWithALineInTheFile) {
  // Pieces of a good configuration cut and mixed with stray bytes: every
  // result is read or refused, and a refusal names a line of the text.
  const std::string good = kGood;
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int round = 0; round < 2000; ++round) {
    std::string text = good.substr(next() % good.size(), next() % 400);
    for (int k = next() % 4; k > 0; --k) {
      size_t at = text.empty() ? 0 : next() % text.size();
      text.insert(at, 1, static_cast<char>(next() % 128));
    }
    const auto read = tambo::parse_config(text, "x.ini");
    if (read) continue;
    const tambo::ConfigError& e = read.why();
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_GE(e.line, 0);
    EXPECT_LE(e.line, lines) << text;
    EXPECT_FALSE(e.what.empty()) << text;
  }
}

TEST(Config, MissingFileAndMissingDriveFolderAreNamed) {
  const auto missing = tambo::load_config("/nonexistent/tambo.ini");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.why().text().find("/nonexistent/tambo.ini"), std::string::npos);
  const auto folder = tambo::load_config("/tmp");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.why().text(), "/tmp: is not a file");

  const auto read = tambo::parse_config("[drives]\nC = /tmp\nQ = /nonexistent/q\n", "x.ini");
  ASSERT_TRUE(read);
  const auto checked = tambo::check_config(*read);
  ASSERT_FALSE(checked);
  const tambo::ConfigError& e = checked.why();
  EXPECT_NE(e.what.find("/nonexistent/q"), std::string::npos) << e.text();
  EXPECT_NE(e.what.find("Q:"), std::string::npos) << e.text();
}

TEST(Config, FillBlockPutsEveryFieldAtItsOffset) {
  const auto read = tambo::parse_config(kGood, "good.ini");
  ASSERT_TRUE(read) << read.why().text();
  const tambo::Config& c = *read;
  std::vector<uint8_t> bytes(4096, 0xEE);
  ldr::LoaderSegment seg(bytes.data());
  tambo::fill_block(c, seg);
  EXPECT_EQ(bytes[252], 0xAA);
  EXPECT_EQ(bytes[253], 171);
  const uint8_t* b = bytes.data() + 254;
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 1), "C:");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 4), "\\TAMBO\\");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 68 + 3), "\\TAMBO\\DATA\\");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 135), "0:");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 135 + 3), "0:");
  EXPECT_EQ(b[202 + 3], 0);  // empty directory text
  EXPECT_EQ(b[818], 1);
  EXPECT_EQ(std::memcmp(b + 819, "ECA", 4), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 1025 + 3), "\\PRINT\\");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 991), "ERCCA.EXE");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 1092), "VANTEX.EXE");
  EXPECT_EQ(std::memcmp(b + 1227, scr::kColourSets[1].data(), 16), 0);
  EXPECT_EQ(b[1423], 1);
  EXPECT_EQ(b[1430], 0x35);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 1431), "0");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 1431 + 32), "  -  ");
  EXPECT_EQ(b[1431 + 40], 0);
  EXPECT_EQ(b[1495], 0);
  EXPECT_EQ(b[1496], 10);
  EXPECT_EQ(b[1508], 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 738), "Maker_(c)_1990");
  // The command slots are the programs' business.
  EXPECT_EQ(bytes[0], 0xEE);
  EXPECT_EQ(bytes[126], 0xEE);
}

TEST(Config, PathTexts) {
  struct Case {
    const char* in;
    const char* drive;
    const char* dir;
    const char* back;
  };
  const Case cases[] = {
      {"C:\\TAMBO\\", "C:", "\\TAMBO\\", "C:\\TAMBO\\"},
      {"c:\\tambo", "C:", "\\TAMBO\\", "C:\\TAMBO\\"},
      {"0:", "0:", "0:", "0:"},
      {"0:.", "0:", "", "0:."},
      {"0:\\DATA\\", "0:", "\\DATA\\", "0:\\DATA\\"},
      {"C:0:", "C:", "0:", "C:0:"},
      {".", "", "", "."},
      {"", "", "", "."},
      {"\\DATA\\", "", "\\DATA\\", "\\DATA\\"},
      {"\"C:\\MY DIR\\\"", "C:", "\\MY DIR\\", "C:\\MY DIR\\"},
  };
  for (const Case& k : cases) {
    tambo::PathText p;
    std::string why;
    ASSERT_TRUE(tambo::parse_path_text(k.in, p, why)) << k.in << ": " << why;
    EXPECT_EQ(p.drive, k.drive) << k.in;
    EXPECT_EQ(p.dir, k.dir) << k.in;
    EXPECT_EQ(tambo::format_path_text(p), k.back) << k.in;
  }
}

}  // namespace
