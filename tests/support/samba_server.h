// A Samba server of the test's own: `smbd` in the foreground on a free port
// of 127.0.0.1, sharing one folder as \\127.0.0.1\tambo with the office
// configuration of docs/office-share.smb.conf. Everything it keeps (locks,
// state, cache, pid, private, log) is in a temporary folder, so nothing is
// left in the system's Samba folders, also when the test runs as root.
// As root the test's user gets a random password in the server's private
// user list; otherwise smbd runs as the test's user and lets every client
// in as that user (a guest). `smbclient` plays the other workstation.
//
//   testsupport::SambaServer smb("/tmp/x/C");   // start_error() says why not
//   smb.client("put /tmp/a.eca tambo/data/smb1.eca", out);
//   smb.attributes("TAMBO\\DATA\\SMITH.ECA");    // "HA", as the client sees it
//
// missing() says when the machine has no smbd or smbclient (the test then
// skips); any other start_error() is a failure.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/host_command.h"
#include "tests/support/loopback.h"

namespace testsupport {

class SambaServer {
 public:
  static constexpr const char* kShare = "tambo";

  explicit SambaServer(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "smbd-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    for (const char* d : {"lock", "state", "cache", "pid", "private", "ncalrpc", "binddns", "log"})
      fs::create_directories(dir_ / d);
    if (::access("/usr/sbin/smbd", X_OK) != 0 || ::access("/usr/bin/smbclient", X_OK) != 0) {
      missing_ = error_ = "smbd or smbclient is not installed (Debian packages samba and smbclient)";
      return;
    }
    const bool root = ::geteuid() == 0;
    const std::string office = read(fs::path(SUITE_SOURCE_DIR) / "docs/office-share.smb.conf");
    const size_t at = office.find("/srv/tambo/C");
    if (at == std::string::npos) {
      error_ = "docs/office-share.smb.conf names no share folder /srv/tambo/C";
      return;
    }
    port_ = free_loopback_port();
    const std::string d = dir_.string();
    const passwd* pw = ::getpwuid(::geteuid());
    user_ = pw ? pw->pw_name : "root";
    std::string c = "# Where this test's smbd listens and keeps its state.\n[global]\n";
    c += "  netbios name = TAMBOTEST\n  workgroup = TAMBOTEST\n";
    c += "  interfaces = 127.0.0.1\n  bind interfaces only = yes\n  disable netbios = yes\n";
    c += "  smb ports = " + std::to_string(port_) + "\n";
    for (const char* key : {"lock", "state", "cache", "pid", "ncalrpc", "binddns"})
      c += std::string("  ") + key +
           (std::string(key) == "ncalrpc" || std::string(key) == "binddns" ? " dir" : " directory") + " = " + d + "/" +
           key + "\n";
    c += "  private dir = " + d + "/private\n";
    c += "  passdb backend = tdbsam:" + d + "/private/passdb.tdb\n";
    c += "  log file = " + d + "/log/log.%m\n  max log size = 0\n";
    if (!root) c += "  map to guest = bad user\n  guest account = " + user_ + "\n  guest ok = yes\n";
    c += "\n" + office.substr(0, at) + folder.string() + office.substr(at + 12);
    write(dir_ / "smb.conf", c);
    std::random_device rd;
    password_ = "t" + std::to_string(rd()) + std::to_string(rd());
    if (!root) user_ = "guest-" + std::to_string(rd());  // not a user of the server: let in as the guest
    write(dir_ / "private/auth", "username = " + user_ + "\npassword = " + password_ + "\n");
    ::chmod((dir_ / "private/auth").c_str(), 0600);
    if (root) {
      bool ok = false;
      const std::string out = command_output("printf '%s\\n%s\\n' " + password_ + " " + password_ + " | smbpasswd -c " +
                                                 conf() + " -s -a " + user_ + " 2>&1",
                                             &ok);
      if (!ok) {
        error_ = "smbpasswd could not add " + user_ + ": " + out;
        return;
      }
    }
    start();
  }
  ~SambaServer() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGTERM);  // smbd and the processes it started, its own group
      int status = 0;
      ::waitpid(pid_, &status, 0);
      ::kill(-pid_, SIGKILL);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SambaServer(const SambaServer&) = delete;
  SambaServer& operator=(const SambaServer&) = delete;

  // Empty when the server runs; otherwise what went wrong, with its log.
  const std::string& start_error() const { return error_; }
  // Not empty when the machine has no Samba to start.
  const std::string& missing() const { return missing_; }
  int port() const { return port_; }
  std::string conf() const { return (dir_ / "smb.conf").string(); }
  // Whom the clients log in as, and with what.
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }

  // The smbclient command line that reaches the share, with extra options.
  std::string client_command(const std::string& options = "") const {
    return "smbclient //127.0.0.1/" + std::string(kShare) + " -p " + std::to_string(port_) + " -A " +
           (dir_ / "private/auth").string() + " " + options;
  }
  // Runs one smbclient command line (such as "put a.txt b.txt; ls") against
  // the share; its output in out.
  bool client(const std::string& commands, std::string& out) const {
    bool ok = false;
    out = command_output(client_command() + " -c '" + commands + "' 2>&1", &ok);
    // smbclient exits 0 after a failed command of several: its message tells.
    return ok && out.find("NT_STATUS_") == std::string::npos;
  }
  // The DOS attributes the client sees ("HA"; "" for none; "?" when the
  // file cannot be asked about).
  std::string attributes(const std::string& name) const {
    std::string out;
    if (!client("allinfo \"" + name + "\"", out)) return "?";
    std::smatch m;
    static const std::regex attrs("attributes: ([A-Z]*) \\(");
    return std::regex_search(out, m, attrs) ? m[1].str() : "?";
  }
  // The creation time the client sees, as smbclient prints it.
  std::string create_time(const std::string& name) const {
    std::string out;
    if (!client("allinfo \"" + name + "\"", out)) return "?";
    std::smatch m;
    static const std::regex t("create_time:\\s+(.*)");
    return std::regex_search(out, m, t) ? m[1].str() : "?";
  }

  std::string log() const {
    std::string all = read(dir_ / "log/smbd.out");
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "log"))
      if (e.is_regular_file() && e.path().filename() != "smbd.out") all += read(e.path());
    return all;
  }

  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  static void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  void start() {
    const std::string out = (dir_ / "log/smbd.out").string();
    const std::string logs = (dir_ / "log").string();
    const std::string config = conf();
    pid_ = ::fork();
    if (pid_ < 0) {
      error_ = "fork failed";
      return;
    }
    if (pid_ == 0) {
      ::setpgid(0, 0);
      FILE* f = std::fopen(out.c_str(), "w");
      if (f) {
        ::dup2(fileno(f), 1);
        ::dup2(fileno(f), 2);
      }
      ::execl("/usr/sbin/smbd", "smbd", "--foreground", "--no-process-group", "--debuglevel=1",
              ("--log-basename=" + logs).c_str(), ("--configfile=" + config).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::setpgid(pid_, pid_);
    // Wait until it answers (one that does not within half a minute will
    // not), or until it has ended.
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = "smbd ended at start:\n" + log();
        return;
      }
      if (loopback_port_answers(port_)) {
        std::string listing;
        if (client("ls", listing)) return;
        if (i > 100) {
          error_ = "smbd answers but the share does not: " + listing + "\n" + log();
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error_ = "smbd did not answer on port " + std::to_string(port_) + ":\n" + log();
  }

  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string user_, password_;
  std::string error_, missing_;
};

// An smbclient session kept open on a pseudo-terminal (smbclient writes its
// answers at once only to a terminal), for what lasts across commands: an
// open file and its byte-range locks. SMB1 with the Unix extensions, the
// only way smbclient takes a lock; smbd maps it onto the file as it maps a
// Windows workstation's lock.
class SmbSession {
 public:
  explicit SmbSession(const SambaServer& server) {
    const std::string cmd =
        server.client_command("--option='client min protocol=NT1' --option='client max protocol=NT1'");
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~SmbSession() {
    if (pid_ > 0) {
      send("quit");
      int status = 0;
      for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    if (master_ >= 0) ::close(master_);
  }
  SmbSession(const SmbSession&) = delete;
  SmbSession& operator=(const SmbSession&) = delete;

  void send(const std::string& line) { (void)!::write(master_, (line + "\n").data(), line.size() + 1); }
  // Reads until the output since the last call matches; the match, or "".
  std::string wait_for(const std::string& pattern, int ms = 10000) {
    const std::regex re(pattern);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      std::smatch m;
      if (std::regex_search(out_, m, re)) {
        std::string found = m[0].str();
        out_ = m.suffix().str();
        return found;
      }
      if (std::chrono::steady_clock::now() > end) return "";
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char buf[1024];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return "";
        out_.append(buf, static_cast<size_t>(n));
        log_.append(buf, static_cast<size_t>(n));
      }
    }
  }
  const std::string& pending() const { return out_; }
  const std::string& log() const { return log_; }

  // Opens a file of the share in POSIX mode; its file number, or "".
  std::string open(const std::string& name) {
    send("posix");
    send("posix_open " + name + " 0666");
    const std::string line = wait_for("fnum [0-9]+");
    return line.empty() ? "" : line.substr(5);
  }
  // A write lock of length bytes from offset (hexadecimal texts); whether
  // the server granted it within ms (a lock that waits goes on waiting:
  // wait_for("lock failed|lock-done") then tells how it ended).
  bool lock(const std::string& fnum, const std::string& hex_offset, const std::string& hex_length, int ms = 10000) {
    send("lock " + fnum + " w " + hex_offset + " " + hex_length);
    // Nothing is printed for a granted lock; a shell command run after it
    // prints a word that the typed line does not hold.
    send("!printf 'lock-%s\\n' done");
    return wait_for("lock failed|lock-done", ms) == "lock-done";
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string out_;
  std::string log_;
};

// The share mounted through FUSE by smbnetfs, as a Linux workstation
// without the kernel's SMB client mounts it: a folder of this machine whose
// files are the share's. smbnetfs runs in the foreground with a home of its
// own (its configuration and libsmbclient's); the mount goes with this.
//
//   testsupport::SmbnetfsMount m(smb);   // missing() says why it cannot
//   m.share() / "TAMBO/DATA/SMITH.ECA"
class SmbnetfsMount {
 public:
  explicit SmbnetfsMount(const SambaServer& server) {
    namespace fs = std::filesystem;
    if (::access("/usr/bin/smbnetfs", X_OK) != 0) {
      missing_ = "smbnetfs is not installed (Debian package smbnetfs)";
      return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      missing_ = "/dev/fuse is not there for this user";
      return;
    }
    if (::geteuid() != 0 && ::access("/bin/fusermount", X_OK) != 0) {
      missing_ = "a FUSE mount without root needs fusermount (Debian package fuse)";
      return;
    }
    std::string tmpl = (fs::temp_directory_path() / "smbnetfs-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    fs::create_directories(dir_ / "home/.smb");
    fs::create_directories(dir_ / "mnt");
    std::ofstream(dir_ / "home/.smb/smb.conf") << "[global]\n  client min protocol = NT1\n  disable netbios = yes\n";
    const fs::path conf = dir_ / "home/.smb/smbnetfs.conf";
    std::ofstream(conf) << "auth \"127.0.0.1\" \"" << server.user() << "\" \"" << server.password() << "\"\n"
                        << "log_file \"" << (dir_ / "smbnetfs.log").string() << "\"\n"
                        << "free_space_size 262144\n";
    ::chmod(conf.c_str(), 0600);
    share_ = dir_ / "mnt" / ("127.0.0.1:" + std::to_string(server.port())) / SambaServer::kShare;
    const std::string home = (dir_ / "home").string();
    const std::string mnt = (dir_ / "mnt").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("HOME", home.c_str(), 1);
      ::execl("/usr/bin/smbnetfs", "smbnetfs", mnt.c_str(), "-f", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      std::error_code ec;
      if (fs::is_directory(share_, ec)) return;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error_ = "smbnetfs did not show the share: " + SambaServer::read(dir_ / "smbnetfs.log");
  }
  ~SmbnetfsMount() {
    if (dir_.empty()) return;
    const std::string mnt = (dir_ / "mnt").string();
    if (::geteuid() == 0)
      ::umount2(mnt.c_str(), MNT_DETACH);
    else
      (void)!std::system(("/bin/fusermount -u -z " + mnt).c_str());
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SmbnetfsMount(const SmbnetfsMount&) = delete;
  SmbnetfsMount& operator=(const SmbnetfsMount&) = delete;

  const std::string& missing() const { return missing_; }
  const std::string& error() const { return error_; }
  // The share's folder in the mount.
  const std::filesystem::path& share() const { return share_; }

 private:
  std::filesystem::path dir_, share_;
  pid_t pid_ = -1;
  std::string missing_, error_;
};

}  // namespace testsupport
