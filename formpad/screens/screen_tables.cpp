// The fourteen entry screens: fixed texts, frames, dividers and the layout
// records of the wrapping text fields, one block per screen in screen order.
// The field positions these texts go with are in shared/form_layout.cpp.
//
// Fixed texts that name option cells stand two columns right of their cell
// in the label colour; headings of a group are in colour 1.
#include "formpad/screens/screen_tables.h"

#include <array>
#include <iterator>

#include "shared/form_def.h"

namespace fp {

namespace {

constexpr const char* kFormName = "ERC CONDOMINIUM ADDENDUM (ERCCA)";
constexpr uint8_t kFormNameCol = 24;
constexpr uint8_t kHeadingColour = 0;
constexpr uint8_t kOptionColour = 4;  // as a label
constexpr uint8_t kGroupColour = 1;

constexpr uint8_t centred(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return static_cast<uint8_t>((80 - n) / 2);
}

constexpr FixedText option(uint8_t row, uint8_t col, const char* text) { return {row, col, text, kOptionColour}; }
constexpr FixedText group(uint8_t row, uint8_t col, const char* text) { return {row, col, text, kGroupColour}; }

// The form's name on row 0 and the screen's title centred on row 1.
#define HEADING(title) \
  FixedText{0, kFormNameCol, kFormName, kHeadingColour}, FixedText{1, centred(title), title, kHeadingColour}

// A wrapping text: the first line at (row, col) of first_len cells, then rows
// of cont_width cells from cont_col until the capacity is placed.
constexpr form::FieldLayout wrap(uint16_t capacity, uint8_t row, uint8_t col, uint16_t first_len, uint8_t cont_col,
                                 uint16_t cont_width) {
  return form::wrapping_layout(capacity, row, col, first_len, first_len, cont_col, cont_width);
}

// Entry 0 of every screen's layout records is filled at run time for the
// one-line field being entered.
constexpr form::FieldLayout kRunTime{};
constexpr form::FieldLayout kNoWrapping[] = {kRunTime};

// A divider across a frame of columns 0-79.
constexpr Divider across(uint8_t row) { return {row, 0, 79}; }

constexpr const char* kTitleA = "**** SUBJECT AND COMPLEX INFORMATION ****";
constexpr const char* kTitleB = "**** MANAGEMENT/FINANCING ****";
constexpr const char* kTitleC = "**** MARKETABILITY ****";
constexpr const char* kTitleD = "*** Invoice ***";
constexpr const char* kTitleE = "*** LETTER OF TRANSMITTAL ***";
constexpr const char* kTitleF = "*** EXTRA PHOTO PAGES ***";
constexpr const char* kTitleG = "*** CUSTOM ***";

// ---- Screen 0: A, page 1 ------------------------------------------------
constexpr FixedText kTexts0[] = {
    HEADING(kTitleA),
    option(16, 31, "Condominium"),
    option(16, 46, "Cooperative"),
    option(16, 61, "Fee"),
    option(16, 68, "PUD"),
};
constexpr form::FieldLayout kLayouts0[] = {
    kRunTime,
    wrap(89, 5, 13, 61, 2, 72),   // 1 Homeowner:
    wrap(82, 13, 26, 48, 2, 72),  // 2 Project Name/Phase No.:
};

// ---- Screen 1: A, page 2 ------------------------------------------------
constexpr FixedText kTexts1[] = {
    HEADING(kTitleA),
    group(5, 2, "Type:"),
    group(8, 2, "If Completed:"),
    group(10, 2, "If Incomplete:"),
    group(12, 2, "Units in Subject Phase:"),
    group(14, 2, "Approx. No. Units for Sale:"),
    option(17, 24, "Good"),
    option(17, 32, "Avg."),
    option(17, 40, "Fair"),
    option(17, 48, "Poor"),
};

// ---- Screen 2: A, page 3 ------------------------------------------------
constexpr FixedText kTexts2[] = {
    HEADING(kTitleA),
    group(4, 2, "COMPLEX PARKING:"),
    option(5, 47, "per Unit"),
    option(6, 43, "Good"),
    option(6, 51, "Avg."),
    option(6, 59, "Fair"),
    option(6, 67, "Poor"),
    option(7, 4, "Type(s):"),
    option(7, 24, "Built-in"),
    option(7, 35, "Carport"),
    option(7, 56, "Detached"),
    option(7, 67, "Open Lot"),
    group(10, 2, "SUBJECT PARKING:"),
    option(14, 32, "Assigned"),
    option(14, 44, "Owned"),
    option(16, 68, "Yes"),
    option(16, 75, "No"),
    option(17, 68, "Yes"),
    option(17, 75, "No"),
    option(18, 68, "Yes"),
    option(18, 75, "No"),
};
constexpr Divider kDividers2[] = {across(9)};

// ---- Screen 3: B, page 1 ------------------------------------------------
#define YES_NO(row) option(row, 68, "Yes"), option(row, 75, "No")
#define YES_NO_PENDING(row) option(row, 23, "Yes"), option(row, 31, "No"), option(row, 38, "Pending")
constexpr FixedText kTexts3[] = {
    HEADING(kTitleB),
    option(3, 16, "Developer"),
    option(3, 29, "Homeowner's Assoc."),
    option(3, 51, "Mgmt. Agent"),
    option(3, 66, "Other"),
    option(7, 34, "Superior"),
    option(7, 46, "Good"),
    option(7, 54, "Adequate"),
    option(7, 66, "Inadequate"),
    YES_NO(9),
    YES_NO(10),
    YES_NO(11),
    YES_NO(12),
    YES_NO(13),
    YES_NO(14),
    group(16, 2, "Is mortgage financing approved for the subject and complex by:"),
    YES_NO_PENDING(17),
    YES_NO_PENDING(18),
    YES_NO_PENDING(19),
    YES_NO_PENDING(20),
};
#undef YES_NO
#undef YES_NO_PENDING
constexpr Divider kDividers3[] = {across(8), across(15)};

// ---- Screen 4: C, page 1 ------------------------------------------------
constexpr FixedText kTexts4[] = {
    HEADING(kTitleC),
    option(3, 51, "$"),
    group(5, 2, "Note all charges included in the monthly condominium/PUD fee:"),
    option(14, 48, "Higher"),
    option(14, 58, "Reasonable"),
    option(14, 72, "Lower"),
    option(22, 21, "High"),
    option(22, 29, "Adequate"),
    option(22, 41, "Inadequate"),
};
constexpr form::FieldLayout kLayouts4[] = {
    kRunTime,
    wrap(192, 10, 14, 60, 2, 72),  // 1 Other fees:
    wrap(278, 16, 20, 54, 2, 72),  // 2 Explain response:
};

// ---- Screen 5: C, page 2 ------------------------------------------------
#define YES_NO(row) option(row, 38, "Yes"), option(row, 45, "No")
constexpr FixedText kTexts5[] = {
    HEADING(kTitleC),
    group(6, 2, "Restrictions on:"),
    YES_NO(7),
    YES_NO(8),
    YES_NO(9),
    YES_NO(10),
    YES_NO(11),
};
#undef YES_NO
constexpr form::FieldLayout kLayouts5[] = {
    kRunTime,
    wrap(269, 13, 34, 40, 2, 72),  // 1 Explain any "Yes" response(s):
};

// ---- Screen 6: C, page 3 ------------------------------------------------
constexpr FixedText kTexts6[] = {HEADING(kTitleC)};
constexpr form::FieldLayout kLayouts6[] = {
    kRunTime,
    wrap(480, 9, 4, 70, 4, 70),  // 1 If recent sales ... explain:
};

// ---- Screen 7: C, page 4 ------------------------------------------------
constexpr FixedText kTexts7[] = {
    HEADING(kTitleC),
    group(20, 2, "Report Status:"),
};
constexpr form::FieldLayout kLayouts7[] = {
    kRunTime,
    wrap(384, 6, 4, 70, 4, 70),    // 1 If no comparables ... terms:
    wrap(80, 15, 20, 54, 20, 54),  // 2 Certification:
};
constexpr Divider kDividers7[] = {across(13), across(19)};

// ---- Screen 8: D, page 1 ------------------------------------------------
constexpr FixedText kTexts8[] = {
    HEADING(kTitleD),
    option(15, 39, "%"),
    option(16, 35, "Amount Due:"),
};

// ---- Screen 9: E, page 1 ------------------------------------------------
constexpr const char* kLetter = "LETTER OF TRANSMITTAL";
constexpr const char* kStationery = "STATIONERY HEADING & FOOTING TEXT";
constexpr FixedText kTexts9[] = {
    HEADING(kTitleE),
    group(3, centred(kLetter), kLetter),
    group(16, centred(kStationery), kStationery),
};
constexpr Divider kDividers9[] = {across(15)};

// ---- Screens 10-12: F, pages 1-3 ----------------------------------------
constexpr FixedText kTextsPhoto[] = {
    HEADING(kTitleF),
    option(5, 18, "1 Photo"),
    option(6, 18, "2 Photos"),
    option(6, 44, "3.5 x 5.0 inch photos"),
    option(7, 18, "3 Photos"),
    option(7, 44, "4.0 x 6.0 inch photos"),
    option(8, 18, "Stationery"),
};
constexpr Divider kDividersPhoto[] = {across(9)};

// ---- Screen 13: G, page 1 -----------------------------------------------
constexpr FixedText kTexts13[] = {HEADING(kTitleG)};

#undef HEADING

constexpr Frame frame(uint8_t top, uint8_t bottom) { return {top, 0, bottom, 79}; }

constexpr std::array<ScreenEntry, kScreenCount> kEntries = {{
    {'A', 0, kTitleA, kTexts0, frame(2, 23), {}, kLayouts0},
    {'A', 1, kTitleA, kTexts1, frame(3, 22), {}, kNoWrapping},
    {'A', 2, kTitleA, kTexts2, frame(3, 22), kDividers2, kNoWrapping},
    {'B', 0, kTitleB, kTexts3, frame(2, 23), kDividers3, kNoWrapping},
    {'C', 0, kTitleC, kTexts4, frame(1, 23), {}, kLayouts4},
    {'C', 1, kTitleC, kTexts5, frame(4, 19), {}, kLayouts5},
    {'C', 2, kTitleC, kTexts6, frame(5, 19), {}, kLayouts6},
    {'C', 3, kTitleC, kTexts7, frame(3, 23), kDividers7, kLayouts7},
    {'D', 0, kTitleD, kTexts8, frame(1, 23), {}, kNoWrapping},
    {'E', 0, kTitleE, kTexts9, frame(2, 23), kDividers9, kNoWrapping},
    {'F', 0, kTitleF, kTextsPhoto, frame(1, 23), kDividersPhoto, kNoWrapping},
    {'F', 1, kTitleF, kTextsPhoto, frame(1, 23), kDividersPhoto, kNoWrapping},
    {'F', 2, kTitleF, kTextsPhoto, frame(1, 23), kDividersPhoto, kNoWrapping},
    {'G', 0, kTitleG, kTexts13, frame(2, 23), {}, kNoWrapping},
}};

}  // namespace

const ScreenEntry& screen_entry(int n) {
  static const ScreenEntry none{};
  if (n < 0 || n >= kScreenCount) return none;
  return kEntries[n];
}

int first_screen(char section) {
  for (int n = 0; n < kScreenCount; ++n)
    if (kEntries[n].section == section) return n;
  return -1;
}

int screen_pages(char section) {
  int c = 0;
  for (const auto& e : kEntries) c += e.section == section;
  return c;
}

}  // namespace fp
