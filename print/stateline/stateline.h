// The stateline: one line of printable text that carries a print job's menu
// keys, settings, run position, copies and single page selection, so that the
// job can run again without the user (argument 2 of the print program, the
// report header, the return command of a hand-over).
//
// This is the core only: text in, settings out, and back. It does no I/O and
// shows nothing; a failed check comes back as a Fault with the message the
// print program shows in its fatal error box.
//
//   F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@...@~4
//   | |   |                   |  |   |        |  | |      version
//   | |   fixed part (offset 0 = the second "~")   selection bitmap
//   | menu keys: item letter, "^" for the single page menu, copies key
//   function letter
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sl {

inline constexpr size_t kMaxLength = 74;   // longer is refused before anything else
inline constexpr size_t kBitmapSize = 26;  // one character per menu letter A-Z
inline constexpr char kSeparator = '~';
inline constexpr int kSeparators = 8;
inline constexpr std::string_view kVersion = "4";

// Which print menu built the line: the single page menu adds "^" to the keys.
enum class Menu : uint8_t { main = 1, single_page = 2 };

// Every setting of the fixed part. Hex fields are ints so that a value out of
// 0-255 (a repeat count still running past 255) is caught when it is written.
struct Settings {
  int spare = 1;                 // read and written back unchanged
  int print_line = 1;            // the PAK variable PRTLINE&
  char order = 'N';              // N, I, A; lower case = locked
  char infinite_copies = 'F';    // "N" on, anything else off
  char default_copies = '1';     // "1"-"9"
  char stage = 'F';              // F, D; lower case = locked
  int printer = 1;               // printer definition in use
  bool first_page = true;        // the alignment prompt is still due
  char config_check = 'N';       // "N" on, anything else locked
  int block = 0;                 // run position
  int command = 0;
  int redirect_block = 0xFF;     // where the output redirection was set, FF none
  int redirect_command = 0xFF;
  char main_copy = '1';          // copy being printed by the main menu's loop
  char page_copy = '1';          // copy being printed by the single page menu's loop
  int page_block = 0x30;         // block being printed by the single page menu's loop
  bool loop_done = false;        // run state of the PAK run
  int loop_count = 0;
  int repeats_left = 1;
  int entry_block = 0;
  bool diagnostic = false;
  bool trace = false;
  int spage_index = 0;           // single page record in use, 0 or 1
  int spage_screen = 1;          // that record's current menu screen
  std::array<char, kBitmapSize> bitmap = blank_bitmap();

  static constexpr std::array<char, kBitmapSize> blank_bitmap() {
    std::array<char, kBitmapSize> b{};
    b.fill('@');
    return b;
  }
  bool operator==(const Settings&) const = default;
};

// What a job needs besides the settings to build its line.
struct Head {
  char function = 'F';   // C, F, J, K or Q
  Menu menu = Menu::main;
  char item = 'A';       // the selected item letter
  char copies_key = '1'; // the copies key of the run
};

enum class Fault : uint8_t {
  none,
  bad_menu,        // "build_stateline() st.menu bad"
  oversized,       // "ck_stateline() oversized"
  bad_chars,       // "ck_stateline() bad char/s <%s>"
  separators,      // "ck_stateline # of ~ <%s>"
  bad_version,     // "ck_stateline() bad ver <%s>"
  bad_layout,      // "get_stateline_data() bad <%s>"
  hex_range,       // "to_hex()"
};

struct Result {
  Fault fault = Fault::none;
  std::string message;  // the fatal text, empty when fault is none
  explicit operator bool() const { return fault == Fault::none; }
};

// Two upper-case hexadecimal digits; nullopt below 0 or above 255.
[[nodiscard]] std::optional<std::array<char, 2>> to_hex(int value);
// The value of one or two hexadecimal digits at the start of text (either
// case); nullopt when the first is not one.
[[nodiscard]] std::optional<int> read_hex(std::string_view text);

// The checks every stateline passes before it is used. A "K" line is only
// checked for size and characters.
[[nodiscard]] Result check(std::string_view line);

// Builds the line of head and settings into out (which is left empty on a
// fault). As the menus do: the main menu's line resets the single page menu's
// copy and block, the single page menu's line resets the main menu's copy.
[[nodiscard]] Result build(const Head& head, Settings settings, std::string& out);

// Reads the fixed part of a checked line into settings; settings is left as it
// was on a fault. Hex fields must hold hexadecimal digits and the single page
// record digits must be "0"/"1" and a digit: anything else is refused.
[[nodiscard]] Result read(std::string_view line, Settings& settings);

// The menu keys between the first and the second "~", replayed by an
// automatic run; nullopt when the line has no second "~".
[[nodiscard]] std::optional<std::string_view> menu_keys(std::string_view line);

// One block of the single page menu as the bitmap sees it: the letter and the
// menu screen it is listed under, and whether it is selected.
struct PageMark {
  char shown = 0;      // "A"-"Z", 0 when not listed
  int screen = 0;      // menu screen from 1
  bool selected = false;
};

// The selection bitmap of the blocks (bit screen-1 of the letter's character).
[[nodiscard]] std::array<char, kBitmapSize> selection_bitmap(std::span<const PageMark> blocks);
// Selects every listed block whose bit is set; other marks stay as they are.
void restore_selection(const std::array<char, kBitmapSize>& bitmap, std::span<PageMark> blocks);

}  // namespace sl
