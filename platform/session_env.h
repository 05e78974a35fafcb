// Names of the environment variables through which the loader (tambo) hands
// a program its machine: the loader segment, the drives, the devices and, for
// headless runs, the key script and the snapshot file.
#pragma once

namespace plat::env {

// Host file that holds the loader segment (mapped shared).
inline constexpr const char* kSegment = "TAMBO_SEGMENT";
// The two PSP words at 0x5C and 0x5E, as "SSSS:OOOO" in hexadecimal.
inline constexpr const char* kPspWords = "TAMBO_PSP";
// Host folder of drive X: is TAMBO_DRIVE_X.
inline constexpr const char* kDrivePrefix = "TAMBO_DRIVE_";
// Current drive and directory, such as "C:\TAMBO".
inline constexpr const char* kCurrentDir = "TAMBO_CWD";
// Device mapping: TAMBO_DEVICE_PRN etc. = "file:PATH", "dev:PATH" or "cmd:COMMAND".
inline constexpr const char* kDevicePrefix = "TAMBO_DEVICE_";
// Drive X: counts as a network drive when TAMBO_REMOTE_X is "1", as local when "0".
inline constexpr const char* kRemotePrefix = "TAMBO_REMOTE_";
// Headless mode: key script, position file shared along a chain, snapshot file.
inline constexpr const char* kKeys = "TAMBO_KEYS";
inline constexpr const char* kKeyPos = "TAMBO_KEYPOS";
inline constexpr const char* kSnapshots = "TAMBO_SNAPSHOTS";
// Terminal runs: file through which keys typed but not yet read pass on to
// the next program, as the BIOS keyboard buffer outlives a DOS program.
inline constexpr const char* kTypeAhead = "TAMBO_TYPEAHEAD";
// File in which a program that hands over names the DOS drive and directory
// the command it left in next_command is to start in (as the DOS current
// directory it changed to would); the loader empties it before each program.
inline constexpr const char* kNextDir = "TAMBO_NEXT_DIR";
// Fixed date and time for headless runs: "YYYY-MM-DD HH:MM:SS".
inline constexpr const char* kFixedTime = "TAMBO_TIME";
// The PDF device's e-mail size in bytes: photos are made smaller so that a
// PDF stays under it (tambo.ini [pdf] email_size).
inline constexpr const char* kPdfEmailSize = "TAMBO_PDF_EMAIL_SIZE";
// Host file to which the print program adds one line per print run saying
// what went where ("Printed 5 pages to C:\TAMBO\PDF\SMITH.PDF").
inline constexpr const char* kPrintedFile = "TAMBO_PRINTED";
// Esc timeout of the terminal key decoder in milliseconds.
inline constexpr const char* kEscTimeout = "TAMBO_ESC_MS";
// "0": the terminal is not asked for mouse reports (the configuration's mouse = 0).
inline constexpr const char* kMouse = "TAMBO_MOUSE";
// The spelling dictionary (a hunspell dictionary's path without ".dic") and
// the user's personal word list, which lies beside the configuration.
inline constexpr const char* kDictionary = "TAMBO_DICTIONARY";
inline constexpr const char* kWordList = "TAMBO_WORDS";
// "honour": a hidden mark on a library file without a lock still counts as a claim.
inline constexpr const char* kStaleClaims = "TAMBO_STALE_CLAIMS";
// Drive X: is shared with DOS or Windows workstations (their hidden marks
// count as claims) when TAMBO_DOS_SHARED_X is "1".
inline constexpr const char* kDosSharedPrefix = "TAMBO_DOS_SHARED_";

}  // namespace plat::env
