// The printer definition reader on small whole files, and the shipped velm.pcd.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "print/devices/printer_defs.h"
#include "print/pak/pak_parser.h"

namespace {

// The parts of a small definition file; tests change one part each.
struct PcdParts {
  // Carries its own newline, unlike the other parts, so that an empty string removes the whole
  // line and the following ones move up.
  std::string version = "V 071387\n";
  std::vector<std::string> configs = {"N 2 0 1 2", "N 1 1 0 3", "N 0 0 0 0", "N 3 0 0 2", "N 0 0 0 0"};
  // In order: stage, copies, queue, order, spawn. The reader depends on this position, as the
  // lines carry no names.
  std::vector<std::string> settings = {"T F", "T 1", "T N", "T N", "T N"};
  int printers = 2;
  // Kinds, papers and feeds, in this order. Their entries are numbered from 0, so "Laser" is kind
  // 3.
  std::vector<std::vector<std::string>> lists = {
      {"T None", "T File", "T Printer", "T Laser"}, {"T Plain", "T Letterhead"}, {"T Continuous", "T Sheet"}};
  std::vector<std::string> papers = {"T LETTER.PPR"};

  static std::string printer(int i) {
    std::ostringstream s;
    s << "T Printer " << i << "\nT LPT" << i << ".DRV\n";
    // One letter for each of the eleven control lines of a printer block. The first becomes
    // text(3) of the loaded definition and the last text(13).
    const char* types = "CCSSCCCBWZC";
    // A C line lists codes and quoted characters, so 27 'x' becomes ESC and x, while the other
    // types take their text as it stands.
    for (int k = 0; k < 11; ++k) s << types[k] << " " << (types[k] == 'C' ? "27 'x'" : "x") << "\n";
    s << "N " << i << " " << i + 1 << " 2 0\n*\n";
    return s.str();
  }
  // The error tests rely on the line numbers this layout gives: comment 1, version 2,
  // configurations 3 to 7, star 8, settings 9 to 13, star 14. An added or removed line shifts
  // everything after it.
  std::string text() const {
    std::string s = "; comment\n" + version;
    for (auto& c : configs) s += c + "\n";
    s += "*\n";
    for (auto& t : settings) s += t + "\n";
    s += "*\n";
    for (int i = 1; i <= printers; ++i) s += printer(i);
    s += "*\n";
    for (auto& l : lists) {
      for (auto& t : l) s += t + "\n";
      s += "*\n";
    }
    for (auto& p : papers) s += p + "\n";
    s += "*\n";
    return s;
  }
};

struct Read {
  bool ok = false;
  pak::Failure failure;
  prt::PrinterTables tables;
};

Read read_tables(const std::string& bytes) {
  Read r;
  pak::TextBytes src(bytes);
  // The path is only a label here, since the bytes come from memory; a failure must report it
  // unchanged.
  const auto parsed = prt::parse_printer_tables(src, "C:\\PAK\\velm.pcd", r.tables);
  r.ok = parsed.ok();
  if (!parsed) r.failure = parsed.why();
  return r;
}

std::vector<std::string> lines_of(int n, const char* prefix = "T X") {
  return std::vector<std::string>(n, prefix);
}

TEST(PrinterTables, SmallFileLoads) {
  Read r = read_tables(PcdParts{}.text());
  ASSERT_TRUE(r.ok) << r.failure.message();
  EXPECT_EQ(r.tables.config_count, 2);  // counting stops at the first 0
  EXPECT_EQ(r.tables.pconfig[1].printer, 2);
  EXPECT_EQ(r.tables.pconfig[1].ptype, 1);
  // The name is looked up through the printer number: configuration 1 names printer 2 and
  // configuration 2 names printer 1, so the two come out swapped.
  EXPECT_EQ(r.tables.pconfig[1].name, "Printer 2");
  EXPECT_EQ(r.tables.pconfig[1].detail, "LPT2.DRV");
  EXPECT_EQ(r.tables.pconfig[2].name, "Printer 1");
  EXPECT_EQ(r.tables.pconfig[4].printer, 3);
  EXPECT_EQ(r.tables.pconfig[4].name, "");  // beyond the configurations in use
  // The result is a configuration number counted from 1, and the first match wins: configurations
  // 2 and 4 both have ptype 0, and 2 is returned. 0 means that none matches.
  EXPECT_EQ(r.tables.find_ptype(0), 2);
  EXPECT_EQ(r.tables.find_ptype(1), 1);
  EXPECT_EQ(r.tables.find_ptype(7), 0);
  EXPECT_EQ(r.tables.kind_count(), 4);
  EXPECT_EQ(r.tables.feed_count(), 2);
  EXPECT_EQ(r.tables.kind_name(3), "Laser");
  EXPECT_EQ(r.tables.paper_name(1), "Letterhead");
  EXPECT_EQ(r.tables.feed_name(2), "");
  ASSERT_EQ(r.tables.papers.size(), 1u);
  EXPECT_EQ(r.tables.papers[0], "LETTER.PPR");
  const auto& st = r.tables.defaults;
  EXPECT_EQ(st.stage_f, 'F');
  EXPECT_EQ(st.copies_key, '1');
  EXPECT_EQ(st.copies_f, 'N');
  EXPECT_EQ(st.queue_f, 'F');
  EXPECT_EQ(st.order_f, 'N');
  EXPECT_EQ(st.spawn_f, 'F');
}

TEST(PrinterTables, PrinterNumbersCountConfigurationsInUse) {
  struct Case { std::vector<int> printers; int count; };
  // A 0 in the first line leaves no configuration in use, whatever follows, and the same printer
  // may be named more than once.
  const Case cases[] = {{{2, 1, 0, 3, 0}, 2}, {{0, 1, 1, 1, 1}, 0}, {{1, 2, 1, 2, 1}, 5}, {{1, 0, 0, 0, 0}, 1}};
  for (const auto& c : cases) {
    PcdParts p;
    for (int i = 0; i < 5; ++i) p.configs[i] = "N " + std::to_string(c.printers[i]) + " 0 0 0";
    Read r = read_tables(p.text());
    ASSERT_TRUE(r.ok) << r.failure.message();
    EXPECT_EQ(r.tables.config_count, c.count);
  }
}

// A word beginning with L in either case, then a blank, locks the setting, which is stored as a
// small letter. Copies differ: the digit stays in copies_key and the lock is an 'L' in copies_f.
// Queue and spawn do not keep the letter read: Q and S are stored as 'N', while N is stored as
// 'F'.
TEST(PrinterTables, SettingsAndLocks) {
  struct Case { std::vector<std::string> lines; prt::PrintSettings want; };
  const Case cases[] = {
      {{"T L D", "T 1", "T N", "T N", "T N"}, {'d', '1', 'N', 'F', 'N', 'F'}},
      {{"T Locked D", "T l 7", "T LOCK Q", "T L I", "T L S"}, {'d', '7', 'L', 'n', 'i', 'n'}},
      {{"T D", "T 9", "T Q", "T A", "T S"}, {'D', '9', 'N', 'N', 'A', 'N'}},
      {{"T f", "T 2", "T q", "T i", "T n"}, {'F', '2', 'N', 'N', 'I', 'F'}},
  };
  for (const auto& c : cases) {
    PcdParts p;
    p.settings = c.lines;
    Read r = read_tables(p.text());
    ASSERT_TRUE(r.ok) << c.lines[0] << ": " << r.failure.message();
    const auto& st = r.tables.defaults;
    EXPECT_EQ(st.stage_f, c.want.stage_f) << c.lines[0];
    EXPECT_EQ(st.copies_key, c.want.copies_key) << c.lines[1];
    EXPECT_EQ(st.copies_f, c.want.copies_f) << c.lines[1];
    EXPECT_EQ(st.queue_f, c.want.queue_f) << c.lines[2];
    EXPECT_EQ(st.order_f, c.want.order_f) << c.lines[3];
    EXPECT_EQ(st.spawn_f, c.want.spawn_f) << c.lines[4];
  }
}

// Every malformed file stops with its error number at its line.
TEST(PrinterTables, ErrorsWithNumberAndLine) {
  struct Case {
    const char* what;
    std::function<void(PcdParts&)> change;
    int error;
    int line;  // 0 = not checked
  };
  const std::vector<Case> cases = {
      {"four configuration lines", [](PcdParts& p) { p.configs.pop_back(); }, 2, 7},
      {"three numbers", [](PcdParts& p) { p.configs[1] = "N 1 1 0"; }, 17, 4},
      {"five numbers", [](PcdParts& p) { p.configs[0] = "N 1 1 0 0 0"; }, 17, 3},
      {"six configuration lines", [](PcdParts& p) { p.configs.push_back("N 0 0 0 0"); }, 9, 8},
      {"text among configurations", [](PcdParts& p) { p.configs[2] = "T 1 2 3 4"; }, 2, 5},
      {"L D without the blank", [](PcdParts& p) { p.settings[0] = "T LD"; }, 6, 9},
      {"L alone", [](PcdParts& p) { p.settings[3] = "T L"; }, 6, 12},
      {"stage X", [](PcdParts& p) { p.settings[0] = "T X"; }, 4, 9},
      {"copies 0", [](PcdParts& p) { p.settings[1] = "T 0"; }, 15, 10},
      {"copies locked A", [](PcdParts& p) { p.settings[1] = "T L A"; }, 15, 10},
      {"queuing Y", [](PcdParts& p) { p.settings[2] = "T Y"; }, 4, 11},
      {"order X", [](PcdParts& p) { p.settings[3] = "T X"; }, 4, 12},
      {"spawning Y", [](PcdParts& p) { p.settings[4] = "T Y"; }, 4, 13},
      {"number among settings", [](PcdParts& p) { p.settings[2] = "N 1"; }, 2, 11},
      {"four settings", [](PcdParts& p) { p.settings.pop_back(); }, 2, 13},
      {"six settings", [](PcdParts& p) { p.settings.push_back("T N"); }, 9, 14},
      {"eleven printers", [](PcdParts& p) { p.printers = 11; }, 21, 0},
      {"fifteen choice lines", [](PcdParts& p) { p.lists[1] = lines_of(15); }, 9, 0},
      {"number in a choice list", [](PcdParts& p) { p.lists[2][1] = "N 1"; }, 2, 0},
      {"hundred papers", [](PcdParts& p) { p.papers = lines_of(100); }, 9, 0},
      {"no version line", [](PcdParts& p) { p.version = ""; }, 18, 2},
      {"unknown version", [](PcdParts& p) { p.version = "V 123456\n"; }, 19, 2},
  };
  for (const auto& c : cases) {
    PcdParts p;
    c.change(p);
    Read r = read_tables(p.text());
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.failure.number, c.error) << c.what << ": " << r.failure.message();
    if (c.line) {
      EXPECT_EQ(r.failure.line, c.line) << c.what;
    }
    EXPECT_EQ(r.failure.file, "C:\\PAK\\velm.pcd") << c.what;
  }
}

// These are the largest sizes accepted: 10 printers, 14 entries in each choice list and 99 papers.
// One more of any of them is an error in the table above.
TEST(PrinterTables, LimitsThatStillLoad) {
  PcdParts p;
  p.printers = 10;
  p.lists = {lines_of(14), lines_of(14), lines_of(14)};
  p.papers = lines_of(99);
  Read r = read_tables(p.text());
  ASSERT_TRUE(r.ok) << r.failure.message();
  EXPECT_EQ(r.tables.kind_count(), 14);
  EXPECT_EQ(r.tables.papers.size(), 99u);
  // No printers at all: the lone star ends the (empty) list.
  p.printers = 0;
  r = read_tables(p.text());
  ASSERT_TRUE(r.ok) << r.failure.message();
  EXPECT_EQ(r.tables.pconfig[1].name, "");
}

// Running out of bytes gives error 1, whether in the middle of a block, as here, or while skipping
// to a later printer.
TEST(PrinterTables, EndOfFileInsidePrinterBlock) {
  PcdParts p;
  std::string s = p.text();
  s.resize(s.find("N 1 2 2 0"));  // printer 1 cut before its numbers
  Read r = read_tables(s);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure.number, 1);
}

TEST(PrinterTables, ReadingAgainStartsFromEmptyTables) {
  prt::PrinterTables t;
  PcdParts a;
  a.papers = lines_of(5);
  pak::TextBytes s1(a.text());
  ASSERT_TRUE(prt::parse_printer_tables(s1, "x", t));
  PcdParts b;
  pak::TextBytes s2(b.text());
  ASSERT_TRUE(prt::parse_printer_tables(s2, "x", t));
  // The first file had five papers; if the second read added to them, there would be six.
  EXPECT_EQ(t.papers.size(), 1u);
}

// --- load printer ---------------------------------------------------------------

struct Loaded {
  bool ok = false;
  pak::Failure failure;
  prt::PrinterDef def;
};

// Takes two passes over the same bytes, each with its own source from the start. The first builds
// the tables, which the second needs to check the control lines of definition n.
Loaded load(const std::string& bytes, int n) {
  Read t = read_tables(bytes);
  Loaded l;
  pak::TextBytes src(bytes);
  const auto parsed = prt::parse_printer_def(src, "velm.pcd", n, t.tables, l.def);
  l.ok = parsed.ok();
  if (!parsed) l.failure = parsed.why();
  return l;
}

TEST(LoadPrinter, ReadsTheSelectedDefinition) {
  PcdParts p;
  p.printers = 3;
  for (int n = 1; n <= 3; ++n) {
    Loaded l = load(p.text(), n);
    ASSERT_TRUE(l.ok) << l.failure.message();
    EXPECT_EQ(l.def.number, n);
    EXPECT_EQ(l.def.label, "Printer " + std::to_string(n));
    // Only the definition drops the extension; the detail field of the tables keeps "LPT2.DRV"
    // whole.
    EXPECT_EQ(l.def.driver, "LPT" + std::to_string(n));  // cut at the point
    EXPECT_EQ(l.def.text(3), std::string("C\x1bx"));       // type letter first
    EXPECT_EQ(l.def.text(5), "Sx");
    EXPECT_EQ(l.def.text(10), "Bx");
    EXPECT_EQ(l.def.text(13), "C\x1bx");
    EXPECT_EQ(l.def.text(14), "");
    // The numbers line of block n reads n, n + 1, 2, 0, so different values for the first two show
    // that they are not mixed up.
    EXPECT_EQ(l.def.check_char(), n);
    EXPECT_EQ(l.def.left_margin(), n + 1);
    EXPECT_EQ(l.def.output_kind(), 2);
  }
}

TEST(LoadPrinter, BadNumbersAndMissingDefinitions) {
  PcdParts p;
  // Definitions are numbered 1 to 10. Other values are refused with number 0 and a text naming the
  // value, as the fault is in the argument and not in a line of the file.
  for (int n : {0, 11, -1}) {
    Loaded l = load(p.text(), n);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.failure.number, 0);
    EXPECT_EQ(l.failure.message(), "loadpt() Bad config table value? location=" + std::to_string(n));
  }
  // Asking for a definition past the end reads into the lists (whose lines
  // are no control lines) or runs into the end of the file while skipping.
  for (auto [n, error] : {std::pair{5, 2}, std::pair{9, 1}}) {
    Loaded l = load(p.text(), n);
    EXPECT_FALSE(l.ok) << n;
    EXPECT_EQ(l.failure.number, error) << n << ": " << l.failure.message();
  }
}

TEST(LoadPrinter, ControlLineErrors) {
  struct Case { const char* what; std::string from, to; int error; };
  const Case cases[] = {
      {"text as a control line", "B x\n", "T x\n", 2},
      {"N line with five numbers", "N 1 2 2 0\n", "N 1 2 2 0 0\n", 17},
      {"no star after the numbers", "N 1 2 2 0\n*\n", "N 1 2 2 0\nS x\n*\n", 9},
      {"modifier beyond the kinds", "S x\n", "S4 x\n", 23},
  };
  for (const auto& c : cases) {
    PcdParts p;
    std::string s = p.text();
    // The first match is printer 1's line.
    const std::string& from = c.from;
    const std::string& to = c.to;
    size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << c.what;
    s.replace(at, from.size(), to);
    pak::TextBytes src(s);
    prt::PrinterTables t;
    // The tables come from an undamaged file, so the changed line is met only by parse_printer_def
    // and the error must be its own. The kinds there are 0 to 3, which puts the modifier in "S4"
    // just beyond them.
    pak::TextBytes tsrc(PcdParts{}.text());
    ASSERT_TRUE(prt::parse_printer_tables(tsrc, "velm.pcd", t));
    prt::PrinterDef def;
    const auto parsed = prt::parse_printer_def(src, "velm.pcd", 1, t, def);
    ASSERT_FALSE(parsed) << c.what;
    const pak::Failure& f = parsed.why();
    EXPECT_EQ(f.number, c.error) << c.what << ": " << f.message();
  }
}

// --- the shipped file -----------------------------------------------------------

std::string shipped() {
  // Binary mode keeps control bytes and line ends as they are. A file that cannot be opened gives
  // an empty string, which the first test on it checks for.
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/data/files/PAK/velm.pcd", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShippedVelmPcd, LoadsWithEveryPrinter) {
  const std::string bytes = shipped();
  ASSERT_FALSE(bytes.empty());
  Read r = read_tables(bytes);
  ASSERT_TRUE(r.ok) << r.failure.message();
  ASSERT_GE(r.tables.config_count, 4);
  EXPECT_EQ(r.tables.kind_count(), 4);
  EXPECT_GE(r.tables.feed_count(), 1);
  EXPECT_FALSE(r.tables.papers.empty());
  // Without these flags the checks inside the two conditions could be skipped for every printer
  // and the test would still pass.
  bool laser = false, file = false;
  for (int c = 1; c <= r.tables.config_count; ++c) {
    // The definition is chosen by the printer number stored in the configuration, not by the
    // configuration's own number.
    Loaded l = load(bytes, r.tables.pconfig[c].printer);
    ASSERT_TRUE(l.ok) << c << ": " << l.failure.message();
    EXPECT_EQ(l.def.label, r.tables.pconfig[c].name);
    // A configuration of kind 1, the file, uses a definition with output kind 2; for the others
    // both numbers agree.
    EXPECT_EQ(l.def.output_kind(), r.tables.pconfig[c].kind == 1 ? 2 : r.tables.pconfig[c].kind);
    // The new-line command ends every printed row; the text file printer
    // writes plain Linux text.
    EXPECT_EQ(l.def.newline_command(), l.def.label == "File" ? "C\n" : "C\r\n") << l.def.label;
    if (l.def.output_kind() == 3) {
      laser = true;
      // Reset, Letter, portrait, 8 lines/inch, top margin 0, PC-8, 16.67 cpi.
      EXPECT_EQ(l.def.begin_command(),
                "C\x1b" "E\x1b&l2A\x1b&l0O\x1b&l8D\x1b&l0E\x1b(10U\x1b(s0p16.67h8.5v0s0b0T");
      // The literal is split because E is a hex digit and would otherwise be read as part of the
      // \x1b escape.
      EXPECT_EQ(l.def.end_command(), "C\x1b" "E");
    }
    if (r.tables.pconfig[c].kind == 1) {
      file = true;
      EXPECT_EQ(l.def.driver.find_first_of(".:"), std::string::npos);
    }
  }
  EXPECT_TRUE(laser);
  EXPECT_TRUE(file);
  EXPECT_EQ(r.tables.pconfig[4].name, "File");
  EXPECT_EQ(r.tables.pconfig[5].name, "PDF file");
  EXPECT_EQ(r.tables.pconfig[5].detail, "LPT2");
}

TEST(ShippedVelmPcd, EpsonSetsUpEightLinesPerInchOnLetter) {
  const std::string bytes = shipped();
  Read r = read_tables(bytes);
  ASSERT_TRUE(r.ok);
  Loaded l = load(bytes, 3);
  ASSERT_TRUE(l.ok) << l.failure.message();
  EXPECT_NE(l.def.label.find("Epson"), std::string::npos);
  // After the type letter come a reset, 1/8 inch line spacing and the page length: 0x58 is 88
  // lines, which at 8 lines per inch is 11 inches, the height of Letter. Then follow condensed
  // print and the character table. The literal is split before 0 and C, as both are hex digits.
  EXPECT_EQ(l.def.begin_command(), std::string("C\x1b@\x1b" "0\x1b" "C\x58\x0f\x1bt\x01"));
  // The PAK ejects the last page itself; a form feed here would waste a sheet.
  EXPECT_EQ(l.def.end_command(), std::string("C\x12\x1b@"));
}

// Every shipped PAK reads as the item table and the loader read it, with the
// shipped printer definitions, and every paper file of the paper list ships.
TEST(ShippedVelmPcd, PaksLoadAndPaperFilesExist) {
  const std::string dir = std::string(SUITE_SOURCE_DIR) + "/data/files/PAK/";
  Read r = read_tables(shipped());
  ASSERT_TRUE(r.ok) << r.failure.message();
  for (const std::string& paper : r.tables.papers)
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + paper)) << paper;
  // read_header gets the ptypes of the configurations to find one that suits the PAK; the result
  // must be at least 1, as configurations count from 1.
  const auto ptypes = r.tables.config_ptypes();
  int paks = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".PAK") continue;
    ++paks;
    const std::string name = e.path().filename().string();
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pak::TextBytes header_src(bytes.str());
    const auto read = pak::read_header(header_src, name, r.tables.modifier_limits(), ptypes);
    ASSERT_TRUE(read) << name << ": " << read.why().message();
    const pak::PakHeader& header = *read;
    EXPECT_FALSE(header.title.empty()) << name;
    EXPECT_GE(header.printer, 1) << name << ": a configuration takes its paper";
    // The header read has already moved through its source, so the blocks are loaded from a new
    // one over the same bytes.
    pak::TextBytes load_src(bytes.str());
    auto table = std::make_unique<pak::BlockTable>();
    const auto loaded = pak::load_blocks(load_src, name, r.tables.modifier_limits(), *table);
    ASSERT_TRUE(loaded) << name << ": " << loaded.why().message();
    EXPECT_GE(table->count(), 1) << name;
  }
  // Item A of the menu ships under its second-choice name, which leaves
  // ERCCA-A.PAK to a custom PAK.
  EXPECT_TRUE(std::filesystem::exists(dir + "ERCCA0.PAK"));
  // Guards against a loop that found no PAK and so checked nothing.
  EXPECT_GE(paks, 1);
}

}  // namespace
