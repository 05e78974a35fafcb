// The addendum writer through the real chain: sections typed in the editor
// saved with the report and read back, and a long field comment taken into
// the addendum with the marker text left in the field.
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

// The lines of each section of an addendum file: text and flags.
struct FileLine {
  std::string text;
  int flags;
  bool operator==(const FileLine&) const = default;
};
std::vector<std::vector<FileLine>> sections_of(const std::string& f) {
  std::vector<std::vector<FileLine>> out;
  size_t pos = 1;
  while (pos < f.size() && out.size() < 7) {
    std::vector<FileLine> lines;
    for (;;) {
      if (pos >= f.size()) break;
      const size_t len = static_cast<uint8_t>(f[pos]);
      const int16_t prev = word_at(f, pos + 1), next = word_at(f, pos + 3);
      const std::string text = f.substr(pos + 5, len - 7);
      const int flags = byte_at(f, pos + 5 + len - 6);
      pos += 1 + len;
      if (!(text.empty() && prev == -1 && next == -1)) lines.push_back({text, flags});
      if (next == -1) break;
    }
    out.push_back(lines);
  }
  return out;
}

class AddendumChain : public FormpadHome {
 protected:
  fs::path addendum(const std::string& name) const { return home_.tambo_dir() / "ADDENDA" / name; }
};

const std::string kDot(1, static_cast<char>(249));

TEST_F(AddendumChain, SectionTypedWithARulerAndADecimalTabReadsBack) {
  // Main menu, Alt-A, "C. Other fees"; a ruler with a decimal stop at 20,
  // a line aligned on it, a second paragraph; F2, then out.
  std::string keys = "<F1><A-a><snap:menu><Down><Enter><snap:open>";
  keys += "<A-i>";
  for (int i = 0; i < 20; ++i) keys += "<Right>";
  keys += "D<Down>Pool fee<Tab>12.50<Enter>Second paragraph of the fees.<F2><snap:typed><F3><snap:back><Esc><F3><Esc>";
  auto run = formpad(keys, {"FEES.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& menu = run.snap("menu");
  EXPECT_NE(menu.screen().find("ADDENDUM WRITER SECTIONS"), std::string::npos) << menu.screen();
  EXPECT_EQ(menu.text(10, 20, 16), "  C. Other fees ");
  const plat::Snapshot& open = run.snap("open");
  EXPECT_EQ(open.text(12, 34, 10), " ADDENDUM ");
  EXPECT_EQ(open.text(12, 54, 20), "Remaining Lines: 393");
  EXPECT_EQ(open.text(24, 26, 27), " <F3>,<ESC> RETURN TO FORM ");

  const plat::Snapshot& typed = run.snap("typed");
  // The decimal point stands at the stop, the digits before it.
  EXPECT_EQ(typed.text(15, 1, 23), "Pool fee          12.50");
  EXPECT_EQ(typed.text(16, 1, 29), "Second paragraph of the fees.");
  EXPECT_EQ(typed.text(13, 21, 1), "D");
  // Back in the menu, the section is marked as holding text.
  EXPECT_EQ(run.snap("back").text(10, 20, 4), "* C.");

  const std::string first = read(addendum("FEES.ECA"));
  auto secs = sections_of(first);
  ASSERT_EQ(secs.size(), 7u);
  std::string ruler;
  for (int i = 0; i < 78; ++i) ruler += i == 20 ? "D" : kDot;
  const std::vector<FileLine> want = {{ruler, 0x10}, {"Pool fee          12.50", 1}, {"Second paragraph of the fees.", 0}};
  EXPECT_EQ(secs[1], want);
  for (int s : {0, 2, 3, 4, 5, 6}) EXPECT_TRUE(secs[static_cast<size_t>(s)].empty()) << s;

  // Started again: the editor shows the same text, and a file read back
  // is written again byte for byte.
  auto again = formpad("<F1><A-a><Down><Enter><snap:again><F3><Esc><F3><Esc>", {"FEES.ECA"});
  ASSERT_EQ(again.exit_code, 0) << again.output << again.trail();
  EXPECT_EQ(again.snap("again").text(15, 1, 23), "Pool fee          12.50");
  const std::string second = read(addendum("FEES.ECA"));
  EXPECT_EQ(sections_of(second)[1], want);
  auto third = formpad("<F1><F3><Esc>", {"FEES.ECA"});
  ASSERT_EQ(third.exit_code, 0) << third.output << third.trail();
  EXPECT_EQ(read(addendum("FEES.ECA")), second);
}

TEST_F(AddendumChain, BlocksCopiedWrittenAndReadBack) {
  // "alpha beta" marked whole and copied after itself, then written to a
  // block file and read in again at the end; Enter while marking beeps.
  const std::string keys =
      "<F1><A-a><Down><Enter>alpha beta<Home><C-k>b<End><C-k>k<snap:marked><Enter><End><C-k>c<snap:copied>"
      "<C-k>b<Home><C-k>k<C-k>w<snap:chooser>NOTES<Enter><C-end><Enter><C-k>r<snap:read>NOTES<Enter><snap:done>"
      "<F3><Esc><F3><Esc>";
  auto run = formpad(keys, {"BLK.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& marked = run.snap("marked");
  EXPECT_EQ(marked.text(14, 1, 10), "alpha beta");
  EXPECT_EQ(marked.attr(14, 1), marked.attr(14, 10));
  EXPECT_NE(marked.attr(14, 1), marked.attr(14, 11)) << "the block is drawn in its own colour";
  EXPECT_EQ(run.snap("copied").text(14, 1, 10), "alpha beta");
  EXPECT_EQ(run.snap("copied").text(15, 1, 11), "alpha beta_");
  EXPECT_NE(run.snap("chooser").screen().find("Write Block Name:"), std::string::npos);
  EXPECT_EQ(read(home_.tambo_dir() / "DOCS" / "NOTES.ECD"), std::string("\xFF\x01\x01\x00", 4) + "alpha beta " + std::string("\0\x1A", 2));
  EXPECT_NE(run.snap("read").screen().find("NOTES"), std::string::npos) << "the chooser lists the block file";
  // Ctrl-End re-flowed the copy (no paragraph end of its own) into the
  // first line; the block file's text came in on the new empty line.
  const plat::Snapshot& done = run.snap("done");
  EXPECT_EQ(done.text(14, 1, 22), "alpha beta alpha beta_") << done.screen();
  EXPECT_EQ(done.text(15, 1, 12), "alpha beta _") << done.screen();
  const auto secs = sections_of(read(addendum("BLK.ECA")));
  ASSERT_EQ(secs.size(), 7u);
  ASSERT_GE(secs[1].size(), 2u);
  EXPECT_EQ(secs[1][0], (FileLine{"alpha beta alpha beta", 1}));
  EXPECT_EQ(secs[1][1].text, "alpha beta ");
}

// Ctrl-K P prints the chosen block file with DOCOUT.COM to PRN (the printer
// file of the default installation); without DOCOUT.COM the editor says it
// cannot start it and goes on.
TEST_F(AddendumChain, BlockFilesArePrintedWithDocout) {
  write(home_.tambo_dir() / "DOCS" / "NOTES.ECD", std::string("\xFF\x01\x01\x00", 4) + "alpha beta " + std::string("\0\x1A", 2));
  const std::string keys = "<F1><A-a><Down><Enter><C-k>p<snap:chooser>NOTES<Enter><snap:back><F3><Esc><F3><Esc>";
  auto run = formpad(keys, {"BLK.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_NE(run.snap("chooser").screen().find("Print Block Name:"), std::string::npos);
  EXPECT_EQ(read(data("PRINTER.PRN")), "NOTES.ECD - 1 document\r\n\r\n1: alpha beta\r\n\r\n\f");
  EXPECT_EQ(run.snap("back").screen().find("Cannot Spawn"), std::string::npos);

  fs::remove(data("PRINTER.PRN"));
  fs::remove(home_.tambo_dir() / "DOCOUT.COM");
  write(home_.tambo_dir() / "DOCOUT.COM", "not a program");
  run = formpad("<F1><A-a><Down><Enter><C-k>pNOTES<Enter><snap:error> <snap:back><F3><Esc><F3><Esc>", {"BLK.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& e = run.snap("error");
  EXPECT_EQ(e.text(10, 23, 31), "Error...Cannot Spawn DOCOUT.COM") << e.screen();
  EXPECT_EQ(e.text(11, 27, 25), "Press any key to continue");
  EXPECT_EQ(run.snap("back").screen().find("Cannot Spawn"), std::string::npos);
  EXPECT_FALSE(fs::exists(data("PRINTER.PRN")));
}

TEST_F(AddendumChain, LongFieldCommentGoesToTheAddendum) {
  std::string comment;
  while (comment.size() < 150) comment += "fee" + std::to_string(comment.size()) + " ";
  comment.resize(150);
  // Section C, field 14 ("Other fees", 192 characters).
  std::string keys = "<F1>C";
  for (int i = 0; i < 13; ++i) keys += "<Enter>";
  keys += "<snap:field>" + comment + "<A-a><snap:imported><F3><snap:ask>n<snap:marker><F1><F3><Esc>";
  auto run = formpad(keys, {"LONG.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  ASSERT_EQ(position_code(run.snap("field")), "C-1-14") << run.snap("field").screen();
  const plat::Snapshot& imported = run.snap("imported");
  EXPECT_EQ(imported.text(14, 1, 20), comment.substr(0, 20)) << imported.screen();
  EXPECT_EQ(run.snap("ask").text(24, 1, 22), "Import Addendum Field?");

  const auto values = values_of(read(data("LONG.ECA")));
  ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
  EXPECT_EQ(values[96 + 13], "See Attached Addendum.");
  const auto secs = sections_of(read(addendum("LONG.ECA")));
  ASSERT_EQ(secs.size(), 7u);
  std::string joined;
  for (const FileLine& l : secs[1]) {
    EXPECT_LE(l.text.size(), 78u);
    joined += (joined.empty() || joined.back() == ' ' ? "" : " ") + l.text;
  }
  EXPECT_EQ(joined, comment.substr(0, comment.find_last_not_of(' ') + 1));
  EXPECT_GE(secs[1].size(), 2u);
}

TEST_F(AddendumChain, TypingPastAFullFieldGoesOnInTheAddendum) {
  set_setting("section_codes_on", "1");
  set_setting("upper_case", "1");
  const std::string full(192, 'x');
  std::string keys = "<F1>C";
  for (int i = 0; i < 13; ++i) keys += "<Enter>";
  // Too long to go back: no question, the field keeps the marker text.
  keys += full + "yz<snap:editor><F3><F1><F3><Esc>";
  auto run = formpad(keys, {"PAST.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const plat::Snapshot& ed = run.snap("editor");
  EXPECT_EQ(ed.text(12, 34, 10), " ADDENDUM ") << ed.screen();
  const auto values = values_of(read(data("PAST.ECA")));
  ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
  EXPECT_EQ(values[96 + 13], "SEE ATTACHED ADDENDUM.");
  const auto secs = sections_of(read(addendum("PAST.ECA")));
  ASSERT_EQ(secs.size(), 7u);
  std::string all;
  for (const FileLine& l : secs[1]) all += l.text;
  EXPECT_EQ(all, full + "yz");
}

TEST_F(AddendumChain, DefaultsReportTextFillsANewReport) {
  // The defaults report's addendum file: a first paragraph for section "1".
  std::string f("\x02", 1);
  const std::string t1 = "Standard opening", t2 = "of every report.";
  f += static_cast<char>(7 + t1.size());
  f += std::string("\xFF\xFF\x01\x00", 4) + t1 + std::string("\0\0\0", 3);
  f += static_cast<char>(7 + t2.size());
  f += std::string("\x00\x00\xFF\xFF", 4) + t2 + std::string("\0\x01\0", 3);
  for (int s = 1; s < 7; ++s) f += std::string("\x07\xFF\xFF\xFF\xFF\x00\x00\x00", 8);
  write(addendum("DEFAULTS.ECA"), f);
  auto run = formpad("<F1><A-a><snap:menu><Enter><snap:section><F3><Esc><F3><Esc>", {"NEWONE.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(run.snap("menu").text(9, 20, 4), "  1.") << "default text alone is not the report's own";
  const plat::Snapshot& sec = run.snap("section");
  EXPECT_EQ(sec.text(14, 1, 16), "Standard opening") << sec.screen();
  EXPECT_EQ(sec.text(15, 1, 16), "of every report.");
  // Nothing of the report's own: no addendum file is written for it.
  EXPECT_FALSE(fs::exists(addendum("NEWONE.ECA")));
}

TEST_F(AddendumChain, AnsweringYesGivesTheTextBackAndLeavesNoFile) {
  const std::string comment = "A short comment typed into the field and moved into the addendum and back again ok";
  std::string keys = "<F1>C";
  for (int i = 0; i < 13; ++i) keys += "<Enter>";
  keys += comment + "<A-a><F3>y<F1><F3><Esc>";
  auto run = formpad(keys, {"BACK.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  const auto values = values_of(read(data("BACK.ECA")));
  ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
  EXPECT_EQ(values[96 + 13], comment);
  EXPECT_FALSE(fs::exists(addendum("BACK.ECA")));
}

}  // namespace
}  // namespace fpe2e

namespace fpe2e {
namespace {

class AddendumFaults : public FormpadHome {
 protected:
  fs::path addendum(const std::string& name) const { return home_.tambo_dir() / "ADDENDA" / name; }
};

TEST_F(AddendumFaults, ADamagedFileIsKeptBesideItAndReadAsFarAsItGoes) {
  // Version 2, an empty first section, then a record whose chain goes on
  // but the file ends.
  std::string damaged("\x02\x07\xFF\xFF\xFF\xFF\x00\x00\x00", 9);
  const std::string text = "Kept text";
  damaged += static_cast<char>(7 + text.size());
  damaged += std::string("\xFF\xFF\x05\x00", 4) + text + std::string("\0\0\0", 3);
  write(addendum("DAM.ECA"), damaged);
  auto run = formpad("<snap:msg>x<F1><F3><Esc>", {"DAM.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_NE(run.snap("msg").row(24).find("Damaged addendum file copied to C:\\TAMBO\\ADDENDA\\DAM.BAD"),
            std::string::npos)
      << run.snap("msg").row(24);
  EXPECT_EQ(read(addendum("DAM.BAD")), damaged);
  const std::string saved = read(addendum("DAM.ECA"));
  EXPECT_NE(saved.find(text), std::string::npos);
  EXPECT_NE(saved, damaged);
}

TEST_F(AddendumFaults, AFileThatCannotBeReadIsNamedWithTheReason) {
  // Something of that name that no read gets through: a folder.
  fs::create_directories(addendum("LOCKED.ECA"));
  auto run = formpad("<snap:msg>x<F1><F3><Esc>", {"LOCKED.ECA"});
  EXPECT_NE(run.snap("msg").row(24).find("Addendum file C:\\TAMBO\\ADDENDA\\LOCKED.ECA cannot be read: Access denied"),
            std::string::npos)
      << run.snap("msg").row(24) << run.trail();
  EXPECT_TRUE(fs::is_directory(addendum("LOCKED.ECA")));
}

TEST_F(AddendumFaults, AFileThatCannotBeWrittenIsSaidAndTheOldOneKept) {
  std::string old("\x02\x07\xFF\xFF\xFF\xFF\x00\x00\x00", 9);
  const std::string text = "Old text";
  old += static_cast<char>(7 + text.size());
  old += std::string("\xFF\xFF\xFF\xFF", 4) + text + std::string("\0\x01\0", 3);
  for (int s = 2; s < 7; ++s) old += std::string("\x07\xFF\xFF\xFF\xFF\x00\x00\x00", 8);
  write(addendum("RO.ECA"), old);
  ::chmod(addendum("RO.ECA").c_str(), 0444);  // read-only: DOS refuses to write over it
  // F2 in the editor: the prompt, the cause after "A"; leaving: the same,
  // then the question whether to leave without the text.
  auto run = formpad(
      "<F1><A-a><Down><Enter>more<F2><snap:err>A<snap:told>x<F3><Esc><F3>A<Enter><snap:popup>Y"
      "<snap:left><Enter><Esc>",
      {"RO.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_NE(run.snap("err").row(23).find("Error writing C:\\TAMBO\\ADDENDA\\RO.ECA:  A=Abort/R=Retry"),
            std::string::npos)
      << run.snap("err").row(23);
  EXPECT_EQ(run.snap("told").row(24).find("Addendum not saved: Read-only file."), 0u) << run.snap("told").row(24);
  EXPECT_TRUE(run.snap("popup").contains("Exit Without Saving? (Y/N)")) << run.snap("popup").screen();
  EXPECT_NE(run.snap("left").row(24).find("The changes were not saved; they are offered back"), std::string::npos)
      << run.snap("left").row(24);
  EXPECT_EQ(read(addendum("RO.ECA")), old);
  EXPECT_TRUE(fs::exists(data("RO.ECA")));  // the report itself is saved regardless
  // The text that could not be written is kept aside, and offered back.
  EXPECT_NE(read(addendum(".RO.ECA.recovery")).find("more"), std::string::npos);
  auto again = formpad("<snap:offer>Y<F1><A-a><Down><Enter><snap:editor><F3><Esc><Esc>Y<Esc>", {"RO.ECA"});
  EXPECT_TRUE(again.snap("offer").contains("Recover unsaved changes <Y/N>?")) << again.snap("offer").screen();
  EXPECT_TRUE(again.snap("editor").contains("more")) << again.snap("editor").screen();
}

TEST_F(AddendumFaults, TheLoaderRefusesOneFolderForAddendumFilesAndReports) {
  ASSERT_TRUE(home_.set_config("ADDPATH", "C:\\TAMBO\\DATA\\"));
  auto run = formpad("<F1><F3><Esc>", {"ONE.ECA"});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.output.find("ADDPATH and DATPATH name the same folder C:\\TAMBO\\DATA\\"), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(data("ONE.ECA")));
}

}  // namespace
}  // namespace fpe2e
