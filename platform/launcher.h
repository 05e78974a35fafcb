// Launchers: small shell scripts, named as DOS programs on a drive, that
// start the built programs of the suite (so that a DOS program path names
// something that runs). The loader writes them; whoever starts a program
// of the suite through one starts the program it names directly, without
// the shell between.
#pragma once
#include <optional>
#include <string>

namespace plat {

// The launcher for the built program at target.
std::string launcher_text(const std::string& target);
// The host file is a launcher as the loader writes them (its first two
// lines), possibly for another target.
bool is_launcher(const std::string& host_file);
// The program a launcher names; none for any other file, and for a
// launcher someone changed (it runs as the script it is).
std::optional<std::string> launcher_target(const std::string& host_file);

}  // namespace plat
