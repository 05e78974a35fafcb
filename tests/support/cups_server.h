// A CUPS scheduler of the test's own: `cupsd` run in the foreground as the
// test's user, on a free port of 127.0.0.1, with every folder in a
// temporary directory. Its queues are raw queues whose backend is a small
// capture script that appends each job to a file, and exits non-zero (the
// job fails) while a file named like the capture file plus ".fail" exists.
//
//   testsupport::CupsServer cups;          // starts it; start_error() says why not
//   cups.add_queue("office", "/tmp/x/office.out");
//   setenv("CUPS_SERVER", cups.server().c_str(), 1);   // lp, lpstat, libcups
//
// A test that needs the scheduler fails when it cannot be started; it never
// passes without it.
#pragma once
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/host_command.h"
#include "tests/support/loopback.h"

namespace testsupport {

class CupsServer {
 public:
  CupsServer() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "cupsd-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    for (const char* d : {"conf", "spool", "cache", "state", "tmp", "log", "bin", "bin/backend"})
      fs::create_directories(dir_ / d);
    // The scheduler's own programs (filters, the daemon helpers) from the
    // installation; the backends are ours alone.
    for (const char* d : {"filter", "cgi-bin", "daemon", "driver", "monitor", "notifier"})
      if (fs::exists(fs::path("/usr/lib/cups") / d)) fs::create_directory_symlink(fs::path("/usr/lib/cups") / d, dir_ / "bin" / d);
    write(dir_ / "bin/backend/capture",
          "#!/bin/sh\n"
          "# Without arguments a backend lists its devices.\n"
          "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
          "out=\"${DEVICE_URI#capture:}\"\n"
          "if [ -e \"$out.fail\" ]; then echo 'ERROR: the capture printer refuses the job' >&2; exit 1; fi\n"
          "if [ $# -ge 6 ]; then cat \"$6\" >> \"$out\" || exit 1; else cat >> \"$out\" || exit 1; fi\n"
          "exit 0\n");
    // Mode 0700: the scheduler runs it as its own user (as root, as root).
    ::chmod((dir_ / "bin/backend/capture").c_str(), 0700);
    port_ = free_loopback_port();
    write(dir_ / "conf/cupsd.conf",
          "Listen 127.0.0.1:" + std::to_string(port_) + "\n"
          "LogLevel info\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
          "ErrorPolicy stop-printer\nJobRetryLimit 0\n"
          "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
          "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");
    const std::string d = dir_.string();
    write(dir_ / "conf/cups-files.conf",
          "ServerRoot " + d + "/conf\nRequestRoot " + d + "/spool\nCacheDir " + d + "/cache\n"
          "StateDir " + d + "/state\nTempDir " + d + "/tmp\nServerBin " + d + "/bin\n"
          "DataDir /usr/share/cups\nDocumentRoot /usr/share/cups/doc-root\n"
          "AccessLog " + d + "/log/access_log\nErrorLog " + d + "/log/error_log\nPageLog " + d + "/log/page_log\n"
          "FileDevice No\nSandboxing relaxed\n");
    start();
  }
  ~CupsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Empty when the scheduler runs; otherwise what went wrong, with its log.
  const std::string& start_error() const { return error_; }
  // The CUPS_SERVER value that reaches it.
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& dir() const { return dir_; }

  // A raw queue writing its jobs to capture; the default one when asked.
  // False with the tools' output in why.
  bool add_queue(const std::string& name, const std::string& capture, bool make_default, std::string& why) {
    if (!tool("lpadmin -p " + name + " -E -v capture:" + capture + " -m raw", why)) return false;
    if (make_default && !tool("lpadmin -d " + name, why)) return false;
    return true;
  }
  // Stops a queue (cupsdisable): it keeps jobs but prints none.
  bool stop_queue(const std::string& name, std::string& why) { return tool("cupsdisable " + name, why); }
  bool start_queue(const std::string& name, std::string& why) { return tool("cupsenable " + name, why); }

  // Runs a CUPS tool against this scheduler; its output in out.
  bool tool(const std::string& command, std::string& out) const {
    bool ok = false;
    out = command_output("CUPS_SERVER=" + server() + " " + command + " 2>&1", &ok);
    return ok;
  }

  std::string log() const { return read(dir_ / "log/error_log"); }

 private:
  static void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  void start() {
    if (::access("/usr/sbin/cupsd", X_OK) != 0) {
      error_ = "/usr/sbin/cupsd is not installed (Debian package cups-daemon)";
      return;
    }
    const std::string conf = (dir_ / "conf/cupsd.conf").string();
    const std::string files = (dir_ / "conf/cups-files.conf").string();
    const std::string out = (dir_ / "log/cupsd.out").string();
    pid_ = ::fork();
    if (pid_ < 0) {
      error_ = "fork failed";
      return;
    }
    if (pid_ == 0) {
      FILE* f = std::fopen(out.c_str(), "w");
      if (f) {
        ::dup2(fileno(f), 1);
        ::dup2(fileno(f), 2);
      }
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until it answers (a scheduler that does not come up within half
    // a minute will not), or until it has ended.
    std::string answer;
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = "cupsd ended at start:\n" + read(out) + log();
        return;
      }
      if (tool("lpstat -r", answer) && answer.find("scheduler is running") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error_ = "cupsd did not answer on " + server() + ":\n" + read(out) + log();
  }

  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace testsupport
