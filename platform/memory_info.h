// What the host can tell about free memory, for the print program's status
// screens: the memory the system could still hand out and the room left on
// the stack of the calling thread.
#pragma once
#include <cstdint>

namespace plat {

// Bytes of memory the system has free; -1 when it cannot tell.
int64_t free_system_memory();
// Bytes between the caller's stack position and the end of its stack; 0
// when unknown.
uint64_t stack_available();

}  // namespace plat
