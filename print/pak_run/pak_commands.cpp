// The command interpreter and the stop key check.
#include "print/pak_run/pak_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"
#include "print/console/message_box.h"
#include "print/job/print_job.h"
#include "print/output/printer_output.h"
#include "print/pages/page_map.h"
#include "print/pak_run/pak_replace.h"
#include "print/pak_run/pak_run.h"
#include "print/stateline/stateline_job.h"
#include "shared/keyboard.h"
#include "shared/loader_block.h"
#include "shared/runtime.h"

namespace run {

namespace {

constexpr size_t kCopyBlock = 4096;
constexpr int kCharCheckEvery = 500;

bool has_option(std::string_view arg, char letter) {
  for (size_t i = 0; i + 1 < arg.size(); ++i)
    if (arg[i] == '/' && scr::upper(arg[i + 1]) == letter) return true;
  return false;
}

void closefile(PrintRun& r, plat::Stream& f, std::string_view name) {
  if (!f.close()) prt::warning_text(r.rt, "closefile() error [" + std::string(name) + "]\n");
}

// "B": the file to the printer output.
int bcopy(PrintRun& r, std::string_view arg) {
  std::string name(arg.substr(0, arg.find('/')));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  plat::Stream file(dos::fopen(name, "rb"));
  std::FILE* in = file.get();
  if (!in) {
    prt::warning_text(r.rt, "bcopy(" + name + ") Input file not found");
    return 1;
  }
  const bool stop_z = has_option(arg, 'T'), lf_cr = has_option(arg, 'R'), cr_lf = has_option(arg, 'L');
  if (!stop_z && !lf_cr && !cr_lf) {
    // Block copy. Device writes are untranslated here already: /Z needs no mode switch.
    std::string buf(kCopyBlock, '\0');
    for (;;) {
      size_t n = std::fread(buf.data(), 1, buf.size(), in);
      if (n == 0) break;
      if (stop_key_check(r)) break;
      prt::prt_fwrite(r, buf.data(), n);
    }
  } else {
    int count = 0;
    for (int c; (c = std::fgetc(in)) != EOF;) {
      if (stop_z && c == 26) break;
      if (lf_cr && c == 13) prt::prtchr(r, 10);
      if (cr_lf && c == 10) prt::prtchr(r, 13);
      prt::prtchr(r, static_cast<char>(c));
      if (++count % kCharCheckEvery == 0 && stop_key_check(r)) break;
    }
  }
  closefile(r, file, arg);
  return 0;
}

// "D": output redirection.
void redirect(PrintRun& r, std::string_view arg) {
  job::JobSettings& s = r.job.settings;
  if (r.out.output_name.empty()) prt::end_run(r);
  prt::prtclose(r);
  if (!arg.empty()) {
    auto rep = replace(r, arg, prt::kOutputNameMax);
    r.out.output_name = (rep ? *rep : std::string(arg)).substr(0, prt::kOutputNameMax);
  } else {
    r.out.output_name.clear();
  }
  s.redirect_name = r.out.output_name;
  s.redirect_block = static_cast<uint8_t>(r.pos.block);
  s.redirect_command = static_cast<uint8_t>(r.pos.command);
  prt::prtopen(r);
  if (r.out.output_name.empty()) prt::begin_run(r);
  if (r.menu) r.menu->top_line();
}

// "E": a line appended to a file.
void append_line(PrintRun& r, std::string_view arg) {
  size_t blank = arg.find(' ');
  std::string name(arg.substr(0, blank));
  std::string text = blank == std::string_view::npos ? std::string() : std::string(arg.substr(blank + 1));
  plat::Stream f(dos::fopen(name, "a"));
  if (!f) {
    prt::warning_text(r.rt, "docommand() open error [" + name + "]");
    return;
  }
  std::fputs(text.c_str(), f.get());
  std::fputc('\n', f.get());
  closefile(r, f, arg);
}

std::string system_text(int err) {
  std::string t = std::strerror(err);
  for (char& c : t)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Back to the saved drive and directory after a DOS command or a child.
void restore_dir(PrintRun& r, const std::string& saved) {
  prt::prtopen(r);
  if (saved.empty()) return;
  dos::set_current_drive(saved[0]);
  if (dos::chdir(saved) != 0) prt::warning_text(r.rt, "docommand() chdir()");
}

std::string save_dir(PrintRun& r) {
  std::string d = dos::getcwd();
  if (d.empty()) prt::warning_text(r.rt, "docommand() getcwd()");
  return d;
}

// "S": a DOS command through the command interpreter.
void dos_command(PrintRun& r, std::string_view arg) {
  std::string saved = save_dir(r);
  prt::prtclose(r);
  uint16_t rc = dos::run_command_interpreter(arg);
  if ((rc & 0xFF00) == 0xFF00) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "system(): %s [b %d c %d]", system_text(ENOENT).c_str(), r.pos.block,
                  r.pos.command);
    prt::warning_text(r.rt, buf);
  }
  restore_dir(r, saved);
}

// "W" and "Z" with spawning on: the program as a child process.
void child(PrintRun& r, char type, std::string_view arg) {
  prt::prtclose(r);
  size_t b = 0;
  while (b < arg.size() && arg[b] == ' ') ++b;
  size_t e = arg.find(' ', b);
  std::string program(arg.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
  std::string tail = e == std::string_view::npos ? std::string() : std::string(arg.substr(e + 1));
  std::string saved = save_dir(r);
  uint16_t result = dos::exec(program, tail);
  char buf[200];
  if (r.trace) {
    std::snprintf(buf, sizeof buf, "PAK TRACE spawn() = 0x%04X up=exit low=spawn", result);
    prt::warning_text(r.rt, buf);
  }
  if ((result >> 8) == 0xFF) {
    r.stop = true;
    const int code = result & 0xFF;
    if (code == dos::kFileNotFound)
      std::snprintf(buf, sizeof buf, "spawn() File not found: %s", program.c_str());
    else if (code == dos::kInsufficientMemory)
      std::snprintf(buf, sizeof buf, "spawn() Insufficient memory: %s", program.c_str());
    else
      std::snprintf(buf, sizeof buf, "spawn() error 0x%X: %s", code, program.c_str());
    prt::warning_text(r.rt, buf);
  } else if (type == 'Z') {
    if ((result >> 8) != 0) {
      r.stop = true;
      std::snprintf(buf, sizeof buf, "spawn() CTRL-C or hard error 0x%X: %s", result, program.c_str());
      prt::warning_text(r.rt, buf);
    } else if ((result & 0xFF) != 0) {
      r.stop = true;
    }
  }
  restore_dir(r, saved);
}

// The first word of a command line (leading blanks skipped).
std::string program_word(std::string_view arg) {
  size_t b = 0;
  while (b < arg.size() && arg[b] == ' ') ++b;
  size_t e = arg.find(' ', b);
  return std::string(arg.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}

// A command line for a slot with room left: as it is when it fits, else
// with its program named without its folder when the loader finds the same
// program that way (the stateline leaves little room in the slot).
std::string shorter_command(const std::string& line, const std::string& search_dir, size_t room) {
  if (line.size() <= room) return line;
  const std::string program = program_word(line);
  const size_t leaf_at = program.find_last_of("\\:");
  if (leaf_at == std::string::npos) return line;
  const std::string leaf = program.substr(leaf_at + 1);
  const auto full = dos::find_program(program, search_dir), bare = dos::find_program(leaf, search_dir);
  if (!full || !bare || *full != *bare) return line;
  return leaf + line.substr(line.find(program) + program.size());
}

// "O", "R", and "W"/"Z" with spawning off: the print program ends so that
// the loader runs the program, and the loader starts it again afterwards
// with a "J" stateline that continues after this command.
void hand_over(PrintRun& r, std::string_view arg) {
  // A program the loader cannot find would not run, and the print program
  // would come back to a run it thinks was handed over: say so here and
  // stop the run instead.
  const std::string program = program_word(arg);
  const std::string search_dir = r.rt.make_path(ldr::PROGRAM_PATH, "");
  if (program.empty() || !dos::find_program(program, search_dir)) {
    r.stop = true;
    prt::warning_text(r.rt, "spawn() File not found: " + program);
    return;
  }
  // Nor can it run a file that needs a shell (a script without "#!").
  if (!dos::find_loader_program(program, search_dir)) {
    r.stop = true;
    prt::warning_text(r.rt, "spawn() Cannot start " + program +
                                ": not a program of this system (a script needs #! on its first line)");
    return;
  }
  prt::prtclose(r);
  const std::string& line = build_stateline(r, 'J');
  const std::string first = !r.queue_name.empty() ? r.queue_name : r.job.report_name;
  std::string back = std::string(r.rt.module.print_command) + first + " " + line;
  if (const std::string later = shorter_command(r.rt.get_return_command(), search_dir,
                                                back.size() + 1 < static_cast<size_t>(ldr::kSlotMaxText)
                                                    ? static_cast<size_t>(ldr::kSlotMaxText) - back.size() - 1
                                                    : 0);
      !later.empty())
    back += " " + later;
  if (arg.size() > static_cast<size_t>(ldr::kSlotMaxText) || back.size() > static_cast<size_t>(ldr::kSlotMaxText)) {
    r.stop = true;
    prt::warning_text(r.rt, "docommand() command too long for the loader [" + std::string(arg) + "]");
    prt::prtopen(r);
    return;
  }
  // The print program ends: so does the run's document.
  prt::end_document(r);
  r.rt.set_next_command(arg);
  r.rt.set_return_command(back);
  // The work file stays and the queue line stays unmarked: the restarted
  // job picks them up again.
  r.handed_over = true;
  r.rt.fatal_exit(0, "");
}

}  // namespace

void docommand(PrintRun& r, std::string_view command) {
  if (command.empty()) return;
  const char type = command[0];
  std::string_view arg = command.substr(1);
  switch (type) {
    case 'A':
      page::align_command(r, arg);
      break;
    case 'B':
      bcopy(r, arg);
      break;
    case 'C':
      prt::prtstr(r, arg);
      break;
    case 'D':
      redirect(r, arg);
      break;
    case 'E':
      append_line(r, arg);
      break;
    case 'K':
      dos::remove(std::string(arg));
      break;
    case 'S':
      dos_command(r, arg);
      break;
    case 'W':
    case 'Z':
      if (scr::upper(r.job.st.spawn_f) == 'N')
        child(r, type, arg);
      else
        hand_over(r, arg);
      break;
    case 'O':
    case 'R':
      hand_over(r, arg);
      break;
    case 'X': {
      int code = arg.empty() ? 0 : static_cast<uint8_t>(arg[0]);
      if (code == 0xFF) code = 0;
      std::string msg = arg.empty() ? std::string() : std::string(arg.substr(1));
      // What the run printed so far is a whole document.
      prt::end_document(r);
      r.rt.fatal_exit(code, msg);
    }
    case '{':
      prt::info_text(r.rt, arg);
      break;
    default:
      prt::warning_text(r.rt, "docommand() unknown [" + std::string(command) + "]");
      break;
  }
}

int stop_key_check(PrintRun& r) {
  if (r.stop) return 1;
  if (!plat::bios_key_available()) return 0;
  while (plat::bios_key_available()) {
    uint16_t k = plat::bios_read_key();
    if (k & 0xFF) k &= 0xFF;
    if (k != 'P' && k != 'p') continue;
    r.rt.screen.put_text(24, 35, "STOP PRINTING KEY HIT", 10);
    plat::ring_bell();
    if (!prt::stop_prompt(r.rt)) return 0;
    r.stop = true;
    r.job.settings.auto_run = false;
    docommand(r, r.job.printer.stop_command());
    return 1;
  }
  return 0;
}

}  // namespace run
