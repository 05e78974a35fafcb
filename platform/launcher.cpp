#include "platform/launcher.h"

#include <cstring>
#include <fstream>

namespace plat {

namespace {

constexpr const char* kLauncherMark = "# tambo launcher";

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string launcher_text(const std::string& target) {
  return std::string("#!/bin/sh\n") + kLauncherMark +
         ": starts the built program; rewritten by tambo when the program moves\n" + "exec " + shell_quote(target) +
         " \"$@\"\n";
}

bool is_launcher(const std::string& host_file) {
  std::ifstream in(host_file, std::ios::binary);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  return first == "#!/bin/sh" && second.compare(0, std::strlen(kLauncherMark), kLauncherMark) == 0;
}

std::optional<std::string> launcher_target(const std::string& host_file) {
  if (!is_launcher(host_file)) return std::nullopt;
  std::string text;
  {
    std::ifstream in(host_file, std::ios::binary);
    char buf[4096];
    // A launcher is a few lines; a larger file is none.
    in.read(buf, sizeof buf);
    if (in.gcount() <= 0 || !in.eof()) return std::nullopt;
    text.assign(buf, static_cast<size_t>(in.gcount()));
  }
  // The target between "exec '" and "' \"$@\"" on the third line, each quote
  // in it written as '\''; taken only when the file is exactly the launcher
  // that target makes (one a user edited runs as the script it is).
  const std::string head = "\nexec '", tail = "' \"$@\"\n";
  const size_t from = text.find(head);
  if (from == std::string::npos || text.size() < from + head.size() + tail.size()) return std::nullopt;
  const size_t begin = from + head.size(), end = text.size() - tail.size();
  if (end < begin || text.compare(end, tail.size(), tail) != 0) return std::nullopt;
  std::string target;
  for (size_t i = begin; i < end; ++i) {
    if (text.compare(i, 4, "'\\''") == 0) {
      target += '\'';
      i += 3;
    } else {
      target += text[i];
    }
  }
  if (target.empty() || launcher_text(target) != text) return std::nullopt;
  return target;
}

}  // namespace plat
