// The printer output channel: devices through DOS handles, files through
// streams opened for appending, the preview's memory; every failure fatal.
#include "print/output/printer_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/dos.h"
#include "platform/program_end.h"
#include "platform/session_env.h"
#include "print/console/message_box.h"
#include "print/job/print_job.h"
#include "print/pages/work_file.h"
#include "print/pak_run/pak_commands.h"
#include "print/pak_run/pak_replace.h"
#include "print/pak_run/pak_run.h"
#include "shared/keyboard.h"
#include "shared/report_file.h"
#include "shared/runtime.h"

namespace prt {

namespace {

constexpr const char* kDevices[] = {"CON", "PRN", "LPT1", "LPT2", "LPT3", "AUX", "COM1", "COM2"};

bool queuing_on(const run::PrintRun& r) { return scr::upper(r.job.st.queue_f) == 'N'; }
bool take_held(OutputChannel& o);
void close_output(run::PrintRun& r);

// An output put aside becomes the open one again.
void take_up(OutputChannel& o, const HeldOutput& h) {
  o.destination = h.destination;
  o.output_f = h.output_f;
  o.handle = h.handle;
  o.stream = h.stream;
  o.pages = h.pages;
  o.opened = h.opened;
  o.printer_open = true;
}

// The C library's number for a DOS error, for its error text.
int errno_for_dos(uint16_t e) {
  switch (e) {
    case dos::kFileNotFound:
    case dos::kPathNotFound: return ENOENT;
    case dos::kTooManyOpenFiles: return EMFILE;
    case dos::kAccessDenied:
    case dos::kCannotMake: return EACCES;
    case dos::kInvalidHandle: return EBADF;
    case dos::kInsufficientMemory: return ENOMEM;
    case dos::kInvalidDrive: return ENODEV;
    case dos::kWriteProtected: return EROFS;
    case dos::kDiskFull: return ENOSPC;
    case dos::kFileExists: return EEXIST;
    default: return EIO;
  }
}

// The mapping of a device as the user knows it.
std::string describe_mapping(const std::string& m) {
  if (m.empty()) return "not mapped to any printer or file";
  if (m.rfind("file:", 0) == 0) return "file " + m.substr(5);
  if (m.rfind("dev:", 0) == 0) return "device " + m.substr(4);
  if (m.rfind("pdf:", 0) == 0) return "PDF file " + m.substr(4);
  if (m.rfind("cups:", 0) == 0) return m.size() > 5 ? "CUPS queue " + m.substr(5) : "the default CUPS queue";
  if (m.rfind("cmd:", 0) == 0) {
    std::string cmd = m.substr(4);
    if (cmd.rfind("lp ", 0) == 0 || cmd == "lp") {
      size_t d = cmd.find("-d ");
      if (d == std::string::npos) return "the default CUPS queue";
      size_t b = d + 3, e = cmd.find(' ', b);
      return "CUPS queue " + cmd.substr(b, e == std::string::npos ? std::string::npos : e - b);
    }
    return "command " + cmd;
  }
  return m;
}

[[noreturn]] void fail(run::PrintRun& r, const char* what, int err, bool with_system_text = true) {
  std::string msg = what;
  if (with_system_text) {
    msg += ": ";
    msg += std::strerror(err);
  }
  if (r.out.destination.empty())
    msg += " - the printer definition names no destination";
  else
    msg += " - destination " + describe_destination(r.out.destination, r.out.output_f);
  for (char& c : msg)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  error_text(r.rt, msg);
}

}  // namespace

bool is_channel_device(std::string_view name) {
  for (const char* d : kDevices)
    if (scr::equal_no_case(name, d)) return true;
  return false;
}

std::string describe_destination(std::string_view name, char output_f) {
  if (output_f == 'M') return "print preview";
  if (output_f == 'H' || is_channel_device(name)) {
    std::string n(name);
    for (char& c : n) c = scr::upper(c);
    return "device " + n + " (" + describe_mapping(dos::device_mapping(name)) + ")";
  }
  std::string d = "file ";
  auto full = dos::full_path(name);
  d += full ? *full : std::string(name);
  if (auto host = dos::host_path(name, false)) d += " (" + *host + ")";
  return d;
}

void prtopen(run::PrintRun& r) {
  if (queuing_on(r)) return;
  OutputChannel& o = r.out;
  job::JobSettings& s = r.job.settings;
  if (s.auto_run && s.redirect_block != job::kNoRedirect) {
    const pak::Block& b = r.job.blocks.blocks[s.redirect_block % pak::kMaxBlocks];
    const std::string& text = b.commands[s.redirect_command % pak::kCommandSlots].text;
    std::string arg = text.empty() ? std::string() : text.substr(1);
    auto rep = run::replace(r, arg, kOutputNameMax);
    o.output_name = (rep ? *rep : arg).substr(0, kOutputNameMax);
    if (r.trace) warning_text(r.rt, "PAK TRACE output name >" + o.output_name);
  }
  o.destination = !o.output_name.empty() ? o.output_name : r.job.printer.driver;
  if (o.document && take_held(o)) return;
  o.pages = plat::PageCounter{};
  o.opened = ++o.opens;
  if (o.memory) {
    o.output_f = 'M';
    o.printer_open = true;
    return;
  }
  o.output_f = is_channel_device(o.destination) ? 'H' : 'S';
  if (o.output_f == 'H') {
    o.handle = dos::open(o.destination, 1);
    if (o.handle < 0) fail(r, "prtopen() open error", errno_for_dos(dos::last_error()));
  } else {
    errno = 0;
    o.stream = dos::fopen(o.destination, "ab");
    if (!o.stream) fail(r, "prtopen() fopen error", errno ? errno : errno_for_dos(dos::last_error()));
  }
  o.printer_open = true;
}

void prtclose(run::PrintRun& r) {
  if (queuing_on(r)) return;
  OutputChannel& o = r.out;
  if (!o.printer_open) return;  // nothing open: nothing to close
  o.printer_open = false;
  if (o.document) {
    // The document goes on: the output waits for the next open.
    o.held.push_back(HeldOutput{o.destination, o.output_f, o.handle, o.stream, o.pages, o.opened});
    o.handle = -1;
    o.stream = nullptr;
    return;
  }
  close_output(r);
}

namespace {

// The output is put aside by the document: the next open of the same
// destination takes it up again.
bool take_held(OutputChannel& o) {
  for (auto it = o.held.begin(); it != o.held.end(); ++it) {
    if (!scr::equal_no_case(it->destination, o.destination)) continue;
    take_up(o, *it);
    o.held.erase(it);
    return true;
  }
  return false;
}

// Where a destination's pages went, as the user knows it.
std::string where_printed(const OutputChannel& o) {
  if (o.output_f == 'H') {
    const std::string d = dos::device_destination(o.destination);
    if (!d.empty()) return d;
  }
  if (auto full = dos::full_path(o.destination)) return *full;
  return o.destination;
}

}  // namespace

namespace {

// The devices learn the report's name (the PDF's file name) and the
// title, the report and its client ("SMITH - Relocation Services").
void tell_devices(const run::PrintRun& r) {
  std::string base = r.job.report_base;
  if (const size_t cut = base.find_last_of("\\:"); cut != std::string::npos) base.erase(0, cut + 1);
  for (char& c : base) c = scr::upper(c);
  std::string client(wrk::value(r.report.def(), 0, 0));  // A. Subject: "Client:"
  while (!client.empty() && client.back() == ' ') client.pop_back();
  client.erase(0, std::min(client.size(), client.find_first_not_of(' ')));
  dos::set_print_job({base, client.empty() ? base : base + " - " + client});
}

}  // namespace

void begin_document(run::PrintRun& r) {
  OutputChannel& o = r.out;
  if (!o.memory) o.printed.clear();  // the preview leaves the last run's texts
  o.document = true;
  tell_devices(r);
}

std::string output_place(run::PrintRun& r, std::string_view destination) {
  tell_devices(r);
  OutputChannel where;
  where.destination = std::string(destination);
  where.output_f = is_channel_device(where.destination) ? 'H' : 'S';
  return where_printed(where);
}

void end_document(run::PrintRun& r) {
  OutputChannel& o = r.out;
  if (!o.document) return;
  o.document = false;
  std::vector<std::pair<int, std::string>> notes;  // in the order the run opened them
  auto note = [&] {
    if (o.output_f == 'M') return;
    const int n = o.pages.pages();
    notes.emplace_back(o.opened,
                       "Printed " + std::to_string(n) + (n == 1 ? " page to " : " pages to ") + where_printed(o));
  };
  const bool was_open = o.printer_open;
  if (was_open) {
    note();
    prtclose(r);
  }
  // The outputs put aside, each closed as the current one.
  while (!o.held.empty()) {
    take_up(o, o.held.front());
    o.held.erase(o.held.begin());
    note();
    prtclose(r);
  }
  if (o.memory) return;
  std::sort(notes.begin(), notes.end());
  std::vector<std::string> printed;
  for (auto& n : notes) printed.push_back(std::move(n.second));
  // Printing from the shell: the loader says it on its standard output.
  if (const char* file = std::getenv(plat::env::kPrintedFile); file && *file && !printed.empty()) {
    if (plat::Stream f{std::fopen(file, "a")})
      for (const std::string& p : printed) std::fprintf(f.get(), "%s\n", p.c_str());
  }
  o.printed = std::move(printed);
}

std::string printed_text(const OutputChannel& out) {
  std::string t;
  for (const std::string& p : out.printed) t += (t.empty() ? "" : "; ") + p;
  return t;
}

namespace {

// Closes the open output for good; a failure is fatal.
void close_output(run::PrintRun& r) {
  OutputChannel& o = r.out;
  switch (o.output_f) {
    case 'H': {
      int h = o.handle;
      o.handle = -1;
      if (dos::close(h) != 0) fail(r, "prtclose() close error", errno_for_dos(dos::last_error()));
      break;
    }
    case 'S': {
      plat::Stream f(std::exchange(o.stream, nullptr));
      errno = 0;
      const bool closed = f.close();
      plat::end_if_held();
      if (!closed) fail(r, "prtclose() fclose error", errno ? errno : EIO);
      break;
    }
    case 'M':
      break;
    default:
      fail(r, "prtclose() bad output_f", 0, false);
  }
}

// Writes through the open channel; a failed write is fatal.
void write_bytes(run::PrintRun& r, const char* p, size_t n, const char* handle_msg, const char* stream_msg,
                 bool ctrl_z_check) {
  OutputChannel& o = r.out;
  if (!o.printer_open) return;  // nothing is written before an open or after a close
  size_t written = n;
  switch (o.output_f) {
    case 'M':
      o.memory->append(p, n);
      break;
    case 'H': {
      if (n == 0) break;
      long w = dos::write(o.handle, p, n);
      if (w < 0) fail(r, handle_msg, errno_for_dos(dos::last_error()));
      written = static_cast<size_t>(w);
      break;
    }
    case 'S':
      errno = 0;
      written = std::fwrite(p, 1, n, o.stream);
      plat::end_if_held();  // "Quit" at a critical error inside the write
      if (std::ferror(o.stream)) fail(r, stream_msg, errno ? errno : EIO);
      break;
    default:
      return;
  }
  if (o.output_f != 'M') o.pages.add(std::string_view(p, written));
  if (ctrl_z_check && written < n && r.trace && std::memchr(p, 26, n))
    warning_text(r.rt, "prt_fwrite() write error due to CTRL-Z in data");
}

}  // namespace

void prtstr(run::PrintRun& r, std::string_view text) {
  write_bytes(r, text.data(), text.size(), "prtstr() write error", "prtstr() fputs write error", false);
}

void prt_fwrite(run::PrintRun& r, const void* buffer, size_t count) {
  write_bytes(r, static_cast<const char*>(buffer), count, "prt_fwrite() write error",
              "prt_fwrite() fwrite write error", true);
}

void prtchr(run::PrintRun& r, char c) {
  write_bytes(r, &c, 1, "prtchr() write error", "prtchr() fputc write error", false);
}

void begin_run(run::PrintRun& r) {
  if (queuing_on(r)) return;
  // A run resumed after a hand-over (a "J" stateline) is the same job on a
  // printer that was set up before the hand-over: only a fresh run, from the
  // menu, the shell or a queue pass, sends the begin command.
  const job::JobSettings& s = r.job.settings;
  if (s.auto_run && !s.stateline.empty() && scr::upper(s.stateline[0]) == 'J') return;
  run::docommand(r, r.job.printer.begin_command());
}

void end_run(run::PrintRun& r) {
  if (queuing_on(r)) return;
  run::docommand(r, r.job.printer.end_command());
}

}  // namespace prt
