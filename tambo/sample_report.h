// The filled sample report of the default installation: a made-up
// condominium appraisal, so that a new user sees a report in the file
// selector, in formpad and in the print program from the first run.
#pragma once
#include <cstdint>
#include <vector>

namespace tambo {

inline constexpr const char* kSampleReportName = "SAMPLE.ECA";
// The client named in its first field.
inline constexpr const char* kSampleClient = "Relocation Services of Ohio, Inc.";

// The bytes of the sample report file (header, checksum and every value).
std::vector<uint8_t> sample_report_image();

}  // namespace tambo
