// formpad: the form-entry program. Started by the loader with the report's
// file name; ends by handing over to the file selector or the print program.
#include <string>
#include <vector>

#include "formpad/app/command_loop.h"
#include "formpad/app/exit_path.h"
#include "formpad/app/startup.h"
#include "platform/dos.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  plat::machine_start("formpad");
  dos::init_from_env();
  sys::Runtime rt;
  fp::Formpad pad(rt);
  std::vector<std::string> args(argv + 1, argv + argc);
  // The exit sequence comes back only when a save did not work and the
  // user stays in the form.
  for (uint16_t first_key = fp::start_up(pad, args);; first_key = fp::stay_in_form(pad)) {
    fp::command_loop(pad, first_key);
    fp::exit_sequence(pad);
  }
}
