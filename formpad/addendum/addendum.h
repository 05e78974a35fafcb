// The addendum writer as the rest of formpad sees it: the line pool of the
// addendum sections, the report's addendum file, and the ways into the
// sections (the Alt-A menu, Alt-A in a form field, typing past a full
// field).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formpad/addendum/addendum_lines.h"

namespace sys {
class Runtime;
}

namespace fp {

struct Formpad;
class AddendumEditor;

class Addendum {
 public:
  // The line pool of the sections, made at start-up and freed at the exit.
  void init_pool();
  void free_pool();
  // The report's addendum file: read once the report is open, written with
  // every save of the report. A save that cannot write the file keeps the
  // old one and, when ask is set, asks as the report's save does. save
  // answers whether the file now holds the text (written, or removed when
  // no section has text of its own).
  void load(sys::Runtime& rt, const std::string& report_name);
  bool save(sys::Runtime& rt, const std::string& report_name, bool ask = true);
  // The bytes a save would write now.
  std::vector<uint8_t> image();
  // Whether the text differs from what the file held after the last load or
  // save (what a crash or a failed save would cost).
  bool changed_since_save();
  // Takes every section from the image of an addendum file (a recovery
  // copy) in place of the loaded text; false, with the text as it was, when
  // the image cannot be read whole.
  bool take_image(sys::Runtime& rt, const std::vector<uint8_t>& bytes);
  // Whether the section named by a field's position code holds text.
  [[nodiscard]] bool holds_text(std::string_view code) const;
  // Alt-A in the main menu: the sections menu.
  void sections_menu(Formpad& fp);
  // Alt-A in a form text field: the sections keyed to that field.
  void open_from_field(Formpad& fp);
  // A printable key typed past the end of a full form field while section
  // codes are on: true when a section took the typing over.
  [[nodiscard]] bool take_overflow(Formpad& fp, uint16_t key);

  // Opens the editor on a section: from the menu, or from the current form
  // field with its text exchanged (see the field import in addendum.cpp).
  void open_section(Formpad& fp, int section, bool from_menu);
  // Alt-Z in the editor: the section's lines freed and its defaults loaded
  // (first paragraph only, then an empty line).
  void zap_section(sys::Runtime& rt, int section);

  // The document library's entry point while the editor runs (F6,
  // Shift-F6): inserts text at the editor's cursor as new lines (CR ends a
  // paragraph, LF is skipped) and re-flows. false when no editor runs or
  // the pool has too few lines (the text is then as it was).
  [[nodiscard]] bool insert_at_cursor(std::string_view text);
  // The key of the section being edited, or of the section opened last:
  // a field's position code selects that field's document library; empty
  // for the stand-alone sections.
  const std::string& field_key() const { return field_key_; }

  add::LinePool& pool() { return *pool_; }
  const add::LinePool& pool() const { return *pool_; }

  AddendumEditor* editing = nullptr;  // set while the editor runs

 private:
  std::unique_ptr<add::LinePool> pool_ = std::make_unique<add::LinePool>();
  std::vector<uint8_t> saved_image_;  // image() after the last load or save
  std::array<std::string, add::kSectionCount> titles_{};
  std::string field_key_;
  bool marker_upper_ = false;  // the marker text was upper-cased
  std::string marker_ = "See Attached Addendum.";
};

}  // namespace fp
