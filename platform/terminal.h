// The terminal backend: shows video memory on a real terminal (raw mode,
// alternate screen, code page 437 as Unicode, 16 colours) and turns terminal
// input into BIOS key codes.
#pragma once
#include <memory>
#include <string>

#include "platform/machine.h"

namespace plat {

// True when standard input and output are a terminal.
bool terminal_available();
// Puts the terminal in raw mode and the alternate screen; the returned display
// restores everything in shutdown() (also called from the machine's signal and
// crash handlers, so it must be async-signal-safe there: see restore_terminal_now()).
std::unique_ptr<Display> make_terminal_display();
// Keys from the terminal, decoded into BIOS key codes. Flushes the display
// before it waits.
std::unique_ptr<KeySource> make_terminal_keys(Display& display, Clock& clock);
// Gives the terminal back as it was found while a child program uses it, and
// takes it over again afterwards (the next flush repaints everything).
void suspend_terminal();
void resume_terminal();
// The bytes that undo every mode the terminal display sets (attributes,
// cursor shown and its shape, autowrap, meta key, alternate screen) on the
// terminal TERM names; also for the loader after a program was killed.
// size_request: the window size to ask back, if one was asked for.
std::string terminal_restore_bytes(const std::string& size_request = "");
// Async-signal-safe: writes the saved terminal modes back and leaves the
// alternate screen. Does nothing when the terminal was never taken over.
void restore_terminal_now();

}  // namespace plat
