// A report or a library that is a symbolic link to a file outside the
// drives: formpad's saves leave that file alone and say why.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

class LinkedFiles : public FormpadHome {
 protected:
  void SetUp() override {
    FormpadHome::SetUp();
    outside_ = home_.home() / "outside";
    fs::create_directories(outside_);
    write(outside_ / "victim.eca", "SECRET REPORT");
    write(outside_ / "lib.ecd", "SECRET LIBRARY");
  }
  fs::path outside_;
};

TEST_F(LinkedFiles, F3OnAReportLinkedOutsideTheDrivesLeavesTheFileThereAndSaysWhy) {
  struct Case {
    const char* name;
    std::string target;
  };
  // DATA is home/.local/share/tambo/C/TAMBO/DATA: six folders up is home.
  const Case cases[] = {
      {"SYMA", (outside_ / "victim.eca").string()},
      {"SYMR", "../../../../../../outside/victim.eca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path link = data(std::string(c.name) + ".ECA");
    fs::create_symlink(c.target, link);
    auto run = formpad("Jones<F1><F3><snap:error>A<snap:after><Esc><Esc>", {std::string(c.name) + ".ECA"});
    const auto& error = run.snap("error");
    const std::string prompt = "Error writing C:\\TAMBO\\DATA\\" + std::string(c.name) + ".ECA:  A=Abort/R=Retry";
    EXPECT_EQ(error.text(23, 4, static_cast<int>(prompt.size())), prompt) << error.screen();
    EXPECT_TRUE(error.contains("A link to a place outside the drives: not written")) << error.screen();
    EXPECT_EQ(read(outside_ / "victim.eca"), "SECRET REPORT");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 2);
  }
}

TEST_F(LinkedFiles, ALibraryLinkedOutsideTheDrivesIsNotWritten) {
  fs::create_symlink(outside_ / "lib.ecd", home_.tambo_dir() / "DOCS" / "A-1-1.ECD");
  // The refusal is said with its reason; a key goes on.
  auto run = formpad("Standard text<F6><F6><F6><snap:saved><Enter><F1><F3><Esc>", {"LIB.ECA"});
  EXPECT_EQ(run.snap("saved").text(24, 50, 16).find("<Doc saved as"), std::string::npos) << run.snap("saved").screen();
  EXPECT_EQ(run.snap("saved").row(24).find("Document not saved: A link to a place outside the drives"), 0u)
      << run.snap("saved").screen();
  EXPECT_EQ(read(outside_ / "lib.ecd"), "SECRET LIBRARY");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 2);
  // The report itself, inside the drive, is saved as ever.
  EXPECT_EQ(values_of(read(data("LIB.ECA")))[0], "Standard text");
}

}  // namespace
}  // namespace fpe2e
