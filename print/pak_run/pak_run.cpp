// Running a PAK: the block and command loop, labels, tests, loops and the
// page order; the program's host around it.
#include "print/pak_run/pak_run.h"

#include "platform/text_case.h"

#include <cstring>

#include "platform/dos.h"
#include "print/console/message_box.h"
#include "print/job/print_job.h"
#include "print/output/printer_output.h"
#include "print/pak_run/pak_commands.h"
#include "print/pak_run/pak_replace.h"
#include "print/stateline/stateline_job.h"
#include "shared/keyboard.h"
#include "shared/report_file.h"
#include "shared/runtime.h"

namespace run {

namespace {

constexpr char kDel = 0x7F;

bool has_title(const pak::BlockTable& t, int b) { return b >= 0 && b < pak::kMaxBlocks && t.blocks[static_cast<size_t>(b)].title.has_value(); }

// Null for a slot outside the table as well as an empty one, so a caller holding a command may
// read text[0] without a test.
const pak::Command* command_at(const pak::BlockTable& t, int b, int c) {
  if (b < 0 || b >= pak::kMaxBlocks || c < 0 || c >= pak::kCommandSlots) return nullptr;
  const pak::Command& cmd = t.blocks[static_cast<size_t>(b)].commands[static_cast<size_t>(c)];
  return cmd.text.empty() ? nullptr : &cmd;
}

}  // namespace

// Even an empty text gives one field, and two separators in a row give an empty field between
// them.
std::vector<std::string> split_fields(std::string_view text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == kDel)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Fields are the wish Y or N, the file name, which run_blocks() has tested already, and the label.
// Any other wish, small letters included, jumps whether the file exists or not.
Jump i_line(std::string_view text, bool file_exists, std::string& label) {
  auto f = split_fields(text);
  if (f.size() < 3) return Jump::kBad;
  label = f[2];
  const char c = f[0].empty() ? '\0' : f[0][0];
  if (c == 'Y') return file_exists ? Jump::kJump : Jump::kNoJump;
  if (c == 'N') return file_exists ? Jump::kNoJump : Jump::kJump;
  return Jump::kJump;
}

Jump j_line(std::string_view text, std::string& label) {
  std::string t(text);
  if (split_fields(t).size() < 5) return Jump::kBad;
  // An N in front makes the comparison ignore case by raising the whole line. The label is raised
  // too, which changes nothing because find_label() ignores case.
  if (!t.empty() && t[0] == 'N')
    for (char& c : t) c = scr::upper(c);
  auto f = split_fields(t);
  const std::string& op = f[2];
  // The left field sets the length, so it matches as a prefix: AB == ABC holds, ABC == AB does
  // not. With an empty left field the right one sets it, so an empty left equals only an empty
  // right.
  size_t len = !f[1].empty() ? f[1].size() : f[3].size();
  bool equal = std::strncmp(f[1].c_str(), f[3].c_str(), len) == 0;
  label = f[4];
  if (op.rfind("==", 0) == 0) return equal ? Jump::kJump : Jump::kNoJump;
  if (op.rfind("!=", 0) == 0) return equal ? Jump::kNoJump : Jump::kJump;
  return Jump::kBad;
}

bool find_label(const pak::BlockTable& table, std::string_view label, RunPosition& pos) {
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  // The search covers the table from its start, so jumps can go backwards and into other blocks,
  // and the first of several equal labels wins.
  for (int b = 0; b < pak::kMaxBlocks; ++b)
    for (int c = 0; c < pak::kCommandSlots; ++c) {
      const pak::Command* cmd = command_at(table, b, c);
      if (!cmd) break;
      if (cmd->text[0] == ':' && scr::equal_no_case(std::string_view(cmd->text).substr(1), label)) {
        pos.block = static_cast<int16_t>(b);
        pos.command = static_cast<int16_t>(c);
        return true;
      }
    }
  return false;
}

int set_pakorder(pak::BlockTable& table, char order) {
  auto& blocks = table.blocks;
  switch (scr::upper(order)) {
    case 'N':
      return table.count();
    case 'I': {
      int n = 0;
      while (n < pak::kMaxBlocks && blocks[static_cast<size_t>(n)].rep != 0) ++n;
      for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(blocks[static_cast<size_t>(i)], blocks[static_cast<size_t>(j)]);
      return n;
    }
    case 'A': {
      const int n = table.count();
      // Place i receives the block whose ord is i + 1. With ord 2 3 1 the first swap gives 1 3 2
      // and the second 1 2 3.
      for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
          if (blocks[static_cast<size_t>(j)].ord == i + 1) {
            std::swap(blocks[static_cast<size_t>(i)], blocks[static_cast<size_t>(j)]);
            break;
          }
      // Clearing has to follow the sorting: by then, blocks numbered without gaps stand in front
      // and those with ord 0 behind them. Ord 0 1 2 has become 1 2 0, and the last is emptied.
      for (int i = 0; i < n; ++i)
        if (blocks[static_cast<size_t>(i)].ord == 0) blocks[static_cast<size_t>(i)] = pak::Block{};
      return table.count();
    }
    default:
      return -1;
  }
}

// A small state machine: kNextBlock enters a block, kRepeat starts each of its passes,
// kNextCommand runs one command and stays the step until an empty slot ends the pass. pos and loop
// belong to the caller, so a run that was handed over can be taken up again from them.
RunEnd run_blocks(const pak::BlockTable& table, int which, RunPosition& pos, LoopState& loop, PakHost& host,
                  RunError& error, bool resume) {
  const bool all = which == kAllBlocks || which == kLoadAndRunAll;
  enum class Step { kNextBlock, kRepeat, kNextCommand } step = Step::kNextBlock;
  // pos names the command that handed over; the step counts pos.command up first, so the run goes
  // on behind it.
  if (resume) {
    step = Step::kNextCommand;
  } else {
    loop.loop_done = false;
    loop.loop_count = 0;
    // One block early, since kNextBlock counts up first: which 3 gives 1, then index 2, the third
    // block.
    pos.block = static_cast<int16_t>(all ? -1 : which - 2);
  }
  auto jump = [&](const std::string& label) {
    RunPosition to;
    if (!find_label(table, label, to)) {
      error = {pak::kLabelMissing, pos};
      return false;
    }
    pos.block = to.block;
    // One before the label, as the next step counts up and lands on the label line itself, which
    // does nothing. A label in slot 0 gives -1.
    pos.command = static_cast<int16_t>(to.command - 1);
    return true;
  };
  for (;;) {
    switch (step) {
      case Step::kNextBlock:
        ++pos.block;
        if (!has_title(table, pos.block)) return RunEnd::kDone;
        loop.repeats_left = table.blocks[static_cast<size_t>(pos.block)].rep;
        host.enter_block(pos.block);
        step = Step::kRepeat;
        break;
      case Step::kRepeat:
        // Tests before counting down: rep 2 runs with 2 and 1 and ends at 0, and the -1 left
        // behind is set back to 0. A block with rep 0 is entered but runs no command.
        if (loop.repeats_left-- <= 0) {
          loop.repeats_left = 0;
          if (!all) return RunEnd::kDone;
          step = Step::kNextBlock;
          break;
        }
        pos.command = -1;
        step = Step::kNextCommand;
        break;
      case Step::kNextCommand: {
        ++pos.command;
        const pak::Command* cmd = command_at(table, pos.block, pos.command);
        if (!cmd) {
          step = Step::kRepeat;
          break;
        }
        loop.entry_block = pos.block;
        if (host.stop_requested()) return RunEnd::kStopped;
        if (!host.masks_fit(cmd->mask1, cmd->mask2)) break;
        host.before(*cmd, pos);
        std::string_view arg = std::string_view(cmd->text).substr(1);
        std::optional<std::string> text;
        if (cmd->text[0] == 'I' || cmd->text[0] == 'J') {
          text = host.replaced(*cmd, pos);
          if (text) arg = *text;
        }
        std::string label;
        switch (cmd->text[0]) {
          case ':':
            break;
          case 'G':
            if (!jump(std::string(arg))) return RunEnd::kError;
            break;
          case 'I': {
            auto f = split_fields(arg);
            bool exists = f.size() >= 3 && host.file_exists(f[1]);
            Jump j = i_line(arg, exists, label);
            if (j == Jump::kBad) {
              error = {pak::kBadILine, pos};
              return RunEnd::kError;
            }
            if (j == Jump::kJump && !jump(label)) return RunEnd::kError;
            break;
          }
          case 'J': {
            Jump j = j_line(arg, label);
            if (j == Jump::kBad) {
              error = {pak::kBadJLine, pos};
              return RunEnd::kError;
            }
            if (j == Jump::kJump && !jump(label)) return RunEnd::kError;
            break;
          }
          case 'L':
            // A count of 0 means that no loop is under way, and the copies are loaded. With 3
            // copies the first two L lines leave 2 and 1 and jump back, the third leaves 0 and
            // goes on, so the lines between run three times and the counter is ready for another
            // loop.
            if (loop.loop_count == 0) loop.loop_count = static_cast<int16_t>(host.copies());
            if (--loop.loop_count <= 0) loop.loop_done = true;
            if (loop.loop_done) {
              loop.loop_done = false;
            } else if (!jump(std::string(arg))) {
              return RunEnd::kError;
            }
            break;
          default:
            host.execute(*cmd, pos);
            break;
        }
        // A jump out of the block gives up its remaining repeats: the target block runs from the
        // label to its end once, and then the run goes on with the block after it, or ends when a
        // single block was asked for.
        if (pos.block != loop.entry_block) {
          loop.repeats_left = 0;
          host.enter_block(pos.block);
        }
        break;
      }
    }
  }
}

// --- shell -------------------------------------------------------------------

namespace {

bool queuing_on(const PrintRun& r) { return scr::upper(r.job.st.queue_f) == 'N'; }

const prt::PrinterConfig& current_config(const PrintRun& r) {
  int n = r.job.settings.current_printer;
  if (n < 1 || n > prt::kConfigEntries) n = 1;
  return r.job.tables.pconfig[static_cast<size_t>(n)];
}

// Bit n of the mask admits code n and mask 0 admits all: mask 5 fits codes 0 and 2 but not 1.
// Codes outside 0 to 7 fit mask 0 alone.
bool mask_fits(uint8_t mask, int code) { return mask == 0 || (code >= 0 && code < 8 && (mask >> code) & 1); }

class ProgramHost final : public PakHost {
 public:
  ProgramHost(PrintRun& r, LoopState& loop, bool show, int row, int col)
      : r_(r), loop_(loop), show_(show), row_(row), col_(col) {}

  bool stop_requested() override { return stop_key_check(r_) != 0; }

  void enter_block(int block) override {
    config_ok(r_, block);
    if (!show_) return;
    const pak::Block& b = r_.job.blocks.blocks[static_cast<size_t>(block)];
    int right = 75 - col_;
    if (right >= col_) r_.rt.screen.clear_rect(11, row_, col_, row_, right);
    r_.rt.screen.put_text_cut(row_, col_, b.title.value_or(""), 1, 79 - col_);
  }

  bool masks_fit(uint8_t mask1, uint8_t mask2) override {
    const prt::PrinterConfig& c = current_config(r_);
    return mask_fits(mask1, c.kind) && mask_fits(mask2, c.feed);
  }

  bool file_exists(std::string_view name) override {
    uint8_t attr = 0;
    return dos::get_attributes(name, attr) == 0;
  }

  int copies() override { return r_.copies_key - '0'; }

  // In a preview: a W line of the sheet printer (SHEETS.EXE) runs, and the K
  // line that deletes the file it wrote (its last word).
  bool preview_sheet(char type, const std::string& text) {
    std::string_view arg = std::string_view(text).substr(1);
    while (!arg.empty() && arg.front() == ' ') arg.remove_prefix(1);
    while (!arg.empty() && arg.back() == ' ') arg.remove_suffix(1);
    if (type == 'K') {
      // A K line passes once, and for the very file the W line named; the name is then forgotten,
      // so later K lines delete nothing until another sheet is made.
      if (preview_sheet_.empty() || !plat::equal_no_case(arg, preview_sheet_)) return false;
      preview_sheet_.clear();
      return true;
    }
    const std::string_view program = arg.substr(0, arg.find(' '));
    const size_t leaf = program.find_last_of("\\:/");
    if (!plat::equal_no_case(program.substr(leaf == std::string_view::npos ? 0 : leaf + 1), "SHEETS.EXE")) return false;
    preview_sheet_ = std::string(arg.substr(arg.find_last_of(' ') + 1));
    return true;
  }

  void before(const pak::Command& cmd, const RunPosition& at) override {
    r_.pos = at;
    if (r_.trace) {
      char head[40];
      std::snprintf(head, sizeof head, "PAK TRACE %d %d >", at.block, at.command);
      prt::warning_text(r_.rt, head + cmd.text);
    }
  }

  std::optional<std::string> replaced(const pak::Command& cmd, const RunPosition& at) override {
    r_.pos = at;
    auto rep = replace(r_, std::string_view(cmd.text).substr(1), kReplaceMax);
    if (rep && r_.trace) prt::warning_text(r_.rt, "--REPLACED >" + *rep);
    return rep;
  }

  void execute(const pak::Command& cmd, const RunPosition& at) override {
    r_.pos = at;
    const char type = cmd.text[0];
    // A print preview runs what prints and nothing else: no file is written
    // or deleted, no program started, no question asked; but the sheet
    // printer makes its sheet for the B line after it, and the K line
    // deletes that file again.
    if (r_.out.memory && type != 'B' && type != 'C' && type != 'P' && type != 'W' && type != 'K') return;
    std::string text = cmd.text;
    // A, C, P and X are passed on as written. For P this matters because its bytes are numbers,
    // and 38 is the code of the ampersand.
    if (std::strchr("BDEIJKORSWZ{", type)) {
      if (auto rep = replace(r_, std::string_view(cmd.text).substr(1), kReplaceMax)) {
        text = std::string(1, type) + *rep;
        if (r_.trace) prt::warning_text(r_.rt, "--REPLACED >" + text.substr(1));
      }
    }
    if (r_.out.memory && (type == 'W' || type == 'K') && !preview_sheet(type, text)) return;
    switch (type) {
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'K': case 'S': case 'X': case '{':
        docommand(r_, text);
        break;
      case 'O': case 'R': case 'W': case 'Z':
        // docommand() may end the program for a hand-over and not return, so the loop state is
        // saved before the call; propak() loads it again when the restart comes with J.
        r_.saved_loop = loop_;
        docommand(r_, text);
        break;
      case 'P': {
        const int page_number = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 0;
        page::mappage(r_, page_number);
        r_.option_byte = text.size() > 2 ? static_cast<uint8_t>(text[2]) : 0;
        page::print_page(r_);
        r_.option_byte = 0;
        break;
      }
      default:
        pak::pak_errmsg(r_.rt, pak::kWrongRunType, at.block, at.command, r_.pak_file);
    }
  }

 private:
  PrintRun& r_;
  LoopState& loop_;
  bool show_;
  int row_, col_;
  std::string preview_sheet_;  // the sheet file a preview's W line wrote
};

// Runs the queue PAK in place of the report's own. The stateline has to be built before the save,
// which stores the report with it. Without a queue PAK it warns and returns before the report is
// touched.
void run_queue_script(PrintRun& r, int row, int col) {
  // The report is printed later from its first command: the run state of a
  // fresh run goes into its stateline.
  r.saved_loop = {0, 0, 1, 0};
  const std::string qpath = pak::pak_path(r.rt, kQueuePak);
  auto header = pak::read_pak_header(r.rt, qpath, r.job.tables.modifier_limits(), r.job.tables.config_ptypes(),
                                     r.job.files);
  if (!header) {
    prt::warning_text(r.rt, "Q PAK not found ......... will continue");
    return;
  }
  // Keeps the propak() call below from coming back here, as queuing is still on.
  r.queue_running = true;
  r.report.stateline = build_stateline(r, 'Q');
  const std::string path = r.rt.report_path(r.job.report_name);
  while (r.report.save(path, r.rt) == rpt::kSaveFailed)
    if (!sys::write_error_prompt(r.rt, path)) break;
  propak(r, qpath, kLoadAndRunAll, true, row, col);
  r.queue_running = false;
}

}  // namespace

int loadpak(PrintRun& r, const std::string& pak_path) {
  r.pak_file = pak_path;
  pak::load_pak(r.rt, pak_path, r.job.tables.modifier_limits(), r.job.blocks, r.job.files);
  return set_pakorder(r);
}

int set_pakorder(PrintRun& r) {
  int n = set_pakorder(r.job.blocks, r.job.st.order_f);
  if (n < 0) prt::error_text(r.rt, "set_pakorder()");
  return n;
}

void free_blocks(PrintRun& r, int block) {
  if (block < 0)
    r.job.blocks.clear();
  else if (block < pak::kMaxBlocks)
    r.job.blocks.blocks[static_cast<size_t>(block)] = pak::Block{};
}

// Switches to the printer that the block asks for by its draft or final type. When none is found,
// the current printer stays without a message.
void config_ok(PrintRun& r, int block) {
  job::JobSettings& s = r.job.settings;
  if (!s.config_check || block < 0 || block >= pak::kMaxBlocks) return;
  const pak::Block& b = r.job.blocks.blocks[static_cast<size_t>(block)];
  int ptype;
  switch (scr::upper(r.job.st.stage_f)) {
    case 'D': ptype = b.draft_ptype; break;
    case 'F': ptype = b.final_ptype; break;
    default: prt::error_text(r.rt, "config_ok()");
  }
  if (current_config(r).ptype == ptype) return;
  const int n = r.job.tables.find_ptype(ptype);
  if (n == 0) return;
  const bool was_open = r.out.printer_open;
  // An open printer is finished and closed before load_config_printer() replaces r.job.printer,
  // and opened again with the new one; a closed printer stays closed.
  if (was_open) {
    prt::end_run(r);
    prt::prtclose(r);
  }
  s.current_printer = n;
  prt::load_config_printer(r.rt, r.job.tables, n, r.job.printer, r.job.files);
  if (was_open) {
    prt::prtopen(r);
    prt::begin_run(r);
  }
  if (r.menu) {
    r.menu->status_line();
    r.menu->printer_list();
  }
}

int propak(PrintRun& r, const std::string& pak_path, int which, bool show_titles, int row, int col) {
  if (which != kAllBlocks && which <= 0) loadpak(r, pak_path);
  if (which == kLoadOnly) return 0;
  if (queuing_on(r) && !r.queue_running) {
    run_queue_script(r, row, col);
    // The queue PAK took the place of the loaded blocks, so the report's own PAK is read back. The
    // report itself is not printed in this call.
    loadpak(r, pak_path);
    return 0;
  }
  bool resume = false;
  LoopState loop;
  // The first run of an automatic run takes its settings and run state from
  // the stateline once more; the run goes on by its function letter.
  if (r.job.settings.auto_run) {
    get_stateline_data(r);
    r.job.settings.auto_run = false;
    r.resume_function = r.job.settings.stateline[0];
  }
  if (r.resume_function) {
    const char f = r.resume_function;
    // Used up at once, so the next run in this program starts afresh. J alone continues a run; C,
    // F and Q start from the beginning, and any other letter runs nothing.
    r.resume_function = 0;
    if (f == 'J') {
      resume = true;
      loop = r.saved_loop;
    } else if (f != 'C' && f != 'F' && f != 'Q') {
      char buf[64];
      std::snprintf(buf, sizeof buf, "Bad function in stateline[0] ascii(%d)", static_cast<uint8_t>(f));
      prt::warning_text(r.rt, buf);
      return 0;
    }
  }
  ProgramHost host(r, loop, show_titles, row, col);
  RunError err;
  // A stopped run needs no handling here, because r.stop carries it to doprint().
  if (run_blocks(r.job.blocks, which, r.pos, loop, host, err, resume) == RunEnd::kError)
    pak::pak_errmsg(r.rt, err.number, err.at.block, err.at.command, r.pak_file);
  return 0;
}

int doprint(PrintRun& r, int row, int col, const std::string& pak_path, int which) {
  if (which != kAllBlocks && which <= 0) prt::error_text(r.rt, "doprint() arg4");
  r.pos = {};
  scr::Screen& sc = r.rt.screen;
  if (queuing_on(r)) {
    sc.clear_rect(11, row, col, row, 78);
    sc.put_text(row, col, "Queuing being processed", 8);
    r.rt.kb.timed_wait(1);
  }
  sc.clear_rect(11, row, col, row, 78);
  sc.put_text(row, col, "Executing ", 1);
  sc.put_text_cut(row, col + 10, pak_path, 1, 79 - col - 10);
  sc.set_cursor(row, col + 10);
  int answer = propak(r, pak_path, which, true, row, col);
  if (r.stop) {
    // Cleared so that the next print does not end at its first command.
    r.stop = false;
    return kStopped;
  }
  sc.clear_rect(11, row, col, row, 78);
  return queuing_on(r) ? kStopped : answer;
}

}  // namespace run
