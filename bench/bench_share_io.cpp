// Opening a report (its claim with the hidden mark, then its load) and
// saving it, on a local folder against the same on the folder a Samba
// server of its own shares (this machine as the file server, the drive a
// network drive: claims and marks), and through that share mounted with
// smbnetfs (FUSE) where that mounts. Prints microseconds per operation.
//   bench_share_io [runs]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos.h"
#include "shared/report_file.h"
#include "shared/runtime.h"
#include "tests/support/samba_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double micros_since(Clock::time_point t0, int runs) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / runs;
}

fs::path temp_folder(const char* name) {
  std::string tmpl = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}

// One line of figures for the folder (drive C there), or why there are none.
void measure(const char* what, const fs::path& folder, bool network, int runs) {
  if (network)
    ::setenv("TAMBO_REMOTE_C", "1", 1);
  else
    ::unsetenv("TAMBO_REMOTE_C");
  dos::unmap_all_drives();
  dos::map_drive('C', folder.string());
  dos::set_current_drive('C');
  form::FormDef def;
  rpt::Report report(def);
  report.allocate_values();
  for (int n = 0; n < form::kFieldCount; ++n) {
    std::string v;
    for (int i = 0; i < def.field(n).width; ++i) v.push_back(static_cast<char>('A' + (n + i) % 26));
    report.set_value(n, v);
  }
  rpt::SaveUi quiet;
  if (report.save("C:\\FULL.ECA", quiet) != 0) {
    std::printf("%-28s save failed\n", what);
    return;
  }
  sys::Runtime rt;
  auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i) {
    if (!rt.claim_file("C:\\FULL.ECA") || !report.load("C:\\FULL.ECA") || !rt.release_file("C:\\FULL.ECA")) {
      std::printf("%-28s open failed\n", what);
      return;
    }
  }
  const double open_us = micros_since(t0, runs);
  t0 = Clock::now();
  for (int i = 0; i < runs; ++i) {
    if (report.save("C:\\FULL.ECA", quiet) != 0) {
      std::printf("%-28s save failed\n", what);
      return;
    }
  }
  const double save_us = micros_since(t0, runs);
  std::printf("%-28s %10.1f %10.1f\n", what, open_us, save_us);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const fs::path local = temp_folder("bench_share_local");
  const fs::path served = temp_folder("bench_share_served");
  if (local.empty() || served.empty()) return 1;
  std::printf("%d runs; microseconds per operation\n", runs);
  std::printf("%-28s %10s %10s\n", "drive C", "open", "save");
  measure("local folder", local, false, runs);
  {
    testsupport::SambaServer smb(served);
    if (!smb.start_error().empty()) {
      std::printf("%-28s no Samba server: %s\n", "shared folder", smb.start_error().c_str());
    } else {
      measure("shared folder (server)", served, true, runs);
      testsupport::SmbnetfsMount mount(smb);
      if (!mount.missing().empty() || !mount.error().empty())
        std::printf("%-28s not mounted: %s%s\n", "share through smbnetfs", mount.missing().c_str(),
                    mount.error().c_str());
      else
        measure("share through smbnetfs", mount.share(), true, runs);
      dos::unmap_all_drives();
    }
  }
  std::error_code ec;
  fs::remove_all(local, ec);
  fs::remove_all(served, ec);
  return 0;
}
