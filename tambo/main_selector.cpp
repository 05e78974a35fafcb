// The suite's file selector, installed as "ZOQ.EXE" and "selvo.exe".
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "shared/runtime.h"
#include "tambo/selector.h"

int main() {
  return plat::run_program([] {
    plat::machine_start("selector");
    dos::init_from_env();
    sys::Runtime rt;
    rt.startup_check();
    rt.allocate_shared_buffers();
    return tambo::run_selector(rt);
  });
}
