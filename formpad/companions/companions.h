// The companion programs reached from the main menu: Alt-D's draw menu and
// its hand-overs to the draw program and to the APEX II sketch program. A
// hand-over that starts its program ends formpad through the common exit
// path; the loader brings the user back with the second argument "DRAW" or
// "APEX".
#pragma once

namespace fp {

struct Formpad;

class Companions {
 public:
  // Returns (true) only when nothing was handed over: the menu was
  // cancelled, or the chosen program is missing or its command does not fit
  // a command slot.
  [[nodiscard]] bool draw_menu(Formpad& fp);

  // Each returns only after its error popup.
  void draw_hand_over(Formpad& fp);
  void sketch_hand_over(Formpad& fp);
};

}  // namespace fp
