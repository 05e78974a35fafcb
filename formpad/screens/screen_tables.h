// The fourteen entry screens as tables: section letter, fixed texts, frame,
// dividers and the layout records of the wrapping text fields. Field
// positions live with the field definitions (shared/form_layout).
#pragma once
#include <cstdint>
#include <span>

#include "shared/field_layout.h"

namespace fp {

inline constexpr int kScreenCount = 14;

// A fixed text of a screen (colour is a colour index).
struct FixedText {
  uint8_t row;
  uint8_t col;
  const char* text;
  uint8_t colour;
};

// Top row, left column, bottom row, right column; all zero: no frame.
struct Frame {
  uint8_t top = 0, left = 0, bottom = 0, right = 0;
  bool none() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

// A horizontal divider across a frame: row, first column, length in cells
// (tee characters at both ends, in the first column and in column + length,
// as scr::Divider of kind 1 draws it): across a frame of columns 0-79 it is
// column 0, length 79.
struct Divider {
  uint8_t row;
  uint8_t col;
  uint8_t length;
};

struct ScreenEntry {
  char section;
  int page;                                  // page within the section, from 0
  const char* title;                         // row 1, colour index 0
  std::span<const FixedText> texts;          // the form name (row 0) and the title (row 1) come first
  Frame frame;
  std::span<const Divider> dividers;
  std::span<const form::FieldLayout> layouts;  // indexed by a text field's group; [0] is filled at run time
};

// Screen n (0-13).
const ScreenEntry& screen_entry(int n);
// First screen of a section letter, -1 when none; number of screens of a section.
int first_screen(char section);
int screen_pages(char section);

}  // namespace fp
