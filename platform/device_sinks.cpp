// Devices whose bytes are collected while the device is open and handed on
// when it is closed: the PDF device draws them as pages, the CUPS device
// sends them to a queue as one raw job and waits for the queue's verdict.
#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/dos_internal.h"
#include "platform/printed_pages.h"

namespace dos::detail {

namespace {

const char* dest_option(cups_dest_t* d, const char* name) {
  return d ? cupsGetOption(name, d->num_options, d->options) : nullptr;
}

// The queue's name: the given one, else the default destination.
std::string queue_name(const std::string& queue) {
  if (!queue.empty()) return queue;
  const char* d = cupsGetDefault();
  return d ? d : "";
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
  switch (queue_state(queue_name(queue))) {
    case QueueState::kReady: return 0;
    case QueueState::kMissing: return ENXIO;
    case QueueState::kStopped: return ENXIO;
    case QueueState::kRejecting: return EBUSY;
  }
  return ENXIO;
}

int pdf_sink(const std::string& bytes, const std::string& host_path) {
  std::string why;
  return write_pdf(plat::lay_out_pages(bytes), host_path, why) ? 0 : 1;
}

int cups_sink(const std::string& bytes, const std::string& queue_text) {
  cupsSetServer(nullptr);
  const std::string queue = queue_name(queue_text);
  if (queue_state(queue) != QueueState::kReady) return 1;
  int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), "VANTEX", 0, nullptr);
  if (id <= 0) return 1;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), id, "VANTEX", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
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
