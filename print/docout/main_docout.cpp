// DOCOUT, the document printer: prints document and scrap libraries and
// block files, every document with its number, through the printer (PRN).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/loader_segment.h"
#include "platform/program_end.h"
#include "platform/session_env.h"
#include "shared/library_file.h"
#include "shared/library_print.h"
#include "shared/loader_block.h"

namespace {

const char kHelp[] =
    "Usage: DOCOUT FILE...\n"
    "Prints document libraries, scrap libraries and block files on the printer\n"
    "(PRN): every document with its number, its lines as they were written\n"
    "(line breaks and indents kept; only a line longer than the page is\n"
    "wrapped). FILE is a DOS path and may hold the wildcards * and ?; a bare\n"
    "name not found in the current directory is looked for in the document\n"
    "directory (DOCPATH) of the loader block.\n"
    "\n"
    "  --help   this text\n"
    "\n"
    "Exit status: 0 printed, 1 a file is missing, 2 a file is not a library,\n"
    "3 the printer cannot be opened, 4 no file was named.\n";

enum Exit { kPrinted = 0, kMissing = 1, kNotLibrary = 2, kNoPrinter = 3, kUsage = 4 };

// DOCPATH of the loader block, "" without a loader segment.
std::string document_dir() {
  const char* file = std::getenv(plat::env::kSegment);
  if (!file || !*file) return "";
  plat::SharedSegment seg;
  if (!seg.map(file) || seg.data()[ldr::kBlockMarkerOffset] != ldr::kBlockMarker) return "";
  ldr::LoaderSegment view(seg.data());
  return view.path_text(ldr::DOCPATH);
}

std::string dir_part(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

// The files a name or pattern names, in directory order.
std::vector<std::string> matches(const std::string& pattern) {
  std::vector<std::string> out;
  dos::FindData fd;
  if (dos::find_first(pattern, dos::kHidden | dos::kReadOnly | dos::kArchive | dos::kSystem, fd) != 0) return out;
  const std::string dir = dir_part(pattern);
  do {
    if (!(fd.attr & dos::kDirectory)) out.push_back(dir + fd.name);
  } while (dos::find_next(fd) == 0);
  return out;
}

int print_documents(int argc, char** argv) {
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "/?") {
      std::fputs(kHelp, stdout);
      return kPrinted;
    }
    names.push_back(a);
  }
  if (names.empty()) {
    std::fputs("DOCOUT: no file named\n\n", stderr);
    std::fputs(kHelp, stderr);
    return kUsage;
  }
  dos::init_from_env();
  const std::string docs = document_dir();

  int status = kPrinted;
  std::string text;
  for (const std::string& name : names) {
    std::vector<std::string> files = matches(name);
    if (files.empty() && dir_part(name).empty() && !docs.empty()) files = matches(docs + name);
    if (files.empty()) {
      std::fprintf(stderr, "DOCOUT: %s: file not found\n", name.c_str());
      status = kMissing;
      continue;
    }
    for (const std::string& f : files) {
      const auto loaded = lib::load(f);
      if (!loaded) {
        std::fprintf(stderr, "DOCOUT: %s: cannot be read\n", f.c_str());
        status = kMissing;
        continue;
      }
      const lib::Bytes& bytes = *loaded;
      lib::Header h;
      if (lib::read_header(bytes, h) != lib::Fault::kNone) {
        std::fprintf(stderr, "DOCOUT: %s: not a document library\n", f.c_str());
        if (status == kPrinted) status = kNotLibrary;
        continue;
      }
      const size_t leaf = f.find_last_of("\\/:");
      text += lib::print_library_text(bytes, leaf == std::string::npos ? f : f.substr(leaf + 1));
    }
  }
  if (text.empty()) return status;
  plat::Stream prn(dos::fopen("PRN", "wb"));
  if (!prn) {
    std::fprintf(stderr, "DOCOUT: the printer (PRN) cannot be opened\n");
    return kNoPrinter;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), prn.get()) == text.size();
  if (!prn.close() || !written) {
    std::fprintf(stderr, "DOCOUT: writing to the printer (PRN) failed\n");
    return kNoPrinter;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return plat::run_program([&] { return print_documents(argc, argv); });
}
