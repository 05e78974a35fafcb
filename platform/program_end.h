// How a program ends: the place that decides the end throws ProgramEnd, the
// stack unwinds (every destructor on the way runs: claims are released,
// files closed) and the program's main turns it into the exit code.
//
//   int main(int argc, char** argv) {
//     return plat::run_program([&] { ...; return 0; });
//   }
//
// Nothing may carry a ProgramEnd through C code (stdio's cookie callbacks,
// cairo's write callback): such a callback keeps it with hold_end() and
// fails its call; the end goes on at the next key wait, or when run_program's
// body returns.
#pragma once
#include <exception>
#include <string>

namespace plat {

// Deliberately not a std::exception: a handler for ordinary failures must
// never swallow the end of the program.
struct ProgramEnd {
  int code = 0;
  // The stop signal (SIGHUP, SIGTERM) that ended the program; the process
  // then ends as that signal ends it. 0 for an ordinary end.
  int signal = 0;
  // The end message the program showed (empty for most ends).
  std::string message;

  explicit ProgramEnd(int exit_code, std::string text = {}, int stop_signal = 0)
      : code(exit_code), signal(stop_signal), message(std::move(text)) {}
};

// Ends the program with this exit code: throws ProgramEnd.
[[noreturn]] void end_program(int code, const std::string& message = {});

// What main does with an end: stops the machine (final snapshot, key
// position, terminal put back), flushes the streams and returns the exit
// code; an end by a stop signal ends the process by that signal instead.
int finish(const ProgramEnd& end);

// A C callback met the end of the program: keeps it (the first one only).
void hold_end(std::exception_ptr end);
// Throws the end a callback kept, if any.
void end_if_held();
// True while a callback keeps an end: the program is ending, and a failing
// call asks the user nothing more.
bool end_held();

// Runs a program's body and ends it by what it returned or by its end.
template <typename Body>
int run_program(Body&& body) {
  try {
    const int code = body();
    end_if_held();
    return finish(ProgramEnd(code));
  } catch (const ProgramEnd& end) {
    return finish(end);
  }
}

}  // namespace plat
