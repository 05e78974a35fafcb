// Critical errors: host errors that DOS would have handed to INT 24h reach
// the program's handler, which answers retry or fail.
#include <cerrno>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/program_end.h"

namespace dos {
namespace detail {

CritCtx disk_ctx(char drive) {
  CritCtx c;
  c.is_disk = true;
  c.drive = drive;
  return c;
}

bool retry_after(int err, const CritCtx& ctx, IoOp op) {
  int code = critical_code_for_errno(err, !ctx.is_disk, op);
  if (code < 0) {
    fail(error_from_errno(err));
    return false;
  }
  CritError e;
  e.code = static_cast<uint16_t>(code);
  e.is_disk = ctx.is_disk;
  e.writing = op == IoOp::kWrite;
  e.drive = ctx.drive;
  e.device = ctx.device;
  if (raise_critical(e) == CritAnswer::kRetry) return true;
  fail(static_cast<uint16_t>(kWriteProtected + code));
  return false;
}

}  // namespace detail

using namespace detail;

void set_critical_handler(CritHandler h) { state().crit = std::move(h); }

CritAnswer raise_critical(const CritError& e) {
  State& s = state();
  // A failing call made by the handler itself fails plainly: no nesting.
  // So does one made while the program is ending.
  if (!s.crit || s.in_handler || plat::end_held()) return CritAnswer::kFail;
  s.in_handler = true;
  CritAnswer a;
  try {
    a = s.crit(e);
  } catch (...) {
    s.in_handler = false;
    throw;
  }
  s.in_handler = false;
  return a == CritAnswer::kRetry ? CritAnswer::kRetry : CritAnswer::kFail;
}

int critical_code_for_errno(int err, bool is_device, IoOp op) {
  switch (err) {
    case EROFS: return 0;  // write-protected
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
    case ETIMEDOUT: return 2;  // not ready
    case EBUSY: return is_device ? 2 : -1;
    case ENOSPC: return is_device ? 9 : -1;  // a full disk is an ordinary error
    case EPIPE: return 10;                   // the reader of a device went away
    case EIO: return op == IoOp::kWrite ? 10 : op == IoOp::kRead ? 11 : 12;
    case ESTALE: return 12;
    default: return -1;
  }
}

}  // namespace dos
