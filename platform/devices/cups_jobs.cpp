// The CUPS device's queue work: whether a queue takes jobs, and one raw job
// sent to it with the wait for the queue's verdict.
#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/print_device_library.h"

namespace plat {

namespace {

const char* dest_option(cups_dest_t* d, const char* name) {
  return d ? cupsGetOption(name, d->num_options, d->options) : nullptr;
}

enum class QueueState { kReady, kMissing, kStopped, kRejecting };

QueueState queue_state(const std::string& queue) {
  if (queue.empty()) return QueueState::kMissing;
  cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (!d) return QueueState::kMissing;
  QueueState s = QueueState::kReady;
  const char* state = dest_option(d, "printer-state");
  const char* accepting = dest_option(d, "printer-is-accepting-jobs");
  if (state && std::strcmp(state, "5") == 0)
    s = QueueState::kStopped;
  else if (accepting && std::strcmp(accepting, "false") == 0)
    s = QueueState::kRejecting;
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

// The default queue when the name is empty; "" when there is none.
std::string queue_name(const std::string& queue) {
  if (!queue.empty()) return queue;
  const char* d = cupsGetDefault();
  return d ? d : "";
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

bool cups_print(const std::string& bytes, const std::string& queue_text, const std::string& title_text) {
  cupsSetServer(nullptr);
  const std::string queue = queue_name(queue_text);
  if (queue_state(queue) != QueueState::kReady) return false;
  const std::string title = title_text.empty() ? "VANTEX" : title_text;
  int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), 0, nullptr);
  if (id <= 0) return false;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), id, title.c_str(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE)
    return false;
  if (!bytes.empty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
    return false;
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK) return false;
  // Wait for the queue's verdict: printed, or refused by the printer. A job
  // that is still waiting behind others after a minute has been handed over.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    ipp_jstate_t s = job_state(queue, id);
    if (s == IPP_JSTATE_COMPLETED) return true;
    if (s == IPP_JSTATE_ABORTED || s == IPP_JSTATE_CANCELED || s == IPP_JSTATE_STOPPED) return false;
    if (queue_state(queue) == QueueState::kStopped) return false;  // the backend failed and stopped it
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace plat
