// The preview key of the main and single page menus: the item or the
// selected pages run into memory, with every setting put back afterwards.
#include "print/devices/printer_defs.h"
#include "print/job/print_job.h"
#include "print/menus/print_menus.h"
#include "print/output/printer_output.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace menu {

void Menus::preview(bool pages) {
  job::JobSettings& s = r_.job.settings;
  // The run goes into memory with everything the run changes put back
  // afterwards: nothing reaches the printer, no setting is kept.
  const job::JobSettings saved_settings = s;
  const prt::PrintSettings saved_st = r_.job.st;
  const char saved_copies = r_.copies_key, saved_copy = r_.copy_char;
  const std::string saved_name = r_.out.output_name;
  const int saved_menu = m_.menu;
  std::string printed;
  // Queuing would send nothing at all: the preview shows what printing would.
  if (scr::upper(r_.job.st.queue_f) == 'N') r_.job.st.queue_f = 'F';
  r_.out.memory = &printed;
  if (pages) {
    print_pages('1');
  } else {
    const std::string path = *r_.job.items[s.selected_item - 'A'].path;
    r_.copies_key = '1';
    r_.first_page = true;
    prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
    laser_order();  // the pages come in the order they would be printed
    run::propak(r_, path, run::kLoadOnly, false, 0, 0);
    run::config_ok(r_, 0);
    prt::begin_document(r_);
    prt::prtopen(r_);
    r_.copy_char = '1';
    run::doprint(r_, s.main_rows.first, 3, path, run::kAllBlocks);
    prt::prtclose(r_);
    prt::end_document(r_);
    restore_order();
  }
  r_.out.memory = nullptr;
  const int printer = s.current_printer;
  s = saved_settings;
  r_.job.st = saved_st;
  r_.copies_key = saved_copies;
  r_.copy_char = saved_copy;
  r_.out.output_name = saved_name;
  if (printer != s.current_printer) prt::load_config_printer(r_.rt, r_.job.tables, s.current_printer, r_.job.printer, r_.job.files);
  show_preview(r_.rt, preview_pages(printed));
  m_.menu = saved_menu;
}

}  // namespace menu
