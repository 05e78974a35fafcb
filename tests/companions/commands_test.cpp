// The command lines and files formpad hands the draw and sketch programs.
#include <gtest/gtest.h>

#include <string>

#include "formpad/companions/companion_commands.h"

namespace {

namespace c = fp::companion;

// Checks plain text building: the helpers get strings and return the directory, command line or
// file content to hand over, and no companion program is started. The directory comes from a
// setting's text, the command lines from paths and names, and the information file from a record
// of facts.
TEST(CompanionCommands, SketchDirectoryFromApex3) {
  struct Case {
    const char* apex3;  // nullptr: not set
    const char* dir;
  };
  // The entry after DIR: is found in either case, ends at a semicolon, is put in capitals and gets
  // a closing backslash unless it has one. Without such an entry the default directory stands.
  const Case cases[] = {
      {nullptr, "\\APEX\\"},
      {"", "\\APEX\\"},
      {"/S DIR:C:\\SKETCH;/M", "C:\\SKETCH\\"},
      {"dir:c:\\sketch\\", "C:\\SKETCH\\"},
      {"DIR:D:\\APEX3\\BIN", "D:\\APEX3\\BIN\\"},
      {"MONO;NOSOUND", "\\APEX\\"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.apex3 ? k.apex3 : "(not set)");
    EXPECT_EQ(c::sketch_dir(k.apex3), k.dir);
  }
}

TEST(CompanionCommands, CommandLines) {
  EXPECT_EQ(c::draw_command("C:\\TAMBO\\DRAW.EXE", "C:\\PICS\\SMITH.ECP", "C:\\DEF\\DEFAULTS.ECP", ""),
            "C:\\TAMBO\\DRAW.EXE C:\\PICS\\SMITH.ECP C:\\DEF\\DEFAULTS.ECP");
  // A last argument that is not empty is added behind a dash; the empty one above adds nothing,
  // not even a blank.
  EXPECT_EQ(c::draw_command("D.EXE", "P", "Q", "Maker_(c)_1990"), "D.EXE P Q -Maker_(c)_1990");
  EXPECT_EQ(c::sketch_command("C:\\SKETCH\\APEX.EXE", "SMITH.ECA", "ECA", "C:\\TAMBO"),
            "C:\\SKETCH\\APEX.EXE SMITH._EC -x C:\\TAMBO NUL SMITH");
  // The current directory takes at most 78 characters.
  const std::string deep = "C:\\" + std::string(90, 'D');
  // The path is 93 characters long, so its last 15 are dropped. The record "R" has no extension,
  // yet gets the same ending as SMITH.ECA, since that is made from the separate "ECA".
  EXPECT_EQ(c::sketch_command("A.EXE", "R", "ECA", deep), "A.EXE R._EC -x " + deep.substr(0, 78) + " NUL R");
  EXPECT_EQ(c::with_last_letter("C:\\PICS\\SMITH.ECA", 'P'), "C:\\PICS\\SMITH.ECP");
  EXPECT_EQ(c::base_name("SMITH.ECA"), "SMITH");
  EXPECT_EQ(c::base_name("SMITH"), "SMITH");
}

// The reader goes by line order, so entries without a value still take up a line: nine in all,
// with the unit joined to the address.
TEST(CompanionCommands, SketchInformationFile) {
  c::SketchFacts f;
  f.client = "Acme Relocation";
  f.file_no = "F-77";
  f.address = "12 Oak St";
  f.unit = "4B";
  f.city = "Springfield";
  f.state = "IL";
  f.zip = "62701";
  f.borrower = "Jones";
  EXPECT_EQ(c::sketch_info_text(f),
            "F-77\r\nJones\r\n12 Oak St, 4B\r\nSpringfield\r\n\r\nIL\r\n62701\r\nAcme Relocation\r\n\r\n");
}

}  // namespace
