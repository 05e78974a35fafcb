// The key test (tambo --keytest): shows the name and BIOS code of every key
// pressed, so that a user can check what a terminal sends.
#pragma once

namespace plat {

// Takes over the terminal until Esc is pressed twice in a row. Returns 0,
// or 1 when standard input or output is not a terminal.
int run_key_test();

}  // namespace plat
