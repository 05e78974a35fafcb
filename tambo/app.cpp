/*
 * Turns the command line into one run of the loader and its result into an exit status. main_entry
 * parses the arguments, settles the configuration (the given file, or the default installation,
 * set up first when its file is absent), checks it, prepares the loader, places the launchers and
 * then runs it. A print run goes through the same path, with HeadlessPrint pointing environment
 * variables at files in a temporary folder; the outcome is read back from that folder. Usage,
 * configuration and preparation errors end with 2 and print failures with 1; otherwise the
 * loader's own code is returned.
 */
#include "tambo/app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dos.h"
#include "platform/keytest.h"
#include "platform/session_env.h"
#include "platform/terminal.h"
#include "platform/terminal_renderer.h"
#include "tambo/install.h"
#include "tambo/loader.h"

namespace tambo {

namespace {

// The headless set-up of a print run: an empty key script and a snapshot
// file in a temporary folder, removed afterwards.
struct HeadlessPrint {
  // dir stays empty until the folder exists, which is how the destructor knows whether there is
  // anything to remove.
  std::string dir, snapshots, printed;
  // Must run before anything looks at the key script variable, since main_entry decides from it
  // whether a terminal is in use. An unset or empty TMPDIR falls back to /tmp.
  bool start() {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/tambo-print-XXXXXX";
    // mkdtemp replaces the six X characters in tmpl itself, so the real folder name is known after
    // the call and is copied to dir from there.
    if (!::mkdtemp(tmpl.data())) return false;
    dir = tmpl;
    const std::string keys = dir + "/keys.txt";
    snapshots = dir + "/snaps.txt";
    // Creates the empty key script. On failure dir is already set, so the destructor still removes
    // the folder.
    if (!plat::Stream(std::fopen(keys.c_str(), "w")).close()) return false;
    ::setenv(plat::env::kKeys, keys.c_str(), 1);
    ::setenv(plat::env::kSnapshots, snapshots.c_str(), 1);
    ::unsetenv(plat::env::kKeyPos);
    // Just the name is settled here; the file itself is not created, so it may be absent when
    // say_printed looks for it.
    printed = dir + "/printed.txt";
    ::setenv(plat::env::kPrintedFile, printed.c_str(), 1);
    return true;
  }
  // What the print runs said they printed where, on standard output.
  void say_printed() const {
    // No file means that nothing was reported as printed, which is not an error.
    plat::Stream f(std::fopen(printed.c_str(), "r"));
    if (!f) return;
    // A line longer than 511 characters is copied in several pieces and comes out unchanged.
    char buf[512];
    while (std::fgets(buf, sizeof buf, f.get())) std::fputs(buf, stdout);
    std::fflush(stdout);
  }
  // Runs on every return from main_entry, so the files must be read before that. The error_code
  // form of remove_all reports a failed removal there instead of throwing, and the result is
  // ignored.
  ~HeadlessPrint() {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Compares device and inode, so two spellings of a path or a symbolic link to the folder count as
// the same. When either path cannot be examined, the texts have to be equal.
bool same_folder(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

// Options are recognised until the first word of the DOS command line; from there on each argument
// belongs to the command, joined by single blanks. So --config my.cfg FORMPAD.EXE --help gives the
// file my.cfg and the command "FORMPAD.EXE --help", and no help text. The caller must test error
// before using the other fields.
Options parse_options(const std::vector<std::string>& args) {
  Options o;
  std::string cmd;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (cmd.empty() && a == "--config") {
      if (i + 1 >= args.size()) {
        o.error = "--config needs a file name";
        return o;
      }
      // Takes the next argument as the value whatever it looks like, and steps over it so that the
      // loop does not read it again.
      o.config_file = args[++i];
    } else if (cmd.empty() && a == "--keep-segments") {
      if (i + 1 >= args.size()) {
        o.error = "--keep-segments needs a folder";
        return o;
      }
      o.keep_segments = args[++i];
    } else if (cmd.empty() && a == "--keytest") {
      o.keytest = true;
    } else if (cmd.empty() && (a == "--help" || a == "-h")) {
      o.help = true;
    } else if (cmd.empty() && parse_print_option(args, i, o.print, o.error)) {
      // The argument was taken as a print option but error was filled in, so parsing stops with
      // that text.
      if (!o.error.empty()) return o;
    } else if (cmd.empty() && a.size() > 1 && a[0] == '-' && a[1] == '-') {
      // Two leading dashes are needed to get here: an unknown word with one dash, such as -x,
      // starts the DOS command instead.
      o.error = "unknown option " + a;
      return o;
    } else {
      if (!cmd.empty()) cmd += ' ';
      cmd += a;
    }
  }
  o.command = cmd;
  // Overwriting error loses nothing, because each earlier error has already returned.
  o.error = check_print_request(o.print);
  if (o.error.empty() && o.print.wanted && !cmd.empty()) o.error = "--print and --print-queue take no DOS command line";
  return o;
}

std::string help_text() {
  InstallPaths p = default_install_paths();
  // An empty config_file stands for a missing home folder; both places in the text then show the
  // hint instead of a path.
  if (p.config_file.empty()) p.config_file = p.drive_c = "(no home folder: give --config)";
  return "Usage: tambo [--config FILE] [--keep-segments DIR] [--keytest] [--help]\n"
         "             [DOS command line]\n"
         "       tambo [--config FILE] --print REPORT [--item LETTER] [--copies N] [--printer N]\n"
         "       tambo [--config FILE] --print-queue FILE\n"
         "\n"
         "Starts the ERCCA form module: the file selector, then formpad (form entry) and\n"
         "VANTEX (printing) as the programs hand over to each other.\n"
         "\n"
         "Without --config tambo uses " + p.config_file + ".\n"
         "The first run creates it, with drive C: in " + p.drive_c + "\n"
         "laid out as C:\\TAMBO (programs, FORM.HLP) with DATA (reports), DEFAULTS, DOCS,\n"
         "PICS, ADDENDA, TEXT, PAK (print scripts, printers, papers), COM, COPY and ARCHIVE\n"
         "below it. PRN goes to the default CUPS queue (lpstat -d), else to the file\n"
         "C:\\TAMBO\\DATA\\PRINTER.PRN. Later runs reuse the installation, add shipped\n"
         "files that are missing and update those you never changed; files you\n"
         "changed are never overwritten.\n"
         "To work on an existing DOS folder tree, map its drive in a configuration file\n"
         "([drives] C = /path/to/tree) and start tambo --config FILE.\n"
         "\n"
         "  --config FILE         use this configuration (drives, paths, settings, devices)\n"
         "  --keep-segments DIR   copy the loader segment to DIR/1.seg, 2.seg, ... after\n"
         "                        each program (to see what it left in the command slots)\n"
         "  --keytest             show the name and code of each key pressed\n"
         "  --help                this text\n"
         "  --print REPORT        print the report (a name in DATPATH, with or without its\n"
         "                        extension) without a keyboard: item C, the complete\n"
         "                        report (--item A-I), one copy (--copies 1-9), the\n"
         "                        current printer (--printer 1-5);\n"
         "                        exit status 0 when every page got out, else 1 and the\n"
         "                        reason on standard error\n"
         "  --print-queue FILE    print every report of the queue file in DATPATH the same way\n"
         "A DOS command line, such as  C:\\TAMBO\\FORMPAD.EXE SMITH.ECA , is run instead of\n"
         "the file selector. See docs/tambo.md for the configuration reference.\n";
}

// Writes a launcher under each DOS name the programs are started by, pointing to the built program
// for it. A failure adds a warning and the remaining names are still tried, so one missing folder
// does not stop the others.
void ensure_launchers(const Config& cfg, const std::string& bin_dir, std::vector<std::string>& warnings) {
  BuiltFiles built = built_files_beside(bin_dir);
  std::string program_dir = dos_dir_of(cfg.program_path, cfg);
  // DOS name first, built program second. The selector is placed under two names in the program
  // folder.
  const std::pair<std::string, std::string> wanted[] = {
      {dos_dir_of(cfg.entry_path, cfg) + cfg.entry_program, built.formpad},
      {dos_dir_of(cfg.print_path, cfg) + cfg.print_program, built.vantex},
      {dos_dir_of(cfg.print_path, cfg) + "DOCOUT.COM", built.docout},
      // The sheet printer of the shipped PAK scripts, which name it in MASPATH.
      {dos_dir_of(cfg.paths[0], cfg) + "SHEETS.EXE", built.sheets},
      {program_dir + "ZOQ.EXE", built.selector},
      {program_dir + "SELVO.EXE", built.selector},
  };
  for (auto& [dos_name, target] : wanted) {
    auto host = dos::host_path(dos_name, false);
    if (!host) {
      warnings.push_back("cannot place the program " + dos_name + " (its folder is missing)");
      continue;
    }
    std::string err;
    if (!write_launcher(*host, target, err)) warnings.push_back(err);
  }
}

// The order matters: the print set-up comes before the terminal test, the key test before any
// configuration is needed, and the launchers after the loader is prepared.
int main_entry(const std::vector<std::string>& args) {
  Options opt = parse_options(args);
  if (!opt.error.empty()) {
    std::fprintf(stderr, "tambo: %s\n\n%s", opt.error.c_str(), help_text().c_str());
    return 2;
  }
  if (opt.help) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  // What the terminal gets, where TERM or the locale leave it in doubt: said
  // once, before any program takes the screen (and left on it afterwards).
  // Printing from the shell runs the programs headless: no key is read, and
  // the last screen says what went wrong.
  HeadlessPrint print_run;
  if (opt.print.wanted && !print_run.start()) {
    std::fprintf(stderr, "tambo: cannot make a temporary folder for the print run\n");
    return 1;
  }
  // With a key script set, as in a print run, the notice and its pause are skipped.
  const bool on_terminal = std::getenv(plat::env::kKeys) == nullptr && plat::terminal_available();
  if (on_terminal) {
    const std::string notice = plat::terminal_notice();
    if (!notice.empty()) {
      size_t from = 0;
      // Each line of the notice gets its own prefix: "a\nb\n" is printed as two lines.
      for (size_t end; (end = notice.find('\n', from)) != std::string::npos; from = end + 1)
        std::fprintf(stderr, "tambo: %s\n", notice.substr(from, end - from).c_str());
      ::sleep(2);  // long enough to be read before the screen is taken
    }
  }
  if (opt.keytest) return plat::run_key_test();

  Config cfg;
  // A configuration that cannot be read or used ends the loader with 2.
  auto take = [&cfg](plat::Result<Config, ConfigError> read) {
    // cfg is replaced on success alone; after a failure it keeps its former contents and the
    // caller returns 2.
    if (!read) {
      std::fprintf(stderr, "tambo: %s\n", read.why().text().c_str());
      return false;
    }
    cfg = std::move(*read);
    return true;
  };
  std::string bin_dir = own_bin_dir();
  if (!opt.config_file.empty()) {
    if (!take(load_config(opt.config_file))) return 2;
  } else {
    InstallPaths paths = default_install_paths();
    if (paths.config_file.empty()) {
      std::fprintf(stderr, "tambo: no home folder (HOME is not set): give a configuration with --config FILE\n");
      return 2;
    }
    std::vector<std::string> notes;
    std::string perr;
    struct stat sb;
    // The configuration file decides this, not the drive folder: without that file the
    // installation is provisioned again.
    bool first_run = ::stat(paths.config_file.c_str(), &sb) != 0;
    if (first_run) {
      if (!provision(paths, built_files_beside(bin_dir), notes, perr)) {
        std::fprintf(stderr, "tambo: cannot set up the default installation: %s\n", perr.c_str());
        return 2;
      }
      std::fprintf(stderr, "tambo: set up the default installation in %s (configuration %s)\n",
                   paths.drive_c.c_str(), paths.config_file.c_str());
    }
    if (!take(load_config(paths.config_file))) return 2;
    // The default installation takes in shipped files a newer build adds.
    auto c = cfg.drives.find('C');
    // Refreshes the installation if drive C: still leads to the default folder. A configuration
    // whose C: was pointed at another tree is left out.
    if (!first_run && c != cfg.drives.end() && same_folder(c->second, paths.drive_c)) {
      provision_if_changed(paths, built_files_beside(bin_dir), notes);
      // Shipped files brought up to date, or kept because they were changed:
      // said once, before a program takes the screen.
      for (const std::string& n : notes)
        if (n.rfind("updated ", 0) == 0 || n.rfind("kept ", 0) == 0) std::fprintf(stderr, "tambo: %s\n", n.c_str());
      // Read once more, so that the run uses the file as it stands after provisioning.
      if (!take(load_config(paths.config_file))) return 2;
    }
  }
  if (const auto checked = check_config(cfg); !checked) {
    std::fprintf(stderr, "tambo: %s\n", checked.why().text().c_str());
    return 2;
  }
  // The programs (this one's screens too) leave the mouse to the terminal.
  if (!cfg.mouse) ::setenv(plat::env::kMouse, "0", 1);
  if (!opt.keep_segments.empty()) {
    struct stat kb;
    if (::stat(opt.keep_segments.c_str(), &kb) != 0 || !S_ISDIR(kb.st_mode)) {
      std::fprintf(stderr, "tambo: --keep-segments: the folder %s does not exist\n", opt.keep_segments.c_str());
      return 2;
    }
  }
  Loader loader(cfg, opt.keep_segments);
  std::string perr;
  if (!loader.prepare(perr)) {
    std::fprintf(stderr, "tambo: %s: %s\n", cfg.file.c_str(), perr.c_str());
    return 2;
  }
  std::vector<std::string> warnings;
  // Warnings are shown but do not stop the run.
  ensure_launchers(cfg, bin_dir, warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "tambo: %s\n", w.c_str());
  if (!opt.print.wanted) return loader.run(opt.command);

  std::string why;
  // An empty name is the failure signal, with the reason in why.
  const std::string name = print_file_name(opt.print, cfg, why);
  if (name.empty()) {
    std::fprintf(stderr, "tambo: cannot print: %s\n", why.c_str());
    return 1;
  }
  // Problems found in the queue do not prevent printing, but they make the final status 1 even
  // when the print program ends with 0.
  std::vector<std::string> skipped;
  if (!opt.print.queue.empty()) skipped = queue_problems(name, cfg);
  for (const std::string& s : skipped) std::fprintf(stderr, "tambo: %s\n", s.c_str());
  // The folder text is joined directly to the program name, so it has to end in its separator. A
  // single report also gets the state line made from the print options; a queue run passes just
  // the file name.
  std::string command = dos_dir_of(cfg.print_path, cfg) + cfg.print_program + " " + name;
  if (opt.print.queue.empty()) command += " " + print_stateline(opt.print);
  const int code = loader.run(command);
  // Comes before the code is tested, so that output already printed is reported for a failed run
  // too.
  print_run.say_printed();
  if (code == 0) return skipped.empty() ? 0 : 1;
  // The reason is taken from the snapshot file while print_run still keeps the folder; if none is
  // found there, the exit code is named instead.
  std::string text = print_failure_text(print_run.snapshots);
  if (text.empty()) text = "the print program ended with code " + std::to_string(code);
  std::fprintf(stderr, "tambo: printing %s failed: %s\n", name.c_str(), text.c_str());
  return 1;
}

}  // namespace tambo
