// Upper-casing of names (DOS file names, devices, configuration keys), shared
// by the loader's configuration, installation and file selector.
#pragma once
#include <cctype>
#include <string>

namespace tambo {

inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace tambo
