/*
 * Converts addendum text between the line pool and the bytes of its file, and works out which path
 * to read or write. Loading walks the sections in table order with one reader whose position
 * carries over from section to section, so a section that is not asked for must still be read
 * past. Records end up in the pool through append, which builds the chains anew; of the stored
 * links, only "next is -1" steers the loading. Saving builds the whole image in memory before any
 * file is touched.
 */
#include "formpad/addendum/addendum_file.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/safe_replace.h"
#include "shared/keyboard.h"
#include "shared/loader_block.h"
#include "shared/runtime.h"

namespace fp::add {

const std::array<rpt::ConversionRow, 3> kVersionTable = {{
    {1, 0, 1},
    {1, 5, 1},
    {0, 0, 0},
}};

namespace {

// The length byte does not count itself, so a record takes 1 + L bytes: the text "AB" gives L = 9
// and ten bytes in the file.
constexpr int kRecordFixed = 7;  // prev, next, NUL, flags, spare

struct Record {
  int16_t prev = kNone, next = kNone;
  std::string text;
  uint8_t flags = 0, spare = 0;
  // The links count too: a blank line inside a longer section has at least one neighbour and so is
  // not taken for the record of a section without text.
  bool empty() const { return text.empty() && prev == kNone && next == kNone; }
};

class Reader {
 public:
  // Only a reference is kept, so the bytes must outlive the reader.
  explicit Reader(const Bytes& b) : b_(b) {}
  bool at_end() const { return pos_ >= b_.size(); }
  // One line record; false when the file ends or the record is not whole.
  bool record(Record& r) {
    if (pos_ >= b_.size()) return false;
    const size_t len = b_[pos_];
    // The minimum is checked before the subtraction below, which would wrap for a shorter length.
    // Moving to the end makes all later calls fail as well, since the start of a next record can
    // no longer be found.
    if (len < kRecordFixed || pos_ + 1 + len > b_.size()) {
      pos_ = b_.size();
      return false;
    }
    const uint8_t* p = b_.data() + pos_ + 1;
    r.prev = static_cast<int16_t>(p[0] | p[1] << 8);
    r.next = static_cast<int16_t>(p[2] | p[3] << 8);
    const size_t n = len - kRecordFixed;
    const char* t = reinterpret_cast<const char*>(p + 4);
    r.text.assign(t, ::strnlen(t, n));
    if (r.text.size() > static_cast<size_t>(kLineCapacity)) r.text.resize(kLineCapacity);
    // p[4 + n] is the NUL. With L = 9, n is 2: text in p[4] and p[5], NUL in p[6], flags in p[7],
    // spare in p[8].
    r.flags = p[4 + n + 1];
    r.spare = p[4 + n + 2];
    pos_ += 1 + len;
    return true;
  }

 private:
  const Bytes& b_;
  size_t pos_ = 1;
};

void clear_section(LinePool& pool, int s) {
  for (int16_t i = pool.head(s); i != kNone;) {
    // Taken before the release, after which the line's link can no longer be relied on.
    const int16_t next = pool[i].next;
    pool.release_line(i);
    i = next;
  }
  pool.head(s) = kNone;
}

// The range is half open: position 4 with count 2 covers sections 4 and 5.
bool inserted_since(const std::vector<std::pair<int, int>>& list, int s) {
  for (const auto& [pos, count] : list)
    if (s >= pos && s < pos + count) return true;
  return false;
}

}  // namespace

LoadOutcome load_addendum(LinePool& pool, LoadMode mode, int section, const Bytes* file, bool named,
                          const Bytes* defaults) {
  LoadOutcome out;
  const bool report = mode == LoadMode::kReport;
  // The nested call is given no defaults of its own, so the recursion ends after one level.
  auto load_defaults = [&](int s) {
    if (defaults) load_addendum(pool, LoadMode::kDefaults, s, defaults, false, nullptr);
  };
  auto finish = [&] {
    for (int s = 0; s < kSectionCount; ++s)
      if (pool.head(s) == kNone) (void)pool.append(s);
  };

  std::vector<std::pair<int, int>> missing;
  bool known = false;
  if (file && !file->empty()) {
    const uint8_t version = (*file)[0];
    if (version == kFileVersion) {
      known = true;
    } else {
      missing = rpt::build_conversion_list(kVersionTable, version, kFileVersion);
      known = !missing.empty();
    }
    if (!known) out.damaged = true;
  }
  // An absent or empty file ends here too, without counting as damaged. In defaults mode the
  // sections keep their lines; only those without any get a blank one.
  if (!known) {
    if (report) load_defaults(-1);
    finish();
    return out;
  }
  out.read = true;

  Reader in(*file);
  bool cut_short = false;
  for (int s = 0; s < kSectionCount; ++s) {
    const bool asked = report || section < 0 || section == s;
    const bool fill_missing = asked && (report || named);
    if (asked) clear_section(pool, s);
    // A section the file's version did not have takes no bytes in it; reading here would give it
    // the records of the section after it. Once the file was cut short, there is nothing left to
    // read for the remaining sections.
    if (inserted_since(missing, s) || cut_short) {
      if (fill_missing) load_defaults(s);
      continue;
    }
    bool first_paragraph = true;
    bool adding = true;
    Record r;
    for (;;) {
      if (!in.record(r)) {
        cut_short = true;
        out.damaged = true;
        break;
      }
      if (r.empty()) {
        if (fill_missing) load_defaults(s);
        break;
      }
      if (asked && adding) {
        const int16_t i = pool.append(s);
        if (i == kNone) {
          adding = false;  // the pool is full: the rest of the section is read past
        } else {
          Line& l = pool[i];
          l.set_text(r.text);
          l.line_flags = r.flags;
          l.spare = r.spare;
          // Unnamed defaults text is flagged as such, and its first paragraph is marked as well.
          // The end test comes after the flags are set, so the line that closes the first
          // paragraph still gets the mark and the next one does not.
          if (!report && !named) {
            l.line_flags |= first_paragraph ? kMark | kDefault : kDefault;
            if (l.has(kEnd)) first_paragraph = false;
          }
          if (!report && r.next == kNone) l.line_flags |= kEnd;
        }
      }
      if (r.next == kNone) break;
    }
    // A section that got some lines before the cut keeps them; defaults step in only when it got
    // none.
    if (cut_short && fill_missing && pool.head(s) == kNone) load_defaults(s);
    if (asked && pool.head(s) == kNone) (void)pool.append(s);
  }
  finish();
  return out;
}

Bytes addendum_image(LinePool& pool, bool& counted) {
  Bytes out;
  out.reserve(4096);
  out.push_back(kFileVersion);
  counted = false;
  auto put16 = [&](int16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  for (int s = 0; s < kSectionCount; ++s) {
    const int16_t t = pool.first_text_line(s, 1);
    if (pool.no_text_at(t)) {
      out.insert(out.end(), {kRecordFixed, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0});
      continue;
    }
    counted = true;
    for (int16_t i = pool.head(s); i != kNone; i = pool[i].next) {
      const Line& l = pool[i];
      const int n = l.length();
      out.push_back(static_cast<uint8_t>(kRecordFixed + n));
      // These are pool indexes as they stand now. They need not match the indexes a later load
      // hands out, because the loader only tests next for -1.
      put16(l.prev);
      put16(l.next);
      out.insert(out.end(), l.text, l.text + n);
      out.push_back(0);
      out.push_back(l.line_flags);
      out.push_back(l.spare);
    }
  }
  return out;
}

// --- files ---------------------------------------------------------------------

std::string addendum_file_name(const std::string& report_name, const std::string& form_code) {
  const std::string base = report_name.substr(0, report_name.find('.'));
  return base + "." + ldr::companion_extension(form_code, 'A');
}

bool looks_like_report(const Bytes& head, const std::string& form_code) {
  // The size test also covers the byte after the code, read below: a three-letter code needs four
  // bytes.
  if (form_code.empty() || head.size() < form_code.size() + 1) return false;
  for (size_t i = 0; i < form_code.size(); ++i)
    if (scr::upper(static_cast<char>(head[i])) != scr::upper(form_code[i])) return false;
  return head[form_code.size()] == ':';
}

namespace {

bool is_report_file(const std::string& dos_path, const std::string& form_code) {
  plat::Stream f(dos::fopen(dos_path, "rb"));
  if (!f) return false;
  Bytes head(8);
  // Shrunk to what was really read, so a very short file is not compared against the zero filling.
  head.resize(std::fread(head.data(), 1, head.size(), f.get()));
  return looks_like_report(head, form_code);
}

}  // namespace

std::string addendum_read_path(sys::Runtime& rt, const std::string& report_name) {
  const std::string code = rt.seg().form_code();
  const std::string name = addendum_file_name(report_name, code);
  const bool defaults = ldr::is_defaults_report(report_name);
  for (ldr::PathId dir : {ldr::DEFPATH, ldr::ADDPATH}) {
    // Only the defaults report looks in DEFPATH, and it does so first; other reports go straight
    // to ADDPATH.
    if (dir == ldr::DEFPATH && !defaults) continue;
    const std::string path = rt.make_path(dir, name);
    if (rt.path_was_cut()) continue;
    if (dos::exists(path) && !is_report_file(path, code)) return path;
  }
  return "";
}

std::string addendum_write_path(sys::Runtime& rt, const std::string& report_name) {
  const std::string path = rt.make_path(ldr::ADDPATH, addendum_file_name(report_name, rt.seg().form_code()));
  // An empty result means the full path did not fit; callers must test for it before writing.
  return rt.path_was_cut() ? "" : path;
}

plat::Result<void, dos::Failure> write_file(const std::string& dos_path, const Bytes& bytes) {
  if (dos::replace_file(dos_path, bytes) != 0) return plat::failure(dos::last_failure());
  return {};
}

}  // namespace fp::add
