/*
 * Requests move one offset up through the runtime's work buffer and a release moves it back, so
 * texts are given back last first; a request that does not fit saves the work and ends the
 * program.
 */
#include "formpad/app/buffer_pool.h"

#include <cstdio>

#include "formpad/app/formpad_state.h"
#include "formpad/app/safekeeping.h"
#include "formpad/app/startup.h"

namespace fp {

char* BufferPool::get_buf(size_t size) {
  if (base_ == nullptr || size > bytes_free()) {
    char text[96];
    std::snprintf(text, sizeof text, "\a\r\nBuffer allocation error.\r\nget_buf()=%u, size=%d\n",
                  static_cast<unsigned>(bytes_free()), static_cast<int>(size));
    if (on_exhausted) on_exhausted(text);
    return nullptr;
  }
  char* t = reinterpret_cast<char*>(base_ + free_);
  if (size > 0) t[0] = '\0';
  free_ += size;
  return t;
}

void BufferPool::release(char* text) {
  auto* p = reinterpret_cast<uint8_t*>(text);
  // A pointer outside the part in use, null included, changes nothing. With 300 bytes in use,
  // releasing the text at 100 frees 200.
  if (base_ != nullptr && p >= base_ && p < base_ + free_) free_ = static_cast<size_t>(p - base_);
}

void install_buffer_pool(Formpad& fp) {
  // Without a work buffer the first request already counts as exhausted.
  fp.pool.attach(fp.rt.bufs.work_buf, fp.rt.bufs.work_buf ? sys::kWorkBufSize : 0);
  fp.pool.on_exhausted = [&fp](const std::string& message) {
    // The report first: it is what the user cannot type again.
    const bool saved = fp.report.save(report_path(fp), fp.rt) == rpt::kSaved;
    (void)fp.addendum.save(fp.rt, fp.st.report_name);
    keep_unsaved_work(fp, saved);
    fp.rt.fatal_exit(8, message);
  };
}

}  // namespace fp
