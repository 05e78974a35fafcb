// A framed menu of one-line items chosen with the cursor keys, Home, End,
// an item's key character and Enter (Esc or F3 cancel).
#pragma once
#include <string>
#include <vector>

#include "shared/runtime.h"

namespace fp {

struct ListItem {
  char key;          // typed to select the item (letters in upper case)
  std::string text;  // what the menu shows
};

struct ListMenu {
  scr::Rect box;                // the frame; the screen under it and its shadow is saved
  const char* title;
  int first_row, first_col;     // where the first item is shown
  int width;                    // cells of each item's line
  std::vector<ListItem> items;
};

// Colours of the menu: frame and title, items, the selected item.
inline constexpr int kListFrameColour = 11, kListItemColour = 4, kListSelectedColour = 5;

// Shows the menu with item `selected` selected; returns the index chosen
// with Enter, or -1 when cancelled. The screen under it is put back.
int run_list_menu(sys::Runtime& rt, const ListMenu& menu, int selected = 0);

}  // namespace fp
