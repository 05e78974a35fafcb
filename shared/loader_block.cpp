/*
 * Moves texts between strings and fixed rooms in the memory that a LoaderSegment views. Writers
 * cut a text to its room, and readers stop at the first NUL or at the room's end, so a full room
 * needs no terminator. A segment must be attached before its texts are used, as the pointer is not
 * checked here.
 */
#include "shared/loader_block.h"

#include "platform/text_case.h"

#include <algorithm>

namespace ldr {

bool LoaderSegment::write_slot(int slot_offset, std::string_view text) {
  bool cut = text.size() > static_cast<size_t>(kSlotMaxText);
  size_t n = std::min(text.size(), static_cast<size_t>(kSlotMaxText));
  // A slot's text ends at its first NUL anyway.
  n = std::min(n, text.find('\0') == std::string_view::npos ? n : text.find('\0'));
  uint8_t* slot = seg_ + slot_offset;
  // n is at most 124, so the two NULs land at offset 125 or below, inside the slot's 126 bytes.
  std::memcpy(slot, text.data(), n);
  slot[n] = 0;
  slot[n + 1] = 0;
  return !cut;
}

std::string LoaderSegment::read_slot(int slot_offset) const {
  const uint8_t* slot = seg_ + slot_offset;
  size_t n = 0;
  while (n < static_cast<size_t>(kSlotSize) && slot[n]) ++n;
  return std::string(reinterpret_cast<const char*>(slot), n);
}

std::string LoaderSegment::text(int off, int width) const {
  const uint8_t* p = block() + off;
  int n = 0;
  while (n < width && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

void LoaderSegment::set_text(int off, int width, std::string_view s) {
  uint8_t* p = block() + off;
  // Clearing first removes the tail of a longer old text.
  std::memset(p, 0, width);
  std::memcpy(p, s.data(), std::min(s.size(), static_cast<size_t>(width)));
}

void LoaderSegment::set_path(PathId id, std::string_view drive, std::string_view dir) {
  uint8_t* p = block() + id;
  std::memset(p, 0, kPathEntrySize);
  std::memcpy(p + kPathDrive, drive.data(), std::min<size_t>(drive.size(), kPathDriveSize - 1));
  std::memcpy(p + kPathDir, dir.data(), std::min<size_t>(dir.size(), kPathDirSize - 1));
}

std::string companion_extension(const std::string& form_code, char letter) {
  std::string ext = form_code;
  if (ext.empty()) return std::string(1, letter);
  // Only the last character changes: "ECA" with 'B' gives "ECB".
  ext.back() = letter;
  return ext;
}

bool is_defaults_report(std::string_view name) {
  static const char kWord[] = "DEFAULTS";
  if (name.size() < 8) return false;
  for (int i = 0; i < 8; ++i)
    if (plat::upper(name[i]) != kWord[i]) return false;
  return true;
}

}  // namespace ldr
