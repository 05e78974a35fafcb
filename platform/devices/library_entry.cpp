// The entry of the print device library: its table of functions.
#include "platform/print_device_library.h"

extern "C" __attribute__((visibility("default"))) const plat::PrintDeviceLibrary* tambo_print_device_library() {
  static const plat::PrintDeviceLibrary table{plat::kPrintDeviceLibraryVersion, &plat::write_pdf_file,
                                              &plat::cups_queue_check, &plat::cups_print};
  return &table;
}
