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

// error_text() has to end the program, since this function is declared not to return; the version
// list must therefore be printed before it.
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

// The returned pointer stays valid while the cache lives, because map entries do not move when
// others are added and nothing here removes them. The path is compared as written, so two
// spellings are two entries.
const std::string* FileCache::get(std::string_view dos_path) {
  auto it = files_.find(dos_path);
  if (it == files_.end()) {
    std::string bytes;
    std::optional<std::string> kept;
    // A failed read leaves kept without a value and is stored like that, so the file is not tried
    // again. An empty file is stored as an empty string and gives a valid pointer.
    if (dos::read_file(dos_path, bytes) == 0) kept = std::move(bytes);
    it = files_.emplace(std::string(dos_path), std::move(kept)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::optional<std::string> read_source(std::string_view dos_path, FileCache* cache) {
  if (cache) {
    const std::string* bytes = cache->get(dos_path);
    if (!bytes) return std::nullopt;
    // This copies the bytes, so the caller's text does not depend on the cache.
    return *bytes;
  }
  std::string bytes;
  if (dos::read_file(dos_path, bytes) != 0) return std::nullopt;
  return bytes;
}

std::optional<PakHeader> read_pak_header(sys::Runtime& rt, std::string_view dos_path, ModifierLimits limits,
                                         std::span<const int16_t> config_ptypes, FileCache* cache) {
  auto bytes = read_source(dos_path, cache);
  if (!bytes) return std::nullopt;
  TextBytes src(*bytes);
  auto header = read_header(src, std::string(dos_path), limits, config_ptypes);
  // Only a good header gets past this line, as report_failure() does not return.
  if (!header) report_failure(rt, header.why());
  return std::move(*header);
}

void load_pak(sys::Runtime& rt, std::string_view dos_path, ModifierLimits limits, BlockTable& table,
              FileCache* cache) {
  table.clear();
  const std::string path(dos_path);
  auto bytes = read_source(path, cache);
  // The next line reads *bytes, so this call must not return.
  if (!bytes) prt::error(rt, "loadpak() PAK file [%s] not found", path.c_str());
  TextBytes src(*bytes);
  if (const auto loaded = load_blocks(src, path, limits, table); !loaded) report_failure(rt, loaded.why());
}

}  // namespace pak
