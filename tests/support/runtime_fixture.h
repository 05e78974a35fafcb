// Test support: a complete program environment for one test.
//
//   testsupport::RuntimeFixture fx;            // temp folder as drive C:, a
//   sys::Runtime& rt = fx.runtime();           // loader segment, startup_check done
//
// What it sets up:
//  - a temp folder; its subfolder "c" is mapped as drive C: (current drive,
//    current directory "\"), TAMBO_DRIVE_C / TAMBO_CWD are set for children;
//  - a loader segment file (marker 0xAA, program code 171) with TAMBO_SEGMENT
//    and TAMBO_PSP pointing at it, and a block of sensible defaults: every
//    path entry "C:" + "\", form code "ECA", the "color 1" colour set,
//    entry program "FORMPAD.EXE", print program "VANTEX.EXE", zero texts
//    "0" / "" / "NONE" / "N/A" (screen and print alike), insert mode 1,
//    access flags 1;
//  - a headless machine (unless Options::headless is false) with the key
//    script Options::script, a fixed date, and snapshots through snap();
//  - the runtime's exit routine has nothing to put in order: a fatal exit
//    ends the program as it ends any program, by a plat::ProgramEnd (named
//    testsupport::ProgramExit here), observed with EXPECT_THROW / catch.
// Options::prepare runs on the loader block before the start-up check, so a
// test can change any byte of it; with Options::start = false the test calls
// start() itself (or not at all).
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/loader_segment.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/session_env.h"
#include "platform/snapshot.h"
#include "shared/loader_block.h"
#include "shared/runtime.h"
#include "shared/screen.h"

namespace testsupport {

// The end of the program, with its exit code and end message.
using ProgramExit = plat::ProgramEnd;

// Thrown when a headless key script runs dry.
struct OutOfKeys : std::runtime_error {
  OutOfKeys() : std::runtime_error("out of keys") {}
};

// A fresh temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/tambo_test_XXXXXX";
    if (!::mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    path_ = base;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void write_host_file(const std::string& host_path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(host_path).parent_path());
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

inline std::string read_host_file(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Fills a loader block with the defaults described above.
inline void fill_default_block(ldr::LoaderSegment& seg) {
  seg.set_block_marker(ldr::kBlockMarker);
  seg.set_program_code_raw(ldr::kProgramCode);
  for (ldr::PathId id : {ldr::MASPATH, ldr::DATPATH, ldr::DEFPATH, ldr::DOCPATH, ldr::PIMPATH, ldr::ADDPATH,
                         ldr::TEXTPATH, ldr::PAKPATH, ldr::COMPATH, ldr::COPYPATH, ldr::ARCPATH, ldr::PROGRAM_PATH,
                         ldr::ENTRY_PATH, ldr::PRINT_PATH})
    seg.set_path(id, "C:", "\\");
  seg.set_text(ldr::kFormCode, 4, "ECA");
  seg.set_text(ldr::kEntryProgram, ldr::kProgramNameSize, "FORMPAD.EXE");
  seg.set_text(ldr::kPrintProgram, ldr::kProgramNameSize, "VANTEX.EXE");
  for (int i = 0; i < 16; ++i) seg.colours()[i] = scr::kColourSets[0][i];
  const char* zero[4] = {"0", "", "NONE", "N/A"};
  for (int i = 0; i < 4; ++i) seg.set_zero_texts(i, zero[i], zero[i]);
  seg.set_byte(ldr::kInsertMode, 1);
  seg.set_byte(ldr::kAccessFlags, 1);
}

class RuntimeFixture {
 public:
  struct Options {
    bool headless = true;        // set up machine() as a headless machine
    std::string script;          // its key script
    std::string fixed_time = "2024-03-15 10:30:00";
    std::string program_name = "test";
    bool start = true;           // run startup_check in the constructor
    std::function<void(ldr::LoaderSegment&)> prepare;  // before the start-up check
  };

  RuntimeFixture() : RuntimeFixture(Options{}) {}
  explicit RuntimeFixture(Options opt) : opt_(std::move(opt)) {
    drive_c_ = tmp_.path() + "/c";
    std::filesystem::create_directories(drive_c_);
    segment_file_ = tmp_.path() + "/segment.bin";

    ::setenv("TAMBO_DRIVE_C", drive_c_.c_str(), 1);
    ::setenv(plat::env::kCurrentDir, "C:\\", 1);
    ::setenv(plat::env::kSegment, segment_file_.c_str(), 1);
    ::setenv(plat::env::kPspWords, "1000:0000", 1);
    ::unsetenv(plat::env::kStaleClaims);
    dos::unmap_all_drives();
    dos::map_drive('C', drive_c_);
    dos::set_current_drive('C');
    dos::chdir("C:\\");

    if (!loader_.create(segment_file_)) throw std::runtime_error("cannot create the loader segment");
    view_ = ldr::LoaderSegment(loader_.data());
    fill_default_block(view_);

    if (opt_.headless) {
      plat::HeadlessSetup hs;
      hs.script = opt_.script;
      hs.fixed_time = opt_.fixed_time;
      hs.snapshot_file = snapshot_file_ = tmp_.path() + "/snapshots.txt";
      hs.on_out_of_keys = [] { throw OutOfKeys(); };
      plat::machine_start_headless(opt_.program_name, hs);
    }

    rt_ = std::make_unique<sys::Runtime>();
    rt_->on_exit.exit_routine = [](int, const std::string&) {};
    if (opt_.prepare) opt_.prepare(view_);
    if (opt_.start) start();
  }

  ~RuntimeFixture() {
    rt_.reset();
    // The final snapshot goes to the temp folder while it still exists.
    if (opt_.headless) plat::machine_stop();
    dos::unmap_all_drives();
    ::unsetenv(plat::env::kSegment);
    ::unsetenv(plat::env::kPspWords);
  }
  RuntimeFixture(const RuntimeFixture&) = delete;
  RuntimeFixture& operator=(const RuntimeFixture&) = delete;

  // The start-up check and the shared buffers, as a program's start-up does.
  void start() {
    rt_->startup_check();
    rt_->allocate_shared_buffers();
  }

  sys::Runtime& runtime() { return *rt_; }
  // The loader's own view of the segment (the same shared bytes the runtime maps).
  ldr::LoaderSegment& loader() { return view_; }
  const std::string& temp_dir() const { return tmp_.path(); }
  const std::string& drive_c() const { return drive_c_; }
  const std::string& segment_file() const { return segment_file_; }
  // Host path of a file on drive C: ("FORMS/X.ECA" -> <temp>/c/FORMS/X.ECA).
  std::string host(const std::string& rel) const { return drive_c_ + "/" + rel; }
  void write_file(const std::string& rel, const std::string& contents) const {
    write_host_file(host(rel), contents);
  }
  std::string read_file(const std::string& rel) const { return read_host_file(host(rel)); }

  // Headless only: takes a snapshot of the screen now and returns it (with
  // the bells rung since the last one).
  plat::Snapshot snap(const std::string& label = "test") {
    plat::machine().display->snapshot(plat::machine().video, label);
    auto all = plat::read_snapshots(snapshot_file_);
    if (all.empty()) throw std::runtime_error("no snapshot written");
    return all.back();
  }

  // Headless only: the file the snapshots of the key script go to.
  const std::string& snapshot_path() const { return snapshot_file_; }

 private:
  Options opt_;
  TempDir tmp_;
  std::string drive_c_;
  std::string segment_file_;
  std::string snapshot_file_;
  plat::SharedSegment loader_;
  ldr::LoaderSegment view_;
  std::unique_ptr<sys::Runtime> rt_;
};

}  // namespace testsupport
