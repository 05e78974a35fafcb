// End-to-end runs of the suite as a user meets it: the real `tambo` from
// build/bin in a fresh home folder (the default installation is provisioned
// on the first run), driven by a headless key script, with the snapshots it
// wrote and the files it left behind.
//
//   testsupport::SuiteHome home;                   // empty home folder
//   auto run = home.run("N" "SMITH<Enter>" "<snap:fp><F3><Esc>");
//   EXPECT_EQ(run.exit_code, 0);
//   EXPECT_TRUE(run.snap("fp").contains("SMITH.ECA"));
//   home.data_file("SMITH.ECA")                   // host path of C:\TAMBO\DATA\SMITH.ECA
//
// run() takes the tambo arguments after the keys (a DOS command line, or
// "--config", file). The clock is fixed at Options::time.
#pragma once
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/snapshot.h"

namespace testsupport {

namespace fs = std::filesystem;

struct SuiteRun {
  int exit_code = -1;
  std::vector<plat::Snapshot> snaps;
  std::string output;  // tambo's standard output and error, between programs

  // The last snapshot with this label; throws when there is none, with the
  // labels seen, so a failing test says what happened.
  const plat::Snapshot& snap(const std::string& label) const {
    for (auto it = snaps.rbegin(); it != snaps.rend(); ++it)
      if (it->label == label) return *it;
    std::string seen;
    for (const auto& s : snaps) seen += " " + s.program + ":" + s.label;
    throw std::runtime_error("no snapshot \"" + label + "\"; seen:" + seen + "\noutput:\n" + output);
  }
  bool has_snap(const std::string& label) const {
    for (const auto& s : snaps)
      if (s.label == label) return true;
    return false;
  }
  const plat::Snapshot& last() const {
    if (snaps.empty()) throw std::runtime_error("no snapshots; output:\n" + output);
    return snaps.back();
  }
  // Labels of all snapshots as "program:label", for test messages.
  std::string trail() const {
    std::string t;
    for (const auto& s : snaps) t += s.program + ":" + s.label + " ";
    return t;
  }
};

// The position code "%c-%d-%d" that follows ten blanks on row 0 of an entry
// screen; "" when row 0 holds none (the main menu, a message).
inline std::string position_code(const plat::Snapshot& s) {
  static const std::regex code("^ {10}([A-G]-[0-9]+-[0-9]+)( .*)?$");
  std::smatch m;
  const std::string row = s.row(0);
  return std::regex_match(row, m, code) ? m[1].str() : "";
}

// The field texts of a report file's bytes, in table order (the values
// follow the 129-byte header, each ended by a NUL).
inline std::vector<std::string> report_values(const std::string& file) {
  std::vector<std::string> out;
  size_t pos = 129;
  while (pos < file.size()) {
    const size_t end = file.find('\0', pos);
    if (end == std::string::npos) break;
    out.push_back(file.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

class SuiteHome {
 public:
  struct Options {
    std::string time = "2026-12-22 10:00:00";
    std::string bin_dir = SUITE_BIN_DIR;
  };

  SuiteHome() : SuiteHome(Options{}) {}
  explicit SuiteHome(Options o) : opt_(std::move(o)) {
    std::string tmpl = (fs::temp_directory_path() / "suite-home-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    home_ = tmpl;
  }
  ~SuiteHome() {
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  SuiteHome(const SuiteHome&) = delete;
  SuiteHome& operator=(const SuiteHome&) = delete;

  const fs::path& home() const { return home_; }
  // Host folder of drive C: of the default installation.
  fs::path c_drive() const { return home_ / ".local/share/tambo/C"; }
  fs::path tambo_dir() const { return c_drive() / "TAMBO"; }
  fs::path data_file(const std::string& name) const { return tambo_dir() / "DATA" / name; }
  fs::path config_file() const { return home_ / ".config/tambo/tambo.ini"; }

  // Runs tambo with the key script; snapshots of earlier runs are not kept.
  SuiteRun run(const std::string& keys, const std::vector<std::string>& args = {}) {
    ++runs_;
    fs::path keyfile = home_ / ("keys" + std::to_string(runs_) + ".txt");
    fs::path snapfile = home_ / ("snaps" + std::to_string(runs_) + ".txt");
    fs::path outfile = home_ / ("out" + std::to_string(runs_) + ".txt");
    {
      std::ofstream k(keyfile, std::ios::binary);
      k << keys;
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      FILE* out = fopen(outfile.c_str(), "w");
      if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
      }
      FILE* in = fopen("/dev/null", "r");
      if (in) dup2(fileno(in), 0);
      setenv("HOME", home_.c_str(), 1);
      unsetenv("XDG_CONFIG_HOME");
      unsetenv("XDG_DATA_HOME");
      unsetenv("XDG_STATE_HOME");
      unsetenv("TAMBO_KEYPOS");
      unsetenv("TAMBO_SEGMENT");
      unsetenv("TAMBO_PSP");
      setenv("TAMBO_KEYS", keyfile.c_str(), 1);
      setenv("TAMBO_SNAPSHOTS", snapfile.c_str(), 1);
      setenv("TAMBO_TIME", opt_.time.c_str(), 1);
      if (chdir(home_.c_str()) != 0) _exit(127);
      std::string tambo = opt_.bin_dir + "/tambo";
      std::vector<char*> argv;
      argv.push_back(tambo.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(tambo.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    SuiteRun r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.snaps = plat::read_snapshots(snapfile.string());
    std::ifstream o(outfile, std::ios::binary);
    std::stringstream ss;
    ss << o.rdbuf();
    r.output = ss.str();
    return r;
  }

  // Replaces the line "key = ..." of the configuration (provisioned by the
  // first run); false when the configuration has no such line.
  bool set_config(const std::string& key, const std::string& value) {
    std::string text = read_file(config_file());
    const std::regex line("(^|\n)" + key + " = [^\n]*");
    if (!std::regex_search(text, line)) return false;
    write_file(config_file(), std::regex_replace(text, line, "$1" + key + " = " + value));
    return true;
  }

  static void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The bytes of a host file (empty when missing).
  static std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

 private:
  Options opt_;
  fs::path home_;
  int runs_ = 0;
};

}  // namespace testsupport
