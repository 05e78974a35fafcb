// Devices whose bytes are collected while the device is open and handed on
// when it is closed: the PDF device draws them as pages, the CUPS device
// sends them to a queue as one raw job and waits for the queue's verdict.
// The drawing and the queue work are done by the print device library,
// loaded when one of these devices is first opened.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <filesystem>

#include "platform/digits.h"
#include "platform/dos_internal.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/print_device_library.h"
#include "platform/session_env.h"

namespace dos::detail {

namespace {

// The image files of the PDF device's image commands, read through the
// DOS layer (so its confinement to the drives holds for them too).
class DosImageFiles : public plat::ImageFiles {
 public:
  std::optional<std::string> read(const std::string& dos_path) override {
    const auto bytes = dos::read_file(dos_path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }
};

// The creation date: now, by the machine's clock (fixed under TAMBO_TIME).
std::string creation_date() {
  std::time_t t = std::time(nullptr);
  if (plat::machine().clock) {
    t = plat::machine().clock->now();
  } else if (const char* fixed = std::getenv(plat::env::kFixedTime)) {
    std::time_t f;
    if (plat::parse_fixed_time(fixed, f)) t = f;
  }
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The e-mail size from the environment, in bytes; 0 none.
uint64_t email_size() {
  const char* v = std::getenv(plat::env::kPdfEmailSize);
  if (!v || !*v) return 0;
  return plat::read_decimal(v).value_or(0);
}

// The host file of a PDF pattern, its folder made when missing; "" when
// it cannot be.
std::string pdf_host_file(const std::string& pattern, const PrintJob& job) {
  const std::string file = dos::pdf_file_for(pattern, job.report);
  if (dos::names_drive(file)) {
    // A DOS path: every folder on the way made through the DOS layer.
    const size_t leaf = file.find_last_of('\\');
    if (leaf != std::string::npos && leaf > 2) {
      for (size_t at = file.find('\\', 3); at != std::string::npos && at <= leaf; at = file.find('\\', at + 1)) {
        const std::string dir = file.substr(0, at);
        if (!dos::exists(dir)) (void)dos::mkdir(dir);
      }
    }
    const auto host = dos::host_path(file, false);
    return host ? *host : "";
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return file;
}

}  // namespace

int cups_queue_check(const std::string& queue) {
  const plat::PrintDeviceLibrary* lib = plat::print_device_library();
  return lib ? lib->cups_queue_check(queue) : ENXIO;
}

int pdf_sink(const std::string& bytes, const std::string& pattern, const PrintJob& job) {
  const std::string host = pdf_host_file(pattern, job);
  if (host.empty()) return 1;
  plat::PdfJob pj;
  pj.title = job.title;
  pj.created = creation_date();
  pj.size_limit = email_size();
  DosImageFiles images;
  const plat::PrintDeviceLibrary* lib = plat::print_device_library();
  return lib && lib->write_pdf_file(bytes, pj, images, host).ok ? 0 : 1;
}

int cups_sink(const std::string& bytes, const std::string& queue, const PrintJob& job) {
  const plat::PrintDeviceLibrary* lib = plat::print_device_library();
  return lib && lib->cups_print(bytes, queue, job.title) ? 0 : 1;
}

}  // namespace dos::detail
