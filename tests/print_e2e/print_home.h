// The print program as the loader runs it: a provisioned home folder with
// reports made by formpad, the shipped PAK folder, and readers for the
// screens the print program shows.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/printed_pages.h"
#include "tests/support/suite_run.h"

namespace printe2e {

namespace fs = std::filesystem;

inline constexpr const char* kFormpad = "C:\\TAMBO\\FORMPAD.EXE";
inline constexpr const char* kVantex = "C:\\TAMBO\\VANTEX.EXE";

using testsupport::position_code;

// The items of the shipped PAK folder: A (the form page), B (its single
// page menu), C (the complete report), D (its single page menu), the
// single sheets E to H and I (the values onto the pre-printed form).
inline const std::vector<std::string> kShippedItemRows = {
    "A ERC Condominium Addendum (ERCCA)", "B Single page menu for above item A.", "C Complete report",
    "D Single page menu for above item C.", "E Letter of transmittal", "F Addendum sheets", "G Photo pages",
    "H Invoice", "I Values onto the pre-printed ERC form"};
inline const size_t kShippedItems = kShippedItemRows.size();

// How many times what stands in text (overlapping runs counted).
inline size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

inline std::string trim(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The items of the main print menu: the letter in column 10 and the title
// from column 12, rows 4 to 12.
inline std::vector<std::string> item_rows(const plat::Snapshot& s) {
  std::vector<std::string> out;
  for (int r = 4; r < 13; ++r) {
    const std::string item = trim(s.text(r, 10, 69));
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// The non-blank lines of the printed pages, as text.
inline std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> out;
  for (const auto& page : plat::lay_out_pages(bytes))
    for (const std::string& l : page.lines)
      if (!l.empty()) out.push_back(plat::cp437_to_utf8(l));
  return out;
}

// The report name at the right of the menus' top line (row 1, ending at column 74).
inline std::string top_line_report(const plat::Snapshot& s) {
  const std::string t = trim(s.text(1, 40, 35));
  const size_t sp = t.find_last_of(' ');
  return sp == std::string::npos ? t : t.substr(sp + 1);
}

// The rows of the message box that starts at row 10, frame and all.
inline std::vector<std::string> box_rows(const plat::Snapshot& s) {
  std::vector<std::string> out;
  for (int r = 10; r < 25; ++r) {
    out.push_back(s.text(r, 5, 70));
    if (r > 10 && s.text(r, 5, 1) == "└") break;
  }
  return out;
}

class PrintHome : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = home_.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
  }

  fs::path data(const std::string& name) const { return home_.tambo_dir() / "DATA" / name; }
  // A file of the PAK folder; the installation may have written its name in
  // another case, which DOS names do not tell apart.
  fs::path pak(const std::string& name) const {
    const fs::path dir = home_.tambo_dir() / "PAK";
    auto upper = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return s;
    };
    if (fs::is_directory(dir))
      for (const auto& e : fs::directory_iterator(dir))
        if (upper(e.path().filename().string()) == upper(name)) return e.path();
    return dir / name;
  }
  // The PAK folder with item A's script only, for tests of the menus that
  // set up items of their own (the complete report and the single sheets
  // have their tests in print_sheets).
  void only_item_a() {
    std::error_code ec;
    for (const char* n : {"ERCCA-X.PAK", "ERCCA-E.PAK", "ERCCA-F.PAK", "ERCCA-G.PAK", "ERCCA-H.PAK", "ERCCA-I.PAK"})
      fs::remove(pak(n), ec);
  }
  // Item A printing the values of page 1 alone, as the page map places them
  // (the golden files of the print engine), for tests of the destinations.
  void values_item_a() {
    write(pak("ERCCA0.PAK"), "V 110787\nT ERC Condominium Addendum (ERCCA)\nT ERC Condominium Addendum\nN 1 1 1 0 0\nP 1\nC 0CH\n*\n");
  }
  static std::string read(const fs::path& p) { return testsupport::SuiteHome::read_file(p); }
  static void write(const fs::path& p, const std::string& bytes) { testsupport::SuiteHome::write_file(p, bytes); }

  // Points a DOS device of the configuration ("PRN", "LPT1") at a target
  // such as "dev:/dev/full".
  void set_device(const std::string& device, const std::string& target) {
    ASSERT_TRUE(home_.set_config(device, target)) << device;
  }

  // A new report, saved by formpad as a user makes it.
  void make_report(const std::string& name) {
    auto run = home_.run("<F1><F3><Esc>", {kFormpad, name});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(fs::exists(data(name))) << name;
  }

  testsupport::SuiteRun formpad(const std::string& keys, const std::string& report) {
    return home_.run(keys, {kFormpad, report});
  }
  testsupport::SuiteRun vantex(const std::string& keys, std::vector<std::string> args) {
    args.insert(args.begin(), kVantex);
    return home_.run(keys, args);
  }

  testsupport::SuiteHome home_;
};

// A home whose printer (PRN) writes to the file out_.
class PrintToFile : public PrintHome {
 protected:
  void SetUp() override {
    PrintHome::SetUp();
    out_ = home_.home() / "prn.out";
    set_device("PRN", "file:" + out_.string());
  }
  fs::path out_;
};

}  // namespace printe2e
