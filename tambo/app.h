// The loader's command line: options, the choice between a given
// configuration and the default installation, and the run.
#pragma once
#include <string>
#include <vector>

#include "tambo/config.h"
#include "tambo/print_command.h"

namespace tambo {

// Entry point of the tambo program (arguments without the program name).
int main_entry(const std::vector<std::string>& args);

// The options of the command line.
struct Options {
  std::string config_file;   // --config FILE
  std::string keep_segments; // --keep-segments DIR
  bool keytest = false;      // --keytest
  bool help = false;         // --help
  PrintRequest print;        // --print REPORT / --print-queue FILE and their options
  std::string command;       // the DOS command line, words joined by blanks
  std::string error;         // a bad option
};
Options parse_options(const std::vector<std::string>& args);
std::string help_text();

// Writes or refreshes the launchers of the suite's programs on the drives of
// the configuration: entry_program, print_program and the two selector names.
void ensure_launchers(const Config& cfg, const std::string& bin_dir, std::vector<std::string>& warnings);

}  // namespace tambo
