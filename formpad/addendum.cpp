#include "formpad/addendum.h"

#include "formpad/screen_support.h"

namespace fp {

namespace {
constexpr std::string_view kMissing = "The addendum writer is not available in this version.";
}

// With no addendum writer there are no sections: no pool to keep and no file
// to read or write, and an existing addendum file is left as it stands.
void Addendum::init_pool(Formpad&) {}
void Addendum::free_pool(Formpad&) {}
void Addendum::load(Formpad&) {}
void Addendum::save(Formpad&) {}

bool Addendum::holds_text(const Formpad&, std::string_view) const { return false; }

void Addendum::sections_menu(Formpad& fp) { tell_not_available(fp, kMissing); }

void Addendum::open_from_field(Formpad& fp) { tell_not_available(fp, kMissing); }

bool Addendum::take_overflow(Formpad& fp, uint16_t) {
  tell_not_available(fp, kMissing);
  return false;
}

}  // namespace fp
