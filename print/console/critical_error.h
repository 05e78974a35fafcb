// The print program's DOS critical-error handler: a full-screen box that
// names the failing device and lets the user retry, fail the call or quit.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/dos.h"

namespace sys { class Runtime; }

namespace prt {

inline constexpr int kCritTop = 3;      // rows 3-21
inline constexpr int kCritLeft = 18;    // columns 18-58
inline constexpr int kCritLines = 19;
inline constexpr int kCritWidth = 41;
inline constexpr int kCritColour = 9;
inline constexpr int kCritFieldColour = 8;

// Extended error information (INT 21h 59h) for a critical error.
struct ExtendedError {
  uint16_t error = 0;
  uint8_t error_class = 0, action = 0, locus = 0;
};

// The text for a critical-error code (low byte of the error word).
const char* critical_error_text(unsigned code);
// "Drive %c:" for a disk, else the first 8 characters of the device name.
std::string critical_device_text(const dos::CritError& e);
// The attribute word of the device header behind the error.
uint16_t device_attribute(const dos::CritError& e);
// What DOS 3 and later report for the error (zeros before DOS 3).
ExtendedError extended_error_for(const dos::CritError& e, int dos_major);
// The 19 lines of the box, each 41 characters, frame included.
std::array<std::string, kCritLines> critical_box_lines();

// Shows the box, waits for R, F or Q and answers: kRetry and kFail restore the
// screen and cursor exactly; Q restores them and ends the program through the
// fatal exit. Never answers ignore.
dos::CritAnswer critical_error_box(sys::Runtime& rt, const dos::CritError& e);
// Installs critical_error_box as the DOS critical-error handler; remove with
// dos::set_critical_handler({}).
void install_critical_handler(sys::Runtime& rt);

}  // namespace prt
