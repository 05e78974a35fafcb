// The printer output channel: devices and files, append mode, queuing, the
// automatic run, the memory sink of the preview, and fatal errors that name
// the destination.
#include <gtest/gtest.h>

#include "platform/dos.h"
#include "tests/print_engine/engine_fixture.h"

namespace {

using enginetest::Engine;

TEST(OutputChannel, DeviceNamesInAnyCaseAreDevicesOtherNamesAreFilesOpenedForAppending) {
  struct Case {
    const char* name;
    char output_f;
  };
  // 'H' stands for a device and 'S' for a file. LPT4 is taken as a file name, and "lpt1" and
  // "Com2" are devices in spite of their small letters.
  const Case cases[] = {{"lpt1", 'H'}, {"PRN", 'H'}, {"Com2", 'H'}, {"LPT4", 'S'}, {"OUT.PRN", 'S'}};
  for (const Case& c : cases) {
    Engine e;
    dos::map_device("COM2", "file:" + e.out_path());
    run::PrintRun& r = e.run();
    r.out.output_name = c.name;
    for (int pass = 0; pass < 2; ++pass) {
      prt::prtopen(r);
      EXPECT_EQ(r.out.output_f, c.output_f) << c.name;
      EXPECT_TRUE(r.out.printer_open);
      prt::prtstr(r, "ab");
      prt::prtchr(r, 'c');
      prt::prt_fwrite(r, "d\0e", 3);
      prt::prtclose(r);
      EXPECT_FALSE(r.out.printer_open);
    }
    const std::string got = c.output_f == 'H' ? e.printed() : e.fx.read_file(c.name);
    // Each pass writes six bytes, a zero byte among them, so twelve are expected; the explicit
    // length keeps that byte from ending the literal early.
    EXPECT_EQ(got, std::string("abcd\0eabcd\0e", 12)) << c.name;  // the second run appended
  }
}

TEST(OutputChannel, NothingIsWrittenOutsideAnOpenAndAnEmptyTextWritesNothing) {
  Engine e;
  run::PrintRun& r = e.run();
  prt::prtstr(r, "before");
  prt::prtchr(r, 'x');
  r.out.output_name.clear();  // falls back to the printer definition's destination (PRN)
  prt::prtopen(r);
  EXPECT_EQ(r.out.destination, "PRN");
  prt::prtstr(r, "");
  prt::prtclose(r);
  prt::prtstr(r, "after");
  // Opening alone creates the file, so it exists although the texts sent before the open and after
  // the close were dropped without an error.
  EXPECT_TRUE(std::filesystem::exists(e.out_path()));
  EXPECT_EQ(e.printed(), "");
}

TEST(OutputChannel, QueuingOnOpensNothingAndRunsNoBeginCommand) {
  Engine e;
  e.use_config(2);  // PCL: its begin command sends bytes
  run::PrintRun& r = e.run();
  e.job.st.queue_f = 'n';
  prt::prtopen(r);
  EXPECT_FALSE(r.out.printer_open);
  prt::begin_run(r);
  prt::end_run(r);
  prt::prtclose(r);
  // An open would have left at least an empty file, so a missing one shows that the port was not
  // touched at all.
  EXPECT_FALSE(std::filesystem::exists(e.out_path()));
}

// An automatic run sets the printer up like a run from the menu; only a
// run resumed after a hand-over ("J") has done so before.
TEST(OutputChannel, AnAutomaticRunSendsTheBeginCommandUnlessItResumes) {
  struct Case {
    const char* stateline;  // its function letter counts
    bool auto_run;
    bool begin_sent;
  };
  // The begin command is left out just when auto_run is set and the function letter is J; the
  // fifth case has the letter but is run by hand, and still sends it.
  const Case cases[] = {{"C~A1~", true, true},  {"F~A1~", true, true},  {"Q~A1~", true, true},
                        {"J~A1~", true, false}, {"J~A1~", false, true}, {"", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stateline) + (c.auto_run ? " automatic" : " by hand"));
    Engine e;
    e.use_config(2);
    run::PrintRun& r = e.run();
    e.job.settings.auto_run = c.auto_run;
    e.job.settings.stateline = c.stateline;
    prt::prtopen(r);
    prt::begin_run(r);
    // end_run() is not called, so its bytes can't be mistaken for those of the begin command.
    prt::prtclose(r);
    EXPECT_EQ(!e.printed().empty(), c.begin_sent);
  }
}

TEST(OutputChannel, ThePreviewPrintsIntoMemoryAndNothingReachesThePrinter) {
  Engine e;
  e.use_config(2);
  std::string pages;
  e.run().out.memory = &pages;
  ASSERT_EQ(e.print(e.item_a()), 0);
  // pages is destroyed before e, so the pointer is taken back here rather than left dangling while
  // Engine cleans up.
  e.run().out.memory = nullptr;
  EXPECT_FALSE(std::filesystem::exists(e.out_path()));
  const std::string golden =
      testsupport::read_host_file(std::string(SUITE_SOURCE_DIR) + "/tests/print_engine/golden/page1_pcl.prn");
  EXPECT_EQ(pages, golden);
}

TEST(OutputChannel, DestinationsAreNamedAsTheUserKnowsThem) {
  Engine e;
  struct Case {
    const char* device;
    const char* mapping;
    const char* text;
  };
  // Device names are shown in capitals. For an lp command the word after -d is the queue, and
  // without -d the default queue is named; other commands are shown as written.
  const Case cases[] = {
      {"PRN", "cmd:lp -d Office_Laser -o raw", "device PRN (CUPS queue Office_Laser)"},
      {"lpt1", "cmd:lp -o raw", "device LPT1 (the default CUPS queue)"},
      {"LPT2", "file:/tmp/out.prn", "device LPT2 (file /tmp/out.prn)"},
      {"LPT3", "dev:/dev/usb/lp0", "device LPT3 (device /dev/usb/lp0)"},
      {"COM1", "cmd:cat >/dev/null", "device COM1 (command cat >/dev/null)"},
  };
  for (const Case& c : cases) {
    dos::map_device(c.device, c.mapping);
    EXPECT_EQ(prt::describe_destination(c.device, 'H'), c.text);
  }
  EXPECT_EQ(prt::describe_destination("AUX", 'H'), "device AUX (not mapped to any printer or file)");
  EXPECT_EQ(prt::describe_destination("out.prn", 'S'), "file C:\\OUT.PRN (" + e.fx.host("OUT.PRN") + ")");
}

// A fatal channel error: the error box's text, and the program's end.
std::string fatal_box(Engine& e, const std::function<void()>& action) {
  // The error box waits for a key, so Enter must be queued before the action runs; reading it also
  // saves the screen examined below.
  e.type({13});
  EXPECT_THROW(action(), testsupport::ProgramExit);
  // If no key was read there is no screen, and back() on an empty vector is undefined; the empty
  // text makes the callers' searches fail instead.
  if (e.keys->seen.empty()) return "";
  std::string box;
  // The added blank keeps the last word of a row apart from the first word of the next; squeeze()
  // later reduces the padding to single blanks.
  for (int row = 11; row < 16; ++row) box += enginetest::screen_row(e.keys->seen.back(), row).substr(6, 68) + " ";
  return box;
}

std::string squeeze(std::string s) {
  std::string out;
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

TEST(OutputChannel, OpenAndWriteFailuresAreFatalAndNameTheDestination) {
  {
    Engine e;
    dos::map_device("PRN", "dev:/dev/full");
    run::PrintRun& r = e.run();
    prt::prtopen(r);
    std::string box = squeeze(fatal_box(e, [&] {
      // /dev/full can be opened but fails on writing. One short text might stay in a buffer until
      // the close, so about 400 KB are sent to make prtstr() itself meet the error.
      for (int i = 0; i < 100; ++i) prt::prtstr(r, std::string(4096, 'x'));
    }));
    EXPECT_NE(box.find("ERROR: prtstr() write error: "), std::string::npos) << box;
    EXPECT_NE(box.find("destination device PRN (device /dev/full)."), std::string::npos) << box;
  }
  {
    Engine e;
    dos::map_device("PRN", "dev:/nonexistent/lp0");
    std::string box = squeeze(fatal_box(e, [&] { prt::prtopen(e.run()); }));
    EXPECT_NE(box.find("ERROR: prtopen() open error: "), std::string::npos) << box;
    EXPECT_NE(box.find("destination device PRN (device /nonexistent/lp0)."), std::string::npos) << box;
  }
  {
    Engine e;
    e.run().out.output_name = "C:\\NODIR\\OUT.PRN";
    std::string box = squeeze(fatal_box(e, [&] { prt::prtopen(e.run()); }));
    EXPECT_NE(box.find("ERROR: prtopen() fopen error: No such file or directory - destination file "
                       "C:\\NODIR\\OUT.PRN"),
              std::string::npos)
        << box;
  }
  {
    // A print command that fails after taking the bytes: the close reports it.
    Engine e;
    dos::map_device("PRN", "cmd:cat >/dev/null; exit 3");
    run::PrintRun& r = e.run();
    // Open and write stand outside fatal_box(), so they must succeed; the exit status 3 is known
    // only when the command ends, which is at the close.
    prt::prtopen(r);
    prt::prtstr(r, "page");
    std::string box = squeeze(fatal_box(e, [&] { prt::prtclose(r); }));
    EXPECT_NE(box.find("ERROR: prtclose() close error: "), std::string::npos) << box;
    EXPECT_NE(box.find("destination device PRN (command cat >/dev/null; exit 3)."), std::string::npos) << box;
  }
}

}  // namespace
