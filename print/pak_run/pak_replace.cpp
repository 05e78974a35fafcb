// PAK variables: replace() and hard_replace().
#include "print/pak_run/pak_replace.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "print/console/message_box.h"
#include "print/job/print_job.h"
#include "print/pages/work_file.h"
#include "print/pak_run/pak_run.h"
#include "shared/keyboard.h"
#include "shared/loader_block.h"
#include "shared/runtime.h"

namespace run {

namespace {

// The source goes through a std::string because a view need not end in a null character, which %s
// would look for in a source shorter than 35 characters; longer ones are cut at 35.
std::string warning_for(const char* who, int block, int command, std::string_view source) {
  char buf[120];
  std::snprintf(buf, sizeof buf, "%s block %d, com %d <%.35s>", who, block, command, std::string(source).c_str());
  return buf;
}

// Zero counts as no number and gives an empty text, so &CLIENT& vanishes from the command when the
// client number is 0. PRTLINE below does not come through here and gives "0".
std::string number_text(int n) { return n == 0 ? std::string() : std::to_string(n); }

// The value of a replace() variable (name with its closing "&"); none for
// a name it does not know.
std::optional<std::string> first_pass_value(std::string_view name, std::string_view after, const ReplaceVars& v) {
  // after starts right behind the closing ampersand of this name. In &DATPATH&&FILE& the second
  // pair begins there, so the folder is known to be followed by the report's file name; only then
  // can the DEFAULTS folder take the place of the usual one.
  const bool file_follows = after.substr(0, 6) == "&FILE&";
  if (name == "OUTDEV&") return v.outdev;
  if (name == "FILE&") return v.file;
  if (name == "APPR&") return number_text(v.appr);
  if (name == "RAPPR&") return number_text(v.rappr);
  if (name == "CLIENT&") return number_text(v.client);
  if (name == "MASPATH&") return v.maspath;
  if (name == "DATPATH&") return file_follows && v.defaults_report ? v.defpath : v.datpath;
  if (name == "DEFPATH&") return v.defpath;
  if (name == "DOCPATH&") return v.docpath;
  if (name == "TEXTPATH&") return v.textpath;
  if (name == "PAKPATH&") return v.pakpath;
  if (name == "COMPATH&") return v.compath;
  if (name == "COPYPATH&") return v.copypath;
  if (name == "ARCPATH&") return v.arcpath;
  if (name == "PIMPATH&") return file_follows && v.defaults_report && v.defaults_picture ? v.defpath : v.pimpath;
  if (name == "ADDPATH&") return file_follows && v.defaults_report && v.defaults_addendum ? v.defpath : v.addpath;
  if (name == "ORDER&") return std::string(1, scr::upper(v.order));
  if (name == "TEMP&") return v.temp;
  if (name == "LTYPE&") return v.ltype;
  if (name == "INA&") return v.ina;
  if (name == "PRTLINE&") return std::to_string(v.prtline);
  if (name == "PIC&") return std::string("N");
  if (name == "APIC&") return std::string("1");
  if (name == "PP3&") return std::string("FALSE");
  return std::nullopt;
}

std::optional<std::string> photo_value(std::string_view name, const PhotoPages& photos) {
  // Answers the page number 1 to 3, or 0 for no match. The length must be exactly the prefix, one
  // digit and the closing ampersand: PHOTOBG2& has 9 characters, so it gives 2 for PHOTOBG and 0
  // for PHOTO, which wants 7.
  auto page = [&](std::string_view prefix) -> int {
    if (name.size() != prefix.size() + 2 || name.substr(0, prefix.size()) != prefix || name.back() != '&') return 0;
    char d = name[prefix.size()];
    return d >= '1' && d <= '3' ? d - '0' : 0;
  };
  if (int n = page("PHOTOBG")) return photo_background(photos[static_cast<size_t>(n - 1)]);
  if (int n = page("PHOTOFG")) return photo_foreground(photos[static_cast<size_t>(n - 1)]);
  if (int n = page("PHOTO")) return std::string(photo_true(photos[static_cast<size_t>(n - 1)]) ? "TRUE" : "FALSE");
  return std::nullopt;
}

// One pass over the source. known answers a variable's value (none: an
// unknown name); keep_unknown leaves unknown names as written.
template <typename Lookup>
ReplaceOutcome pass(std::string_view source, size_t size, const char* who, int block, int command, bool keep_unknown,
                    Lookup known) {
  ReplaceOutcome out;
  // Two characters of the caller's size stay unused: size 127 leaves room for 125.
  const size_t room = size >= 2 ? size - 2 : 0;
  // Everything collected so far is dropped, so a pass that gave up has replaced false and an empty
  // text; callers tell it by the warning.
  auto give_up = [&] {
    out = ReplaceOutcome{};
    out.warning = warning_for(who, block, command, source);
    return out;
  };
  std::string& d = out.text;
  for (size_t i = 0; i < source.size();) {
    char c = source[i];
    if (c != '&') {
      d += c;
      ++i;
    } else if (i + 1 < source.size() && source[i + 1] == '&') {
      d += '&';
      out.replaced = true;
      i += 2;
    } else {
      size_t close = source.find('&', i + 1);
      if (close == std::string_view::npos) return give_up();
      // For &FILE& at i = 0, close is 5 and the five characters from index 1 give FILE&, the form
      // the lookups compare with.
      std::string_view name = source.substr(i + 1, close - i);  // with its closing "&"
      auto value = known(name, source.substr(close + 1));
      if (value) {
        d += *value;
        out.replaced = true;
      } else if (keep_unknown) {
        // name still has its closing ampersand, so this puts the variable back as it was written
        // and the second pass can look it up.
        d += '&';
        d += name;
      } else {
        return give_up();
      }
      i = close + 1;
    }
    // Tested after each step, so plain text that outgrows the room fails in the same way as a long
    // value.
    if (d.size() > room) return give_up();
  }
  return out;
}

}  // namespace

std::string photo_background(const PhotoPage& p) {
  if (p.set[4]) return "100";
  if (p.set[5]) return "101";
  return "102";
}

// Entry 4 decides alone. Otherwise entry 5 selects the numbers 101 to 103 and entry 6, if 5 is
// blank, 104 to 106; the first filled one of entries 1 to 3 picks the number. Entries 6 and 2
// filled give 105. Empty means no usable choice, which makes photo_true() false.
std::string photo_foreground(const PhotoPage& p) {
  if (p.set[4]) return "100";
  bool alternate;
  if (p.set[5])
    alternate = false;
  else if (p.set[6])
    alternate = true;
  else
    return "";
  if (p.set[1]) return alternate ? "104" : "101";
  if (p.set[2]) return alternate ? "105" : "102";
  if (p.set[3]) return alternate ? "106" : "103";
  return "";
}

// Entries 1 to 6 hold the choices read by the two functions above and do not count as content.
static bool has_content(const PhotoPage& p) {
  if (p.set[0]) return true;
  for (int i = 7; i < kPhotoEntries; ++i)
    if (p.set[static_cast<size_t>(i)]) return true;
  return false;
}

bool photo_true(const PhotoPage& p) { return has_content(p) && !photo_foreground(p).empty() && p.file_written; }

ReplaceOutcome replace_pass(std::string_view source, size_t size, const ReplaceVars& vars, int block, int command) {
  return pass(source, size, "replace()", block, command, true,
              [&](std::string_view name, std::string_view after) { return first_pass_value(name, after, vars); });
}

ReplaceOutcome hard_replace(std::string_view source, size_t size, const PhotoPages& photos, int block, int command) {
  return pass(source, size, "hard_replace()", block, command, false,
              [&](std::string_view name, std::string_view) { return photo_value(name, photos); });
}

ReplaceAnswer replace_text(std::string_view source, size_t size, const ReplaceVars& vars, const PhotoPages& photos,
                           int block, int command) {
  ReplaceAnswer a;
  if (size > kReplaceMax) {
    a.fatal = true;
    a.warning = "replace() hstr[] to small";
    return a;
  }
  ReplaceOutcome first = replace_pass(source, size, vars, block, command);
  if (!first.warning.empty()) {
    // The second pass is skipped. The outcome is copied with replaced false, so replace() answers
    // none after showing the warning.
    static_cast<ReplaceOutcome&>(a) = first;
    return a;
  }
  std::string_view middle = first.replaced ? std::string_view(first.text) : source;
  ReplaceOutcome second = hard_replace(middle, size, photos, block, command);
  if (!second.warning.empty()) {
    a.second_warning = second.warning;
    // A source with an ampersand counts as replaced by an empty text here, so the command does not
    // run with a half replaced argument.
    a.replaced = source.find('&') != std::string_view::npos;
    a.text.clear();
    return a;
  }
  a.replaced = first.replaced || second.replaced;
  a.text = second.replaced ? second.text : std::string(middle);
  return a;
}

// --- shell -------------------------------------------------------------------

ReplaceVars replace_vars(PrintRun& r) {
  sys::Runtime& rt = r.rt;
  const job::PrintJob& j = r.job;
  ReplaceVars v;
  v.outdev = !r.out.output_name.empty() ? r.out.output_name : j.printer.driver;
  v.file = j.report_name.substr(0, j.report_name.find('.'));
  v.appr = j.numbers.appraiser;
  v.rappr = j.numbers.review;
  v.client = j.numbers.client;
  auto dir = [&](ldr::PathId id) { return std::string(rt.make_path(id, "")); };
  v.maspath = dir(ldr::MASPATH);
  v.datpath = dir(ldr::DATPATH);
  v.defpath = dir(ldr::DEFPATH);
  v.docpath = dir(ldr::DOCPATH);
  v.textpath = dir(ldr::TEXTPATH);
  v.pakpath = dir(ldr::PAKPATH);
  v.compath = dir(ldr::COMPATH);
  v.copypath = dir(ldr::COPYPATH);
  v.arcpath = dir(ldr::ARCPATH);
  v.pimpath = dir(ldr::PIMPATH);
  v.addpath = dir(ldr::ADDPATH);
  v.defaults_report = ldr::is_defaults_report(j.report_name);
  // form_code() is read from the segment, so without a valid one both flags stay false and PIMPATH
  // and ADDPATH keep their usual folders.
  if (v.defaults_report && rt.segment_valid()) {
    const std::string code = rt.seg().form_code();
    v.defaults_picture = dos::exists(rt.make_path(ldr::DEFPATH, "DEFAULTS." + ldr::companion_extension(code, 'P')));
    v.defaults_addendum = dos::exists(rt.make_path(ldr::DEFPATH, "DEFAULTS." + ldr::companion_extension(code, 'A')));
  }
  v.order = j.st.order_f;
  if (const char* t = std::getenv("TEMP")) v.temp = t;
  const std::string& type = j.printer.control[2];
  v.ltype = type.size() > 1 ? type.substr(1) : std::string();
  const std::string& input = j.printer.control[3];
  v.ina = input.size() > 1 ? input.substr(1, 1) : std::string();
  v.prtline = r.prtline;
  return v;
}

PhotoPages photo_pages(PrintRun& r, std::string_view source) {
  PhotoPages pages{};
  const form::FormDef& def = r.report.def();
  // Without a valid segment the pages stay blank, so PHOTOn gives FALSE and PHOTOBGn 102.
  if (!r.rt.segment_valid()) return pages;
  for (int n = 0; n < 3; ++n) {
    PhotoPage& p = pages[static_cast<size_t>(n)];
    const int screen = wrk::F1 + n;
    for (int e = 0; e < kPhotoEntries && e < form::FormDef::table_size(screen); ++e)
      p.set[static_cast<size_t>(e)] = !wrk::value(def, screen, e).empty();
    const std::string var = "PHOTO" + std::to_string(n + 1) + "&";
    // Filling the pages has a side effect: the photo file is written when the source names PHOTOn&
    // and the page would otherwise qualify. photo_true() needs file_written, so a page whose write
    // failed gives FALSE.
    if (source.find(var) != std::string_view::npos && has_content(p) && !photo_foreground(p).empty()) {
      std::string path = r.rt.report_path(wrk::companion_name(r.job.report_name, r.rt.seg().form_code(), '!'));
      p.file_written = wrk::write_photo_file(path, def, screen);
    }
  }
  return pages;
}

std::optional<std::string> replace(PrintRun& r, std::string_view source, size_t size) {
  if (size > kReplaceMax) prt::error_text(r.rt, "replace() hstr[] to small");
  // Leaving here keeps a text without variables from collecting paths and writing photo files.
  if (source.find('&') == std::string_view::npos) return std::nullopt;
  ReplaceAnswer a = replace_text(source, size, replace_vars(r), photo_pages(r, source), r.pos.block, r.pos.command);
  if (!a.warning.empty()) prt::warning_text(r.rt, a.warning);
  if (!a.second_warning.empty()) prt::warning_text(r.rt, a.second_warning);
  // None and an empty text differ: none makes the caller keep its source, an empty text takes its
  // place.
  if (!a.replaced) return std::nullopt;
  return a.text;
}

}  // namespace run
