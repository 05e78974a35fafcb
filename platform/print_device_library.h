// The print device library: the PDF device's drawing (cairo, fontconfig,
// libjpeg) and the CUPS device's queue work, in a shared library of its own
// that a program loads the first time it opens one of those devices. A
// program that never prints there never maps those libraries (and the
// dozens they bring: X11, GnuTLS, Kerberos, avahi, dbus); its start and its
// resident size stay those of its own code.
//
// The library is found beside the running program (the build folder) or
// where an installation puts it relative to the program's own folder, never
// through a search path, so that no other file of that name is loaded.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pdf_device.h"

namespace plat {

inline constexpr const char* kPrintDeviceLibraryFile = "libtambo-print.so";
// The one symbol the library exports: a function that returns its table.
inline constexpr const char* kPrintDeviceLibraryEntry = "tambo_print_device_library";
// Changes whenever the table below changes, so that a library left from
// another build is refused instead of called wrongly.
inline constexpr uint32_t kPrintDeviceLibraryVersion = 1;

struct PrintDeviceLibrary {
  uint32_t version = kPrintDeviceLibraryVersion;
  // The PDF of a run's bytes, written to a host file (pdf_device.h).
  PdfResult (*write_pdf_file)(std::string_view run_bytes, const PdfJob& job, ImageFiles& images,
                              const std::string& host_path) = nullptr;
  // 0 when the queue ("" the default one) takes jobs; else ENXIO (missing,
  // stopped, no server) or EBUSY (refusing jobs).
  int (*cups_queue_check)(const std::string& queue) = nullptr;
  // One raw job to the queue ("" the default one), then the wait for the
  // queue's verdict: true printed (or still waiting behind others after a
  // minute: handed over), false refused or failed.
  bool (*cups_print)(const std::string& bytes, const std::string& queue, const std::string& title) = nullptr;
};

// The library's functions (defined in the library itself).
int cups_queue_check(const std::string& queue);
bool cups_print(const std::string& bytes, const std::string& queue, const std::string& title);

// The library, loaded at the first call and kept for the rest of the
// program; none when it cannot be found or loaded (why says so; the same
// answer comes back at every later call).
const PrintDeviceLibrary* print_device_library(std::string* why = nullptr);

}  // namespace plat
