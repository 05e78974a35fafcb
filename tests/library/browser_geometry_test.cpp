// Where the library browser opens, by the shape of the field's documents.
#include <gtest/gtest.h>

#include "formpad/library/library_browser.h"

namespace {

TEST(BrowserGeometry, ByShapeAndFieldRow) {
  struct Case {
    const char* name;
    fp::DocumentShape shape;
    int field_row;
    int left, top, right, bottom, rows, per_page;
  } cases[] = {
      {"scraps below", {true, {{48, 48}}}, 3, 9, 4, 70, 22, 3, 5},
      {"one line below", {false, {{47}}}, 3, 12, 4, 67, 23, 1, 16},
      {"one line above", {false, {{47}}}, 18, 12, 0, 67, 16, 1, 13},
      {"two half lines", {false, {{35, 35}}}, 5, 15, 6, 63, 21, 3, 4},
      {"narrow at least 40", {false, {{10}}}, 5, 20, 6, 59, 23, 1, 14},
      {"a group of three", {false, {{30}, {20}, {20}}}, 5, 18, 6, 61, 21, 4, 3},
  };
  for (const Case& c : cases) {
    const fp::BrowserGeometry g = fp::browser_geometry(c.shape, c.field_row);
    EXPECT_EQ(g.left, c.left) << c.name;
    EXPECT_EQ(g.top, c.top) << c.name;
    EXPECT_EQ(g.right, c.right) << c.name;
    EXPECT_EQ(g.bottom, c.bottom) << c.name;
    EXPECT_EQ(g.rows_per_document, c.rows) << c.name;
    EXPECT_EQ(g.per_page, c.per_page) << c.name;
    // Every document row stays inside the frame, below the title and above the prompt.
    EXPECT_LE(g.top + 2 + g.per_page * g.rows_per_document, g.bottom - 1) << c.name;
    EXPECT_GE(g.top, 0) << c.name;
    EXPECT_LE(g.bottom, 23) << c.name;
  }
}

}  // namespace
