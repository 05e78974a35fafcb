#include "tambo/loader.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/dos.h"
#include "platform/fd.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/session_env.h"
#include "platform/terminal.h"
#include "platform/text_case.h"
#include "tambo/group_move.h"
#include "tambo/install.h"
#include "tambo/selector.h"

extern char** environ;

namespace tambo {

namespace {

bool starts_with(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// Variables the loader sets for each program; inherited values are dropped.
bool loader_owned(const std::string& entry) {
  namespace e = plat::env;
  for (const char* p : {e::kDrivePrefix, e::kDevicePrefix, e::kDosSharedPrefix}) {
    if (starts_with(entry, p)) return true;
  }
  for (const char* n : {e::kSegment, e::kPspWords, e::kCurrentDir, e::kTypeAhead, e::kNextDir, e::kPdfEmailSize,
                        e::kDictionary, e::kWordList, kLoaderMessageEnv}) {
    std::string k = std::string(n) + "=";
    if (starts_with(entry, k.c_str())) return true;
  }
  return false;
}

// A hang-up or termination request for the loader: passed on to the program
// that runs, and the chain ends after it (so the loader still cleans up).
volatile sig_atomic_t g_stop_signal = 0;
volatile pid_t g_child = 0;

void on_stop_signal(int sig) {
  g_stop_signal = sig;
  if (g_child > 0) ::kill(g_child, sig);
}

// The file name of a DOS program path ("C:\\TAMBO\\FORMPAD.EXE" -> "FORMPAD.EXE").
std::string dos_leaf(const std::string& program) {
  const size_t p = program.find_last_of("\\:/");
  return p == std::string::npos ? program : program.substr(p + 1);
}

std::string make_runtime_dir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg == '/') {
    std::string d = std::string(xdg) + "/tambo-" + std::to_string(::getpid());
    if (::mkdir(d.c_str(), 0700) == 0) return d;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/tambo-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) return buf.data();
  return "";
}

}  // namespace

CommandLine split_command(const std::string& line) {
  CommandLine c;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > b) {
      if (c.program.empty()) c.program = line.substr(b, i - b);
      else c.args.push_back(line.substr(b, i - b));
    }
  }
  return c;
}

std::string take_next_command(ldr::LoaderSegment& seg) {
  std::string next = seg.next_command();
  std::string ret = seg.return_command();
  if (!next.empty()) {
    seg.write_slot(ldr::kNextCommand, "");
    // A program that came back on its own (the print program writes the
    // saved return command into next_command) has used the return command up;
    // leaving it would start that program once more when the suite ends.
    if (ret == next) seg.write_slot(ldr::kReturnCommand, "");
    return next;
  }
  if (!ret.empty()) {
    seg.write_slot(ldr::kReturnCommand, "");
    return ret;
  }
  return "";
}

Loader::~Loader() { cleanup(); }

std::string Loader::report_folder() const {
  std::string d = dos_dir_of(cfg_.paths[1], cfg_);  // DATPATH
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  return dos::host_path(d, true).value_or("");
}

std::string Loader::crash_text(const std::string& line, const std::string& message) const {
  const CommandLine cmd = split_command(line);
  std::string text = dos_leaf(cmd.program) + message.substr(cmd.program.size());
  // The form program on a report: its changes not yet saved wait in the
  // recovery copy, offered when the report is opened again.
  if (!plat::equal_no_case(dos_leaf(cmd.program), cfg_.entry_program) || cmd.args.empty()) return text + ".";
  std::string report = plat::upper(cmd.args[0]);
  if (report.find('.') == std::string::npos) report += "." + cfg_.form_code;
  const std::string folder = report_folder();
  struct stat st {};
  if (folder.empty() || ::stat((folder + "/." + report + ".recovery").c_str(), &st) != 0) return text + ".";
  return text + ". Open " + report + " to recover changes.";
}

bool Loader::prepare(std::string& error) {
  // The terminal settings each program gets, put back after every program
  // (one that crashed may have left the terminal raw).
  terminal_saved_ = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &terminal_) == 0;
  if (char* cwd = ::getcwd(nullptr, 0)) {
    launch_dir_ = cwd;
    std::free(cwd);
  }
  dos::unmap_all_drives();
  for (auto& [letter, folder] : cfg_.drives) dos::map_drive(letter, folder);
  // The loader's own checks of claims count the marks the programs count.
  for (char letter : cfg_.dos_shared) ::setenv((std::string(plat::env::kDosSharedPrefix) + letter).c_str(), "1", 1);
  char drive = cfg_.start_dir[0];
  if (!dos::set_current_drive(drive)) {
    error = std::string("drive ") + drive + ": is not mapped";
    return false;
  }
  if (dos::chdir(cfg_.start_dir) != 0) {
    error = "the starting directory " + cfg_.start_dir + " does not exist (directory = in [start])";
    return false;
  }
  auto host = dos::host_path(dos::getcwd(), true);
  if (!host) {
    error = "the starting directory " + cfg_.start_dir + " cannot be reached";
    return false;
  }
  start_host_dir_ = *host;
  if (const plat::Done folders = check_addendum_folder(cfg_); !folders) {
    error = folders.why();
    return false;
  }

  runtime_dir_ = make_runtime_dir();
  if (runtime_dir_.empty()) {
    error = "cannot create a private runtime folder";
    return false;
  }
  segment_file_ = runtime_dir_ + "/segment";
  if (!segment_.create(segment_file_)) {
    error = "cannot create the loader segment " + segment_file_;
    return false;
  }
  seg_ = ldr::LoaderSegment(segment_.data());
  fill_block(cfg_, seg_);

  // A key script shared by a chain of programs needs one position file.
  const char* keys = std::getenv(plat::env::kKeys);
  const char* pos = std::getenv(plat::env::kKeyPos);
  if (keys && *keys && !(pos && *pos)) {
    keypos_file_ = runtime_dir_ + "/keypos";
    std::ofstream(keypos_file_) << "0\n";
  }
  typeahead_file_ = runtime_dir_ + "/typeahead";
  next_dir_file_ = runtime_dir_ + "/nextdir";
  return true;
}

std::string dos_dir_of(const PathText& p, const Config& cfg) {
  const PathText& mas = cfg.paths[0];
  std::string drive = p.drive == "0:" ? mas.drive : p.drive;
  if (drive.empty()) drive = std::string(1, dos::current_drive()) + ":";
  std::string dir = p.dir == "0:" ? mas.dir : p.dir;
  if (dir.empty()) {
    dir = dos::current_dir(drive[0]);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
  }
  return drive + dir;
}

std::string Loader::program_search_dir() const { return dos_dir_of(cfg_.program_path, cfg_); }

std::vector<std::string> Loader::environment(const std::string& message, const std::string& dos_dir) const {
  namespace e = plat::env;
  std::vector<std::string> env;
  for (char** p = environ; p && *p; ++p) {
    std::string entry = *p;
    if (loader_owned(entry)) continue;
    // The programs start in the suite's directory: files of headless mode
    // named relative to where tambo was started are made absolute.
    for (const char* n : {e::kKeys, e::kSnapshots, e::kKeyPos}) {
      std::string k = std::string(n) + "=";
      if (starts_with(entry, k.c_str()) && entry.size() > k.size() && entry[k.size()] != '/' &&
          !launch_dir_.empty())
        entry = k + launch_dir_ + "/" + entry.substr(k.size());
    }
    env.push_back(entry);
  }
  env.push_back(std::string(e::kSegment) + "=" + segment_file_);
  env.push_back(std::string(e::kPspWords) + "=" + plat::format_psp_words({kSegmentWord, 0}));
  for (auto& [letter, folder] : cfg_.drives) env.push_back(std::string(e::kDrivePrefix) + letter + "=" + folder);
  for (char letter : cfg_.dos_shared) env.push_back(std::string(e::kDosSharedPrefix) + letter + "=1");
  env.push_back(std::string(e::kCurrentDir) + "=" + (dos_dir.empty() ? dos::getcwd() : dos_dir));
  if (!next_dir_file_.empty()) env.push_back(std::string(e::kNextDir) + "=" + next_dir_file_);
  for (auto& [dev, target] : cfg_.devices) env.push_back(std::string(e::kDevicePrefix) + dev + "=" + target);
  if (cfg_.pdf_email_size) env.push_back(std::string(e::kPdfEmailSize) + "=" + std::to_string(cfg_.pdf_email_size));
  if (!keypos_file_.empty()) env.push_back(std::string(e::kKeyPos) + "=" + keypos_file_);
  if (!typeahead_file_.empty()) env.push_back(std::string(e::kTypeAhead) + "=" + typeahead_file_);
  if (!message.empty()) env.push_back(std::string(kLoaderMessageEnv) + "=" + message);
  env.push_back(std::string(e::kDictionary) + "=" + cfg_.dictionary);
  env.push_back(std::string(e::kWordList) + "=" + cfg_.word_list());
  return env;
}

std::string Loader::take_next_dir() {
  if (next_dir_file_.empty()) return "";
  std::ifstream in(next_dir_file_);
  std::string dir;
  std::getline(in, dir);
  in.close();
  ::unlink(next_dir_file_.c_str());
  // Only a directory that exists on a mapped drive is taken.
  auto full = dos::full_path(dir);
  if (dir.empty() || !full || !dos::host_path(*full, true)) return "";
  return *full;
}

int Loader::run_one(const std::string& line, bool& started, std::string& message, const std::string& dos_dir) {
  started = false;
  ended_by_signal_ = false;
  CommandLine cmd = split_command(line);
  if (cmd.program.empty()) return 0;
  auto exe = dos::find_loader_program(cmd.program, program_search_dir());
  if (!exe) {
    // A file that is there but cannot run (such as a DOS program of an
    // existing installation) is named as such.
    bool bare = cmd.program.find_first_of("\\/:") == std::string::npos;
    bool present = dos::exists(cmd.program) || (bare && dos::exists(program_search_dir() + cmd.program));
    message = present ? "Cannot start " + cmd.program + ": not a program of this system (a DOS program?)"
                      : "Program not found: " + cmd.program;
    return 1;
  }
  started = true;
  // A launcher tambo wrote stands for a built program: that program is
  // started itself, without a shell between (any other script keeps its
  // interpreter).
  if (auto target = launcher_target(*exe)) exe = std::move(*target);

  std::string host_dir = start_host_dir_;
  if (!dos_dir.empty())
    if (auto h = dos::host_path(dos_dir, true)) host_dir = *h;
  plat::ProcessStart how;
  how.env = environment(message, host_dir == start_host_dir_ ? std::string() : dos_dir);
  message.clear();
  how.argv.push_back(*exe);
  how.argv.insert(how.argv.end(), cmd.args.begin(), cmd.args.end());
  how.dir = host_dir;
  how.dir_required = true;
  how.default_signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

  seg_.set_block_marker(ldr::kBlockMarker);
  seg_.set_program_code_raw(ldr::kProgramCode);

  // Ctrl-C belongs to the running program, not to the loader.
  struct sigaction ign {}, old_int {}, old_quit {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGINT, &ign, &old_int);
  ::sigaction(SIGQUIT, &ign, &old_quit);

  // A stop request that comes while the program is being started is held
  // until the loader knows the program, and then passed on to it.
  sigset_t stop_signals, old_mask;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &stop_signals, &old_mask);
  how.mask = old_mask;

  const plat::Started child = plat::start_process(how);
  if (child.pid > 0) g_child = child.pid;
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  int code = 1;
  if (child.pid < 0) {
    // Not started: as for a missing program, the file selector comes next.
    started = false;
    message = child.in_child && child.error == ENOEXEC
                  ? "Cannot start " + cmd.program + ": not a program of this system (a DOS program?)"
                  : "Cannot start " + cmd.program + ": " + std::strerror(child.error);
  } else {
    const int status = plat::wait_process(child.pid).value_or(0);
    if (WIFEXITED(status)) {
      code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      code = 128 + WTERMSIG(status);
      ended_by_signal_ = true;
      message = cmd.program + " ended abnormally (signal " + std::to_string(WTERMSIG(status)) + ")";
      // Its screen may still be on the alternate screen with a hidden cursor.
      if (::isatty(STDOUT_FILENO)) {
        // Every mode the program's terminal display set (autowrap too).
        const std::string reset = plat::terminal_restore_bytes() + "\r\n";
        (void)plat::write_all(STDOUT_FILENO, reset.data(), reset.size());
      }
    }
    if (terminal_saved_) ::tcsetattr(STDIN_FILENO, TCSANOW, &terminal_);
  }
  g_child = 0;
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return code;
}

int Loader::run(const std::string& first_command) {
  std::string line = first_command;
  if (line.empty()) line = cfg_.first_command;
  if (line.empty()) line = cfg_.selector_command();
  if (line.size() > static_cast<size_t>(ldr::kSlotMaxText)) {
    std::fprintf(stderr, "tambo: the command is longer than the %d characters of a command slot: %s\n",
                 ldr::kSlotMaxText, line.c_str());
    return 1;
  }
  const bool headless_chain = std::getenv(plat::env::kKeys) != nullptr;
  struct sigaction stop {}, old_term {}, old_hup {};
  stop.sa_handler = on_stop_signal;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTERM, &stop, &old_term);
  ::sigaction(SIGHUP, &stop, &old_hup);
  g_stop_signal = 0;
  int code = 0;
  int step = 0;
  // Files a move or copy of the selector left half moved are put back
  // before any program sees them.
  std::string message = undone_text(group::undo_cut_short_groups(report_folder()));
  if (!message.empty()) std::fprintf(stderr, "tambo: %s\n", message.c_str());
  std::string dir;  // where the next command starts ("" the starting directory)
  bool last_was_selector_missing = false;
  while (!line.empty() && !g_stop_signal) {
    bool started = false;
    take_next_dir();  // a request left by anything before does not count
    code = run_one(line, started, message, dir);
    dir.clear();
    if (!started) {
      std::fprintf(stderr, "tambo: %s (command \"%s\")\n", message.c_str(), line.c_str());
      std::string selector = cfg_.selector_command();
      if (last_was_selector_missing || split_command(line).program == selector) {
        std::fprintf(stderr, "tambo: the file selector %s cannot be started; ending\n", selector.c_str());
        break;
      }
      last_was_selector_missing = true;
      // The selector shows the message, since the terminal is its own.
      line = selector;
      continue;
    }
    last_was_selector_missing = false;
    keep_segment_copy(++step);
    // A program killed or crashed leaves nothing in the slots: the user comes
    // back to the file selector, which says what happened (not after the
    // selector itself, which would only end the same way again).
    std::string crash;
    if (ended_by_signal_ && !g_stop_signal && !plat::equal_no_case(dos_leaf(split_command(line).program),
                                                                   cfg_.selector_command()))
      crash = crash_text(line, message);
    if (!message.empty()) {
      std::fprintf(stderr, "tambo: %s\n", message.c_str());
      message.clear();
    }
    if (g_stop_signal) {
      std::fprintf(stderr, "tambo: stopped by signal %d\n", static_cast<int>(g_stop_signal));
      if (code == 0) code = 128 + g_stop_signal;
      break;
    }
    // A headless script that ran dry ends the chain instead of starting
    // programs that would end at once.
    if (headless_chain && code == plat::kOutOfKeysExit) break;
    // A program that changed its current directory for the program it hands
    // over to has that one started there (the sketch program in its own).
    const std::string asked = take_next_dir();
    if (!seg_.next_command().empty()) dir = asked;
    line = take_next_command(seg_);
    if (line.empty() && !crash.empty()) {
      line = cfg_.selector_command();
      message = crash;
    }
    // The programs never write more than a slot holds; a slot filled to its
    // end by anything else is not a command line to trust.
    if (line.size() > static_cast<size_t>(ldr::kSlotMaxText)) {
      message = "The command left in the loader's slot is longer than " + std::to_string(ldr::kSlotMaxText) +
                " characters; not run";
      std::fprintf(stderr, "tambo: %s\n", message.c_str());
      line = cfg_.selector_command();
    }
  }
  ::sigaction(SIGTERM, &old_term, nullptr);
  ::sigaction(SIGHUP, &old_hup, nullptr);
  return code;
}

void Loader::keep_segment_copy(int step) const {
  if (keep_dir_.empty() || !segment_.mapped()) return;
  std::string file = keep_dir_ + "/" + std::to_string(step) + ".seg";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(segment_.data()), plat::kLoaderSegmentSize);
  if (!out) std::fprintf(stderr, "tambo: cannot write %s\n", file.c_str());
}

void Loader::cleanup() {
  segment_.unmap();
  if (!segment_file_.empty()) ::unlink(segment_file_.c_str());
  if (!keypos_file_.empty()) ::unlink(keypos_file_.c_str());
  if (!typeahead_file_.empty()) ::unlink(typeahead_file_.c_str());
  if (!next_dir_file_.empty()) ::unlink(next_dir_file_.c_str());
  if (!runtime_dir_.empty()) ::rmdir(runtime_dir_.c_str());
  segment_file_.clear();
  keypos_file_.clear();
  typeahead_file_.clear();
  next_dir_file_.clear();
  runtime_dir_.clear();
}

}  // namespace tambo
