/*
 * Checks words against a hunspell dictionary whose library is opened at run time, and keeps the
 * user's own words beside it. load has to succeed first; until then known accepts every word,
 * suggest returns nothing and add fails. Each word is converted from code page 437 to the
 * dictionary's encoding on the way in, and suggestions are converted back. The personal list is
 * held complete in memory as UTF-8 and written out whole on each add.
 */
#include "formpad/spelling/spell_checker.h"

#include <dlfcn.h>
#include <hunspell/hunspell.h>

#include <fstream>

#include "platform/cp437.h"
#include "platform/safe_replace.h"

namespace fp::spell {

// Goes through Unicode one character at a time: byte 0x82 (é, U+00E9) becomes the single byte E9
// in Latin-1 and C3 A9 in UTF-8. One character above U+00FF empties the whole Latin-1 result, so
// callers never see half a word.
std::string cp437_to_dictionary(const std::string& cp437, bool latin1) {
  std::string out;
  for (unsigned char c : cp437) {
    const char32_t u = plat::cp437_to_unicode(c);
    if (!latin1) {
      plat::append_utf8(out, u);
    } else if (u <= 0xFF) {
      out += static_cast<char>(u);
    } else {
      return {};
    }
  }
  return out;
}

std::string dictionary_to_cp437(const std::string& text, bool latin1) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t u = static_cast<unsigned char>(text[i]);
    size_t len = 1;
    if (!latin1) {
      len = plat::decode_utf8(text, i, u);
      // A sequence that cannot be decoded gives up the whole text; going on with length 0 would
      // also never advance i.
      if (len == 0 || len == std::string::npos) return {};
    }
    const int c = u < 0x80 ? static_cast<int>(u) : plat::unicode_to_cp437(u);
    // Refuses a NUL as well as a character without a code page 437 form.
    if (c <= 0) return {};
    out += static_cast<char>(c);
    i += len;
  }
  return out;
}

// The few functions of hunspell's C interface that are used, found in the
// library once it is loaded.
struct Checker::Library {
  void* so = nullptr;
  Hunhandle* handle = nullptr;
  bool latin1 = false;
  // decltype only takes the type from the header, so nothing here makes the program link against
  // hunspell.
  decltype(&Hunspell_create) create = nullptr;
  decltype(&Hunspell_destroy) destroy = nullptr;
  decltype(&Hunspell_spell) spell = nullptr;
  decltype(&Hunspell_suggest) suggest = nullptr;
  decltype(&Hunspell_free_list) free_list = nullptr;
  decltype(&Hunspell_add) add = nullptr;
  decltype(&Hunspell_get_dic_encoding) encoding = nullptr;

  // The handle goes first because destroy is code inside the library that dlclose may unmap. The
  // null tests let a partly filled Library be dropped at any step of load.
  ~Library() {
    if (handle && destroy) destroy(handle);
    if (so) dlclose(so);
  }
  template <typename F>
  bool find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(so, name));
    return f != nullptr;
  }
};

Checker::Checker() = default;
Checker::~Checker() = default;

bool Checker::loaded() const { return lib_ && lib_->handle; }

bool Checker::load(const std::string& dictionary, const std::string& word_list, std::string& why) {
  if (loaded()) return true;
  std::string base = dictionary;
  // Both "en_US" and "en_US.dic" end up as the base "en_US", from which the two file names are
  // built.
  for (const char* ext : {".dic", ".aff"})
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ext) == 0) base.resize(base.size() - 4);
  const std::string aff = base + ".aff", dic = base + ".dic";
  if (!std::ifstream(aff) || !std::ifstream(dic)) {
    why = "no dictionary " + dic;
    return false;
  }
  // Stays local until the dictionary is open, so each early return closes the library again and
  // loaded() remains false.
  auto lib = std::make_unique<Library>();
  for (const char* name : {"libhunspell-1.7.so.0", "libhunspell.so"}) {
    lib->so = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (lib->so) break;
  }
  if (!lib->so) {
    why = "hunspell is not installed";
    return false;
  }
  if (!lib->find(lib->create, "Hunspell_create") || !lib->find(lib->destroy, "Hunspell_destroy") ||
      !lib->find(lib->spell, "Hunspell_spell") || !lib->find(lib->suggest, "Hunspell_suggest") ||
      !lib->find(lib->free_list, "Hunspell_free_list") || !lib->find(lib->add, "Hunspell_add") ||
      !lib->find(lib->encoding, "Hunspell_get_dic_encoding")) {
    why = "the hunspell library lacks its functions";
    return false;
  }
  lib->handle = lib->create(aff.c_str(), dic.c_str());
  if (!lib->handle) {
    why = "the dictionary cannot be read";
    return false;
  }
  const std::string enc = lib->encoding(lib->handle) ? lib->encoding(lib->handle) : "";
  lib->latin1 = enc == "ISO8859-1" || enc == "ISO-8859-1";
  lib_ = std::move(lib);
  word_list_ = word_list;
  std::ifstream words(word_list_);
  for (std::string w; std::getline(words, w);) {
    if (!w.empty() && w.back() == '\r') w.pop_back();
    // Kept even if the word cannot be converted below, because add rewrites the file from words_
    // and would otherwise drop the line.
    if (!w.empty()) words_ += w + "\n";
    const std::string cp = dictionary_to_cp437(w, false);
    if (!cp.empty()) {
      const std::string d = cp437_to_dictionary(cp, lib_->latin1);
      if (!d.empty()) lib_->add(lib_->handle, d.c_str());
    }
  }
  return true;
}

bool Checker::known(const std::string& cp437_word) {
  if (!loaded()) return true;
  const std::string d = cp437_to_dictionary(cp437_word, lib_->latin1);
  // A word that the dictionary's encoding cannot express counts as known, since hunspell cannot be
  // asked about it.
  return d.empty() || lib_->spell(lib_->handle, d.c_str()) != 0;
}

std::vector<std::string> Checker::suggest(const std::string& cp437_word) {
  std::vector<std::string> out;
  if (!loaded()) return out;
  const std::string d = cp437_to_dictionary(cp437_word, lib_->latin1);
  if (d.empty()) return out;
  char** list = nullptr;
  const int n = lib_->suggest(lib_->handle, &list, d.c_str());
  // Dropped entries do not use up a place: if 7 come back and the second has no code page 437
  // form, the result holds numbers 1, 3, 4, 5 and 6.
  for (int i = 0; i < n && out.size() < kSuggestions; ++i) {
    const std::string cp = dictionary_to_cp437(list[i], lib_->latin1);
    if (!cp.empty()) out.push_back(cp);
  }
  // Hunspell allocated the list, so it frees it, with its own count n and not the number kept.
  if (list) lib_->free_list(lib_->handle, &list, n);
  return out;
}

bool Checker::add(const std::string& cp437_word) {
  if (!loaded()) return false;
  const std::string d = cp437_to_dictionary(cp437_word, lib_->latin1);
  if (!d.empty()) lib_->add(lib_->handle, d.c_str());
  words_ += cp437_to_dictionary(cp437_word, false) + "\n";
  const auto* bytes = reinterpret_cast<const uint8_t*>(words_.data());
  // After a failed write the word stays in words_, so the next add tries to write it again.
  return dos::replace_host_file(word_list_, {bytes, words_.size()}) == 0;
}

}  // namespace fp::spell
