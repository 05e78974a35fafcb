#include "tambo/loader.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/session_env.h"

extern char** environ;

namespace tambo {

namespace {

bool starts_with(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// Variables the loader sets for each program; inherited values are dropped.
bool loader_owned(const std::string& entry) {
  namespace e = plat::env;
  for (const char* p : {e::kDrivePrefix, e::kDevicePrefix}) {
    if (starts_with(entry, p)) return true;
  }
  for (const char* n : {e::kSegment, e::kPspWords, e::kCurrentDir, kLoaderMessageEnv, kKeepSegmentEnv}) {
    std::string k = std::string(n) + "=";
    if (starts_with(entry, k.c_str())) return true;
  }
  return false;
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

bool Loader::prepare(std::string& error) {
  dos::unmap_all_drives();
  for (auto& [letter, folder] : cfg_.drives) dos::map_drive(letter, folder);
  char drive = cfg_.start_dir[0];
  if (!dos::set_current_drive(drive)) {
    error = std::string("drive ") + drive + ": is not mapped";
    return false;
  }
  if (dos::chdir(cfg_.start_dir) != 0) {
    error = "the starting directory " + cfg_.start_dir + " does not exist";
    return false;
  }
  auto host = dos::host_path(dos::getcwd(), true);
  if (!host) {
    error = "the starting directory " + cfg_.start_dir + " cannot be reached";
    return false;
  }
  start_host_dir_ = *host;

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
  return true;
}

std::string Loader::program_search_dir() const {
  const PathText& pp = cfg_.program_path;
  const PathText& mas = cfg_.paths[0];
  std::string drive = pp.drive == "0:" ? mas.drive : pp.drive;
  if (drive.empty()) drive = std::string(1, dos::current_drive()) + ":";
  std::string dir = pp.dir == "0:" ? mas.dir : pp.dir;
  if (dir.empty()) {
    dir = dos::current_dir(drive[0]);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
  }
  return drive + dir;
}

std::vector<std::string> Loader::environment(const std::string& message) const {
  namespace e = plat::env;
  std::vector<std::string> env;
  for (char** p = environ; p && *p; ++p) {
    std::string entry = *p;
    if (!loader_owned(entry)) env.push_back(entry);
  }
  env.push_back(std::string(e::kSegment) + "=" + segment_file_);
  env.push_back(std::string(e::kPspWords) + "=" + plat::format_psp_words({kSegmentWord, 0}));
  for (auto& [letter, folder] : cfg_.drives) env.push_back(std::string(e::kDrivePrefix) + letter + "=" + folder);
  env.push_back(std::string(e::kCurrentDir) + "=" + dos::getcwd());
  for (auto& [dev, target] : cfg_.devices) env.push_back(std::string(e::kDevicePrefix) + dev + "=" + target);
  if (!keypos_file_.empty()) env.push_back(std::string(e::kKeyPos) + "=" + keypos_file_);
  if (!message.empty()) env.push_back(std::string(kLoaderMessageEnv) + "=" + message);
  return env;
}

int Loader::run_one(const std::string& line, bool& found, std::string& message) {
  found = false;
  CommandLine cmd = split_command(line);
  if (cmd.program.empty()) return 0;
  auto exe = dos::find_program(cmd.program, program_search_dir());
  if (!exe) {
    message = "Program not found: " + cmd.program;
    return 1;
  }
  found = true;

  // Everything the child needs is built before fork().
  std::vector<std::string> env = environment(message);
  message.clear();
  std::vector<char*> envp, argv;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string arg0 = *exe;
  argv.push_back(arg0.data());
  for (std::string& a : cmd.args) argv.push_back(a.data());
  argv.push_back(nullptr);

  seg_.set_block_marker(ldr::kBlockMarker);
  seg_.set_program_code_raw(ldr::kProgramCode);

  int errpipe[2];
  if (::pipe2(errpipe, O_CLOEXEC) != 0) {
    message = "Cannot start " + cmd.program + ": " + std::strerror(errno);
    return 1;
  }
  // Ctrl-C belongs to the running program, not to the loader.
  struct sigaction ign {}, old_int {}, old_quit {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGINT, &ign, &old_int);
  ::sigaction(SIGQUIT, &ign, &old_quit);

  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    int err = 0;
    if (::chdir(start_host_dir_.c_str()) == 0) {
      ::execve(argv[0], argv.data(), envp.data());
    }
    err = errno;
    ssize_t w = ::write(errpipe[1], &err, sizeof err);
    (void)w;
    ::_exit(127);
  }
  ::close(errpipe[1]);
  int code = 1;
  if (pid < 0) {
    message = "Cannot start " + cmd.program + ": " + std::strerror(errno);
  } else {
    int child_err = 0;
    ssize_t n;
    do n = ::read(errpipe[0], &child_err, sizeof child_err);
    while (n < 0 && errno == EINTR);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof child_err)) {
      message = "Cannot start " + cmd.program + ": " + std::strerror(child_err);
      code = 1;
    } else if (WIFEXITED(status)) {
      code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      code = 128 + WTERMSIG(status);
    }
  }
  ::close(errpipe[0]);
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
  int code = 0;
  std::string message;
  bool last_was_selector_missing = false;
  while (!line.empty()) {
    bool found = false;
    code = run_one(line, found, message);
    if (!found) {
      std::fprintf(stderr, "tambo: %s (command \"%s\")\n", message.c_str(), line.c_str());
      std::string selector = cfg_.selector_command();
      if (last_was_selector_missing || split_command(line).program == selector) {
        std::fprintf(stderr, "tambo: the file selector %s cannot be found; ending\n", selector.c_str());
        break;
      }
      last_was_selector_missing = true;
      // The selector shows the message, since the terminal is its own.
      line = selector;
      continue;
    }
    last_was_selector_missing = false;
    if (!message.empty()) {
      std::fprintf(stderr, "tambo: %s\n", message.c_str());
      message.clear();
    }
    // A headless script that ran dry ends the chain instead of starting
    // programs that would end at once.
    if (headless_chain && code == plat::kOutOfKeysExit) break;
    line = take_next_command(seg_);
  }
  keep_segment_copy();
  return code;
}

void Loader::keep_segment_copy() const {
  const char* keep = std::getenv(kKeepSegmentEnv);
  if (!keep || !*keep || !segment_.mapped()) return;
  std::ofstream out(keep, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(segment_.data()), plat::kLoaderSegmentSize);
}

void Loader::cleanup() {
  segment_.unmap();
  if (!segment_file_.empty()) ::unlink(segment_file_.c_str());
  if (!keypos_file_.empty()) ::unlink(keypos_file_.c_str());
  if (!runtime_dir_.empty()) ::rmdir(runtime_dir_.c_str());
  segment_file_.clear();
  keypos_file_.clear();
  runtime_dir_.clear();
}

}  // namespace tambo
