/*
 * Builds the texts for the draw and sketch programs purely from the values passed in, touching no
 * file or screen. Lengths are left to the caller to check, apart from the current directory, which
 * sketch_command cuts.
 */
#include "formpad/companions/companion_commands.h"

#include "platform/text_case.h"

namespace fp::companion {

namespace {
constexpr size_t kCurrentDirMax = 78;
}

std::string base_name(std::string_view report_name) {
  return std::string(report_name.substr(0, report_name.find('.')));
}

std::string with_last_letter(std::string path, char letter) {
  if (!path.empty()) path.back() = letter;
  return path;
}

std::string draw_command(std::string_view program, std::string_view picture, std::string_view default_picture,
                         std::string_view draw_argument) {
  std::string c = std::string(program) + " " + std::string(picture) + " " + std::string(default_picture);
  if (!draw_argument.empty()) c += " -" + std::string(draw_argument);
  return c;
}

std::string sketch_dir(const char* apex3) {
  if (!apex3) return kDefaultSketchDir;
  const std::string v = plat::upper(apex3);
  const size_t at = v.find("DIR:");
  if (at == std::string::npos) return kDefaultSketchDir;
  std::string dir = v.substr(at + 4);
  dir = dir.substr(0, dir.find(';'));
  // "dir:c:\apex;x" has become "C:\APEX" here and gains its backslash; nothing after "DIR:" gives
  // just "\".
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

std::string sketch_command(std::string_view program, std::string_view report_name, std::string_view form_code,
                           std::string_view current_dir) {
  const std::string base = base_name(report_name);
  // Report "SMITH.ECA" with form code "EC" gives "SMITH._EC -x", the directory, then "NUL SMITH".
  std::string code(form_code.substr(0, 2));
  return std::string(program) + " " + base + "._" + code + " -x " +
         std::string(current_dir.substr(0, kCurrentDirMax)) + " NUL " + base;
}

std::string sketch_info_text(const SketchFacts& f) {
  // The order is fixed by position: the two empty entries still produce lines, so the state stays
  // sixth.
  const std::array<std::string, 9> lines = {
      f.file_no, f.borrower, f.address + ", " + f.unit, f.city, "", f.state, f.zip, f.client, "",
  };
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace fp::companion
