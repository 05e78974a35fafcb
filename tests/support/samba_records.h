// user.DOSATTRIB values recorded on Samba 4.17, for the tests of the
// attribute forms: version 5 as smbd wrote it for each attribute change an
// SMB client made (smbclient "setmode"), versions 1 to 4 as Samba's own NDR
// library packs them (for SMITH.ECA, 466 bytes), each of which that smbd
// read back as the attributes its client saw.
#pragma once
#include <string>
#include <string_view>

namespace testsupport::samba_records {

// "00 0a ff" -> the three bytes.
inline std::string bytes(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// The bytes as "00 0a ff ".
inline std::string hex(std::string_view v) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : v) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
    out.push_back(' ');
  }
  return out;
}

// Version 5 as smbd wrote it: the empty text, version 5 twice, valid flags
// 0x11 (attributes, creation time), the attribute word, the creation time.
inline constexpr const char* kV5Head = "00 00 05 00 05 00 00 00 11 00 00 00 ";
inline constexpr const char* kV5Time = " 00 00 00 80 9a 3c e7 94 99 dd 01";
inline std::string v5(const char* word_byte) { return bytes(std::string(kV5Head) + word_byte + kV5Time); }

// Versions 1 to 4 (SMITH.ECA, 466 bytes): the word's text, then the record.
inline constexpr const char* kV1Hidden =
    "30 78 32 00 01 00 01 00 02 00 00 00 00 00 00 00 d2 01 00 00 00 00 00 00 00 10 00 00 00 00 00 00 "
    "80 9a 3c e7 94 99 dd 01 00 00 40 e7 94 99 dd 01";
inline constexpr const char* kV1HiddenArchive =
    "30 78 32 32 00 00 01 00 01 00 00 00 22 00 00 00 00 00 00 00 d2 01 00 00 00 00 00 00 00 10 00 00 00 00 00 00 "
    "80 9a 3c e7 94 99 dd 01 00 00 40 e7 94 99 dd 01";
inline constexpr const char* kV2HiddenArchive =
    "30 78 32 32 00 00 02 00 02 00 00 00 00 00 00 00 22 00 00 00 00 00 00 00 d2 01 00 00 00 00 00 00 00 10 00 00 "
    "00 00 00 00 80 9a 3c e7 94 99 dd 01 00 00 40 e7 94 99 dd 01 00 00 50 e7 94 99 dd 01 53 4d 49 54 48 2e 45 43 41 00";
inline constexpr const char* kV2Archive =
    "30 78 32 30 00 00 02 00 02 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00 d2 01 00 00 00 00 00 00 00 10 00 00 "
    "00 00 00 00 80 9a 3c e7 94 99 dd 01 00 00 40 e7 94 99 dd 01 00 00 50 e7 94 99 dd 01 53 4d 49 54 48 2e 45 43 41 00";
inline constexpr const char* kV3Hidden =
    "30 78 32 00 03 00 03 00 11 00 00 00 02 00 00 00 00 00 00 00 d2 01 00 00 00 00 00 00 00 10 00 00 00 00 00 00 "
    "80 9a 3c e7 94 99 dd 01 00 00 40 e7 94 99 dd 01";
inline constexpr const char* kV3HiddenArchive =
    "30 78 32 32 00 00 03 00 03 00 00 00 11 00 00 00 22 00 00 00 00 00 00 00 d2 01 00 00 00 00 00 00 00 10 00 00 "
    "00 00 00 00 80 9a 3c e7 94 99 dd 01 00 00 40 e7 94 99 dd 01";
// Version 3 whose flags leave the word out (creation time only).
inline constexpr const char* kV3NoWord =
    "00 00 03 00 03 00 00 00 10 00 00 00 22 00 00 00 00 00 00 00 d2 01 00 00 00 00 00 00 00 10 00 00 00 00 00 00 "
    "80 9a 3c e7 94 99 dd 01 00 00 40 e7 94 99 dd 01";
inline constexpr const char* kV4HiddenArchive =
    "00 00 04 00 04 00 00 00 11 00 00 00 22 00 00 00 00 00 60 e7 94 99 dd 01 80 9a 3c e7 94 99 dd 01";
inline constexpr const char* kV4Archive =
    "00 00 04 00 04 00 00 00 11 00 00 00 20 00 00 00 00 00 60 e7 94 99 dd 01 80 9a 3c e7 94 99 dd 01";

}  // namespace testsupport::samba_records
