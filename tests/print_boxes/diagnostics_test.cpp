// The texts of the diagnostic screens and the hidden key sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/devices/printer_defs.h"
#include "print/diagnostics/diagnostics.h"
#include "shared/memory.h"

namespace {

// Compares the text builders and key handling of the diagnostics with exact expected results. Key
// codes go one at a time through sequence_key, which keeps its progress in a DiagState, so the
// order of the calls decides each answer. The version and heap texts are built from values the
// tests supply, which makes them comparable character by character. The heap walk takes its
// entries from a real mem::Heap, so there only the parts that do not depend on addresses are
// compared.
TEST(HiddenSequence, CodeInAnyCaseAfterKey255Or254) {
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<diag::Sequence> steps;
  };
  using S = diag::Sequence;
  for (const Case& c : std::vector<Case>{
           {{0xFF, 'V', 'D', 'X'}, {S::kGoingOn, S::kGoingOn, S::kGoingOn, S::kComplete}},
           {{0xFE, 'v', 'd', 'x'}, {S::kGoingOn, S::kGoingOn, S::kGoingOn, S::kComplete}},
           // A wrong letter ends the sequence; the next letter is the menu's again.
           {{0xFF, 'V', 'Q', 'X'}, {S::kGoingOn, S::kGoingOn, S::kWrong, S::kNotMine}},
           // A key without a character is no letter of the code.
           {{0xFF, 0x2F00 | 'V'}, {S::kGoingOn, S::kWrong}},
           {{'V', 'D', 'X'}, {S::kNotMine, S::kNotMine, S::kNotMine}},
       }) {
    // Each case needs its own state, or a sequence left half entered by one case would change the
    // first answer of the next.
    diag::DiagState d;
    std::vector<S> got;
    for (uint16_t k : c.keys) got.push_back(diag::sequence_key(d, k));
    EXPECT_EQ(got, c.steps) << c.keys.size();
  }
}

// A lower-case letter marks a locked setting, and unlocking turns it into its capital: d, n, i, f
// become D, N, I, F. The copies setting marks its lock with 'L' instead, so it goes back to 'N'.
TEST(Diagnostics, UnlockedSettingsAndTheVariableName) {
  prt::PrintSettings st;
  st.stage_f = 'd';
  st.queue_f = 'n';
  st.order_f = 'i';
  st.spawn_f = 'f';
  st.copies_f = 'L';
  diag::unlock_settings(st);
  EXPECT_EQ(std::string({st.stage_f, st.queue_f, st.order_f, st.spawn_f, st.copies_f}), "DNIFN");
  EXPECT_EQ(diag::job_variable_name(), "VXDEBUG");
}

TEST(Diagnostics, VersionTextListsTheSpecialKeysInDiagnosticModeOnly) {
  diag::VersionInfo v;
  v.release_version = "1.63.1";
  v.compile_version = "021892";
  v.heap_free = 100;
  v.stack_free = 200;
  v.heap_largest = 100;
  v.system_free = 4096;
  v.disk_free = -1;
  v.report_filesize = 746;
  v.reportaw_filesize = -1;
  const std::string plain = diag::version_text(v);
  EXPECT_EQ(plain,
            "Release version: 1.63.1\n"
            "Code version: 1.6U  Pageing: NOT ACTIVE  Expando: NOT ACTIVE  Hard_replace: ACTIVE\n"
            "Compile version: 021892\n"
            "Print version: 102688\nPAK/PCD files. Version numbers that will work:\n"
            "\t??????\t071387\t091687\t092687\t100787\t110787\n"
            "\nHeap: _memavl()=100 stackavail()=200 _memmax()=100"
            "\nFree system memory: 4096    Free disk space: -1"
            "\nreport_filesize: 746        reportaw_filesize: -1"
            "\nMISC KEYS:"
            "\n   P     Stop printing.          F3    Exit print."
            "\n   ALT-T Tell print info."
            "\n   ALT-0 Infinite copies."
            "\n   ALT-A Will advance printer selected."
            "\n   ALT-C Configuration checking toggle (on/off)."
            "\n");
  v.diagnostic = true;
  const std::string diag_text = diag::version_text(v);
  std::string expected = plain;
  // The found marker begins with its own newline, so the block lands right after the
  // reportaw_filesize value. Everything outside the block must stay identical in both modes.
  expected.insert(expected.find("\nMISC KEYS:"),
                  "\n\nSPECIAL KEYS:"
                  "\n   ALT-7  PAK trace toggle, spawn, args, stateline.  ALT-1 color 1."
                  "\n   CTRL-D Dump data.                                 ALT-2 mono."
                  "\n   ALT-U  Heap Walk.                                 ALT-3 color 2."
                  "\n   ALT-S  DOS shell.      ALT-5 random ex test.      ALT-6 expando test.");
  EXPECT_EQ(diag_text, expected);
}

TEST(Diagnostics, HeapWalkOfTheGuardedAllocator) {
  mem::Heap heap(1000);
  auto empty = diag::heap_walk_text(heap.walk(), 1000, 5);
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(empty.status, "OK - empty heap");
  EXPECT_EQ(empty.totals, "\n0 total heap size takeup.  0 used.  0 freed.\nmemavl 1000,  stackavail 5");
  void* a = heap.try_allocate(10);
  void* b = heap.try_allocate(30);
  const auto entries = heap.walk();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_LT(entries[0].address, entries[1].address);
  // The two requests of 10 and 30 bytes give the total of 40, and 1000 - 40 leaves the 960 shown
  // as memavl.
  const auto walk = diag::heap_walk_text(entries, static_cast<unsigned>(heap.free_bytes()), 5);
  ASSERT_EQ(walk.entries.size(), 2u);
  EXPECT_EQ(walk.entries[0].substr(0, 17), "    1 USED block ");
  // The tail of 14 characters is ", size" with four blanks (10), a two-digit size and the line end
  // (2). A size of another length would need another count here.
  EXPECT_EQ(walk.entries[1].substr(walk.entries[1].size() - 14), ", size    " + std::to_string(entries[1].size) + "\r\n");
  EXPECT_EQ(walk.status, "OK - end of heap");
  EXPECT_EQ(walk.totals, "\n40 total heap size takeup.  2 used.  0 freed.\nmemavl 960,  stackavail 5");
  heap.release(a);
  heap.release(b);
}

}  // namespace
