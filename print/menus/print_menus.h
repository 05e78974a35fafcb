// The print menus: the main print menu of the PAK items A to I, the single
// page menu of item A's or item C's pages, the configuration menu, and the
// print preview that runs an item or pages into memory and shows them.
//
// The job's settings (run::PrintRun::job) and the print run state hold what
// is chosen; what the menus themselves keep between keys is MenuState.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "print/diagnostics/diagnostics.h"
#include "print/pak_run/pak_run.h"

namespace menu {

inline constexpr int kMainMenu = 1, kPageMenu = 2, kConfigMenu = 3;
inline constexpr const char* kExiting = "Exiting print...";
inline constexpr const char* kCopiesLine = "PRINTING COPY # OF #   ......   Hit P anytime to stop printing";
inline constexpr const char* kNoPages = "No single pages to select from this PAK";
inline constexpr int kPreviewRows = 23;     // rows 1-23 inside the frame
inline constexpr int kPreviewColumns = 78;  // columns 1-78

// What the menus keep while the job lasts.
struct MenuState {
  int menu = kMainMenu;       // st.menu
  char last_item = 'A';       // last available item letter
  char copy = '1', total = '1', page = ' ';  // the copies line's last values
  bool inf_shown = false;
  diag::DiagState diag;       // test flags and the hidden key sequence
  char saved_order = 0;       // st.order_f before a laser order; 0 none
  // The single page menu's listing, as its screen was last drawn.
  struct PageList {
    int listed = 0;   // listed blocks
    int screens = 1;  // menu screens of 26 letters
    int last_block = -1;
    char last_letter = '@';  // the last letter on the screen shown
  } pages;
};

// Draws what the engine asks to be redrawn on the menu on screen.
class Menus : public run::MenuScreen {
 public:
  explicit Menus(run::PrintRun& run) : r_(run) {}

  // The main print menu until the job ends ("Exiting print...").
  void main_menu();
  // The single page menu of item B or D: 27 back to the main menu, F3 (0x3D00) end the job.
  uint16_t dopmenu2();
  // The configuration menu; first_key 0 or a key to act on at once. 27 back,
  // 0x3D00 end the job (F3 only when entered from the main menu).
  uint16_t config_menu(uint16_t first_key, bool from_main);
  // Clears the screen and draws menu 1, 2 or 3 again.
  void redoscreen(int which);

  // The screen's lines.
  void menu_head(int menu, const char* title);
  void miscinfo(int row);
  void show_printer_list(int row, int col);
  void show_top_line();
  void prompt_line(int which);
  // mode 1 the whole line, 2 only the given characters (0 = keep), 3 the last values again.
  void show_copies_line(char copy, char total, char page, int mode);
  // Block index of the entry with this letter on the current screen; none is fatal "find_bi()".
  int find_bi(char letter);

  // run::MenuScreen
  void status_line() override;
  void printer_list() override;
  void top_line() override;
  void copies_line() override;
  int prompt_row() override;
  int menu_number() override { return m_.menu; }

  MenuState& state() { return m_; }

  // The key actions of each menu, one function per action.
  struct MainKeys;
  struct PageKeys;
  struct ConfigKeys;

 private:
  void draw_main(bool with_prompt);
  void draw_items();
  int first_row(int which) const;
  void end_job();
  bool handle_common(uint16_t key, int which);
  // The copies key a key stands for: a digit, Enter (the usual copies) or
  // Alt-0 (infinite copies, as "9"); 0 for any other key.
  char copies_key(uint16_t key);
  void next_item(int step);
  void print_item(char copies_key);
  bool laser_order();
  void restore_order();
  void run_done();
  // Single page menu pieces.
  int spage_index() const;
  void page_screen();
  void page_entry(int block);
  void page_counts();
  bool print_pages(char copies_key);
  // Alt-B: the selected pages as a custom PAK of one of the items A to I.
  void build_a_pak();
  // Configuration menu pieces.
  void draw_config();
  // The preview of the selected item (which kAllBlocks) or the selected pages.
  void preview(bool pages);

  run::PrintRun& r_;
  MenuState m_;
};

// The preview's pages: the bytes a run sent, laid out as printed sheets,
// with the first lines and columns of each at least the page image's 84 x 103.
struct PreviewPages {
  std::vector<std::vector<std::string>> pages;  // lines of code page 437 bytes
  int rows = 84, columns = 103;                 // the area to scroll through
};
PreviewPages preview_pages(const std::string& printed);

// The preview screen over the pages until Esc.
void show_preview(sys::Runtime& rt, const PreviewPages& pages);

}  // namespace menu
