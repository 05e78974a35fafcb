// formpad's start through the loader: where the user starts (saved position,
// section A, the main menu), reports of older versions, the environment
// checks, and the custom field file of the current directory.
#include <algorithm>
#include <iterator>

#include "shared/form_def.h"
#include "tests/formpad_e2e/formpad_home.h"

namespace fpe2e {
namespace {

using reportbytes::file_of;

// Leaves formpad wherever it is: F1 opens the main menu from a screen (and
// is ignored there), F3 there ends with a save; the selector then ends.
constexpr const char* kLeave = "<F1><F3><Esc>";

class FormpadStart : public FormpadHome {};

TEST_F(FormpadStart, PositionSavedByKeysIsResumedOnTheNextStart) {
  // Second screen of section A (PgDn, then "N" at its confirmation), fourth field.
  auto run = formpad(std::string("<snap:new><PgDn>N<Down*3><snap:there>") + kLeave, {"SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
  EXPECT_EQ(position_code(run.snap("new")), "A-1-1") << run.snap("new").screen();
  EXPECT_EQ(position_code(run.snap("there")), "A-2-4") << run.snap("there").screen();

  const std::string file = read(data("SMITH.ECA"));
  expect_new_report(file);
  EXPECT_EQ(byte_at(file, 18), 'A');
  EXPECT_EQ(byte_at(file, 19), 1);
  EXPECT_EQ(byte_at(file, 20), 3);

  auto again = formpad(std::string("<snap:back>") + kLeave, {"SMITH.ECA"});
  ASSERT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(position_code(again.snap("back")), "A-2-4") << again.snap("back").screen();
}

// Where an existing report starts, by the position in its header, the
// checksum and the second argument; and which header numbers survive.
TEST_F(FormpadStart, ExistingReportStartsWhereItsHeaderSays) {
  struct Case {
    const char* what;
    uint8_t resume[3];
    bool checksum_ok;
    const char* second_arg;
    const char* first_code;  // "" for the main menu
    int16_t client_after;
  };
  const Case cases[] = {
      {"saved on screen 2 of A at its fourth field", {'A', 1, 3}, true, "", "A-2-4", 7},
      {"coming back from the draw program", {'A', 1, 3}, true, "DRAW", "A-2-4", 7},
      {"section C, fourth screen", {'C', 3, 6}, true, "", "C-4-7", 7},
      {"damaged checksum", {'A', 1, 3}, false, "", "", 0},
      {"create", {'A', 1, 3}, true, "create", "A-1-1", 7},
      {"CREATE in capitals", {'B', 0, 2}, true, "CREATE", "A-1-1", 7},
      {"last saved in section F", {'F', 1, 0}, true, "", "", 7},
      {"never on a screen", {0, 0, 255}, true, "", "", 7},
      {"a page section A does not have", {'A', 3, 0}, true, "", "", 7},
      {"a field screen 1 does not have", {'A', 0, 17}, true, "", "", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reportbytes::FileCase file_case = empty_report();
    file_case.values[0] = "First National";
    file_case.values[3] = "12 Main Street";
    std::copy(std::begin(c.resume), std::end(c.resume), file_case.resume);
    file_case.client_no = 7;
    file_case.appr_no = 8;
    file_case.rappr_no = -9;
    if (!c.checksum_ok) file_case.checksum = reportbytes::checksum_of(file_case.values) + 1;
    write(data("SMITH.ECA"), file_of(file_case));

    std::vector<std::string> args{"SMITH.ECA"};
    if (*c.second_arg) args.push_back(c.second_arg);
    auto run = formpad(std::string("<snap:first>") + kLeave, args);
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    EXPECT_EQ(position_code(run.snap("first")), c.first_code) << run.snap("first").screen();

    const std::string saved = read(data("SMITH.ECA"));
    EXPECT_EQ(word_at(saved, 12), c.client_after);
    EXPECT_EQ(word_at(saved, 14), c.client_after ? 8 : 0);
    EXPECT_EQ(word_at(saved, 16), c.client_after ? -9 : 0);
    const auto values = values_of(saved);
    ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
    EXPECT_EQ(values[0], "First National");
    EXPECT_EQ(values[3], "12 Main Street");
    EXPECT_EQ(byte_at(saved, 127), reportbytes::checksum_of(values));
  }
}

TEST_F(FormpadStart, DamagedChecksumStartsInTheMenuAndALetterOpensItsSection) {
  reportbytes::FileCase file_case = empty_report();
  file_case.values[0] = "Ab";
  file_case.resume[0] = 'A';
  file_case.resume[1] = 1;
  file_case.resume[2] = 3;
  file_case.checksum = 0;  // "Ab" makes it 3
  write(data("SMITH.ECA"), file_of(file_case));
  // F4 at once names no screen to go back to: the menu stays.
  auto run = formpad("<snap:menu><F4><snap:still>B<snap:b><F1><F3><Esc>", {"SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(position_code(run.snap("menu")), "") << run.snap("menu").screen();
  EXPECT_EQ(run.snap("still").program, "formpad");
  EXPECT_EQ(position_code(run.snap("still")), "") << run.snap("still").screen();
  EXPECT_EQ(position_code(run.snap("b")), "B-1-1") << run.snap("b").screen();
  const std::string saved = read(data("SMITH.ECA"));
  EXPECT_EQ(byte_at(saved, 18), 'B');
  EXPECT_EQ(byte_at(saved, 127), 3);
}

// A report loaded and left again is written back byte for byte: every value
// at its full width, the header numbers and the print settings line.
TEST_F(FormpadStart, LoadAndLeaveKeepsEveryByte) {
  form::FormDef def;
  reportbytes::FileCase file_case = empty_report();
  for (int n = 0; n < kFields; ++n) {
    const form::FieldRecord& r = def.field(n);
    std::string v;
    for (int i = 0; i < r.width; ++i) v.push_back(r.field_kind() == form::kNumber ? '1' + (n + i) % 9 : 'a' + (n + i) % 26);
    if (r.width == 1) v = "X";
    file_case.values[n] = v;
  }
  file_case.resume[0] = 'A';  // the first field of the first screen
  file_case.resume[1] = 0;
  file_case.resume[2] = 0;
  file_case.client_no = 300;
  file_case.appr_no = -2;
  file_case.rappr_no = 0x1234;
  file_case.stateline = "N~F~1~A~0~5~TFTF~0A";
  const std::string bytes = file_of(file_case);
  write(data("FULL.ECA"), bytes);
  auto run = formpad(std::string("<snap:first>") + kLeave, {"FULL.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(position_code(run.snap("first")), "A-1-1");
  const std::string saved = read(data("FULL.ECA"));
  ASSERT_EQ(saved.size(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(saved[i], bytes[i]) << "byte " << i;
}

// Older versions are converted as they are read: the fields added later come
// out empty and the file's values move to their places.
TEST_F(FormpadStart, OlderVersionsAreConvertedAndSavedAsVersion5) {
  struct Case {
    uint8_t version;
    int fields;
    std::vector<int> added;  // field numbers of version 5 that were not in the file
  };
  std::vector<int> v3_added{131};
  for (int n = 188; n < kFields; ++n) v3_added.push_back(n);
  std::vector<int> v4_added;
  for (int n = 317; n < kFields; ++n) v4_added.push_back(n);
  const Case cases[] = {{4, 317, v4_added}, {3, 187, v3_added}};
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    reportbytes::FileCase file_case;
    file_case.version = c.version;
    // Only fields wide enough for "n<number>" get one, in the file's numbering.
    std::vector<int> old_to_new;
    for (int n = 0; n < kFields; ++n) {
      if (std::find(c.added.begin(), c.added.end(), n) == c.added.end()) old_to_new.push_back(n);
    }
    ASSERT_EQ(static_cast<int>(old_to_new.size()), c.fields);
    const std::vector<int> named{0, 3, 130, 131, 135, 136, 150, 186, 187, 200, 316};
    file_case.values.assign(c.fields, "");
    for (int old = 0; old < c.fields; ++old) {
      const int n = old_to_new[old];
      if (std::find(named.begin(), named.end(), n) != named.end()) file_case.values[old] = "n" + std::to_string(n);
    }
    write(data("OLD.ECA"), file_of(file_case));

    auto run = formpad(kLeave, {"OLD.ECA"});
    ASSERT_EQ(run.exit_code, 0) << run.output << run.trail();
    const std::string saved = read(data("OLD.ECA"));
    EXPECT_EQ(byte_at(saved, 6), 5);
    const auto values = values_of(saved);
    ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
    for (int n = 0; n < kFields; ++n) {
      const bool was_in_file = std::find(c.added.begin(), c.added.end(), n) == c.added.end();
      const bool was_named = std::find(named.begin(), named.end(), n) != named.end();
      EXPECT_EQ(values[n], was_in_file && was_named ? "n" + std::to_string(n) : "") << "field " << n;
    }
  }
}

TEST_F(FormpadStart, ReportOfAnOldFormatEndsWithCode1AndIsLeftAlone) {
  reportbytes::FileCase v2 = empty_report();
  v2.version = 2;
  reportbytes::FileCase v4_cut = empty_report();
  v4_cut.version = 4;
  v4_cut.values.resize(100);  // ends part-way
  reportbytes::FileCase v9 = empty_report();
  v9.version = 9;
  for (const auto& file_case : {v2, v4_cut, v9}) {
    SCOPED_TRACE("version " + std::to_string(file_case.version));
    const std::string bytes = file_of(file_case);
    write(data("OLD.ECA"), bytes);
    auto run = formpad("<snap:old><Enter>", {"OLD.ECA"});
    EXPECT_EQ(run.exit_code, 1) << run.output << run.trail();
    const auto& s = run.snap("old");
    EXPECT_EQ(s.program, "formpad");
    EXPECT_EQ(s.row(23), "First Run Maint to Convert Old ECA File.") << s.screen();
    EXPECT_EQ(s.row(24), "Hit RETURN when ready") << s.screen();
    EXPECT_EQ(read(data("OLD.ECA")), bytes);
    EXPECT_FALSE(run.has_snap("selector")) << run.trail();
  }
}

TEST_F(FormpadStart, AccessFlagsNeedBit0OrBit2) {
  struct Case {
    const char* flags;
    bool allowed;
  };
  const Case cases[] = {{"0", false}, {"2", false}, {"250", false}, {"1", true}, {"4", true}, {"6", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("access_flags ") + c.flags);
    set_setting("access_flags", c.flags);
    fs::remove(data("SMITH.ECA"));
    auto run = formpad(c.allowed ? std::string("<snap:first>") + kLeave : "<snap:first><Enter>", {"SMITH.ECA"});
    const auto& s = run.snap("first");
    if (c.allowed) {
      EXPECT_EQ(run.exit_code, 0) << run.output;
      EXPECT_EQ(position_code(s), "A-1-1") << s.screen();
      EXPECT_TRUE(fs::exists(data("SMITH.ECA")));
    } else {
      EXPECT_EQ(run.exit_code, 255) << run.output;
      EXPECT_EQ(s.row(23), "Access Denied") << s.screen();
      EXPECT_EQ(s.row(24), "Hit RETURN when ready") << s.screen();
      EXPECT_FALSE(fs::exists(data("SMITH.ECA")));
    }
  }
}

TEST_F(FormpadStart, WithoutAReportNameGoesBackToThePreviousProgram) {
  const auto before = fs::directory_iterator(home_.tambo_dir() / "DATA");
  size_t files_before = std::distance(before, fs::directory_iterator());
  auto run = formpad("", {});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const auto& end = run.last();
  EXPECT_EQ(end.program, "formpad");
  EXPECT_EQ(end.row(23), "Loading Previous Program...") << end.screen();
  EXPECT_EQ(end.row(24), "");
  // Nothing in next_command: the loader had nothing more to run.
  EXPECT_EQ(run.snaps.size(), 1u) << run.trail();
  const auto after = fs::directory_iterator(home_.tambo_dir() / "DATA");
  EXPECT_EQ(static_cast<size_t>(std::distance(after, fs::directory_iterator())), files_before);
}

// A report path that does not fit the path buffer would name another file.
TEST_F(FormpadStart, ReportPathTooLongIsRefused) {
  const std::string name = std::string(66, 'L') + ".ECA";
  // Longer than a report name may be: refused before any path is built.
  auto run = formpad("<snap:refused><Enter><snap:selector><Esc>", {name});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.snap("refused").row(22), "A report name has at most 8 characters.") << run.snap("refused").screen();
  EXPECT_EQ(run.snap("selector").program, "selector");
  for (const auto& e : fs::directory_iterator(home_.tambo_dir() / "DATA"))
    EXPECT_EQ(e.path().filename().string().find("LLLL"), std::string::npos) << e.path();
}

// Print Screen is served while formpad waits for a key: the screen's text
// goes to PRN (a file in the default installation).
TEST_F(FormpadStart, PrintScreenSendsTheScreenToThePrinter) {
  auto run = formpad(std::string("<PrtSc>") + kLeave, {"SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string printed = read(data("PRINTER.PRN"));
  EXPECT_NE(printed.find("          A-1-1"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Client:"), std::string::npos) << printed;
}

// The custom field file of the current directory (C:\TAMBO) is read before
// the report: a width made smaller cuts the value that is loaded.
TEST_F(FormpadStart, CustomFieldFileIsReadBeforeTheReport) {
  write(home_.tambo_dir() / "ERCCA.FRM", "\"Lender\",10\r\n\"Loan amount\",12,NUMBER,2\r\n");
  reportbytes::FileCase file_case = empty_report();
  file_case.values[317] = "A lender name of thirty chars.";
  file_case.values[318] = "1234.50";
  file_case.values[319] = std::string(60, 'z');  // built-in width 50
  write(data("SMITH.ECA"), file_of(file_case));
  auto run = formpad(kLeave, {"SMITH.ECA"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto values = values_of(read(data("SMITH.ECA")));
  ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
  EXPECT_EQ(values[317], "A lender n");
  EXPECT_EQ(values[318], "1234.50");
  EXPECT_EQ(values[319], std::string(50, 'z'));
}

}  // namespace
}  // namespace fpe2e
