// Start-up check, map file, make_path, the command slots, the program code
// and the shared buffers.
#include "shared/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/safe_replace.h"
#include "platform/session_env.h"

namespace sys {

Runtime::Runtime() : screen(plat::video(), nullptr) {
  // Until the loader segment is known every colour is plain light grey.
  std::memset(fallback_block_ + ldr::kBlockOffset + ldr::kColours, 0x07, 16);
  screen.set_colours(fallback_block_ + ldr::kBlockOffset + ldr::kColours);
  screen.fatal = [this](int code, const std::string& msg) { fatal_exit(code, msg); };
  std::memset(path_fallback_, 0, sizeof path_fallback_);
}

Runtime::~Runtime() {
  release_all_claims();
  free_shared_buffers();
}

// Maps the file named in the environment and takes it as the loader segment only when both the
// block marker and the program code fit. Later code trusts segment_valid_, so it is set after both
// tests. The lines after each failure count on fatal_exit not returning, since the mapping is
// already gone by then.
void Runtime::startup_check(uint8_t program_code) {
  const plat::PspWords psp = plat::psp_words_from_env();
  const char* file = std::getenv(plat::env::kSegment);
  bool found = psp.segment != 0 && psp.offset == 0 && file && *file && mapping_.map(file);
  if (found && mapping_.data()[ldr::kBlockMarkerOffset] != ldr::kBlockMarker) found = false;
  if (!found) {
    // Never write into a file that is not a loader segment.
    mapping_.unmap();
    fatal_exit(1, "MUST RUN WITH TAMBO");
  }
  if (mapping_.data()[ldr::kProgramCodeOffset] != program_code) {
    mapping_.unmap();
    fatal_exit(1, "Improper Logon");
  }
  seg_ = ldr::LoaderSegment(mapping_.data());
  segment_valid_ = true;
  screen.set_colours(seg_.colours());
  num.loader = &seg_;
  // These two come after segment_valid_ is set: without it the map file is not read, and every
  // folder below would come out as the current directory.
  read_map_file();
  sweep_save_leftovers();
}

void Runtime::sweep_save_leftovers() {
  static constexpr ldr::PathId kFolders[] = {
      ldr::MASPATH, ldr::DATPATH, ldr::DEFPATH,  ldr::DOCPATH, ldr::PIMPATH,      ldr::ADDPATH,    ldr::TEXTPATH,
      ldr::PAKPATH, ldr::COMPATH, ldr::COPYPATH, ldr::ARCPATH, ldr::PROGRAM_PATH, ldr::ENTRY_PATH, ldr::PRINT_PATH,
  };
  std::vector<std::string> folders;
  // Each make_path call overwrites the same buffer, so the path is turned into a host path before
  // the next turn. Entries without a host path are skipped.
  for (ldr::PathId id : kFolders)
    if (const auto host = dos::host_path(make_path(id, ""), true)) folders.push_back(*host);
  dos::sweep_replace_leftovers_hosts(folders);
}

namespace {
// fgets: at most max - 1 bytes, up to and including a line feed.
bool read_line(std::FILE* f, std::string& line, int max) {
  line.clear();
  int c = 0;
  // The size is tested before the read, so no byte is lost at the limit: with max 255 a longer
  // line stops after 254 bytes and its rest is the next call's line.
  while (static_cast<int>(line.size()) < max - 1 && (c = std::fgetc(f)) != EOF) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line.empty();
}
}  // namespace

void Runtime::read_map_file() {
  if (!segment_valid_) return;
  const std::string name = seg_.form_code() + "_MAP.FMI";
  plat::Stream file(dos::fopen(name, "rb"));
  std::FILE* f = file.get();
  if (!f) return;
  int c;
  // Skips everything up to the first Ctrl-Z (26); the byte after it must be '1' for the lines to
  // be read.
  while ((c = std::fgetc(f)) != EOF && c != 26) {
  }
  if (c == 26 && std::fgetc(f) == '1') {
    std::string line;
    bool complete = true;
    // Every turn overwrites line, so only the eighth is left at the end. The first holds what
    // follows the '1'. If the file ends before eight lines, release_version keeps its old value.
    for (int i = 1; i <= 8 && complete; ++i) complete = read_line(f, line, i == 5 ? 245 : 255);
    if (complete) {
      std::string_view v = scr::strip_trailing(std::string_view(line));
      if (!v.empty()) {
        const size_t n = std::min<size_t>(v.size(), sizeof module.release_version - 1);
        std::memcpy(module.release_version, v.data(), n);
        module.release_version[n] = '\0';
      }
    }
  }
}

void Runtime::allocate_shared_buffers() {
  // Only null pointers are filled, so a repeated call keeps the buffers already there.
  if (!bufs.msg_buf) bufs.msg_buf = static_cast<char*>(allocate(kMsgBufSize));
  if (!bufs.path_buf) bufs.path_buf = static_cast<char*>(allocate(kPathBufSize));
  if (!bufs.work_buf) bufs.work_buf = static_cast<uint8_t*>(allocate(kWorkBufSize));
  for (int i = 0; i < kShortTexts; ++i)
    if (!bufs.short_texts[i]) bufs.short_texts[i] = static_cast<char*>(allocate(i == 0 ? 101 : 2));
  screen.read_width();
}

void Runtime::free_shared_buffers() {
  free_and_clear(bufs.msg_buf);
  free_and_clear(bufs.path_buf);
  free_and_clear(bufs.work_buf);
  for (auto& t : bufs.short_texts) free_and_clear(t);
}

// --- make_path ------------------------------------------------------------

namespace {
// A NUL-terminated text of at most width bytes.
std::string bounded(const char* p, size_t width) {
  if (!p) return {};
  // Stops at width even when no NUL is found, so a text that fills its whole field is not read
  // past its end.
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(p, n);
}
}  // namespace

// Joins drive, directory and name without adding a separator: "C:", "\REP\" and "A.ECA" give
// "C:\REP\A.ECA", so a given directory must end in a backslash. The result lies in a shared buffer
// and holds only until the next call.
const char* Runtime::make_path(const char* drive_text, const char* dir_text, std::string_view file_name) {
  static const char kEmpty[1] = {0};
  const char* mas_drive = segment_valid_ ? seg_.path_drive(ldr::MASPATH) : kEmpty;
  const char* mas_dir = segment_valid_ ? seg_.path_dir(ldr::MASPATH) : kEmpty;

  std::string drive = bounded(drive_text, 3);
  // "0:" stands for the MASPATH entry's drive. If that is empty too, the next line takes the
  // current one, so the order matters.
  if (drive == "0:") drive = bounded(mas_drive, 3);
  if (drive.empty()) drive = dos::getcwd().substr(0, 2);

  std::string dir = bounded(dir_text, 64);
  if (dir == "0:") dir = bounded(mas_dir, 64);
  if (dir.empty() && !drive.empty()) {
    std::string cur = dos::current_dir(scr::upper(drive[0])).substr(0, 78);
    // The drive is put in front again below, so it is removed here to avoid "C:C:\".
    if (dos::names_drive(cur)) cur.erase(0, 2);
    if (cur.empty() || cur.back() != '\\') cur += '\\';
    dir = cur;
  }

  // The name ends at an embedded NUL, if it has one; otherwise find gives npos and the minimum is
  // the full size.
  std::string path = drive + dir + std::string(file_name.substr(0, std::min(file_name.size(), file_name.find('\0'))));
  char* out = bufs.path_buf ? bufs.path_buf : path_fallback_;
  const size_t n = std::min(path.size(), static_cast<size_t>(kPathBufSize - 1));
  std::memcpy(out, path.data(), n);
  out[n] = '\0';
  // An overlong path is cut to fit rather than refused; this flag is the sign of it and is set
  // anew by each call.
  path_cut_ = n < path.size();
  return out;
}

const char* Runtime::make_path(ldr::PathId entry, std::string_view file_name) {
  if (!segment_valid_) return make_path("", "", file_name);
  return make_path(seg_.path_drive(entry), seg_.path_dir(entry), file_name);
}

const char* Runtime::report_path(std::string_view report_file_name) {
  return make_path(ldr::is_defaults_report(report_file_name) ? ldr::DEFPATH : ldr::DATPATH, report_file_name);
}

// --- command slots and program code ------------------------------------------

bool Runtime::set_next_command(std::string_view text) {
  // Without a loader segment nothing is stored, yet the caller gets true.
  if (!segment_valid_) return true;
  return seg_.write_slot(ldr::kNextCommand, text);
}

bool Runtime::set_return_command(std::string_view text) {
  if (!segment_valid_) return true;
  return seg_.write_slot(ldr::kReturnCommand, text);
}

std::string Runtime::get_return_command() const {
  if (!segment_valid_) return {};
  return seg_.return_command();
}

void Runtime::set_program_code(uint8_t code) {
  // The marker is tested again at each call; when it does not match, the code is silently left
  // unwritten.
  if (segment_valid_ && seg_.block_marker() == ldr::kBlockMarker) seg_.set_program_code_raw(code);
}

}  // namespace sys
