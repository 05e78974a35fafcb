// The built-in fields of the fourteen entry screens: labels, kinds, widths,
// formats (decimals in the high nibble) and groups. Positions live in
// form_layout.cpp.
#include <array>
#include <iterator>

#include "shared/form_def.h"

namespace form {

namespace {

// Text field; wrapping text fields name their layout record in group.
constexpr FieldDef text(const char* label, uint16_t width, uint8_t layout = 0) {
  // The layout number starts at 1 again on each screen, so it means something only together with
  // its table. The default 0 marks a text field that does not wrap.
  return {label, kText, width, kDefaultFormat, layout};
}
constexpr FieldDef box(const char* label) { return {label, kBox, 1, kDefaultFormat, 0}; }
constexpr FieldDef number(const char* label, uint16_t width, uint8_t decimals = 0) {
  // The shift binds before the or, so two decimals give 0x20 with the default format in the low
  // nibble. The cast keeps one byte, which limits decimals to 15.
  return {label, kNumber, width, static_cast<uint8_t>(decimals << 4 | kDefaultFormat), 0};
}
constexpr FieldDef shown(const char* label, uint16_t width, uint8_t decimals = 0) {
  return {label, kShown, width, static_cast<uint8_t>(decimals << 4 | kDefaultFormat), 0};
}
// A hidden record still takes an index, so the fields after it and the starts of later tables
// count it like any other.
constexpr FieldDef hidden(uint16_t width) { return {"", kHidden, width, kDefaultFormat, 0}; }
// A choice of n options is its choice record and n - 1 option records; group
// n - 1 selects the key string "12", "123" or "1234".
constexpr FieldDef choice(const char* label, uint8_t n) {
  return {label, kChoice, 1, kDefaultFormat, static_cast<uint8_t>(n - 1)};
}
constexpr FieldDef layout_choice(const char* label, uint8_t n) {
  return {label, kLayoutChoice, 1, kDefaultFormat, static_cast<uint8_t>(n - 1)};
}
// Each option repeats the group of its choice, so the number of answers can be read from any
// record of the run.
constexpr FieldDef option(uint8_t n) {
  return {"", kOption, 1, kDefaultFormat, static_cast<uint8_t>(n - 1)};
}

// These macros keep the number of option records in step with n. CHOICE4 yields four adjacent
// records, all with group 3, and so needs four positions in the layout table.
#define CHOICE2(l) choice(l, 2), option(2)
#define CHOICE3(l) choice(l, 3), option(3), option(3)
#define CHOICE4(l) choice(l, 4), option(4), option(4), option(4)

// Record i here is placed by entry i of the table of the same name in form_layout.cpp. Exchanging
// two records in one file alone would show a field at the other's position.
constexpr FieldDef kScreen0[] = {
    text("Client:", 47),
    text("Client File No.:", 38),
    text("Homeowner:", 89, 1),
    text("Address:", 63),
    text("Unit No.:", 19),
    text("City:", 42),
    text("State:", 26),
    text("Zip Code:", 18),
    text("Project Name/Phase No.:", 82, 2),
    CHOICE4("Property Rights Appraised:"),
    text("", 30),
    text("Approximate Year Built:", 7),
    text("Original Use:", 41),
    text("Converted:", 17),
};

// Labels repeat within a screen, "No. Sold:" three times here, so a field is identified by its
// index and not by its label.
constexpr FieldDef kScreen1[] = {
    box("High-rise(elevator)"),
    box("Walk-up"),
    text("No. of Stories:", 6),
    box("Row or Town House"),
    box("Other:"),
    text("Other:", 17),
    text("No. of Phases:", 7),
    text("No. of Units:", 7),
    text("No. Sold:", 7),
    text("Planned No. Phases:", 7),
    text("No. of Units:", 7),
    text("No. Sold:", 7),
    text("Total:", 7),
    text("Completed:", 7),
    text("No. Sold:", 7),
    text("No. Rented:", 8),
    text("Subject Project:", 7),
    text("Subject Phase:", 7),
    CHOICE4("Rate the Unit Mix:"),
};

// The parking types form two separate three-way choices. The label of each names its first answer,
// Garage or Attached, and its two options are named by fixed text on the screen.
constexpr FieldDef kScreen2[] = {
    text("Total No. Spaces:", 7),
    text("Ratio:", 7),
    CHOICE4("Assigned parking rate availability:"),
    CHOICE3("Garage"),
    CHOICE3("Attached"),
    text("No. of Spaces:", 8),
    text("Unit/Space No(s).:", 12),
    text("Type:", 37),
    CHOICE2("Is the parking space(s)?"),
    CHOICE2("If owned, is the parking space deeded separately?"),
    CHOICE2("Included in the most probable sales price?"),
    CHOICE2("Has owner(s) leased, rented or otherwise assigned possesion?"),
};

constexpr FieldDef kScreen3[] = {
    CHOICE4("Note Type:"),
    text("Note Type:", 16),
    text("Name and Phone No. of Management Contact:", 69),
    CHOICE4("Quality of management group:"),
    CHOICE2("Are all common elements completed and dedicated to HA?"),
    CHOICE2("Control of management formally turned over to elected board?"),
    CHOICE2("Are officers and directors of HA covered by a fidelity bond?"),
    CHOICE2("If no, would this affect financing?"),
    CHOICE2("Is the complex at least 50% developed?"),
    CHOICE2("Is the complex at least 70% owner-occupied?"),
    CHOICE3("FHA"),
    CHOICE3("VA"),
    CHOICE3("FNMA"),
    CHOICE3("PMI available?"),
};

// The charges are independent boxes with group 0, so nothing in these records links "None" to the
// others. The last box, "Other", is followed by the text field that belongs to it.
constexpr FieldDef kScreen4[] = {
    number("Present monthly condominium/PUD fee for subject:", 15),
    box("None"),
    box("Heat"),
    box("Air Conditioning"),
    box("Electricity"),
    box("Gas"),
    box("Oil"),
    box("Water"),
    box("Sewer"),
    box("Taxes"),
    box("Parking"),
    box("Other"),
    text("Other", 29),
    text("Other fees:", 192, 1),
    CHOICE3("Compared to listings, monthly charges are:"),
    text("Explain response:", 278, 2),
    CHOICE3("Budget appears:"),
};

constexpr FieldDef kScreen5[] = {
    CHOICE2("For-Sale Signs"),
    CHOICE2("Purchaser's or Occupant's Age"),
    CHOICE2("Pets"),
    CHOICE2("Leasing or Renting"),
    CHOICE2("Sale Subject to Approval"),
    text("Explain any \"Yes\" response(s):", 269, 1),
};

// A width of 480 is more than one 80-column row can hold, so for a wrapping field it counts the
// cells of all its rows together.
constexpr FieldDef kScreen6[] = {
    text("If recent sales from the complex are not being used as comparables, explain:", 480, 1),
};

constexpr FieldDef kScreen7[] = {
    text("If no comparables are from the complex, note last sale, price and terms:", 384, 1),
    text("Appraiser's Name:", 55),
    text("Certification:", 80, 2),
    text("Date:", 27),
    text("Completed:", 8),
    text("Reviewed:", 8),
    text("User:", 8),
};

#define DETAIL_LINE text("Detail item description", 45), number("Amount", 10, 2)

// The five detail lines take indexes 6 to 15, description before amount, so the amount of line n,
// counted from 0, is at 7 + 2n. The tax rate at 17 is text, while the tax amount at 18 is a number
// with two decimals.
constexpr FieldDef kScreen8[] = {
    text("Invoice Date:", 18),
    text("Invoice #:", 12),
    text("Order Date:", 18),
    text("Client Reference or Case Number:", 25),
    text("Client Purchase Order Number:", 25),
    text("Report Desc.:", 44),
    DETAIL_LINE,
    DETAIL_LINE,
    DETAIL_LINE,
    DETAIL_LINE,
    DETAIL_LINE,
    number("Invoice Total:", 10, 2),
    text("Tax @", 5),
    number("Tax @", 10, 2),
    number("Less Amount Paid:", 10, 2),
    shown("", 10, 2),
    text("Federal ID:", 20),
    text("Terms:", 64),
    text("Remark 1:", 64),
    text("Remark 2:", 64),
    text("Borrower:", 64),
    hidden(80), hidden(80), hidden(80), hidden(80), hidden(80),
    hidden(80), hidden(80), hidden(80), hidden(80),
};

constexpr FieldDef kScreen9[] = {
    text("Date:", 18),
    text("Attention:", 62),
    text("Client Name:", 62),
    text("Client Addr:", 62),
    text("Client Add2:", 62),
    text("Client CSZ:", 62),
    text("Salutation:", 62),
    text("Closing:", 62),
    text("Signature:", 62),
    text("Initials:", 62),
    text("Property Description (type):", 46),
    text("Firm Name:", 62),
    text("Firm Type:", 62),
    text("Firm Addr:", 62),
    text("Firm Add2:", 62),
    text("Firm CSZ:", 62),
    text("Firm Phone:", 62),
};

// The first caption line of each photo carries its label; the other eleven
// lines continue it.
#define CAPTIONS(l) text(l, 24), text("", 24), text("", 24), text("", 24), text("", 24), text("", 24), \
                    text("", 24), text("", 24), text("", 24), text("", 24), text("", 24), text("", 24)

// The captions start at index 7, after the title, four layout records and two size records. Line k
// of photo p, both from 0, is at 7 + 12p + k; the first line of the third photo is at 31.
constexpr FieldDef kPhotoScreen[] = {
    text("Page Title:", 50),
    layout_choice("Page Layout:", 4), option(4), option(4), option(4),
    layout_choice("Photo Size:", 2), option(2),
    CAPTIONS("Photo 1"),
    CAPTIONS("Photo 2"),
    CAPTIONS("Photo 3"),
};

// Section G: named by the custom field definition file; hidden until then.
#define CUSTOM {"", kHidden, 50, kDefaultFormat, 0}
constexpr FieldDef kCustomScreen[] = {
    CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM,
    CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM, CUSTOM,
};

// The same counts are asserted in form_layout.cpp, so a record added or dropped on one side stops
// the build. A changed order with the same count passes.
static_assert(std::size(kScreen0) == 17 && std::size(kScreen1) == 22 && std::size(kScreen2) == 23);
static_assert(std::size(kScreen3) == 34 && std::size(kScreen4) == 21 && std::size(kScreen5) == 11);
static_assert(std::size(kScreen6) == 1 && std::size(kScreen7) == 7 && std::size(kScreen8) == 35);
static_assert(std::size(kScreen9) == 17 && std::size(kPhotoScreen) == 43 && std::size(kCustomScreen) == 20);

#undef CHOICE2
#undef CHOICE3
#undef CHOICE4
#undef DETAIL_LINE
#undef CAPTIONS
#undef CUSTOM

// The three photo pages, tables 10 to 12, share one set of definitions. Entries must stay in the
// order of kTables and kLayouts, since one table number indexes all three.
constexpr std::array<std::span<const FieldDef>, kTableCount> kBuiltinFields = {
    kScreen0, kScreen1, kScreen2, kScreen3, kScreen4, kScreen5, kScreen6,
    kScreen7, kScreen8, kScreen9, kPhotoScreen, kPhotoScreen, kPhotoScreen, kCustomScreen,
};

}  // namespace

// Each row holds the section letter, the field count and the index of the first field in one
// numbering across all tables. A start is the previous start plus the previous count, as in 17 +
// 22 = 39, so a changed count moves every later start. The photo pages share definitions but have
// separate ranges from 188, 231 and 274.
const std::array<TableInfo, kTableCount> kTables = {{
    {'A', 17, 0},   {'A', 22, 17},  {'A', 23, 39},  {'B', 34, 62},   {'C', 21, 96},
    {'C', 11, 117}, {'C', 1, 128},  {'C', 7, 129},  {'D', 35, 136},  {'E', 17, 171},
    {'F', 43, 188}, {'F', 43, 231}, {'F', 43, 274}, {'G', 20, 317},
}};

std::span<const FieldDef> builtin_fields(int table) {
  // The array index is unchecked, so the range test comes first; a bad table number yields an
  // empty span.
  if (table < 0 || table >= kTableCount) return {};
  return kBuiltinFields[table];
}

}  // namespace form
