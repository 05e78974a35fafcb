// Marks: the value of a check box or of a choice group typed as one key, and
// the cells that show them. A box holds one mark; a choice group is its
// choice record followed by option records, each holding one option's mark.
#pragma once
#include <cstdint>
#include <string_view>

#include "formpad/app/formpad_state.h"
#include "shared/field_layout.h"
#include "shared/form_def.h"

namespace fp {

// Keys that pick the options of a choice, by its group byte (the first key
// picks the first option); empty beyond the table.
std::string_view choice_keys(uint8_t group);
// Shifted digit n marks option n without touching the others.
inline constexpr std::string_view kShiftedDigits = "!@#$%^&*()";
inline constexpr char kApostrophe = '\'';

// Colour index of a value drawn in the colour of its format byte (the usual
// format 6 is drawn in the value colour 7).
int format_colour(uint8_t format);

// Records in the choice group starting at index: the record itself and the
// option records that follow it (at most limit).
int group_records(const form::FieldRecord* table, int index, int limit = 16);

// Sets a field's value, cut to its width.
void set_field_value(form::FieldRecord& field, std::string_view text);
inline std::string_view field_value(const form::FieldRecord& field) {
  return field.value ? std::string_view(field.value) : std::string_view();
}

// One mark cell: the value in colour 7, or "_" in colour 6 when empty.
void show_mark_cell(sys::Runtime& rt, const form::FieldRecord& field);
// The value over an underline of width, both in the colour of format.
void show_underlined(sys::Runtime& rt, const form::FieldRecord& field);

// A key on the box at index; returns the next field index.
int box_key(sys::Runtime& rt, form::FieldRecord& box, int index, uint16_t key);
// A key on the choice group of n records at index; returns the next index.
int choice_key(sys::Runtime& rt, TextEditor& ed, form::FieldRecord* table, form::FieldLayout* layouts, int index,
               uint16_t key, int n);

}  // namespace fp
