// The program side of the PAK reader: opening PAK files on the DOS drives and
// turning a failure into the error box and the fatal exit.
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"
#include "print/console/console_util.h"
#include "print/console/message_box.h"
#include "print/pak/pak_parser.h"
#include "shared/runtime.h"

namespace pak {

void report_failure(sys::Runtime& rt, const Failure& failure) {
  if (failure.show_versions) {
    rt.screen.clear_screen(11);
    prt::console_text(version_list_text());
  }
  prt::error_text(rt, failure.message());
}

void errmsg(sys::Runtime& rt, int number, int line, std::string_view file) {
  std::string m = compose_errmsg(number, line, file);
  prt::error_text(rt, m.empty() ? std::string_view("errmsg()") : std::string_view(m));
}

void pak_errmsg(sys::Runtime& rt, int number, int block, int command, std::string_view file) {
  std::string m = compose_pak_errmsg(number, block, command, file);
  prt::error_text(rt, m.empty() ? std::string_view("pak_errmsg()") : std::string_view(m));
}

std::string pak_path(sys::Runtime& rt, std::string_view file_name) {
  return rt.make_path(ldr::PAKPATH, file_name);
}

std::optional<PakHeader> read_pak_header(sys::Runtime& rt, std::string_view dos_path, ModifierLimits limits,
                                         std::span<const int16_t> config_ptypes) {
  plat::Stream f(dos::fopen(dos_path, "r"));
  if (!f) return std::nullopt;
  TextStream src(f.get());
  auto header = read_header(src, std::string(dos_path), limits, config_ptypes);
  f.reset();
  if (!header) report_failure(rt, header.why());
  return std::move(*header);
}

void load_pak(sys::Runtime& rt, std::string_view dos_path, ModifierLimits limits, BlockTable& table) {
  table.clear();
  const std::string path(dos_path);
  plat::Stream f(dos::fopen(path, "r"));
  if (!f) prt::error(rt, "loadpak() PAK file [%s] not found", path.c_str());
  TextStream src(f.get());
  if (const auto loaded = load_blocks(src, path, limits, table); !loaded) {
    f.reset();
    report_failure(rt, loaded.why());
  }
  if (!f.close()) prt::warning(rt, "closefile() error [%s]\n", path.c_str());
}

}  // namespace pak
