// The floor of the program start benchmark: a C++ program that links the
// C++ library and nothing else, and ends at once.
#include <string>

int main(int argc, char** argv) {
  const std::string name = argc > 0 ? argv[0] : "";
  return name.empty() ? 1 : 0;
}
