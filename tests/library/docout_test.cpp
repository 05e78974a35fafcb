// The document printer as a program: what it prints, and its messages and
// exit status for files that are missing or not libraries.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/library_print.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// With a width of 12 the three columns of "1: " or of the indent count too, so nine are left for
// text. "alpha beta" needs ten, which is why each word of document 3 gets its own line. Document 2
// has two empty texts and still prints two lines, one for each.
TEST(LibraryPrint, DocumentsNumberedTextsAsParagraphs) {
  const std::string lib = "\xFF\x01\x03\0One\0\x1A" "\0\0\x1A" "alpha beta gamma delta\0second\0\x1A"s;
  const std::string text = lib::print_library_text(std::span(reinterpret_cast<const uint8_t*>(lib.data()), lib.size()),
                                                   "X.ECD", {12, 60});
  EXPECT_EQ(text,
            "X.ECD - 3 documents\r\n\r\n"
            "1: One\r\n\r\n"
            "2: \r\n   \r\n\r\n"
            "3: alpha\r\n   beta\r\n   gamma\r\n   delta\r\n   second\r\n\r\n\f");
}

// A text prints line by line as it was stored: every line break starts a
// line, the blanks after it stay, and only a line longer than the page is
// wrapped.
TEST(LibraryPrint, LinesOfATextKeepTheirBreaksAndIndents) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"paragraphs", "First one.\r\nSecond one."s, 40, {"First one.", "Second one."}},
      {"blank line between", "One.\r\n\r\nTwo."s, 40, {"One.", "", "Two."}},
      {"table columns",
       "Fee       Amount\r\n  Rent       120\r\n  Parking     15"s,
       40,
       {"Fee       Amount", "  Rent       120", "  Parking     15"}},
      {"indent after a break", "Notes:\r\n    see the plan"s, 40, {"Notes:", "    see the plan"}},
      {"line break ending the text", "Last line.\r\n"s, 40, {"Last line."}},
      {"lone CR and lone LF", "a\rb\nc"s, 40, {"a", "b", "c"}},
      {"a short line is never joined", "short\r\nlines"s, 40, {"short", "lines"}},
      {"a long line wraps at blanks", "alpha beta gamma delta"s, 11, {"alpha beta", "gamma delta"}},
      {"a long indented line", "    aaaa bbbb cccc"s, 10, {"    aaaa", "bbbb cccc"}},
      {"a word longer than the line", "abcdefghij"s, 4, {"abcd", "efgh", "ij"}},
      {"trailing blanks", "text   \r\n"s, 40, {"text"}},
      {"empty text", ""s, 40, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lib::print_lines(c.text, c.width), c.lines);
  }
}

TEST(LibraryPrint, ADocumentIsKeptOnOnePage) {
  // Each piece with a zero byte carries its own s suffix, as the plain literal would be cut at
  // that byte when joined. At width 5, "2: b c" would take six columns, so document 2 starts with
  // a line holding just "b".
  std::string lib = "\xFF\x01\x02\0"s + std::string(30, 'a') + "\0\x1A"s + "b c d e\0\x1A"s;
  const std::string text =
      lib::print_library_text(std::span(reinterpret_cast<const uint8_t*>(lib.data()), lib.size()), "Y", {5, 6});
  // Heading and blank, document 1 (a word cut into lines of five), then a new page for document 2.
  EXPECT_NE(text.find("\f2: b\r\n"), std::string::npos) << text;
}

// A status of -1 means that the program did not end by an ordinary exit, for example because a
// signal stopped it.
struct Docout {
  int status = -1;
  std::string printed, errors;
};

// docout with drive C: at the fixture's folder and PRN going to a file.
Docout run_docout(testsupport::TempDir& dir, const std::vector<std::string>& args) {
  const std::string prn = dir.path() + "/printed.prn", err = dir.path() + "/err.txt";
  fs::create_directories(dir.path() + "/c");
  // The environment and standard error are changed in the child alone, so the test process and the
  // cases after this one keep their own.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("TAMBO_DRIVE_C", (dir.path() + "/c").c_str(), 1);
    ::setenv("TAMBO_CWD", "C:\\", 1);
    ::setenv("TAMBO_DEVICE_PRN", ("file:" + prn).c_str(), 1);
    ::unsetenv("TAMBO_SEGMENT");
    std::FILE* e = std::fopen(err.c_str(), "w");
    // Descriptor 2 stays open across execv, so what docout writes to standard error lands in the
    // file.
    if (e) ::dup2(fileno(e), 2);
    const std::string bin = std::string(SUITE_BIN_DIR) + "/docout";
    // The pointers refer to the strings in bin and args, which must stay alive and unchanged until
    // execv has copied them. The const_cast is there because execv takes pointers to non-const
    // char.
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Docout d;
  d.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read after waitpid has returned, when docout has ended and can add nothing more to either
  // file.
  d.printed = testsupport::read_host_file(prn);
  d.errors = testsupport::read_host_file(err);
  return d;
}

TEST(DocoutProgram, ExitStatusAndMessages) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* printed;  // a part of what reached PRN ("" nothing)
    const char* error;    // a part of standard error ("" none)
  } cases[] = {
      {"one library", {"C:\\A-1-1.ECD"}, 0, "A-1-1.ECD - 1 document\r\n\r\n1: hello\r\n", ""},
      {"block file with paragraphs and a table",
       {"C:\\TABLE.ECD"},
       0,
       "1: Fees:\r\n     Rent       $120\r\n     Parking     $15\r\n   \r\n   Paid monthly.\r\n\r\n",
       ""},
      {"wildcards", {"C:\\*.ECD"}, 2, "1: hello", "BAD.ECD: not a document library"},
      {"missing", {"C:\\NONE.ECD"}, 1, "", "NONE.ECD: file not found"},
      {"not a library", {"C:\\BAD.ECD"}, 2, "", "not a document library"},
      {"nothing named", {}, 4, "", "no file named"},
      {"help", {"--help"}, 0, "", ""},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    testsupport::write_host_file(dir.path() + "/c/A-1-1.ECD", "\xFF\x01\x01\0hello\0\x1A"s);
    testsupport::write_host_file(dir.path() + "/c/BAD.ECD", "\x01\x02\x00\x00"s);
    // As the addendum editor writes a block: paragraph ends as CR LF.
    testsupport::write_host_file(
        dir.path() + "/c/TABLE.ECD",
        "\xFF\x01\x01\0Fees:\r\n  Rent       $120\r\n  Parking     $15\r\n\r\nPaid monthly.\r\n\0\x1A"s);
    const Docout d = run_docout(dir, c.args);
    EXPECT_EQ(d.status, c.status) << c.name << ": " << d.errors;
    if (*c.printed) {
      EXPECT_NE(d.printed.find(c.printed), std::string::npos) << c.name << ": " << d.printed;
    } else {
      EXPECT_EQ(d.printed, "") << c.name;
    }
    if (*c.error) {
      EXPECT_NE(d.errors.find(c.error), std::string::npos) << c.name << ": " << d.errors;
    }
  }
}

}  // namespace
