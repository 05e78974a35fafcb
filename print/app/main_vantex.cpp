// VANTEX, the print program of the ERC condominium addendum.
#include <memory>

#include "platform/dos.h"
#include "platform/machine.h"
#include "print/app/vantex_startup.h"
#include "shared/runtime.h"

int main(int argc, char** argv) {
  plat::machine_start("VANTEX");
  dos::init_from_env();
  auto rt = std::make_unique<sys::Runtime>();
  auto v = std::make_unique<vtx::Vantex>(*rt);
  v->args.assign(argv, argv + argc);
  vtx::start_up(*v);
  vtx::run_program(*v);
}
