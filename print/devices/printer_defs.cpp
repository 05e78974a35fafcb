// Reading "velm.pcd": configurations, default settings, printer definitions,
// the choice lists and the paper list; and loading one printer definition.
#include "print/devices/printer_defs.h"

#include <cstdio>

#include "print/console/message_box.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace prt {

namespace {

const std::string kEmpty;

// Reads the next recognised line; the end of the file counts as a line of
// type 26, so "wrong type" checks catch it unless the caller looks first.
bool next(pak::Reader& r, pak::Line& line, bool keep_type = false) {
  if (r.read_line(line, keep_type)) return true;
  return !r.failed();  // end of file: line.type is kEndOfFile
}

// Expects the "*" that ends a block; anything else is error 9.
bool expect_end(pak::Reader& r) {
  pak::Line line;
  if (!next(r, line)) return false;
  if (line.type != '*') {
    r.fail(pak::kExpectedEndOfBlock);
    return false;
  }
  return true;
}

// One settings value: the character, and whether the line locks it. A text
// beginning with "L" names the value after the blank that ends that word.
bool setting_value(pak::Reader& r, const std::string& text, char& value, bool& locked) {
  locked = false;
  size_t i = 0;
  if (!text.empty() && scr::upper(text[0]) == 'L') {
    locked = true;
    while (i < text.size() && text[i] != ' ') ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) {
      r.fail(pak::kPrematureEol);
      return false;
    }
  }
  value = i < text.size() ? scr::upper(text[i]) : '\0';
  return true;
}

bool read_settings(pak::Reader& r, PrintSettings& st) {
  char v[5] = {};
  bool locked[5] = {};
  for (int i = 0; i < 5; ++i) {
    pak::Line line;
    if (!next(r, line)) return false;
    if (line.type != 'T') {
      r.fail(pak::kWrongLineType);
      return false;
    }
    if (!setting_value(r, line.text, v[i], locked[i])) return false;
    bool good = true;
    int err = pak::kSyntaxBad;
    switch (i) {
      case 0: good = v[i] == 'D' || v[i] == 'F'; break;
      case 1: good = v[i] >= '1' && v[i] <= '9'; err = pak::kNumberOutOfRange; break;
      case 2: good = v[i] == 'N' || v[i] == 'Q'; break;
      case 3: good = v[i] == 'A' || v[i] == 'I' || v[i] == 'N'; break;
      case 4: good = v[i] == 'N' || v[i] == 'S'; break;
    }
    if (!good) {
      r.fail(err);
      return false;
    }
  }
  auto lock = [&](char c, bool l) { return l ? scr::lower(c) : c; };
  st.stage_f = lock(v[0], locked[0]);
  st.copies_key = v[1];
  st.copies_f = locked[1] ? 'L' : 'N';
  st.queue_f = lock(v[2] == 'N' ? 'F' : 'N', locked[2]);
  st.order_f = lock(v[3], locked[3]);
  st.spawn_f = lock(v[4] == 'N' ? 'F' : 'N', locked[4]);
  return expect_end(r);
}

// A list of text lines ended by "*": at most max lines, the line after the
// last one allowed being error 9 whatever it is.
bool read_list(pak::Reader& r, std::vector<std::string>& list, int max) {
  list.clear();
  for (;;) {
    pak::Line line;
    if (!next(r, line)) return false;
    if (line.type == '*') return true;
    if (line.type != 'T') {
      r.fail(pak::kWrongLineType);
      return false;
    }
    if (static_cast<int>(list.size()) == max) {
      r.fail(pak::kExpectedEndOfBlock);
      return false;
    }
    list.push_back(std::move(line.text));
  }
}

std::string cut_at_point(std::string s) {
  size_t p = s.find('.');
  if (p != std::string::npos) s.resize(p);
  return s;
}

bool is_control_type(char t) { return t == 'B' || t == 'C' || t == 'S' || t == 'W' || t == 'Z'; }

}  // namespace

// --- tables ------------------------------------------------------------------

void PrinterTables::clear() {
  for (auto& c : pconfig) c = PrinterConfig{};
  config_count = 0;
  defaults = PrintSettings{};
  for (auto& l : lists) l.clear();
  papers.clear();
}

const std::string& PrinterTables::list_name(int list, int code) const {
  if (list < 0 || list >= kChoiceLists) return kEmpty;
  const auto& l = lists[list];
  if (code < 0 || code >= static_cast<int>(l.size())) return kEmpty;
  return l[code];
}

int PrinterTables::find_ptype(int ptype) const {
  for (int i = 1; i <= config_count; ++i)
    if (pconfig[i].ptype == ptype) return i;
  return 0;
}

std::vector<int16_t> PrinterTables::config_ptypes() const {
  std::vector<int16_t> v;
  for (int i = 1; i <= config_count; ++i) v.push_back(pconfig[i].ptype);
  return v;
}

void PrinterDef::clear() { *this = PrinterDef{}; }

const std::string& PrinterDef::text(int n) const {
  if (n == 1) return label;
  if (n == 2) return driver;
  if (n >= 3 && n < 3 + kControlTexts) return control[n - 3];
  return kEmpty;
}

std::string bad_config_text(int n) {
  return "loadpt() Bad config table value? location=" + std::to_string(n);
}

// --- pure readers --------------------------------------------------------------

plat::Result<void, pak::Failure> parse_printer_tables(pak::LineSource& source, const std::string& file_name,
                                                      PrinterTables& out) {
  out.clear();
  pak::Reader r(source, file_name);
  auto done = [&](bool ok) -> plat::Result<void, pak::Failure> {
    if (!ok) return plat::failure(r.failure());
    return {};
  };
  if (!r.check_version()) return done(false);

  // Configurations.
  for (int i = 1; i <= kConfigEntries; ++i) {
    pak::Line line;
    if (!next(r, line)) return done(false);
    if (line.type != 'N') {
      r.fail(pak::kWrongLineType);
      return done(false);
    }
    if (line.numbers_read != 4) {
      r.fail(pak::kWrongNumberCount);
      return done(false);
    }
    const auto& n = r.numbers();
    out.pconfig[i].printer = n[0];
    out.pconfig[i].feed = n[1];
    out.pconfig[i].ptype = n[2];
    out.pconfig[i].kind = n[3];
  }
  if (!expect_end(r)) return done(false);
  while (out.config_count < kConfigEntries && out.pconfig[out.config_count + 1].printer != 0) ++out.config_count;

  if (!read_settings(r, out.defaults)) return done(false);

  // Printer definitions: only their name and destination are kept here.
  std::vector<std::pair<std::string, std::string>> printers;
  for (;;) {
    pak::Line line;
    if (!next(r, line)) return done(false);
    if (line.type == '*') break;
    if (line.type != 'T') {
      r.fail(pak::kWrongLineType);
      return done(false);
    }
    if (static_cast<int>(printers.size()) == kMaxPrinters) {
      r.fail(pak::kTooManyPrinters);
      return done(false);
    }
    pak::Line driver;
    if (!next(r, driver)) return done(false);
    if (driver.type != 'T') {
      r.fail(pak::kWrongLineType);
      return done(false);
    }
    printers.emplace_back(std::move(line.text), std::move(driver.text));
    for (;;) {
      char t = r.next_line_type();
      if (r.failed()) return done(false);
      if (t == 0) {
        r.fail(pak::kPrematureEof);
        return done(false);
      }
      if (t == '*') break;
    }
  }
  for (int i = 1; i <= out.config_count; ++i) {
    int p = out.pconfig[i].printer;
    if (p >= 1 && p <= static_cast<int>(printers.size())) {
      out.pconfig[i].name = printers[p - 1].first;
      out.pconfig[i].detail = printers[p - 1].second;
    }
  }

  for (auto& l : out.lists)
    if (!read_list(r, l, kChoiceListMax)) return done(false);
  if (!read_list(r, out.papers, kPaperListMax)) return done(false);
  return done(true);
}

plat::Result<void, pak::Failure> parse_printer_def(pak::LineSource& source, const std::string& file_name, int n,
                                                   const PrinterTables& tables, PrinterDef& out) {
  out.clear();
  pak::Reader r(source, file_name, tables.modifier_limits());
  auto done = [&](bool ok) -> plat::Result<void, pak::Failure> {
    if (!ok) return plat::failure(r.failure());
    return {};
  };
  if (!r.check_version()) return done(false);
  if (n < 1 || n > kMaxPrinters) {
    pak::Failure failure;
    failure.fatal_text = bad_config_text(n);
    failure.line = r.line_number();
    failure.file = file_name;
    return plat::failure(std::move(failure));
  }
  if (r.skip_to_section(n + 1) != 0) {
    if (!r.failed()) r.fail(pak::kPrematureEof);
    return done(false);
  }
  PrinterDef def;
  for (std::string* t : {&def.label, &def.driver}) {
    pak::Line line;
    if (!next(r, line)) return done(false);
    if (line.type != 'T') {
      r.fail(pak::kWrongLineType);
      return done(false);
    }
    *t = std::move(line.text);
  }
  def.driver = cut_at_point(def.driver);
  for (auto& c : def.control) {
    pak::Line line;
    if (!next(r, line, true)) return done(false);
    if (line.type == pak::kEndOfFile) {
      r.fail(pak::kPrematureEof);
      return done(false);
    }
    if (!is_control_type(line.type)) {
      r.fail(pak::kWrongLineType);
      return done(false);
    }
    c = std::move(line.text);
  }
  pak::Line numbers;
  if (!next(r, numbers)) return done(false);
  if (numbers.type != 'N' || numbers.numbers_read != 4) {
    r.fail(pak::kWrongNumberCount);
    return done(false);
  }
  for (int i = 0; i < 4; ++i) def.numbers[i] = r.numbers()[i];
  if (!expect_end(r)) return done(false);
  def.number = n;
  out = std::move(def);
  return done(true);
}

// --- the program's readers -----------------------------------------------------

namespace {

// The bytes of PAKPATH\velm.pcd (through the pass's cache when there is one);
// a file that cannot be opened ends the program.
std::string read_definitions(sys::Runtime& rt, std::string& path, pak::FileCache* cache) {
  path = pak::pak_path(rt, kPrinterFile);
  auto bytes = pak::read_source(path, cache);
  if (!bytes) error_text(rt, "loadpaper() Paper file [" + path + "] not found");
  return std::move(*bytes);
}

}  // namespace

void read_printer_tables(sys::Runtime& rt, PrinterTables& out, pak::FileCache* cache) {
  std::string path;
  pak::TextBytes src(read_definitions(rt, path, cache));
  if (const auto parsed = parse_printer_tables(src, path, out); !parsed) pak::report_failure(rt, parsed.why());
}

int load_printer(sys::Runtime& rt, int n, const PrinterTables& tables, PrinterDef& out, pak::FileCache* cache) {
  out.clear();
  std::string path;
  pak::TextBytes src(read_definitions(rt, path, cache));
  if (const auto parsed = parse_printer_def(src, path, n, tables, out); !parsed) pak::report_failure(rt, parsed.why());
  return n;
}

int load_config_printer(sys::Runtime& rt, const PrinterTables& tables, int cfg, PrinterDef& out,
                        pak::FileCache* cache) {
  int n = (cfg >= 1 && cfg <= kConfigEntries) ? tables.pconfig[cfg].printer : 0;
  return load_printer(rt, n, tables, out, cache);
}

}  // namespace prt
