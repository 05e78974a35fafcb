// The claim on the report formpad has open, so that a second formpad (on
// another terminal, or another workstation on a shared drive) does not open
// it too and save over the first one's work.
//
// The claim is an open-file-description lock on ".NAME.claim" beside the
// report (NAME its host name), taken on a descriptor held until the program
// ends: the kernel or the file server drops it however the program ends, a
// kill included. A lock file of its own is needed because every save puts a
// new file in the report's place. On a network drive the report also carries
// the hidden attribute while it is open, the mark DOS workstations honour
// (see docs/claims.md).
#pragma once

#include "formpad/app/formpad_state.h"

namespace fp {

enum class ReportClaim { kTaken, kInUse, kUnsupported };

// Claims the report at fp's report path. kInUse: another running program
// holds it. kUnsupported: the folder takes no lock (read-only folder, a
// file system without locks); the report is used unclaimed, as before.
[[nodiscard]] ReportClaim claim_report(Formpad& fp);
// Drops the claim (and the hidden mark it set); safe to call twice.
void release_report(Formpad& fp);

}  // namespace fp
