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

#include "tests/support/suite_run.h"

namespace printe2e {

namespace fs = std::filesystem;

inline constexpr const char* kFormpad = "C:\\TAMBO\\FORMPAD.EXE";
inline constexpr const char* kVantex = "C:\\TAMBO\\VANTEX.EXE";

using testsupport::position_code;

// The rows of a snapshot that hold a print item: its letter in column 14,
// its title from column 16.
inline std::vector<std::string> item_rows(const plat::Snapshot& s) {
  std::vector<std::string> out;
  for (int r = 5; r < 14; ++r) {
    const std::string row = s.row(r);
    if (row.size() > 16 && row.compare(0, 14, std::string(14, ' ')) == 0) out.push_back(row.substr(14));
  }
  return out;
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

}  // namespace printe2e
