// Running programs: finding them, the command tail, the result word, and the
// command interpreter.
#include <sys/stat.h>

#include <cstdlib>

#include "dos_fixture.h"
#include "platform/headless.h"
#include "platform/launcher.h"
#include "platform/machine.h"

namespace {

class ExecTest : public DosTest {
 protected:
  void script(const std::string& rel, const std::string& body, bool executable = true) {
    put(rel, body);
    // The mode is set outright, so the umask of the test run has no effect.
    chmod(host(rel).c_str(), executable ? 0755 : 0644);
  }
};

TEST_F(ExecTest, ResultWord) {
  script("BIN/RET.BAT", "#!/bin/sh\nexit 7\n");
  script("BIN/KILL.COM", "#!/bin/sh\nkill -9 $$\n");
  script("BIN/NOBANG.EXE", "exit 4\n");  // no "#!": run by the shell
  script("BIN/PLAIN.EXE", "#!/bin/sh\n", false);
  // Launchers of the suite: the program named runs without the shell, so a
  // program that has gone is not found rather than a shell's failure.
  script("BIN/TARGET", "#!/bin/sh\nexit 5\n");
  script("BIN/LAUNCH.EXE", plat::launcher_text(host("BIN/TARGET")));
  script("BIN/GONE.EXE", plat::launcher_text(host("BIN/NOSUCH")));
  struct Case {
    const char* program;
    uint16_t result;
  } cases[] = {
      {"C:\\BIN\\RET", 7},
      {"c:\\bin\\ret.bat", 7},
      {"\\BIN\\KILL", 0x0100 | 9},
      {"\\BIN\\NOBANG.EXE", 4},
      {"\\BIN\\PLAIN.EXE", 0xFF00 | dos::kFileNotFound},
      {"\\BIN\\NONE.EXE", 0xFF00 | dos::kFileNotFound},
      {"Q:\\X.EXE", 0xFF00 | dos::kFileNotFound},
      {"\\BIN\\LAUNCH.EXE", 5},
      {"\\BIN\\GONE.EXE", 0xFF00 | dos::kFileNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::exec(c.program, ""), c.result) << c.program;
}

TEST_F(ExecTest, TailIsSplitOnBlanksOnlyAndTheDirectoryIsPassed) {
  const std::string out = base_ + "/args.out";
  setenv("ARGS_OUT", out.c_str(), 1);
  script("BIN/ARGS.COM",
         "#!/bin/sh\nprintf '%s|%s|%s|%s|%s' \"$#\" \"$1\" \"$2\" \"$TAMBO_CWD\" \"$(pwd)\" > \"$ARGS_OUT\"\n");
  ASSERT_EQ(dos::chdir("\\BIN"), 0);
  // The tail ends at the carriage return and runs of blanks count as one, which leaves two
  // arguments. The semicolon and "$(x)" arrive as plain text because no shell reads the tail.
  EXPECT_EQ(dos::exec("ARGS", "  one   two;$(x)  \r"), 0);
  unsetenv("ARGS_OUT");
  // The host path is made canonical because pwd may print the folder with its links resolved.
  EXPECT_EQ(slurp(out), "2|one|two;$(x)|C:\\BIN|" + fs::canonical(host("BIN")).string());
}

TEST_F(ExecTest, FindProgram) {
  script("TOOLS/ZOQ.EXE", "#!/bin/sh\n");
  script("TOOLS/BOTH.COM", "#!/bin/sh\n");
  script("TOOLS/BOTH.EXE", "#!/bin/sh\n");
  // The current directory is C:\, where there is no ZOQ; the next call names the folder to search.
  EXPECT_FALSE(dos::find_program("zoq").has_value());
  auto p = dos::find_program("zoq", "C:\\TOOLS");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(fs::path(*p).filename(), "ZOQ.EXE");
  p = dos::find_program("C:\\TOOLS\\BOTH");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(fs::path(*p).filename(), "BOTH.COM");  // .COM before .EXE, as DOS tries them
  ASSERT_EQ(dos::chdir("\\TOOLS"), 0);
  EXPECT_TRUE(dos::find_program("zoq.exe").has_value());
  EXPECT_FALSE(dos::find_program("PRN").has_value());
}

// What the loader starts: a program the system runs by itself, never a file
// that would need a shell in between.
TEST_F(ExecTest, FindLoaderProgram) {
  fs::create_directories(host("TOOLS"));
  fs::copy_file("/bin/true", host("TOOLS/ELF.EXE"));
  chmod(host("TOOLS/ELF.EXE").c_str(), 0755);
  script("TOOLS/BANG.BAT", "#!/bin/sh\n");
  script("TOOLS/NOBANG.BAT", "echo hi\n");
  script("TOOLS/EMPTY.COM", "");
  script("TOOLS/DOS.EXE", std::string("MZ\x90\0", 4));
  struct Case {
    const char* program;
    bool started;
    uint16_t error;  // when not
  } cases[] = {
      {"C:\\TOOLS\\ELF.EXE", true, 0},
      {"C:\\TOOLS\\BANG", true, 0},
      {"C:\\TOOLS\\NOBANG", false, dos::kBadFormat},
      {"C:\\TOOLS\\EMPTY.COM", false, dos::kBadFormat},
      {"C:\\TOOLS\\DOS.EXE", false, dos::kBadFormat},
      {"C:\\TOOLS\\NONE.EXE", false, dos::kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const auto p = dos::find_loader_program(c.program);
    EXPECT_EQ(p.has_value(), c.started);
    if (p)
      EXPECT_EQ(*p, *dos::find_program(c.program));
    else
      EXPECT_EQ(dos::last_error(), c.error);
  }
  EXPECT_TRUE(dos::find_loader_program("bang", "C:\\TOOLS").has_value());
}

TEST_F(ExecTest, CommandInterpreter) {
  const char* saved = std::getenv("COMSPEC");
  // The value is copied because the pointer from getenv may no longer be valid after setenv or
  // unsetenv.
  std::string saved_s = saved ? saved : "";
  unsetenv("COMSPEC");
  EXPECT_EQ(dos::run_command_interpreter("exit 5"), 5);
  const std::string out = base_ + "/shell.out";
  // This interpreter records its arguments and then hands them to /bin/sh, so both the "-c" form
  // and the exit status can be checked.
  script("DOS/SHELL.COM", "#!/bin/sh\necho \"$@\" > '" + out + "'\nexec /bin/sh \"$@\"\n");
  setenv("COMSPEC", "C:\\DOS\\SHELL.COM", 1);
  EXPECT_EQ(dos::run_command_interpreter("exit 6"), 6);
  EXPECT_EQ(slurp(out), "-c exit 6\n");
  if (saved) setenv("COMSPEC", saved_s.c_str(), 1);
  else unsetenv("COMSPEC");
}

// A child program on the same key script takes up where the parent stopped,
// and the parent goes on after the keys the child used.
TEST_F(ExecTest, ChildProgramSharesTheKeyScriptPosition) {
  const std::string pos = base_ + "/keys.pos";
  plat::HeadlessSetup hs;
  hs.script = "abcd";
  hs.position_file = pos;
  plat::machine_start_headless("parent", hs);
  EXPECT_EQ(plat::bios_read_key(), 'a');
  // The child reads the position it was handed and uses two keys.
  script("BIN/CHILD.COM", "#!/bin/sh\ncat '" + pos + "' > '" + base_ + "/seen'\necho '3 3' > '" + pos + "'\n");
  EXPECT_EQ(dos::exec("\\BIN\\CHILD", ""), 0);
  EXPECT_EQ(slurp(base_ + "/seen"), "1 1\n");
  // The parent must read the position file again after the child ends; otherwise it would go on
  // with "b".
  EXPECT_EQ(plat::bios_read_key(), 'd');
  plat::machine_stop();
}

}  // namespace
