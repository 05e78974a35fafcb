// The commands that leave the print program: hand-overs through the loader's
// slots and the resumed run, child programs, DOS commands and the end of the
// program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/dos.h"
#include "print/pak_run/pak_commands.h"
#include "print/stateline/stateline_job.h"
#include "tests/print_engine/engine_fixture.h"

namespace {

using enginetest::box_lines;
using enginetest::Engine;

// A program on drive C: that ends with an exit code.
void write_program(Engine& e, const std::string& name, int code) {
  e.fx.write_file(name, "#!/bin/sh\nexit " + std::to_string(code) + "\n");
  ::chmod(e.fx.host(name).c_str(), 0755);
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One start of the print program over a PAK, printing with copies key
// '2' as the main print menu does, resumed from a "J" stateline when one is
// given. What it printed, and the stateline of its hand-over ("" when the
// run ended by itself).
struct Leg {
  std::string printed, handed_to, stateline;
};

Leg run_leg(const std::string& body, const std::string& resume) {
  Engine e;
  write_program(e, "PROG.EXE", 0);
  e.fx.loader().write_slot(ldr::kReturnCommand, "C:\\FORMPAD.EXE SAMPLE.ECA");
  const std::string pak = e.pak("HAND.PAK", body);
  run::PrintRun& r = e.run();
  if (!resume.empty()) {
    e.job.settings.stateline = resume;
    e.job.settings.auto_run = true;
  }
  e.job.st.spawn_f = 'F';
  r.copies_key = '2';
  r.first_page = true;
  Leg leg;
  try {
    run::propak(r, pak, run::kLoadOnly, false, 0, 0);
    prt::prtopen(r);
    run::doprint(r, 14, 3, pak, run::kAllBlocks);
    prt::prtclose(r);
  } catch (const testsupport::ProgramExit& x) {
    EXPECT_EQ(x.code, 0);
    EXPECT_TRUE(r.handed_over);
    leg.handed_to = e.fx.loader().next_command();
    const auto back = words(e.fx.loader().return_command());
    EXPECT_EQ(back.size(), 5u) << e.fx.loader().return_command();
    if (back.size() == 5) {
      EXPECT_EQ(back[0], "VANTEX.EXE");
      EXPECT_EQ(back[1], "SAMPLE.ECA");
      EXPECT_EQ(back[3] + " " + back[4], "C:\\FORMPAD.EXE SAMPLE.ECA");
      leg.stateline = back[2];
    }
  }
  leg.printed = e.printed();
  return leg;
}

// The hand-over commands in the middle of an "L" loop and of a repeated
// block: the run is handed over and resumed, leg after leg, until it ends,
// and together the legs print what one run would, each command once.
TEST(HandOver, ResumedRunsGoOnAfterTheCommandThatHandedOver) {
  struct Case {
    const char* name;
    std::string body;
    std::string whole;  // what a run without hand-overs prints
  };
  const Case cases[] = {
      {"loop of two copies in a block run twice",
       "T c\nN 1 2 0 0 0\nC \"a\"\n: top\nC \"b\"\nO PROG.EXE one two\nC \"c\"\nL top\n*\n", "abcbcabcbc"},
      {"Z with spawning off between two blocks", "T one\nN 1 1 0 0 0\nC \"1\"\nZ PROG.EXE\n*\nT two\nN 1 1 0 0 0\nC \"2\"\n*\n", "12"},
      {"W with spawning off, last command of the PAK", "T one\nN 1 1 0 0 0\nC \"x\"\nW PROG.EXE\n*\n", "x"},
  };
  for (const auto& c : cases) {
    std::string printed, resume;
    int legs = 0;
    for (; legs < 10; ++legs) {
      Leg leg = run_leg(c.body, resume);
      printed += leg.printed;
      if (leg.stateline.empty()) break;
      EXPECT_EQ(words(leg.handed_to)[0], "PROG.EXE") << c.name;
      EXPECT_EQ(leg.stateline[0], 'J') << c.name;
      sl::Settings s;
      EXPECT_TRUE(sl::read(leg.stateline, s)) << leg.stateline;
      resume = leg.stateline;
    }
    EXPECT_EQ(printed, c.whole) << c.name;
    EXPECT_GT(legs, 0) << c.name;
  }
}

TEST(HandOver, TheCommandSlotsAndTheStatelineOfAHandOver) {
  Leg leg = run_leg("T c\nN 1 1 0 0 0\nC \"a\"\nO PROG.EXE one two\nC \"b\"\n*\n", "");
  EXPECT_EQ(leg.printed, "a");
  EXPECT_EQ(leg.handed_to, "PROG.EXE one two");
  ASSERT_EQ(leg.stateline.size(), 73u) << leg.stateline;
  EXPECT_EQ(leg.stateline.substr(0, 5), "J~A2~");
  sl::Settings s;
  ASSERT_TRUE(sl::read(leg.stateline, s));
  EXPECT_EQ(s.block, 0);
  EXPECT_EQ(s.command, 1);
  EXPECT_EQ(s.repeats_left, 0);
}

// A program that cannot be found is not handed over to: the slots stay,
// the run stops with the warning, and nothing is marked for a resumption.
TEST(HandOver, AProgramThatCannotBeFoundStopsTheRunAndLeavesTheSlots) {
  for (const char* type : {"O", "W", "Z"}) {
    Engine e;
    e.job.st.spawn_f = 'F';
    e.fx.loader().write_slot(ldr::kReturnCommand, "C:\\FORMPAD.EXE SAMPLE.ECA");
    const std::string pak = e.pak("H.PAK", std::string("T c\nN 1 1 0 0 0\n") + type + " NOWHERE.EXE\nC \"b\"\n*\n");
    e.type({13});
    EXPECT_EQ(e.print(pak), run::kStopped) << type;
    EXPECT_EQ(box_lines(e), (std::vector<std::string>{"WARNING: spawn() File not found: NOWHERE.EXE."})) << type;
    EXPECT_EQ(e.fx.loader().next_command(), "") << type;
    EXPECT_EQ(e.fx.loader().return_command(), "C:\\FORMPAD.EXE SAMPLE.ECA") << type;
    EXPECT_FALSE(e.run().handed_over) << type;
    EXPECT_EQ(e.printed(), "") << type;
  }
}

// The slot leaves little room beside the stateline: the command to go back
// to loses its program's folder when the loader finds the same program
// without it; a command that cannot fit is refused and the run stops.
TEST(HandOver, AReturnCommandThatDoesNotFitIsShortenedOrRefused) {
  struct Case {
    const char* program;  // where the program to go back to is
    std::string later;    // the return command in force
    std::string kept;     // how it is carried; "" refused
  };
  const Case cases[] = {
      {"FORMPAD.EXE", "C:\\FORMPAD.EXE SAMPLE.ECA ABCD", "FORMPAD.EXE SAMPLE.ECA ABCD"},
      {"FORMPAD.EXE", "C:\\FORMPAD.EXE SAMPLE.ECA X", "C:\\FORMPAD.EXE SAMPLE.ECA X"},
      {"SUB/FORMPAD.EXE", "C:\\SUB\\FORMPAD.EXE SAMPLE.ECA ABCD", ""},
  };
  for (const auto& c : cases) {
    Engine e;
    e.job.st.spawn_f = 'F';
    write_program(e, "PROG.EXE", 0);
    std::filesystem::create_directories(e.fx.host("SUB"));
    write_program(e, c.program, 0);
    e.fx.loader().write_slot(ldr::kReturnCommand, c.later);
    const std::string pak = e.pak("H.PAK", "T c\nN 1 1 0 0 0\nO PROG.EXE\n*\n");
    if (c.kept.empty()) {
      e.type({13});
      EXPECT_EQ(e.print(pak), run::kStopped) << c.later;
      EXPECT_EQ(e.fx.loader().return_command(), c.later);
      EXPECT_EQ(e.fx.loader().next_command(), "");
      ASSERT_EQ(box_lines(e).size(), 1u);
      EXPECT_EQ(box_lines(e)[0].rfind("WARNING: docommand() command too long for the loader", 0), 0u) << box_lines(e)[0];
      continue;
    }
    EXPECT_THROW(e.print(pak), testsupport::ProgramExit) << c.later;
    const std::string back = e.fx.loader().return_command();
    EXPECT_LE(back.size(), 124u);
    EXPECT_EQ(back.substr(back.size() - c.kept.size()), c.kept) << back;
  }
}

// With spawning on, "W" and "Z" run the program as a child and come back
// to the same drive and directory; "Z" stops the run on an exit code.
TEST(ChildProgram, WGoesOnAndZStopsOnAnExitCode) {
  struct Case {
    const char* command;
    int code;
    int answer;
    const char* printed;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"W", 3, 0, "ab", {}},
      {"Z", 3, run::kStopped, "a", {}},
      {"Z", 0, 0, "ab", {}},
      {"W", -1, run::kStopped, "a", {"WARNING: spawn() File not found: SUB\\KID.EXE."}},
  };
  for (const auto& c : cases) {
    Engine e;
    e.job.st.spawn_f = 'n';
    std::filesystem::create_directories(e.fx.host("SUB"));
    if (c.code >= 0) write_program(e, "SUB/KID.EXE", c.code);
    const std::string pak =
        e.pak("K.PAK", std::string("T c\nN 1 1 0 0 0\nC \"a\"\n") + c.command + " SUB\\KID.EXE x\nC \"b\"\n*\n");
    for (size_t i = 0; i < c.boxes.size(); ++i) e.type({13});
    const std::string dir = dos::getcwd();
    EXPECT_EQ(e.print(pak), c.answer) << c.command << c.code;
    EXPECT_EQ(e.printed(), c.printed) << c.command << c.code;
    EXPECT_EQ(box_lines(e), c.boxes) << c.command << c.code;
    EXPECT_EQ(dos::getcwd(), dir);
    EXPECT_EQ(e.fx.loader().next_command(), "");
  }
}

// A DOS command runs through the command interpreter, with the printer
// output closed around it and the working directory back afterwards, also
// when the command failed or changed the directory.
TEST(DosCommand, RunsThroughTheInterpreterAndTheDirectoryComesBack) {
  Engine e;
  std::filesystem::create_directories(e.fx.host("SUB"));
  const std::string pak = e.pak("S.PAK",
                                "T c\nN 1 1 0 0 0\nC \"a\"\n"
                                "S echo ran >> LOG.TXT\n"
                                "S cd ..; exit 4\n"
                                "C \"b\"\n*\n");
  ASSERT_EQ(dos::chdir("C:\\SUB"), 0);
  EXPECT_EQ(e.print(pak), 0);
  EXPECT_EQ(dos::getcwd(), "C:\\SUB");
  EXPECT_EQ(e.printed(), "ab");
  EXPECT_EQ(e.fx.read_file("SUB/LOG.TXT"), "ran\n");
  EXPECT_EQ(box_lines(e), std::vector<std::string>{});
}

// "X" ends the program with its code and message (a 0 is stored as 0xFF).
TEST(EndProgram, XEndsWithItsCodeAndMessage) {
  struct Case {
    std::string line;
    int code;
    const char* message;
  };
  const Case cases[] = {{"X 0 \"done\"", 0, "done"}, {"X 2 \"bad\"", 2, "bad"}, {"X 2", 2, ""}};
  for (const auto& c : cases) {
    Engine e;
    const std::string pak = e.pak("X.PAK", "T c\nN 1 1 0 0 0\n" + c.line + "\nC \"never\"\n*\n");
    try {
      e.print(pak);
      ADD_FAILURE() << c.line;
    } catch (const testsupport::ProgramExit& x) {
      EXPECT_EQ(x.code, c.code) << c.line;
      EXPECT_EQ(x.message, c.message) << c.line;
    }
    EXPECT_FALSE(e.run().handed_over);
  }
}

// "D" with an empty argument after a "D" that named a device: back to the
// printer definition's device.
TEST(Redirection, AnEmptyDGoesBackToThePrintersDevice) {
  Engine e;
  const std::string other = e.fx.temp_dir() + "/lpt2.out";
  dos::map_device("LPT2", "file:" + other);
  const std::string pak = e.pak("D.PAK", "T c\nN 1 1 0 0 0\nC \"a\"\nD LPT2\nC \"b\"\nD\nC \"c\"\n*\n");
  EXPECT_EQ(e.print(pak), 0);
  EXPECT_EQ(e.printed(), "ac");
  EXPECT_EQ(testsupport::read_host_file(other), "b");
  EXPECT_TRUE(e.run().out.output_name.empty());
}

}  // namespace
