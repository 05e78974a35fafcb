// The addendum writer as the rest of formpad sees it: the line pool of the
// addendum sections, the report's addendum file, and the ways into the
// sections (the Alt-A menu, Alt-A in a form field, typing past a full
// field).
#pragma once
#include <cstdint>
#include <string_view>

namespace fp {

struct Formpad;

class Addendum {
 public:
  // The line pool of the sections, made at start-up and freed at the exit.
  void init_pool(Formpad& fp);
  void free_pool(Formpad& fp);
  // The report's addendum file: read once the report is open, written with
  // every save of the report.
  void load(Formpad& fp);
  void save(Formpad& fp);
  // Whether the section named by a field's position code holds text.
  [[nodiscard]] bool holds_text(const Formpad& fp, std::string_view code) const;
  // Alt-A in the main menu: the sections menu.
  void sections_menu(Formpad& fp);
  // Alt-A in a form text field: the sections keyed to that field.
  void open_from_field(Formpad& fp);
  // A printable key typed past the end of a full form field while section
  // codes are on: true when a section took the typing over.
  [[nodiscard]] bool take_overflow(Formpad& fp, uint16_t key);
};

}  // namespace fp
