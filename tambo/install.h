// The default installation: where the configuration and drive C: live in the
// user's home, how the first run lays out C:\TAMBO with the shipped files,
// and the launcher files that stand for the suite's programs on a drive.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "tambo/config.h"

namespace tambo {

struct InstallPaths {
  std::string config_dir;   // $XDG_CONFIG_HOME/tambo, else ~/.config/tambo
  std::string config_file;  // config_dir/tambo.ini
  std::string data_dir;     // $XDG_DATA_HOME/tambo, else ~/.local/share/tambo
  std::string drive_c;      // data_dir/C
  std::string shipped_list; // data_dir/shipped.lst: shipped files already delivered once
};
// All empty when neither a home folder nor the XDG folders are known.
InstallPaths default_install_paths();

// The built programs and the shipped data, found from the loader's own place
// (<bin>/formpad, <bin>/../data).
struct BuiltFiles {
  std::string formpad, vantex, selector, docout, sheets;
  std::string data_dir;
};
BuiltFiles built_files_beside(const std::string& bin_dir);
std::string own_bin_dir();

// The folders below C:\TAMBO, in the order of the path entries after MASPATH.
extern const std::vector<std::string> kInstallFolders;  // "DATA", "DEFAULTS", ...

// The configuration of a fresh installation on drive_c.
Config default_config(const InstallPaths& paths, const std::string& prn_device);
// "cups:QUEUE" when lpstat names a default CUPS queue, else "".
std::string default_cups_device();
// The device for the output of "lpstat -d"; "" when it names no queue or a
// queue name that is not plain (it goes into a command).
std::string cups_device_from_lpstat(const std::string& lpstat_output);

// Creates what is missing of the default installation: the folders, the
// shipped files and the configuration; brings shipped files and the
// configuration the user never changed up to date, and keeps changed ones
// (saying so once per new version). notes collects one line per thing done
// ("added ...", "updated ...", "kept ...").
bool provision(const InstallPaths& paths, const BuiltFiles& built, std::vector<std::string>& notes,
               std::string& error);
// provision() on a later start: skipped when nothing it looks at changed
// since it last ran for this build (the build's shipped files, the installed
// copies and the configuration, by size and time); notes as provision's.
void provision_if_changed(const InstallPaths& paths, const BuiltFiles& built, std::vector<std::string>& notes);
// Adds shipped files missing from the installation on drive_c: the files of
// shipped_dir and the generated sample report. A file named in the list
// file shipped_list was delivered before and is not brought back when the
// user deleted it. The list keeps the fingerprint of each version
// delivered: a file still as delivered (or as an earlier release shipped
// it) is replaced by a newer version; one the user changed is kept, with a
// "kept" note once for each newer version. Reports are never replaced.
void add_shipped_files(const std::string& drive_c, const std::string& shipped_dir, const std::string& shipped_list,
                       std::vector<std::string>& notes);
// Where a shipped file goes below C:\TAMBO ("" for TAMBO itself, "PAK", "DATA", ...).
std::string shipped_folder_for(const std::string& file_name);

// Launcher files (platform/launcher.h): small shell scripts named as the
// DOS programs, which start the built executables. A launcher tambo wrote
// is rewritten when the built program moved; any other file of that name is
// left alone.
using plat::is_launcher;
using plat::launcher_target;
using plat::launcher_text;
// Writes (or refreshes) the launcher host_file for target. Returns false when
// a foreign file is in the way or the write fails.
bool write_launcher(const std::string& host_file, const std::string& target, std::string& error);

// Finds a file in a host folder without regard to case; "" when absent.
std::string find_nocase(const std::string& folder, const std::string& name);

}  // namespace tambo
