// Alt-X on a form screen: the values of the current section copied from
// another report of the same form.
#pragma once

namespace fp {

struct Formpad;

class Extraction {
 public:
  void extract_section(Formpad& fp);
};

}  // namespace fp
