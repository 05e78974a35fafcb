// The standard output of a host command run by the shell (tools such as
// pdftotext and lpstat that the tests read back with).
#pragma once
#include <cstdio>
#include <string>

namespace testsupport {

// Its output; ok (when given) tells whether it exited with 0.
inline std::string command_output(const std::string& command, bool* ok = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    if (ok) *ok = false;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = ::pclose(p);
  if (ok) *ok = rc == 0;
  return out;
}

}  // namespace testsupport
