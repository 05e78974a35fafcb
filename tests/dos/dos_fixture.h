// A temporary host folder mapped as drive C:, with helpers to lay out and
// inspect host files directly.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace fs = std::filesystem;

// Drive and device mappings, the critical handler and the resolution flag belong to the whole
// process, so they are reset both before and after each test.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/dos_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    // The drive root lies one level below base_, which leaves room beside it for other drives and
    // for files outside any drive.
    root_ = base_ + "/C";
    fs::create_directories(root_);
    dos::unmap_all_drives();
    dos::unmap_all_devices();
    dos::set_critical_handler({});
    dos::detail::state().force_checked_resolution = false;
    dos::map_drive('C', root_);
    ASSERT_TRUE(dos::set_current_drive('C'));
  }
  void TearDown() override {
    dos::unmap_all_drives();
    dos::unmap_all_devices();
    dos::set_critical_handler({});
    dos::detail::state().force_checked_resolution = false;
    // With an error code, remove_all does not throw on a file system error.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  std::string host(const std::string& rel) const { return root_ + "/" + rel; }
  void put(const std::string& rel, const std::string& data) const {
    fs::create_directories(fs::path(host(rel)).parent_path());
    std::ofstream(host(rel), std::ios::binary) << data;
  }
  // A missing file also gives an empty string, so comparing with "" does not prove that the file
  // exists.
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string base_, root_;
};
