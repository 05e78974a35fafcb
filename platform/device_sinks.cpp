// Devices whose bytes are collected while the device is open and handed on
// when it is closed: the PDF device draws them as pages, the CUPS device
// sends them to a queue as one raw job and waits for the queue's verdict.
#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <filesystem>

#include "platform/digits.h"
#include "platform/dos_internal.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/pdf_device.h"
#include "platform/session_env.h"

namespace dos::detail {

namespace {

const char* dest_option(cups_dest_t* d, const char* name) {
  return d ? cupsGetOption(name, d->num_options, d->options) : nullptr;
}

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

enum class QueueState { kReady, kMissing, kStopped, kRejecting };

QueueState queue_state(const std::string& queue) {
  if (queue.empty()) return QueueState::kMissing;
  cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (!d) return QueueState::kMissing;
  QueueState s = QueueState::kReady;
  const char* state = dest_option(d, "printer-state");
  const char* accepting = dest_option(d, "printer-is-accepting-jobs");
  if (state && std::strcmp(state, "5") == 0) s = QueueState::kStopped;
  else if (accepting && std::strcmp(accepting, "false") == 0) s = QueueState::kRejecting;
  cupsFreeDests(1, d);
  return s;
}

// The state of one of our jobs; 0 when the server does not list it.
ipp_jstate_t job_state(const std::string& queue, int id) {
  cups_job_t* jobs = nullptr;
  int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  ipp_jstate_t s = static_cast<ipp_jstate_t>(0);
  for (int i = 0; i < n; ++i)
    if (jobs[i].id == id) s = jobs[i].state;
  cupsFreeJobs(n, jobs);
  return s;
}

}  // namespace

int cups_queue_check(const std::string& queue) {
  // The server is looked up afresh (CUPS_SERVER, client.conf) and reached
  // on a connection of its own.
  cupsSetServer(nullptr);
  switch (queue_state(cups_queue_name(queue))) {
    case QueueState::kReady: return 0;
    case QueueState::kMissing: return ENXIO;
    case QueueState::kStopped: return ENXIO;
    case QueueState::kRejecting: return EBUSY;
  }
  return ENXIO;
}

std::string cups_queue_name(const std::string& queue) {
  if (!queue.empty()) return queue;
  cupsSetServer(nullptr);
  const char* d = cupsGetDefault();
  return d ? d : "";
}

int pdf_sink(const std::string& bytes, const std::string& pattern, const PrintJob& job) {
  const std::string host = pdf_host_file(pattern, job);
  if (host.empty()) return 1;
  plat::PdfJob pj;
  pj.title = job.title;
  pj.created = creation_date();
  pj.size_limit = email_size();
  DosImageFiles images;
  return plat::write_pdf_file(bytes, pj, images, host).ok ? 0 : 1;
}

int cups_sink(const std::string& bytes, const std::string& queue_text, const PrintJob& job) {
  cupsSetServer(nullptr);
  const std::string queue = cups_queue_name(queue_text);
  if (queue_state(queue) != QueueState::kReady) return 1;
  const std::string title = job.title.empty() ? "VANTEX" : job.title;
  int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), 0, nullptr);
  if (id <= 0) return 1;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), id, title.c_str(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE)
    return 1;
  if (!bytes.empty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
    return 1;
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK) return 1;
  // Wait for the queue's verdict: printed, or refused by the printer. A job
  // that is still waiting behind others after a minute has been handed over.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    ipp_jstate_t s = job_state(queue, id);
    if (s == IPP_JSTATE_COMPLETED) return 0;
    if (s == IPP_JSTATE_ABORTED || s == IPP_JSTATE_CANCELED || s == IPP_JSTATE_STOPPED) return 1;
    if (queue_state(queue) == QueueState::kStopped) return 1;  // the backend failed and stopped it
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

}  // namespace dos::detail
