// Screen positions of the fields, one table per entry screen, in field table
// order. The rows follow the printed form: fields printed on one row share a
// screen row where they fit, in the same order. Columns 0 and 79 are the
// frame; rows 0, 1 and 24 belong to the heading and the status line.
//
// Conventions of the tables below:
//   at(row, label_col, entry_col)   label and value on one row
//   below(row, col, value_row, value_col)   label above its value
//   box(row, col)     a mark cell with its label two columns to the right
//   cell(row, col)    an option cell (no label of its own; a fixed text of
//                     the screen table names it)
// A wrapping text field's value position is the first cell of its layout
// record (formpad/screens/screen_tables.cpp).
#include "shared/form_layout.h"

#include <array>
#include <iterator>

#include "shared/form_def.h"

namespace form {

namespace {

constexpr FieldPosition at(uint8_t row, uint8_t label_col, uint8_t entry_col) {
  return {row, label_col, row, entry_col};
}
constexpr FieldPosition below(uint8_t row, uint8_t col, uint8_t value_row, uint8_t value_col) {
  return {row, col, value_row, value_col};
}
constexpr FieldPosition box(uint8_t row, uint8_t col) {
  return {row, static_cast<uint8_t>(col + 2), row, col};
}
constexpr FieldPosition cell(uint8_t row, uint8_t col) { return {row, col, row, col}; }

// A - SUBJECT AND COMPLEX INFORMATION, page 1.
constexpr FieldPosition kScreen0[] = {
    at(3, 2, 10),    // Client:
    at(4, 2, 19),    // Client File No.:
    at(5, 2, 13),    // Homeowner:               (wraps, 2 rows)
    at(8, 2, 11),    // Address:
    at(9, 2, 12),    // Unit No.:
    at(10, 2, 8),    // City:
    at(11, 2, 9),    // State:
    at(11, 37, 47),  // Zip Code:
    at(13, 2, 26),   // Project Name/Phase No.:  (wraps, 2 rows)
    at(16, 2, 29),   // Property Rights Appraised: _ Condominium
    cell(16, 44),    //   _ Cooperative
    cell(16, 59),    //   _ Fee
    cell(16, 66),    //   _ PUD
    cell(17, 31),    //   other rights (text)
    at(19, 2, 26),   // Approximate Year Built: (the whole year)
    at(20, 2, 16),   // Original Use:
    at(21, 2, 13),   // Converted: (the whole year)
};

// A - page 2: type of building, phases and units, unit mix.
constexpr FieldPosition kScreen1[] = {
    box(5, 9),        // _ High-rise(elevator)      (row 5: "Type:")
    box(5, 32),       // _ Walk-up
    at(5, 43, 59),    // No. of Stories:
    box(6, 9),        // _ Row or Town House
    box(6, 32),       // _ Other:
    at(6, 43, 50),    // Other:
    at(9, 9, 24),     // No. of Phases:             (row 8: "If Completed:")
    at(9, 33, 47),    // No. of Units:
    at(9, 57, 67),    // No. Sold:
    at(11, 4, 24),    // Planned No. Phases:        (row 10: "If Incomplete:")
    at(11, 33, 47),   // No. of Units:
    at(11, 57, 67),   // No. Sold:
    at(13, 4, 11),    // Total:                     (row 12: "Units in Subject Phase:")
    at(13, 19, 30),   // Completed:
    at(13, 38, 48),   // No. Sold:
    at(13, 57, 69),   // No. Rented:
    at(15, 7, 24),    // Subject Project:           (row 14: "Approx. No. Units for Sale:")
    at(15, 32, 47),   // Subject Phase:
    at(17, 2, 22),    // Rate the Unit Mix: _ Good
    cell(17, 30),     //   _ Avg.
    cell(17, 38),     //   _ Fair
    cell(17, 46),     //   _ Poor
};

// A - page 3: complex parking above the divider, subject parking below it.
constexpr FieldPosition kScreen2[] = {
    at(5, 4, 22),    // Total No. Spaces:          (row 4: "COMPLEX PARKING:")
    at(5, 32, 39),   // Ratio: ... per Unit
    at(6, 4, 41),    // Assigned parking rate availability: _ Good
    cell(6, 49),     //   _ Avg.
    cell(6, 57),     //   _ Fair
    cell(6, 65),     //   _ Poor
    box(7, 13),      // Type(s): _ Garage
    cell(7, 22),     //   _ Built-in
    cell(7, 33),     //   _ Carport
    box(7, 43),      //   _ Attached
    cell(7, 54),     //   _ Detached
    cell(7, 65),     //   _ Open Lot
    at(11, 4, 19),   // No. of Spaces:             (row 10: "SUBJECT PARKING:")
    at(11, 30, 49),  // Unit/Space No(s).:
    at(12, 4, 10),   // Type:
    at(14, 4, 30),   // Is the parking space(s)? _ Assigned
    cell(14, 42),    //   _ Owned
    at(16, 4, 66),   // If owned, is the parking space deeded separately? _ Yes
    cell(16, 73),    //   _ No
    at(17, 4, 66),   // Included in the most probable sales price?
    cell(17, 73),
    at(18, 4, 66),   // Has owner(s) leased, rented or otherwise assigned possesion?
    cell(18, 73),
};

// B - MANAGEMENT/FINANCING: management, questions to HA, financing.
constexpr FieldPosition kScreen3[] = {
    at(3, 2, 14),        // Note Type: _ Developer
    cell(3, 27),         //   _ Homeowner's Assoc.
    cell(3, 49),         //   _ Mgmt. Agent
    cell(3, 64),         //   _ Other
    at(4, 49, 60),       // Note Type: (other type)
    below(5, 2, 6, 4),   // Name and Phone No. of Management Contact:
    at(7, 2, 32),        // Quality of management group: _ Superior
    cell(7, 44),         //   _ Good
    cell(7, 52),         //   _ Adequate
    cell(7, 64),         //   _ Inadequate
    at(9, 2, 66),        // Are all common elements completed and dedicated to HA? _ Yes
    cell(9, 73),         //   _ No
    at(10, 2, 66),       // Control of management formally turned over to elected board?
    cell(10, 73),
    at(11, 2, 66),       // Are officers and directors of HA covered by a fidelity bond?
    cell(11, 73),
    at(12, 2, 66),       // If no, would this affect financing?
    cell(12, 73),
    at(13, 2, 66),       // Is the complex at least 50% developed?
    cell(13, 73),
    at(14, 2, 66),       // Is the complex at least 70% owner-occupied?
    cell(14, 73),
    at(17, 4, 21),       // FHA _ Yes              (row 16: "Is mortgage financing ...")
    cell(17, 29),        //   _ No
    cell(17, 36),        //   _ Pending
    at(18, 4, 21),       // VA
    cell(18, 29),
    cell(18, 36),
    at(19, 4, 21),       // FNMA
    cell(19, 29),
    cell(19, 36),
    at(20, 4, 21),       // PMI available?
    cell(20, 29),
    cell(20, 36),
};

// C - MARKETABILITY, page 1: fee and charges.
constexpr FieldPosition kScreen4[] = {
    at(3, 2, 52),    // Present monthly condominium/PUD fee for subject: $
    box(6, 4),       // _ None                      (row 5: "Note all charges ...")
    box(6, 13),      // _ Heat
    box(6, 22),      // _ Air Conditioning
    box(6, 43),      // _ Electricity
    box(6, 59),      // _ Gas
    box(7, 4),       // _ Oil
    box(7, 13),      // _ Water
    box(7, 22),      // _ Sewer
    box(7, 31),      // _ Taxes
    box(7, 43),      // _ Parking
    box(7, 59),      // _ Other
    at(8, 43, 49),   // Other (text)
    at(10, 2, 14),   // Other fees:                 (wraps, 3 rows)
    at(14, 2, 46),   // Compared to listings, monthly charges are: _ Higher
    cell(14, 56),    //   _ Reasonable
    cell(14, 70),    //   _ Lower
    at(16, 2, 20),   // Explain response:           (wraps, 5 rows)
    at(22, 2, 19),   // Budget appears: _ High
    cell(22, 27),    //   _ Adequate
    cell(22, 39),    //   _ Inadequate
};

// C - page 2: restrictions.
constexpr FieldPosition kScreen5[] = {
    at(7, 4, 36),    // For-Sale Signs _ Yes        (row 6: "Restrictions on:")
    cell(7, 43),     //   _ No
    at(8, 4, 36),    // Purchaser's or Occupant's Age
    cell(8, 43),
    at(9, 4, 36),    // Pets
    cell(9, 43),
    at(10, 4, 36),   // Leasing or Renting
    cell(10, 43),
    at(11, 4, 36),   // Sale Subject to Approval
    cell(11, 43),
    at(13, 2, 34),   // Explain any "Yes" response(s):   (wraps, 5 rows)
};

// C - page 3: comparables comment.
constexpr FieldPosition kScreen6[] = {
    below(7, 2, 9, 4),  // If recent sales from the complex ... explain:   (wraps, 7 rows)
};

// C - page 4: last sale comment, certification, report status.
constexpr FieldPosition kScreen7[] = {
    below(5, 2, 6, 4),  // If no comparables are from the complex, ...   (wraps, 6 rows)
    at(14, 2, 20),      // Appraiser's Name:
    at(15, 2, 20),      // Certification:              (wraps, 2 rows)
    at(17, 2, 20),      // Date:
    at(20, 18, 29),     // Completed:                  (row 20: "Report Status:")
    at(20, 40, 50),     // Reviewed:
    at(20, 61, 67),     // User:
};

// D - Invoice. A detail line is a row of labels over a row of values.
// The five detail lines share one row of column headings ("Detail item
// description", "Amount") above their values.
#define DETAIL_LINE(r) below(8, 2, r, 2), below(8, 50, r, 50)
constexpr FieldPosition kScreen8[] = {
    at(2, 2, 16),    // Invoice Date:
    at(2, 37, 48),   // Invoice #:
    at(3, 2, 16),    // Order Date:
    at(4, 2, 35),    // Client Reference or Case Number:
    at(5, 2, 35),    // Client Purchase Order Number:
    at(6, 2, 16),    // Report Desc.:
    DETAIL_LINE(9),  // Detail item description / Amount
    DETAIL_LINE(10),
    DETAIL_LINE(11),
    DETAIL_LINE(12),
    DETAIL_LINE(13),
    // The totals: the amount due follows the amount paid on its row.
    at(15, 2, 17),   // Invoice Total:
    at(15, 28, 34),  // Tax @ (rate) %
    at(15, 41, 47),  // Tax @ (amount)
    at(16, 2, 20),   // Less Amount Paid:
    cell(16, 47),    // (Amount Due, shown; named by the fixed text "Amount Due:")
    at(17, 2, 14),   // Federal ID:
    at(19, 2, 12),   // Terms:
    at(20, 2, 12),   // Remark 1:
    at(21, 2, 12),   // Remark 2:
    at(22, 2, 12),   // Borrower:
    // Nine hidden fields: never shown.
    cell(22, 2), cell(22, 2), cell(22, 2), cell(22, 2), cell(22, 2),
    cell(22, 2), cell(22, 2), cell(22, 2), cell(22, 2),
};
#undef DETAIL_LINE

// E - LETTER OF TRANSMITTAL: the letter above the divider, the stationery
// below it.
constexpr FieldPosition kScreen9[] = {
    at(4, 2, 15),    // Date:                       (row 3: "LETTER OF TRANSMITTAL")
    at(5, 2, 15),    // Attention:
    at(6, 2, 15),    // Client Name:
    at(7, 2, 15),    // Client Addr:
    at(8, 2, 15),    // Client Add2:
    at(9, 2, 15),    // Client CSZ:
    at(10, 2, 15),   // Salutation:
    at(11, 2, 15),   // Closing:
    at(12, 2, 15),   // Signature:
    at(13, 2, 15),   // Initials:
    at(14, 2, 31),   // Property Description (type):
    at(17, 2, 15),   // Firm Name:                  (row 16: "STATIONERY HEADING & FOOTING TEXT")
    at(18, 2, 15),   // Firm Type:
    at(19, 2, 15),   // Firm Addr:
    at(20, 2, 15),   // Firm Add2:
    at(21, 2, 15),   // Firm CSZ:
    at(22, 2, 15),   // Firm Phone:
};

// F - EXTRA PHOTO PAGES: title, page layout and photo size above the
// divider; three columns of twelve caption lines below it.
#define CAPTION_COLUMN(c)                                                                          \
  below(10, c, 11, c), cell(12, c), cell(13, c), cell(14, c), cell(15, c), cell(16, c), cell(17, c), \
      cell(18, c), cell(19, c), cell(20, c), cell(21, c), cell(22, c)
constexpr FieldPosition kPhotoScreen[] = {
    at(3, 2, 14),       // Page Title:
    at(5, 2, 16),       // Page Layout: _ 1 Photo
    cell(6, 16),        //   _ 2 Photos
    cell(7, 16),        //   _ 3 Photos
    cell(8, 16),        //   _ Stationery
    below(5, 40, 6, 42),  // Photo Size: _ 3.5 x 5.0 inch photos
    cell(7, 42),        //   _ 4.0 x 6.0 inch photos
    CAPTION_COLUMN(2),   // Photo 1
    CAPTION_COLUMN(28),  // Photo 2
    CAPTION_COLUMN(54),  // Photo 3
};
#undef CAPTION_COLUMN

// G - CUSTOM: custom field n has its label at column 2 and its value at
// column 28 of row 3 + n.
constexpr std::array<FieldPosition, kCustomFields> custom_section() {
  std::array<FieldPosition, kCustomFields> p{};
  for (int n = 0; n < kCustomFields; ++n) p[n] = at(static_cast<uint8_t>(3 + n), 2, 28);
  return p;
}
constexpr auto kCustomScreen = custom_section();

static_assert(std::size(kScreen0) == 17 && std::size(kScreen1) == 22 && std::size(kScreen2) == 23);
static_assert(std::size(kScreen3) == 34 && std::size(kScreen4) == 21 && std::size(kScreen5) == 11);
static_assert(std::size(kScreen6) == 1 && std::size(kScreen7) == 7 && std::size(kScreen8) == 35);
static_assert(std::size(kScreen9) == 17 && std::size(kPhotoScreen) == 43);

constexpr std::array<std::span<const FieldPosition>, kTableCount> kLayouts = {
    kScreen0, kScreen1, kScreen2, kScreen3, kScreen4,      kScreen5,     kScreen6,
    kScreen7, kScreen8, kScreen9, kPhotoScreen, kPhotoScreen, kPhotoScreen, kCustomScreen,
};

}  // namespace

std::span<const FieldPosition> screen_layout(int table) {
  if (table < 0 || table >= kTableCount) return {};
  return kLayouts[table];
}

}  // namespace form
