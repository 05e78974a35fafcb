// Printing from the shell: `tambo --print REPORT` and `tambo --print-queue
// FILE` run the print program without a keyboard, from a stateline that
// selects the item and the copies, and say whether every page got out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tambo/config.h"

namespace tambo {

struct PrintRequest {
  bool wanted = false;
  std::string report;  // --print: a report name in DATPATH, with or without its extension
  std::string queue;   // --print-queue: a queue file name in DATPATH
  char item = 'C';     // --item A-I; without it item C, the complete report
  int copies = 1;      // --copies 1-9
  int printer = 0;     // --printer 1-5; 0 = the current one
};

// Takes the print options at args[i] (moving i past their values); false
// when args[i] is none of them. A bad value sets error.
bool parse_print_option(const std::vector<std::string>& args, size_t& i, PrintRequest& req, std::string& error);
// What is missing or contradictory in a request ("" when it can run).
std::string check_print_request(const PrintRequest& req);

// The automatic-run stateline of a request: item and copies as the menu
// keys, the printer (with configuration checking locked, so that the pages
// stay on it) when one is given.
std::string print_stateline(const PrintRequest& req);

// The report or queue file name with the form code added when it has no
// extension; error says why it cannot be printed (not a report name, not
// found in DATPATH, not a queue file).
std::string print_file_name(const PrintRequest& req, const Config& cfg, std::string& error);

// The lines of a queue file that the pass will skip without a word: names
// that are no report names and reports that are not there, each as "FILE
// line N: what is wrong, skipped". Lines done already are left out.
inline constexpr uint8_t kQueueDoneMark = 0x80;
std::vector<std::string> queue_problems(const std::string& queue_file, const Config& cfg);

// The one line that says why a headless print run failed, from the last
// screen it left (the message box, else the message row), "" when none.
std::string print_failure_text(const std::string& snapshot_file);

}  // namespace tambo
