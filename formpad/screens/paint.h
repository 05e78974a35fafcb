// Painting an entry screen from its tables, and the two things the field
// editor writes about the current field: its position code on row 0 and its
// status word on row 24.
#pragma once
#include <cstdint>
#include <string>

#include "formpad/app/formpad_state.h"
#include "formpad/screens/screen_tables.h"

namespace fp {

// Kinds that can never be the current field (options, shown, hidden).
bool is_skipped_kind(uint8_t kind);
// Kinds whose value is typed through the text field editor.
bool is_text_like_kind(uint8_t kind);
// Boxes and choices: one key sets their marks.
bool is_mark_kind(uint8_t kind);

// Records up to the end record, less the trailing records that cannot be
// current.
int count_fields(const form::FieldRecord* table);
// Records before the end record.
int count_records(const form::FieldRecord* table);

// Makes screen n the shown one in s (table, layouts, field count) and its
// help page the editor's.
void select_screen(ScreenState& s, form::FormDef& def, TextEditor& ed, int n);
// Clears the screen, draws the frame and dividers of screen n and paints it.
void draw_screen(Formpad& fp, int n);
// Paints the shown screen: report name, fixed texts, labels and values.
void paint_screen(Formpad& fp);
// The value of one field as painting shows it.
void paint_field(Formpad& fp, int index);

// "%c-%d-%d": section letter, page from 1, field from 1.
std::string position_code(char section, int page, int field);
// The position code of field index of the shown screen, at row 0.
void show_position_code(sys::Runtime& rt, int screen, int index);
// The status word of the field at row 24, column 74.
void show_status_word(sys::Runtime& rt, const ScreenState& screen, const Addendum& addendum, int index);

}  // namespace fp
