// Any bytes as a whole PAK file: the load and the header read either succeed
// or name an error, and a load leaves a table within its limits. A PAK that
// loads is then run, in the page order its first byte picks, against the
// sample report with its output going to a file: every run ends (a stop
// after a bounded number of commands stands for the stop key), every
// replaced text fits its buffer, every page stays inside its image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "print/pages/page_map.h"
#include "print/pak/pak_parser.h"
#include "print/pak_run/pak_replace.h"
#include "print/pak_run/pak_run.h"
#include "shared/form_def.h"
#include "shared/number_text.h"
#include "shared/report_file.h"
#include "tambo/sample_report.h"

namespace {

// Each FileHost counts from zero, so each of the three runs over one input gets this budget to
// itself.
constexpr int kCommandBudget = 4000;

// Holds what every run shares: the form, a report loaded from the sample image, and the output
// file. def stands before report because report is built on it.
struct Sample {
  form::FormDef def;
  rpt::Report report{def};
  num::NumberText num;
  page::FormatEnv env;
  std::FILE* out = std::tmpfile();
  Sample() {
    auto image = tambo::sample_report_image();
    std::FILE* f = std::tmpfile();
    if (!f || !out) std::abort();
    std::fwrite(image.data(), 1, image.size(), f);
    // The write left the stream at its end; without going back, the load would find nothing to
    // read.
    std::rewind(f);
    if (!report.load_stream(f)) std::abort();
    std::fclose(f);
    env.zero_screen = {"0", "", "NONE", "N/A"};
    env.zero_print = {"0", "", "NONE", "N/A"};
    env.check_char = '\xFB';
    // This points into the Sample itself, so a Sample must not be copied or moved once it is
    // built.
    env.num = &num;
  }
};

Sample& sample() {
  // Built on the first call and kept until the process ends, so the sample report is loaded once
  // and not for each input.
  static Sample* s = new Sample;
  return *s;
}

// The print program's work with the output going to a file.
class FileHost : public run::PakHost {
 public:
  // Only a reference to the table is kept, so the table must outlive the host.
  explicit FileHost(const pak::BlockTable& t) : table_(t) {
    vars_.outdev = "PRINTOUT";
    vars_.file = "SAMPLE";
    vars_.client = 12;
    vars_.datpath = "C:\\TAMBO\\DATA\\";
    vars_.pakpath = "C:\\TAMBO\\PAK\\";
    vars_.order = 'N';
    vars_.ltype = "TEXT";
    photos_[0].set[0] = photos_[0].set[5] = photos_[0].set[1] = photos_[0].file_written = true;
  }
  // Counts its own calls: the first 4000 answer false, and from the 4001st on the run is told to
  // stop.
  bool stop_requested() override { return ++commands_ > kCommandBudget; }
  void enter_block(int b) override {
    if (!table_.blocks[static_cast<size_t>(b)].title) std::abort();
  }
  // A mask of 0 fits anything; otherwise m1 needs bit 0x04 and m2 bit 0x01. So m1 = 6 with m2 = 0
  // fits, and m1 = 3 does not.
  bool masks_fit(uint8_t m1, uint8_t m2) override { return (m1 == 0 || (m1 & 0x04)) && (m2 == 0 || (m2 & 0x01)); }
  // The answer hangs on the length of the name alone, so an input takes the same path each time
  // and the disk is not touched.
  bool file_exists(std::string_view name) override { return name.size() % 2 == 0; }
  int copies() override { return 3; }
  void execute(const pak::Command& c, const run::RunPosition& at) override {
    std::string text = c.text;
    // The first character is the command's type and is kept out of the replacement, then put back
    // in front of the new text. The text must hold at least that one character.
    run::ReplaceAnswer a = run::replace_text(std::string_view(text).substr(1), run::kReplaceMax, vars_, photos_,
                                             at.block, at.command);
    if (a.fatal || a.text.size() > run::kReplaceMax - 2) std::abort();
    if (a.replaced) text = text.substr(0, 1) + a.text;
    Sample& s = sample();
    switch (text[0]) {
      case 'P': {
        page::PageImage image;
        image.clear();
        std::string fatal;
        // The page number is the raw byte after the P, not a digit: byte 3 means page 3, while the
        // character '3' means 51. The cast keeps bytes from 128 up from turning negative, and a
        // missing byte counts as 0.
        const int number = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 0;
        if (!page::map_page(image, page::page_map(number), s.def, s.env, fatal)) std::abort();
        const int last = page::page_last_row(image, page::page_map(number), (text.size() > 2 && text[2] == 3));
        for (int r = 1; r <= last; ++r) {
          std::string_view row = image.row_text(r);
          if (row.size() > static_cast<size_t>(page::kPrintCols)) std::abort();
          std::fwrite(row.data(), 1, row.size(), s.out);
          std::fputs("\r\n", s.out);
        }
        break;
      }
      case 'C':
        // Written by length, without the type letter and with no line end added; the other
        // commands below keep their letter and get a newline.
        std::fwrite(text.data() + 1, 1, text.size() - 1, s.out);
        break;
      default:
        std::fputs(text.c_str(), s.out);
        std::fputc('\n', s.out);
        break;
    }
  }

 private:
  const pak::BlockTable& table_;
  run::ReplaceVars vars_;
  run::PhotoPages photos_{};
  int commands_ = 0;
};

void run_loaded(pak::BlockTable& table, uint8_t order_byte) {
  static const char kOrders[] = {'N', 'I', 'A'};
  const int before = table.count();
  // The remainder picks the order: a first byte of 65 leaves 2, which is 'A'. Setting the order
  // may drop blocks but must not add any.
  const int n = run::set_pakorder(table, kOrders[order_byte % 3]);
  if (n < 0 || table.count() > before) std::abort();
  Sample& s = sample();
  // Each input writes over the output of the one before, so the file does not grow with the number
  // of inputs.
  std::rewind(s.out);
  // Host, position and loop state are made anew for each pass, so no stop count or loop carries
  // over into the next.
  for (int which : {run::kAllBlocks, 1, 2}) {
    FileHost host(table);
    run::RunPosition pos;
    run::LoopState loop;
    run::RunError err;
    run::RunEnd end = run::run_blocks(table, which, pos, loop, host, err);
    if (end == run::RunEnd::kError && (err.number < pak::kBadILine || err.number > pak::kBadJLine)) std::abort();
  }
  std::fflush(s.out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const pak::ModifierLimits limits{5, 3};

  pak::BlockTable table;
  pak::TextBytes src(bytes);
  const auto loaded = pak::load_blocks(src, "FUZZ.PAK", limits, table);
  const bool ok = loaded.ok();
  if (!ok && !loaded.why().failed()) std::abort();  // a failure always says why
  if (ok) {
    int n = table.count();
    for (int i = 0; i < n; ++i) {
      const pak::Block& b = table.blocks[static_cast<size_t>(i)];
      if (b.rep < 1 || b.command_count() > pak::kMaxCommands) std::abort();
    }
    // The order byte is also the first byte of the PAK text itself; an empty input that loads
    // takes order 0.
    run_loaded(table, size > 0 ? data[0] : 0);
  } else if (table.count() != 0) {
    // A failed load must leave no blocks behind, not even those read before the error.
    std::abort();
  }

  const std::vector<int16_t> ptypes = {1, 2, 3};
  // The header is read from a source of its own, because the load has already read from the first
  // one.
  pak::TextBytes src2(bytes);
  const auto header = pak::read_header(src2, "FUZZ.PAK", limits, ptypes);
  if (!header && !header.why().failed()) std::abort();
  // Three printer types are offered, so a header that reads names one of 1 to 3 or says that none
  // matched.
  if (header && header->printer != pak::kNoPrinterMatch && (header->printer < 1 || header->printer > 3)) std::abort();
  return 0;
}
