// Report files that are there but cannot be read whole: what the user sees,
// what formpad shows and saves, and what stays on disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/safe_replace.h"
#include "shared/form_def.h"
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

using reportbytes::file_of;

class DamagedReport : public FormpadHome {
 protected:
  // Names in DATA beginning with prefix.
  std::vector<std::string> names_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(data("")))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename());
    // A directory is read in no fixed order.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The first, fourth and last values are filled and the rest stay empty, so fields has to be more
// than 4. The last value shows whether reading got to the end.
reportbytes::FileCase filled_report(uint8_t version = 5, int fields = kFields) {
  reportbytes::FileCase file_case;
  file_case.version = version;
  file_case.values.assign(static_cast<size_t>(fields), "");
  file_case.values[0] = "First National";
  file_case.values[3] = "12 Main Street";
  file_case.values[fields - 1] = "last";
  return file_case;
}

TEST_F(DamagedReport, WhatTheUserSeesAndWhatStaysOnDisk) {
  const std::string whole = file_of(filled_report());
  const std::string v4 = file_of(filled_report(4, 317));
  std::string no_mark = whole;
  no_mark[128] = 'x';
  enum class After { kNew, kValuesKept, kUntouched, kOldFormatExit };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // row 20, "" for none
    After after;
    int values_kept;  // with kValuesKept: fields 0..values_kept-1 keep their values
  };
  const Case cases[] = {
      {"empty file", "", "", After::kNew, 0},
      {"one byte short", whole.substr(0, whole.size() - 1),
       "Report ODD.ECA is cut short in field 337 of 337.", After::kValuesKept, kFields},
      {"cut after the fourth value", whole.substr(0, 129 + 15 + 1 + 1 + 15),
       "Report ODD.ECA is cut short in field 5 of 337.", After::kValuesKept, 4},
      {"junk after the tag", no_mark, "Report ODD.ECA is damaged after its header.", After::kUntouched, 0},
      {"junk after the last field", whole + "JUNK", "Report ODD.ECA has unknown bytes after its last field.",
       After::kValuesKept, kFields},
      {"cut in the header", whole.substr(0, 100), "Report ODD.ECA is cut short in its header.", After::kUntouched,
       0},
      {"not a report", std::string("MZ") + std::string(600, 'x'),
       "Report ODD.ECA is not a report file (no report tag).", After::kUntouched, 0},
      {"version 4 cut short", v4.substr(0, v4.size() - 30), "", After::kOldFormatExit, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& old : names_starting("ODD.")) fs::remove(data(old));
    write(data("ODD.ECA"), c.bytes);
    const bool message = *c.message != 0;
    std::string keys = message ? "<snap:message><Enter>" : "";
    keys += c.after == After::kOldFormatExit ? "<snap:first><Enter>" : "<snap:first><F1><F3><Esc>";
    // A refused save at the end waits for a key before the selector starts.
    if (c.after == After::kUntouched) keys += "<Esc>";
    auto run = formpad(keys, {"ODD.ECA"});
    if (c.after == After::kOldFormatExit) {
      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_EQ(message_on_row_23(run.snap("first")), "First Run Maint to Convert Old ECA File.");
      EXPECT_EQ(read(data("ODD.ECA")), c.bytes);
      continue;
    }
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    const auto kept = names_starting("ODD.B");
    if (message) {
      const plat::Snapshot& s = run.snap("message");
      EXPECT_EQ(s.row(20), c.message) << s.screen();
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept, std::vector<std::string>{"ODD.BAD"});
      EXPECT_EQ(s.row(21), "The file is kept as C:\\TAMBO\\DATA\\ODD.BAD.") << s.screen();
      EXPECT_EQ(read(data(kept[0])), c.bytes);
    } else {
      EXPECT_TRUE(kept.empty());
    }
    const std::string after = read(data("ODD.ECA"));
    switch (c.after) {
      case After::kNew:
        expect_new_report(after);
        break;
      case After::kUntouched: {
        EXPECT_EQ(after, c.bytes);
        EXPECT_EQ(run.snap("message").row(22), "It will not be saved over; an empty form is shown.");
        break;
      }
      case After::kValuesKept: {
        const auto values = values_of(after);
        ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
        const auto want = filled_report().values;
        const form::FormDef def;
        for (int n = 0; n < kFields; ++n) {
          if (n < c.values_kept) {
            EXPECT_EQ(values[n], want[n].substr(0, def.field(n).width)) << "field " << n;
          } else if (n != 156) {
            EXPECT_EQ(values[n], "") << "field " << n;
          }
        }
        break;
      }
      case After::kOldFormatExit: break;
    }
  }
}

// Temporary files of saves a kill cut short are removed at the next start:
// only the suite's own pattern, only those of processes that have ended.
TEST_F(DamagedReport, LeftoversOfACutSaveGoAtTheNextStart) {
  write(data("ODD.ECA"), file_of(filled_report()));
  // A save of the report killed half-way.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* r = new dos::FileReplacer;  // never finished: the process dies first
    if (r->begin_host(data("ODD.ECA").string()) && r->write("cut", 3)) ::kill(::getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto killed = names_starting(".ODD.ECA.");
  ASSERT_EQ(killed.size(), 1u);
  // One of an older build, two days old; one of an older build written now
  // (a save running elsewhere); files that only look alike.
  const std::vector<std::string> gone = {killed[0], ".ODD.ECA.a1B2c3"};
  const std::vector<std::string> kept = {".ODD.ECA.n3wer1", ".ODD.ECA.toolong1", "ODD.ECA.a1B2c3"};
  for (const auto& n : gone) write(data(n), "cut");
  for (const auto& n : kept) write(data(n), "cut");
  fs::last_write_time(data(".ODD.ECA.a1B2c3"), fs::file_time_type::clock::now() - std::chrono::hours(48));
  fs::last_write_time(data(".ODD.ECA.toolong1"), fs::file_time_type::clock::now() - std::chrono::hours(48));
  auto run = formpad("<F1><F3><Esc>", {"ODD.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  for (const auto& n : gone) EXPECT_FALSE(fs::exists(data(n))) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(data(n))) << n;
}

}  // namespace
}  // namespace fpe2e
