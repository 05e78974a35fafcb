// tambo: the loader of the suite. Reads its configuration (or sets up the
// default installation on the first run), creates the loader segment and
// runs the programs one after the other through the command slots.
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "tambo/app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return plat::run_program([&] { return tambo::main_entry(args); });
}
