// PAK variables: both passes of replace(), their limits and warnings, and the
// photo page variables.
#include <gtest/gtest.h>

#include <string>

#include "print/pak_run/pak_replace.h"

namespace {

run::ReplaceVars vars() {
  run::ReplaceVars v;
  v.outdev = "LPT1";
  v.file = "SMITH";
  v.appr = 12;
  v.client = 0;
  v.rappr = 7;
  v.datpath = "C:\\DATA\\";
  v.defpath = "C:\\DEF\\";
  v.pimpath = "C:\\PIM\\";
  v.addpath = "C:\\ADD\\";
  v.pakpath = "C:\\PAK\\";
  v.order = 'a';
  v.ltype = "PCL5";
  v.ina = "A";
  v.prtline = 130;
  return v;
}

run::PhotoPages photos() {
  run::PhotoPages p{};
  p[0].set[0] = true;  // content
  p[0].set[5] = true;  // plain variant
  p[0].set[2] = true;
  p[0].file_written = true;
  p[1].set[6] = true;  // alternate, but no content
  p[1].set[1] = true;
  p[2].set[4] = true;
  p[2].set[9] = true;
  return p;
}

struct Case {
  const char* source;
  bool replaced;
  const char* text;  // the result when replaced
  const char* warning;  // a pass gave up: its warning starts so
};

TEST(Replace, VariablesOfBothPasses) {
  const Case cases[] = {
      {"no variables", false, "", ""},
      {"&OUTDEV&", true, "LPT1", ""},
      {"&DATPATH&&FILE&.ECA", true, "C:\\DATA\\SMITH.ECA", ""},
      {"&APPR&-&CLIENT&-&RAPPR&", true, "12--7", ""},
      {"&ORDER&&LTYPE&&INA&&PRTLINE&", true, "APCL5A130", ""},
      {"&PIC& &APIC& &PP3&", true, "N 1 FALSE", ""},
      {"a && b", true, "", "hard_replace() block 2, com 5 <a & b>"},  // one "&" is gone after each pass
      {"a &&&& b", true, "a & b", ""},
      {"&PHOTO1& &PHOTOFG1& &PHOTOBG1&", true, "TRUE 102 101", ""},
      {"&PHOTO2& &PHOTOFG2& &PHOTOBG2&", true, "FALSE 104 102", ""},
      {"&PHOTO3& &PHOTOFG3& &PHOTOBG3&", true, "FALSE 100 100", ""},
      // an unknown name passes the first pass and is refused by the second:
      // the command runs with an empty text
      {"x &NOSUCH& y", true, "", "hard_replace() block 2, com 5 <x &NOSUCH& y>"},
      // no closing ampersand: the first pass gives up, the text stays as written
      {"x &FILE y", false, "", "replace() block 2, com 5 <x &FILE y>"},
  };
  for (const Case& c : cases) {
    run::ReplaceAnswer a = run::replace_text(c.source, run::kReplaceMax, vars(), photos(), 2, 5);
    EXPECT_EQ(a.replaced, c.replaced) << c.source;
    if (c.replaced) {
      EXPECT_EQ(a.text, c.text) << c.source;
    }
    std::string w = a.warning.empty() ? a.second_warning : a.warning;
    EXPECT_EQ(w, c.warning) << c.source;
  }
}

TEST(Replace, DefaultsReportTakesTheDefaultsFolderOnlyBeforeItsFileName) {
  run::ReplaceVars v = vars();
  v.defaults_report = true;
  v.defaults_picture = true;
  auto text = [&](const char* s) { return run::replace_text(s, run::kReplaceMax, v, {}, 0, 0).text; };
  EXPECT_EQ(text("&DATPATH&&FILE&"), "C:\\DEF\\SMITH");
  EXPECT_EQ(text("&DATPATH&x"), "C:\\DATA\\x");
  EXPECT_EQ(text("&PIMPATH&&FILE&"), "C:\\DEF\\SMITH");
  EXPECT_EQ(text("&ADDPATH&&FILE&"), "C:\\ADD\\SMITH");  // no DEFAULTS addendum file
}

TEST(Replace, GrowthPastTheDestinationIsRefused) {
  // The destination of 127 bytes holds 125 characters.
  std::string fits = std::string(121, 'a') + "&FILE&";  // 121 + 5 = 126 characters: too long
  run::ReplaceAnswer a = run::replace_text(fits, run::kReplaceMax, vars(), {}, 1, 2);
  EXPECT_FALSE(a.replaced);
  EXPECT_EQ(a.warning, "replace() block 1, com 2 <" + std::string(35, 'a') + ">");
  std::string just = std::string(120, 'a') + "&FILE&";  // 125 characters
  a = run::replace_text(just, run::kReplaceMax, vars(), {}, 1, 2);
  EXPECT_TRUE(a.replaced);
  EXPECT_EQ(a.text.size(), 125u);
  // Chains that grow: every variable many times over.
  std::string chain;
  for (int i = 0; i < 20; ++i) chain += "&DATPATH&";
  a = run::replace_text(chain, run::kReplaceMax, vars(), {}, 0, 0);
  EXPECT_FALSE(a.replaced);
  EXPECT_FALSE(a.warning.empty());
  EXPECT_TRUE(run::replace_text("x", 128, vars(), {}, 0, 0).fatal);
}

}  // namespace
