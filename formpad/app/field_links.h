// The form fields' editor's ways into the addendum writer, the spelling
// check and the document library, which work on the whole program.
#pragma once
#include <cstdint>
#include <string>

#include "formpad/text_editor/text_editor.h"

namespace fp {

struct Formpad;

class ProgramLinks final : public FieldLinks {
 public:
  explicit ProgramLinks(Formpad& fp) : fp_(fp) {}

  bool take_overflow(uint16_t key) override;
  void open_addendum() override;
  bool check_spelling(std::string& text, size_t limit) override;
  void spelling_done() override;
  [[nodiscard]] bool library_sequence_running() const override;
  [[nodiscard]] LibraryKey document_key(TextEditor& ed, uint16_t key) override;

 private:
  Formpad& fp_;
};

}  // namespace fp
