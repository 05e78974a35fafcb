/*
 * Plans and carries out a move or copy of a report together with its companion files.
 * report_file_steps lists source and target paths without touching the disk, and apply_file_steps
 * works through that list in two passes: the first checks the targets and makes folders, the
 * second transfers the files. When a transfer fails, the earlier steps are undone in reverse
 * order. one_step does the work for a single file and also serves to move it back.
 */
#include "tambo/report_files.h"

#include <cstdio>
#include <vector>

#include "platform/dos.h"
#include "platform/safe_replace.h"
#include "shared/loader_block.h"
#include "shared/runtime.h"

namespace tambo {

namespace {

// Cuts at the first dot; without one, find returns npos and the whole name is kept.
std::string base_of(const std::string& file) { return file.substr(0, file.find('.')); }

// The file's name within its DOS path.
std::string leaf(const std::string& path) {
  // The colon counts as a separator too, so "C:X.ECA" gives "X.ECA".
  const size_t p = path.find_last_of("\\:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

bool read_whole(const std::string& dos_path, std::vector<uint8_t>& bytes) {
  std::FILE* f = dos::fopen(dos_path, "rb");
  if (!f) return false;
  bytes.clear();
  uint8_t buf[8192];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells a complete file
  // from a broken read.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool same_drive(const std::string& a, const std::string& b) {
  const auto fa = dos::full_path(a), fb = dos::full_path(b);
  // A path that cannot be resolved counts as another drive, which sends a move down the copy
  // route.
  return fa && fb && !fa->empty() && !fb->empty() && (*fa)[0] == (*fb)[0];
}

// One file: a rename on its drive, else a copy (never over an existing file)
// and, for a move, the removal of the original.
bool one_step(const FileStep& s, FileOp op) {
  if (op == FileOp::kMove && same_drive(s.from, s.to)) return dos::rename(s.from, s.to) == 0;
  std::vector<uint8_t> bytes;
  if (!read_whole(s.from, bytes)) return false;
  dos::ReplaceOptions only_new;
  only_new.create_only = true;
  if (dos::replace_file(s.to, bytes, only_new) != 0) return false;
  // If the original cannot be removed, the new copy is deleted so that the report does not end up
  // in both places.
  if (op == FileOp::kMove && dos::remove(s.from) != 0) {
    dos::remove(s.to);
    return false;
  }
  return true;
}

void undo_step(const FileStep& s, FileOp op) {
  if (op == FileOp::kCopy) {
    dos::remove(s.to);
  } else if (!one_step(FileStep{s.to, s.from}, FileOp::kMove)) {
    // A file that cannot be put back is only reported, so the remaining steps still get their
    // undo.
    std::fprintf(stderr, "selector: could not put %s back from %s\n", s.from.c_str(), s.to.c_str());
  }
}

}  // namespace

std::vector<FileStep> report_file_steps(sys::Runtime& rt, const std::string& report_file,
                                        const std::string& new_base, const std::string& to_dir) {
  const std::string code = rt.seg().form_code();
  const std::string base = base_of(report_file);
  struct Companion {
    ldr::PathId dir;
    std::string ext;
  };
  const Companion files[] = {
      {ldr::DATPATH, code},
      {ldr::DATPATH, ldr::companion_extension(code, 'K')},
      {ldr::DATPATH, ldr::companion_extension(code, 'S')},
      {ldr::DATPATH, ldr::companion_extension(code, '!')},
      {ldr::ADDPATH, ldr::companion_extension(code, 'A')},
      {ldr::PIMPATH, ldr::companion_extension(code, 'P')},
  };
  std::vector<FileStep> steps;
  for (const Companion& c : files) {
    const std::string from = rt.make_path(c.dir, base + "." + c.ext);
    if (!dos::exists(from)) continue;
    // With form code ECA the addendum's extension is ECA as well, so a shared folder would list
    // the report twice and the second move would find no source.
    bool listed = false;  // ADDPATH or PIMPATH may be DATPATH itself
    for (const FileStep& s : steps) listed = listed || s.from == from;
    if (listed) continue;
    // The folder keeps its trailing backslash because the new name is appended directly; to_dir
    // must end in one too.
    std::string folder = to_dir.empty() ? from.substr(0, from.size() - leaf(from).size()) : to_dir;
    // In one folder the addendum file (named as the report when the form
    // code ends in "A") keeps a sub-folder of its own.
    if (!to_dir.empty() && c.dir == ldr::ADDPATH) folder += "ADDENDA\\";
    steps.push_back({from, folder + new_base + "." + c.ext});
  }
  return steps;
}

bool apply_file_steps(const std::vector<FileStep>& steps, FileOp op, std::string& why) {
  for (size_t i = 0; i < steps.size(); ++i) {
    bool twice = false;
    // Two sources can share a target that does not exist yet, which the disk check alone would
    // miss.
    for (size_t j = 0; j < i; ++j) twice = twice || steps[j].to == steps[i].to;
    if (dos::exists(steps[i].to) || twice) {
      why = steps[i].to + " exists already: nothing was changed.";
      return false;
    }
    // A sub-folder of the archive is made when it is first needed.
    const std::string folder = steps[i].to.substr(0, steps[i].to.size() - leaf(steps[i].to).size() - 1);
    uint8_t attr = 0;
    // The folder has lost its final backslash, so "C:\X.ECA" leaves "C:", and the length test
    // keeps a drive root from being created.
    if (folder.size() > 2 && dos::get_attributes(folder, attr) != 0 && dos::mkdir(folder) != 0) {
      why = "Cannot make the folder " + folder + ": " + dos::last_error_reason() + ". Nothing was changed.";
      return false;
    }
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    if (one_step(steps[i], op)) continue;
    // The reason is read before the undo, whose own file calls could replace it. If step 2 fails,
    // steps 1 and 0 are undone in that order.
    why = "Cannot " + std::string(op == FileOp::kCopy ? "copy " : "move ") + steps[i].from + ": " +
          dos::last_error_reason() + ". Nothing was changed.";
    while (i-- > 0) undo_step(steps[i], op);
    return false;
  }
  return true;
}

}  // namespace tambo
