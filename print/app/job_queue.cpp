// The queue pass of VANTEX.
#include "print/app/job_queue.h"

#include <cstdio>

#include "platform/dos.h"
#include "print/app/vantex_startup.h"
#include "shared/runtime.h"

namespace vtx {

bool is_queue_path(std::string_view dos_path) {
  return !dos_path.empty() && (dos_path.back() == 'Q' || dos_path.back() == 'q');
}

bool read_queue_line(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  while (static_cast<int>(line.size()) < kQueueLineBuffer - 1 && (c = std::fgetc(f)) != EOF) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

std::string queue_line_name(std::string_view line) {
  // Only a real line end is dropped: a last line without one keeps its last
  // character, and so does a piece of an over-long line.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

namespace {

bool marked(const std::string& line) { return !line.empty() && (static_cast<uint8_t>(line[0]) & kDoneMark); }

// A line holding nothing but its line end names no report, and its first
// byte is the line end itself, which a mark would destroy.
bool empty_line(const std::string& line) { return line.empty() || line[0] == '\n' || line[0] == '\r'; }

// Writes the first byte of the line at pos with the mark set or cleared,
// then reads the line again so that the position is behind it.
bool rewrite_first_byte(std::FILE* f, long pos, std::string& line, bool mark) {
  uint8_t b = static_cast<uint8_t>(line[0]);
  b = mark ? static_cast<uint8_t>(b | kDoneMark) : static_cast<uint8_t>(b & ~kDoneMark);
  if (std::fseek(f, pos, SEEK_SET) != 0) return false;
  if (std::fputc(b, f) == EOF) return false;
  if (std::fseek(f, pos, SEEK_SET) != 0) return false;
  return read_queue_line(f, line);
}

}  // namespace

void queue_pass_over(std::FILE* f, const std::function<void(const std::string& name)>& job) {
  std::string line;
  bool seek_ok = true;
  for (;;) {
    long pos = std::ftell(f);
    if (!read_queue_line(f, line)) break;
    if (marked(line) || empty_line(line)) continue;
    job(queue_line_name(line));
    if (!rewrite_first_byte(f, pos, line, true)) {
      seek_ok = false;
      break;
    }
  }
  if (!seek_ok) return;
  if (std::fseek(f, 0, SEEK_SET) != 0) return;
  for (;;) {
    long pos = std::ftell(f);
    if (!read_queue_line(f, line)) break;
    if (empty_line(line) || !marked(line)) continue;
    if (!rewrite_first_byte(f, pos, line, false)) break;
  }
  std::fflush(f);
}

void queue_pass(Vantex& v, const std::string& dos_path) {
  // Binary update mode: the marks are written at exact byte positions.
  plat::Stream file(dos::fopen(dos_path, "r+b"));
  std::FILE* f = file.get();
  if (!f) return;
  v.queue_name = dos_path;
  // A hand-over restarts the pass by the name it was given.
  v.print.queue_name = v.args.size() > 1 ? v.args[1] : dos_path;
  // Each PAK script and the printer definitions are read once for the pass.
  pak::FileCache files;
  struct PassFiles {
    job::PrintJob& job;
    ~PassFiles() { job.files = nullptr; }
  } pass_files{v.job};
  v.job.files = &files;
  queue_pass_over(f, [&](const std::string& name) {
    v.job.report_name = name;
    v.job.from_queue = true;
    std::string path = v.rt.report_path(name);
    if (job::prepare_report(v.rt, v.report, v.job, path) &&
        job::make_print_work_file(v.rt, v.def, v.job)) {
      job::set_up_job(v.rt, v.job);
      auto default_stateline = [&] {
        return std::string(v.job.item_c_available ? job::kQueueStatelineC : job::kQueueStatelineA);
      };
      if (v.args.size() == 2) v.args.push_back(default_stateline());
      if (v.run_job) v.run_job(v);
      v.args.resize(3);
      v.args[2] = default_stateline();
      job::end_job(v.job);
    }
    job::delete_print_work_file(v.rt, name);
  });
  file.reset();
  v.job.from_queue = false;
  v.queue_name.clear();
  v.print.queue_name.clear();
}

}  // namespace vtx
