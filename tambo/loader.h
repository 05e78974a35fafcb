// The loader loop: owns the loader segment, starts one program after the
// other with the environment that hands each its machine, and follows the
// command slots until nothing is left to run.
#pragma once
#include <string>
#include <vector>

#include "platform/loader_segment.h"
#include "shared/loader_block.h"
#include "tambo/config.h"

namespace tambo {

// Environment variables of the loader itself.
inline constexpr const char* kKeepSegmentEnv = "TAMBO_KEEP_SEGMENT";  // copy the segment file here at the end
inline constexpr const char* kLoaderMessageEnv = "TAMBO_LOADER_MESSAGE";  // shown by the file selector

// The segment word the loader puts at PSP 0x5C (any non-zero value will do).
inline constexpr uint16_t kSegmentWord = 0x2000;

// A command line split into the program and its argument words.
struct CommandLine {
  std::string program;
  std::vector<std::string> args;
};
CommandLine split_command(const std::string& line);

// What the loader does after a program has ended, given both slots: the
// command to run next ("" to end). Empties the slot it takes; a
// return_command equal to the next command was honoured by the program that
// ran, so it is emptied too.
std::string take_next_command(ldr::LoaderSegment& seg);

class Loader {
 public:
  explicit Loader(const Config& cfg) : cfg_(cfg) {}
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // Sets up drives, the starting directory and the segment. On failure error
  // says why and nothing was started.
  bool prepare(std::string& error);
  // Runs first_command (or the configuration's first command, or the file
  // selector) and then the slots. Returns the exit code of the last program.
  int run(const std::string& first_command);

  const std::string& segment_file() const { return segment_file_; }

 private:
  // Runs one command line; sets found false when its program does not exist.
  int run_one(const std::string& line, bool& found, std::string& message);
  std::vector<std::string> environment(const std::string& message) const;
  std::string program_search_dir() const;
  void keep_segment_copy() const;
  void cleanup();

  Config cfg_;
  plat::SharedSegment segment_;
  ldr::LoaderSegment seg_;
  std::string runtime_dir_;
  std::string segment_file_;
  std::string keypos_file_;  // made by the loader when the caller gave none
  std::string start_host_dir_;
};

}  // namespace tambo
