// The PAK run: repeats, jumps, "I" and "J" tests, "L" loops over the copies,
// command masks, labels that do not exist, and the page orders.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "print/pak_run/pak_run.h"

namespace {

// A PAK from text, as the loader reads it.
pak::BlockTable load(const std::string& body) {
  pak::BlockTable t;
  // The version and title lines are put in front here, so the cases give their blocks alone.
  pak::TextBytes src("V 110787\nT Test\n" + body);
  const auto loaded = pak::load_blocks(src, "T.PAK", {4, 3}, t);
  // ASSERT can't be used in a function that returns a value, so after a failed load the caller
  // goes on with whatever t holds.
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.why().message());
  return t;
}

// Records what the run asks for; stops after a number of commands.
class Recorder : public run::PakHost {
 public:
  std::vector<std::string> log;
  std::set<std::string> files;
  int copies_chosen = 1;
  int stop_after = 1000;
  int kind = 2, feed = 0;
  // With stop_after at 50 the first 50 questions are answered no and the 51st yes. The default of
  // 1000 turns an unexpected endless loop into a stopped run.
  bool stop_requested() override { return stop_after-- <= 0; }
  void enter_block(int b) override { log.push_back("block " + std::to_string(b)); }
  bool masks_fit(uint8_t m1, uint8_t m2) override {
    // A mask of 0 fits everything; otherwise the bit numbered by the kind or the feed must be set.
    // With kind 2, mask 4 fits because 4 >> 2 is 1, and mask 1 does not.
    return (m1 == 0 || (m1 >> kind) & 1) && (m2 == 0 || (m2 >> feed) & 1);
  }
  bool file_exists(std::string_view name) override { return files.count(std::string(name)) > 0; }
  int copies() override { return copies_chosen; }
  // The text starts with the command letter, as in "Sa". Jumps, labels and tests are worked out
  // inside run_blocks() and leave no entry in the log.
  void execute(const pak::Command& c, const run::RunPosition&) override { log.push_back(c.text); }
};

// which counts blocks from 1 while the log counts them from 0, so asking for block 2 logs "block
// 1".
struct RunCase {
  const char* name;
  std::string pak;
  int which;
  int copies;
  std::vector<std::string> log;
};

// The first of the numbers gives the block's place in the alternate order, the second how often
// its commands run. commands must end with a line feed, or the closing "*" would run into the last
// command.
std::string block(const char* title, const char* numbers, const std::string& commands) {
  return std::string("T ") + title + "\nN " + numbers + "\n" + commands + "*\n";
}

TEST(PakRun, BlocksCommandsJumpsAndLoops) {
  const RunCase cases[] = {
      {"rep 3 runs the list three times", block("one", "1 3 0 0 0", "S a\nS b\n"), run::kAllBlocks, 1,
       {"block 0", "Sa", "Sb", "Sa", "Sb", "Sa", "Sb"}},
      {"G into another block ends the repetition of the block left",
       block("one", "1 3 0 0 0", "S a\nG there\nS never\n") + block("two", "1 1 0 0 0", "S b\n: there\nS c\n") +
           block("three", "1 1 0 0 0", "S d\n"),
       run::kAllBlocks, 1, {"block 0", "Sa", "block 1", "Sc", "block 2", "Sd"}},
      {"L with 4 copies runs the section 4 times",
       block("one", "1 1 0 0 0", "S a\n: top\nS b\nL top\nS c\n"), run::kAllBlocks, 4,
       {"block 0", "Sa", "Sb", "Sb", "Sb", "Sb", "Sc"}},
      {"two L lines: the second starts a new loop",
       block("one", "1 1 0 0 0", ": a\nS x\nL a\n: b\nS y\nL b\n"), run::kAllBlocks, 2,
       {"block 0", "Sx", "Sx", "Sy", "Sy"}},
      {"J with case letter N compares without case",
       block("one", "1 1 0 0 0", "J \"N\" \"abc\" \"==\" \"ABC\" \"skip\"\nS not\n: skip\nS yes\n"), run::kAllBlocks,
       1, {"block 0", "Syes"}},
      {"J with case letter Y compares exactly",
       block("one", "1 1 0 0 0", "J \"Y\" \"abc\" \"==\" \"ABC\" \"skip\"\nS not\n: skip\nS yes\n"), run::kAllBlocks,
       1, {"block 0", "Snot", "Syes"}},
      {"J != jumps on a difference; an empty left field compares the right field's length",
       block("one", "1 1 0 0 0",
             "J \"Y\" \"abc\" \"!=\" \"abd\" \"a\"\nS not-a\n: a\nJ \"Y\" \"\" \"==\" \"x\" \"b\"\nS not-b\n: b\n"),
       run::kAllBlocks, 1, {"block 0", "Snot-b"}},
      {"I with Y jumps when the file exists, with N when it does not",
       block("one", "1 1 0 0 0",
             "I \"Y\" \"HAVE.DAT\" \"a\"\nS no-a\n: a\nI \"N\" \"HAVE.DAT\" \"b\"\nS no-b\n: b\nI \"\" \"X\" \"c\"\nS "
             "no-c\n: c\n"),
       run::kAllBlocks, 1, {"block 0", "Sno-b"}},
      {"one block alone", block("one", "1 1 0 0 0", "S a\n") + block("two", "1 2 0 0 0", "S b\n"), 2, 1,
       {"block 1", "Sb", "Sb"}},
      {"masks against the output kind and the feed",
       block("one", "1 1 0 0 0", "S0 kind0\nS2 kind2\nS23,1 feed1\nS,0 feed0\n"), run::kAllBlocks, 1,
       {"block 0", "Skind2", "Sfeed0"}},
      {"labels without regard to case", block("one", "1 1 0 0 0", "G  DOWN\nS skipped\n: down\nS end\n"),
       run::kAllBlocks, 1, {"block 0", "Send"}},
  };
  for (const RunCase& c : cases) {
    pak::BlockTable t = load(c.pak);
    Recorder host;
    host.copies_chosen = c.copies;
    host.files = {"HAVE.DAT"};
    run::RunPosition pos;
    run::LoopState loop;
    run::RunError err;
    EXPECT_EQ(run::run_blocks(t, c.which, pos, loop, host, err), run::RunEnd::kDone) << c.name;
    EXPECT_EQ(host.log, c.log) << c.name;
  }
}

TEST(PakRun, BadLinesAndMissingLabelsNameThePlace) {
  struct Bad {
    std::string commands;
    int number;
    int command;
  };
  // Commands count from 0 within their block, so "S a" before "G nowhere" puts the error at 1.
  const Bad cases[] = {
      {"S a\nG nowhere\n", pak::kLabelMissing, 1},
      {"J \"Y\" \"a\" \"=\" \"a\" \"x\"\n", pak::kBadJLine, 0},
      {"J \"Y\" \"a\" \"==\" \"a\"\n", pak::kBadJLine, 0},
      {"J\n", pak::kBadJLine, 0},
      {"S a\nI \"Y\" \"F\"\n", pak::kBadILine, 1},
      {"I\n", pak::kBadILine, 0},
      {"L nowhere\n", pak::kLabelMissing, 0},
  };
  for (const Bad& c : cases) {
    // The correct first block makes 1 the expected block number, so a position left at its
    // starting value would be noticed.
    pak::BlockTable t = load(block("one", "1 1 0 0 0", "S x\n") + block("two", "1 1 0 0 0", c.commands));
    Recorder host;
    // With one copy L has nothing to repeat; two make it go back and need its label.
    host.copies_chosen = 2;
    run::RunPosition pos;
    run::LoopState loop;
    run::RunError err;
    EXPECT_EQ(run::run_blocks(t, run::kAllBlocks, pos, loop, host, err), run::RunEnd::kError) << c.commands;
    EXPECT_EQ(err.number, c.number) << c.commands;
    EXPECT_EQ(err.at.block, 1) << c.commands;
    EXPECT_EQ(err.at.command, c.command) << c.commands;
  }
}

TEST(PakRun, ALoopWithoutEndStopsAtTheStopKey) {
  pak::BlockTable t = load(block("one", "1 1 0 0 0", ": again\nS x\nG again\n"));
  Recorder host;
  host.stop_after = 50;
  run::RunPosition pos;
  run::LoopState loop;
  run::RunError err;
  EXPECT_EQ(run::run_blocks(t, run::kAllBlocks, pos, loop, host, err), run::RunEnd::kStopped);
}

TEST(PakRun, ResumptionContinuesAfterTheCommandThatHandedOver) {
  pak::BlockTable t = load(block("one", "1 2 0 0 0", "S a\nW prog\nS b\n"));
  Recorder host;
  // The position is that of "W prog". With the last argument true the run goes on behind it, so W
  // is not repeated in this pass and "block 0" is not logged again.
  run::RunPosition pos{0, 1};
  run::LoopState loop{0, 0, 1, 0};  // one more pass after this one
  run::RunError err;
  EXPECT_EQ(run::run_blocks(t, run::kAllBlocks, pos, loop, host, err, true), run::RunEnd::kDone);
  EXPECT_EQ(host.log, (std::vector<std::string>{"Sb", "Sa", "Wprog", "Sb"}));
}

std::vector<std::string> titles(const pak::BlockTable& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.count(); ++i) out.push_back(*t.blocks[static_cast<size_t>(i)].title);
  return out;
}

TEST(PakOrder, NormalInverseAndAlternate) {
  const std::string four = block("one", "1 1 0 0 0", "S 1\n") + block("two", "2 1 0 0 0", "S 2\n") +
                           block("three", "3 1 0 0 0", "S 3\n") + block("four", "4 1 0 0 0", "S 4\n");
  pak::BlockTable t = load(four);
  EXPECT_EQ(run::set_pakorder(t, 'n'), 4);
  EXPECT_EQ(titles(t), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(run::set_pakorder(t, 'I'), 4);
  EXPECT_EQ(titles(t), (std::vector<std::string>{"four", "three", "two", "one"}));

  // set_pakorder() rearranges the table in place, so a new one is loaded. The first numbers are 2,
  // 1 and 0: the alternate order sorts by them and leaves out the block with 0.
  t = load(block("one", "2 1 0 0 0", "S 1\n") + block("two", "1 1 0 0 0", "S 2\n") +
           block("three", "0 1 0 0 0", "S 3\n"));
  run::set_pakorder(t, 'a');
  EXPECT_EQ(titles(t), (std::vector<std::string>{"two", "one"}));

  // A letter that names no order is answered with -1 instead of a block count.
  EXPECT_EQ(run::set_pakorder(t, 'X'), -1);
}

}  // namespace
