// Custom PAKs built in the single page menu with Alt-B, as a user makes
// them: the dialogue on rows 21 and 22, the file written, the new item in the
// main print menu and the pages it prints.
#include "tests/print_e2e/print_home.h"

namespace printe2e {
namespace {

class CustomPak : public PrintToFile {
 protected:
  void SetUp() override {
    PrintToFile::SetUp();
    only_item_a();
    write(pak("ERCCA-A.PAK"),
          "V 110787\nT Four pages\n"
          "H Setup\nN 1 1 1 0 0\nC \"SETUP\" 0DH 0AH\n*\n"
          "T Page one\nN 2 1 1 0 0\nC \"ONE\" 0DH 0AH 0CH\n*\n"
          "T Page two\nN 3 1 1 0 0\nJ \"N\" \"a \"\"b\"\"\" \"==\" \"c\" \"SKIP\"\nC \"TWO\" 0DH 0AH 0CH\n: SKIP\n*\n"
          "T Page three\nN 4 1 1 0 0\nC \"THREE\" 0DH 0AH 0CH\n*\n");
  }
};

TEST_F(CustomPak, EveryListedPageWrittenAsItemCAndPrinted) {
  auto run = vantex("B<Enter><S-F10><A-b><snap:ask><Y><snap:title>Every page<Enter><snap:back><Esc><snap:main>"
                    "C1<snap:printed><F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& ask = run.snap("ask");
  EXPECT_EQ(ask.text(21, 3, 18), "BUILD CUSTOM PAK: ") << ask.screen();
  EXPECT_EQ(trim(ask.text(21, 21, 58)), "C:\\TAMBO\\PAK\\ERCCA-C.PAK");
  EXPECT_EQ(trim(ask.text(22, 3, 76)), "(Y/N) Build custom PAK from selected pages?");
  const auto& title = run.snap("title");
  EXPECT_EQ(title.text(22, 3, 57), "Enter PAK title: " + std::string(40, '_')) << title.screen();
  EXPECT_EQ(title.cursor_col, 20);
  const std::string file = read(pak("ERCCA-C.PAK"));
  EXPECT_EQ(file,
            "V 071387\n\n  THIS CUSTOM PAK MADE BY BUILD-PAK FROM PRINT.\n\nT [CUSTOM 12-22-126] Every page\n\n"
            "H Setup\nN 1 1 1 0 0\nC 83 69 84 85 80 13 10 \n*\n\n"
            "T Page one\nN 2 1 1 0 0\nC 79 78 69 13 10 12 \n*\n\n"
            "T Page two\nN 3 1 1 0 0\nJ \"N\" \"a \"\"b\"\"\" \"==\" \"c\" \"SKIP\"\nC 84 87 79 13 10 12 \n: SKIP\n*\n\n"
            "T Page three\nN 4 1 1 0 0\nC 84 72 82 69 69 13 10 12 \n*\n\n");
  // Back in the single page menu of A; the main menu offers C and its pages.
  EXPECT_NE(run.snap("back").row(0).find("SINGLE PAGE PRINT-MENU"), std::string::npos) << run.snap("back").screen();
  EXPECT_EQ(item_rows(run.snap("main")),
            (std::vector<std::string>{"A Four pages", "B Single page menu for above item A.",
                                      "C [CUSTOM 12-22-126] Every page", "D Single page menu for above item C."}));
  // The custom PAK prints the pages the selection printed.
  EXPECT_EQ(printed_lines(read(out_)), (std::vector<std::string>{"SETUP", "ONE", "TWO", "THREE"}));
}

TEST_F(CustomPak, PagesOfAnInverseRunAndTheOverwriteOfItemA) {
  // Pages one and three, target A (Ctrl-A) over the PAK on screen: the menu
  // is left and opened again on the new PAK.
  auto run = vantex("B<Enter>AC<A-b><C-b><snap:b><C-a><snap:a>YTwo pages<Enter><snap:overwrite>Y<snap:again>"
                    "<Esc>A1<Esc><F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(trim(run.snap("b").text(21, 21, 58)), "C:\\TAMBO\\PAK\\ERCCA-B.PAK");
  EXPECT_EQ(trim(run.snap("a").text(21, 21, 58)), "C:\\TAMBO\\PAK\\ERCCA-A.PAK");
  const auto& ow = run.snap("overwrite");
  EXPECT_EQ(trim(ow.text(22, 3, 76)), "(Y/N) Overwrite existing PAK file?") << ow.screen();
  EXPECT_EQ(ow.bells, 1);
  const auto& again = run.snap("again");
  EXPECT_NE(again.row(0).find("SINGLE PAGE PRINT-MENU"), std::string::npos) << again.screen();
  EXPECT_EQ(trim(again.text(4, 1, 78)), "[CUSTOM 12-22-126] Two pages");
  EXPECT_EQ(trim(again.text(6, 14, 40)), "A Page one") << again.screen();
  EXPECT_EQ(trim(again.text(7, 14, 40)), "B Page three");
  EXPECT_EQ(trim(again.text(8, 14, 40)), "");
  EXPECT_EQ(printed_lines(read(out_)), (std::vector<std::string>{"SETUP", "ONE", "THREE"}));
}

TEST_F(CustomPak, RefusedWithoutASelectionAndLeftWithEscOrN) {
  auto run = vantex("B<Enter><A-b><snap:none><Enter>A<A-b><Esc><snap:esc><A-b>N<A-b>Y<Esc><snap:title_esc>"
                    "<Esc><F3>Y",
                    {"SAMPLE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto& none = run.snap("none");
  EXPECT_NE(none.screen().find("INFORMATIONAL: You must have at least one page selected for BUILD A"), std::string::npos)
      << none.screen();
  EXPECT_NE(run.snap("esc").row(0).find("SINGLE PAGE PRINT-MENU"), std::string::npos);
  EXPECT_FALSE(fs::exists(pak("ERCCA-C.PAK")));
}

}  // namespace
}  // namespace printe2e
