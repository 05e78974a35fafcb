// The value of the user.DOSATTRIB extended attribute, in the forms Samba
// reads and writes: data in, data out, no I/O.
//
// - The text form: "0x%x" of the attribute word (hexadecimal digits, with or
//   without "0x"), with or without a closing NUL. This suite writes it where
//   no record is stored yet; Samba reads it.
// - A binary record (NDR): a NUL-terminated text (empty in versions 4 and
//   5; "0x%x" of the word in 1 to 3), padding to an even offset, the version
//   (16-bit), the version again, padding to a multiple of four, then the
//   version's fields. Samba 4 writes version 5: the valid flags, the
//   attribute word and the creation time. Versions 1 and 2 have no valid
//   flags (the word always counts); 3, 4 and 5 count the word only when
//   their flags say it is valid (bit 0).
//
// Offsets of the attribute word in the fields, and their least size:
//   version 1: 0 (then EA size, size, allocation size, creation and change time; 40 bytes)
//   version 2: 4 (after flags; then EA size, sizes, three times and a name; 53 bytes)
//   version 3: 4 (after the valid flags; then as version 1; 44 bytes)
//   version 4: 4 (after the valid flags; then the itime and creation time; 24 bytes)
//   version 5: 4 (after the valid flags; then the creation time; 16 bytes)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

enum class AttribForm : uint8_t {
  kNone,    // empty, unreadable, or a record of a version not known here
  kText,    // the text form
  kRecord,  // a binary record of version 1 to 5
};

struct AttribValue {
  AttribForm form = AttribForm::kNone;
  uint16_t version = 0;     // of a record
  bool word_valid = false;  // the attribute word counts
  uint32_t word = 0;        // the attribute word (FILE_ATTRIBUTE_* bits)
  size_t fields_at = 0;     // offset of a record's fields in the value
};

// Reads a stored value.
[[nodiscard]] AttribValue parse_dos_attrib(std::string_view value);

// The value to store so that the DOS attribute byte (read-only, hidden,
// system, directory, archive) becomes attr, keeping everything else the old
// value holds: a record stays a record of its version with its times, its
// other flags and the other bits of the word, its valid flags gaining the
// attribute bit; a text stays a text keeping the word's other bits; anything
// else becomes the text form.
[[nodiscard]] std::string dos_attrib_with(std::string_view old_value, uint8_t attr);

}  // namespace dos
