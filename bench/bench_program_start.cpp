// What a program's start costs: each program of the suite run headless
// through the loader up to its first key wait (an empty key script ends it
// there), against a trivial C++ program linked to the C++ library only, and
// against the same trivial program linked to hunspell too (what linking the
// spelling library would cost each start). Medians of wall time; the
// program's own peak resident size at its first key wait on a terminal
// ("own", runs of their own on a pty) and the largest of a headless run's
// processes, the loader's included, at their end ("all"); the shared
// objects each program maps at start (ldd). "x loader" sets each chain against the
// loader starting the trivial program as one of its programs: the
// program's own start beside a trivial program's.
//
//   bench_program_start [RUNS] [OTHER_BIN_DIR]
//
// OTHER_BIN_DIR: the programs of another build (such as one of an earlier
// version) measured in the same run, their figures beside these.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tambo/install.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Figures {
  double wall_ms = 0;  // median
  double rss_mb = 0;   // largest process of the run, median
};

struct Command {
  std::vector<std::string> argv;
};

// One run: wall time and the largest resident size of the run's processes
// (the loader waits for its program, so the program's peak is counted too).
bool run_once(const Command& c, const std::vector<std::string>& env, double& ms, double& mb) {
  plat::ProcessStart how;
  how.argv = c.argv;
  how.env = env;
  how.drop_output = true;
  how.stdin_fd = -1;
  const auto t0 = std::chrono::steady_clock::now();
  const plat::Started s = plat::start_process(how);
  if (s.pid < 0) return false;
  int status = 0;
  struct rusage ru {};
  if (::wait4(s.pid, &status, 0, &ru) != s.pid) return false;
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The commands measured in turn, run after run, so that drift of the
// machine's speed falls on all of them alike.
std::vector<Figures> measure(const std::vector<Command>& cmds, const std::vector<std::string>& env, int runs) {
  std::vector<std::vector<double>> ms(cmds.size()), mb(cmds.size());
  for (int r = -2; r < runs; ++r) {  // two warm-up rounds
    for (size_t i = 0; i < cmds.size(); ++i) {
      double t = 0, m = 0;
      if (!run_once(cmds[i], env, t, m)) {
        std::fprintf(stderr, "cannot run %s\n", cmds[i].argv[0].c_str());
        std::exit(1);
      }
      if (r >= 0) {
        ms[i].push_back(t);
        mb[i].push_back(m);
      }
    }
  }
  std::vector<Figures> out;
  for (size_t i = 0; i < cmds.size(); ++i) out.push_back({median(ms[i]), median(mb[i])});
  return out;
}

int shared_objects(const std::string& program) {
  const std::string cmd = "ldd '" + program + "' 2>/dev/null";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  int lines = 0;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p))
    if (std::string(buf).find("linux-vdso") == std::string::npos) ++lines;
  ::pclose(p);
  return lines;
}

// The resident size (VmHWM, MiB) of the program that the loader runs, on a
// terminal (a pty of 80x25), once it waits for its first key: the loader
// is started with the command, and its child is read when the output has
// been quiet for a while. 0 when it cannot be read.
double resident_on_terminal(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int master = -1;
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return 0;
  if (pid == 0) {
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env)
      if (s.rfind("TAMBO_KEYS=", 0) != 0 && s.rfind("TERM=", 0) != 0) e.push_back(const_cast<char*>(s.c_str()));
    static char term[] = "TERM=xterm-256color";
    e.push_back(term);
    e.push_back(nullptr);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  // Read until quiet: 300 ms without output after the screen came.
  char buf[4096];
  size_t seen = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    struct pollfd pf {
      master, POLLIN, 0
    };
    const int r = ::poll(&pf, 1, 300);
    if (r == 0 && seen > 0) break;
    if (r > 0) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      seen += static_cast<size_t>(n);
    }
  }
  double mb = 0;
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  if (children >> child) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) mb = std::atof(line.c_str() + 6) / 1024.0;
  }
  ::kill(pid, SIGTERM);  // passed on to the program
  int st = 0;
  while (::waitpid(pid, &st, WNOHANG) == 0) {
    struct pollfd pf {
      master, POLLIN, 0
    };
    if (::poll(&pf, 1, 50) > 0 && ::read(master, buf, sizeof buf) <= 0) ::usleep(10000);
  }
  ::close(master);
  return mb;
}

// A home folder of its own, provisioned by a first run of the loader.
struct Home {
  fs::path dir;
  std::vector<std::string> env;
  Home(const std::string& bin_dir) {
    std::string tmpl = (fs::temp_directory_path() / "bench-start-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::exit(1);
    dir = tmpl;
    std::ofstream(dir / "keys");  // empty: every program ends at its first key wait
    for (char** e = environ; e && *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0 || entry.rfind("TAMBO_", 0) == 0) continue;
      env.push_back(entry);
    }
    env.push_back("HOME=" + dir.string());
    env.push_back("TAMBO_KEYS=" + (dir / "keys").string());
    env.push_back("TAMBO_TIME=2026-12-22 10:00:00");
    double ms = 0, mb = 0;
    run_once({{bin_dir + "/tambo"}}, env, ms, mb);
    // The trivial program as a program of the suite, for the loader's own
    // share of a start.
    std::string error;
    if (!tambo::write_launcher((dir / ".local/share/tambo/C/TAMBO/TRIVIAL.EXE").string(), TRIVIAL_PROGRAM, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
  }
  ~Home() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

struct Row {
  const char* name;
  std::vector<std::string> args;  // after the loader; none: the file selector
  const char* program;            // its file in the build folder
};

const Row kRows[] = {
    {"trivial program", {"C:\\TAMBO\\TRIVIAL.EXE"}, "trivial_program"},
    {"selector", {}, "selector"},
    {"formpad", {"C:\\TAMBO\\FORMPAD.EXE", "SAMPLE"}, "formpad"},
    {"vantex", {"C:\\TAMBO\\VANTEX.EXE", "SAMPLE.ECA"}, "vantex"},
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  std::vector<std::string> bins = {SUITE_BIN_DIR};
  if (argc > 2) bins.emplace_back(argv[2]);

  // The floors.
  const std::vector<Command> floors = {{{TRIVIAL_PROGRAM}}, {{TRIVIAL_HUNSPELL_PROGRAM}}};
  const std::vector<Figures> floor = measure(floors, {}, runs);
  std::printf("program start, headless through the loader to the first key wait; %d runs, medians\n\n", runs);
  std::printf("%-34s %9s %9s %9s %8s %8s %8s\n", "", "wall ms", "x floor", "x loader", "own MiB", "all MiB", "objects");
  std::printf("%-34s %9.2f %9s %9s %8.2f %8s %8d\n", "floor: trivial C++ program", floor[0].wall_ms, "1.00", "",
              floor[0].rss_mb, "", shared_objects(TRIVIAL_PROGRAM));
  std::printf("%-34s %9.2f %9.2f %9s %8.2f %8s %8d\n", "trivial C++ program + hunspell", floor[1].wall_ms,
              floor[1].wall_ms / floor[0].wall_ms, "", floor[1].rss_mb, "", shared_objects(TRIVIAL_HUNSPELL_PROGRAM));

  for (size_t b = 0; b < bins.size(); ++b) {
    const std::string& bin = bins[b];
    Home home(bin);
    std::vector<Command> cmds = {{{bin + "/tambo", "--help"}}};
    for (const Row& r : kRows) {
      Command c{{bin + "/tambo"}};
      c.argv.insert(c.argv.end(), r.args.begin(), r.args.end());
      cmds.push_back(c);
    }
    // The floor again, in the same rounds as these programs.
    cmds.push_back({{TRIVIAL_PROGRAM}});
    const std::vector<Figures> f = measure(cmds, home.env, runs);
    const double base = f.back().wall_ms;
    // Each program's own peak on a terminal at its first key wait (median
    // of three runs).
    std::vector<double> own;
    for (size_t i = 0; i < std::size(kRows); ++i) {
      std::vector<double> mbs;
      for (int r = 0; r < 3 && i > 0; ++r) mbs.push_back(resident_on_terminal(cmds[i + 1].argv, home.env));
      own.push_back(median(mbs));
    }
    // "x loader": against the loader starting the trivial program, so
    // the figure is the program's own start beside a trivial program's.
    const double loader = f[1].wall_ms;
    std::printf("\n%s (%s)\n", b == 0 ? "this build" : "other build", bin.c_str());
    std::printf("%-34s %9.2f %9.2f %9s %8.2f %8s %8d\n", "tambo --help", f[0].wall_ms, f[0].wall_ms / base, "",
                f[0].rss_mb, "", shared_objects(bin + "/tambo"));
    for (size_t i = 0; i < std::size(kRows); ++i) {
      const std::string name = std::string("tambo + ") + kRows[i].name;
      const Figures& g = f[i + 1];
      const std::string file = i == 0 ? std::string(TRIVIAL_PROGRAM) : bin + "/" + kRows[i].program;
      const std::string own_mb = i == 0 ? "" : std::to_string(own[i]).substr(0, 4);
      std::printf("%-34s %9.2f %9.2f %9.2f %8s %8.2f %8d\n", name.c_str(), g.wall_ms, g.wall_ms / base,
                  g.wall_ms / loader, own_mb.c_str(), g.rss_mb, shared_objects(file));
    }
    std::printf("%-34s %9.2f %9s\n", "floor in these rounds", base, "1.00");
  }
  return 0;
}
