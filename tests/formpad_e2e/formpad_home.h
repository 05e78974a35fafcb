// formpad as the loader runs it: a provisioned home folder, report files
// laid out byte by byte, settings changed in the configuration, stand-in
// companion programs that record how they were started, and the position
// code the entry screens show on row 0.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "shared/loader_block.h"
#include "tests/report/report_bytes.h"
#include "tests/support/suite_run.h"

namespace fpe2e {

namespace fs = std::filesystem;

inline constexpr const char* kFormpad = "C:\\TAMBO\\FORMPAD.EXE";
inline constexpr int kFields = 337;

using testsupport::position_code;

// The exit message at the start of row 23 (written over the row as it was):
// the row's text up to the first run of two blanks.
inline std::string message_on_row_23(const plat::Snapshot& s) {
  const std::string row = s.row(23);
  return row.substr(0, row.find("  "));
}

// A report file of version 5 with empty values and a correct checksum.
inline reportbytes::FileCase empty_report() {
  reportbytes::FileCase file_case;
  file_case.values.assign(kFields, "");
  return file_case;
}

inline uint8_t byte_at(const std::string& file, size_t offset) {
  return offset < file.size() ? static_cast<uint8_t>(file[offset]) : 0;
}
inline int16_t word_at(const std::string& file, size_t offset) {
  return static_cast<int16_t>(byte_at(file, offset) | byte_at(file, offset + 1) << 8);
}

inline std::vector<std::string> values_of(const std::string& file) { return testsupport::report_values(file); }

// A new report as formpad saves it: every value empty except the shown
// "amount due" of the invoice (field 156), which shows the number 0 in its
// ten characters (how it is formatted is the number formatting's concern);
// the checksum is that of the values.
inline void expect_new_report(const std::string& file) {
  const auto values = values_of(file);
  ASSERT_EQ(values.size(), static_cast<size_t>(kFields));
  for (int n = 0; n < kFields; ++n) {
    if (n == 156) {
      EXPECT_EQ(values[n].size(), 10u) << "[" << values[n] << "]";
    } else {
      EXPECT_EQ(values[n], "") << "field " << n;
    }
  }
  EXPECT_EQ(file.substr(0, 7), std::string("ECA:\0\0\x05", 7));
  // No numbers and no print settings line; bytes 18-20 are the position.
  EXPECT_EQ(file.substr(7, 11), std::string(11, '\0'));
  EXPECT_EQ(file.substr(21, 106), std::string(106, '\0'));
  EXPECT_EQ(byte_at(file, 127), reportbytes::checksum_of(values));
  EXPECT_EQ(byte_at(file, 128), 0x1A);
}

class FormpadHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first run provisions the installation; the selector ends on Esc.
    auto first = home_.run("<Esc>");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_TRUE(fs::exists(home_.config_file()));
  }

  fs::path data(const std::string& name) const { return home_.tambo_dir() / "DATA" / name; }
  fs::path defaults(const std::string& name) const { return home_.tambo_dir() / "DEFAULTS" / name; }
  static std::string read(const fs::path& p) { return testsupport::SuiteHome::read_file(p); }
  static void write(const fs::path& p, const std::string& bytes) { testsupport::SuiteHome::write_file(p, bytes); }

  // Sets "name = value" in the [settings] of the configuration.
  void set_setting(const std::string& name, const std::string& value) {
    ASSERT_TRUE(home_.set_config(name, value)) << name;
  }

  // Replaces a program of C:\TAMBO by a script that writes its name and
  // arguments to the spy log and keeps a copy of the loader segment as it is
  // while it runs, then ends without writing a command slot.
  void spy_on(const std::string& program) {
    const fs::path file = home_.tambo_dir() / program;
    const fs::path seg = home_.home() / (program + ".seg");
    write(file, "#!/bin/sh\n"
                "echo \"" + program + " $*\" >> '" + spy_log().string() + "'\n"
                "cp \"$TAMBO_SEGMENT\" '" + seg.string() + "'\n");
    ::chmod(file.c_str(), 0755);
  }
  fs::path spy_log() const { return home_.home() / "spy.log"; }
  // The command slots as the spied program found them.
  std::pair<std::string, std::string> slots_seen_by(const std::string& program) const {
    std::string bytes = read(home_.home() / (program + ".seg"));
    if (bytes.size() < 256) return {"<no segment copy>", "<no segment copy>"};
    ldr::LoaderSegment seg(reinterpret_cast<uint8_t*>(bytes.data()));
    return {seg.next_command(), seg.return_command()};
  }

  // formpad started by the loader with these arguments (the selector follows
  // an F3 and ends on the script's last Esc).
  testsupport::SuiteRun formpad(const std::string& keys, const std::vector<std::string>& args) {
    std::vector<std::string> line{kFormpad};
    line.insert(line.end(), args.begin(), args.end());
    return home_.run(keys, line);
  }

  testsupport::SuiteHome home_;
};

}  // namespace fpe2e
