// The companion programs reached from the main menu: Alt-D's draw menu and
// its hand-overs to the draw and sketch programs.
#pragma once

namespace fp {

struct Formpad;

class Companions {
 public:
  // False when a companion was started and formpad is not coming back.
  [[nodiscard]] bool draw_menu(Formpad& fp);
};

}  // namespace fp
