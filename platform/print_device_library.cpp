/*
 * Finds the shared library with the PDF and CUPS functions, loads it and hands out its function
 * table. The running executable's folder gives the candidate paths; the first file found there is
 * opened, its entry symbol called and the table checked. The outcome, table or reason, sits in one
 * static that later calls reuse.
 */
#include "platform/print_device_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace plat {

namespace {

#ifndef TAMBO_PROGRAMS_TO_LIBRARY
#define TAMBO_PROGRAMS_TO_LIBRARY "."
#endif
#ifndef TAMBO_BIN_TO_LIBRARY
#define TAMBO_BIN_TO_LIBRARY "."
#endif

std::string own_folder() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the length it returns bounds the string.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  const std::string exe(buf, static_cast<size_t>(n));
  const size_t slash = exe.find_last_of('/');
  // /opt/x/prog gives /opt/x; /prog gives an empty string, which load() treats as unknown.
  return slash == std::string::npos ? "" : exe.substr(0, slash);
}

struct Loaded {
  const PrintDeviceLibrary* table = nullptr;
  std::string why;
};

Loaded load() {
  Loaded out;
  const std::string folder = own_folder();
  if (folder.empty()) {
    out.why = "the program's own folder is not known";
    return out;
  }
  // Beside the program (a build folder), then where an installation puts
  // it: seen from the programs' folder and from the loader's.
  std::vector<std::string> candidates;
  for (const char* rel : {".", TAMBO_PROGRAMS_TO_LIBRARY, TAMBO_BIN_TO_LIBRARY})
    candidates.push_back(folder + "/" + rel + "/" + kPrintDeviceLibraryFile);
  for (const std::string& file : candidates) {
    // Only a file not found moves the search on; one that fails to load or match ends it with its
    // own reason.
    if (::access(file.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = ::dlerror();
      out.why = e ? e : "cannot load " + file;
      return out;
    }
    using Entry = const PrintDeviceLibrary* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, kPrintDeviceLibraryEntry));
    const PrintDeviceLibrary* table = entry ? entry() : nullptr;
    // The version is tested before the pointers, whose layout depends on it.
    if (!table || table->version != kPrintDeviceLibraryVersion || !table->write_pdf_file || !table->cups_queue_check ||
        !table->cups_print) {
      ::dlclose(handle);
      out.why = file + " belongs to another version of the suite";
      return out;
    }
    // Kept loaded: cairo and CUPS keep state of their own between prints.
    out.table = table;
    return out;
  }
  out.why = std::string(kPrintDeviceLibraryFile) + " not found beside " + folder;
  return out;
}

}  // namespace

const PrintDeviceLibrary* print_device_library(std::string* why) {
  static const Loaded loaded = load();
  // After a successful load this clears the caller's string.
  if (why) *why = loaded.why;
  return loaded.table;
}

}  // namespace plat
