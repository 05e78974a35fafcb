/*
 * Holds a report's field texts in fixed buffers and moves them, with the header, between memory
 * and the file's byte layout. Loading checks the header, then the mark after it, then reads
 * NUL-terminated texts in field order, leaving blank the fields that an older format did not have.
 * The header is kept apart as loaded until adopt_header_values copies its numbers into the report.
 * Each failure goes through fail_load, so the fault code and its words agree. Writing builds a
 * whole image in the current format, whichever version was loaded.
 */
#include "shared/report_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/machine.h"
#include "shared/number_text.h"
#include "shared/runtime.h"

namespace rpt {

using form::FieldRecord;

// Each row is a format version, the position where fields were inserted after it, and their count.
// Rows of one version stand together in rising version order, and version 0 ends the table.
const std::array<ConversionRow, 4> kConversionTable = {{
    {3, 131, 1},
    {3, 187, 129},  // the three photo pages of section F
    {4, 317, 20},   // the custom section G
    {0, 0, 0},
}};

// Gives the positions, in the new numbering, of fields that an old file lacks. From version 3 to
// 5, row 187 moves to 188 because one field goes in before it at 131; the list is {131,1},
// {188,129}, {317,20}. Version 4 gives only {317,20}.
std::vector<std::pair<int, int>> build_conversion_list(std::span<const ConversionRow> table,
                                                       uint8_t old_version, uint8_t new_version) {
  std::vector<std::pair<int, int>> list;
  size_t first = 0;
  while (table[first].version != 0 && table[first].version < old_version) ++first;
  // An empty list means that the version has no row of its own; load_stream takes this as an
  // unknown format.
  if (table[first].version == 0 || table[first].version != old_version) return list;
  for (size_t r = first; table[r].version != 0 && table[r].version < new_version; ++r) {
    int p = table[r].position;
    const int n = table[r].count;
    // Carry the position through the insertions of this and every later
    // version: rows before it (as it stands) shift it by their counts.
    size_t group = r;
    while (group > 0 && table[group - 1].version == table[r].version) --group;
    // Shifts are summed per version and added to p only at the version's end, because all rows of
    // one version use the same numbering. The next version's positions already count those
    // insertions, so they are compared with the moved p.
    int sum = 0;
    for (size_t w = group; table[w].version != 0; ++w) {
      if (table[w].position < p) sum += table[w].count;
      const uint8_t next = table[w + 1].version;
      if (next == 0 || next > table[w].version) {
        p += sum;
        sum = 0;
      }
    }
    // The list stays in rising position order, which load_stream relies on as it walks the fields
    // once.
    auto at = std::find_if(list.begin(), list.end(), [p](const auto& e) { return e.first >= p; });
    list.insert(at, {p, n});
  }
  return list;
}

std::vector<std::pair<int, int>> build_conversion_list(uint8_t old_version, uint8_t new_version) {
  return build_conversion_list(kConversionTable, old_version, new_version);
}

// --- screen side of a save ----------------------------------------------------

void ScreenSaveUi::saving() {
  rt_.screen.put_text(24, 0, std::string(22, ' '), 11);
  rt_.screen.put_text(24, 1, "Saving...", 5);
}

char ScreenSaveUi::disk_full() {
  rt_.screen.put_text(24, 0, "Disk Full!: A=Abort/R=Retry ", 9);
  rt_.screen.set_cursor(24, 27);
  plat::ring_bell();
  // Enter is accepted too and counts as a retry, since only 'A' aborts.
  const uint16_t key = rt_.kb.get_key_from_set("AR\r", true);
  rt_.screen.put_text(24, 0, std::string(76, ' '), 11);
  return key == 'A' ? 'A' : 'R';
}

// --- value buffers --------------------------------------------------------------

Report::~Report() { free_values(); }

// Gives every field a zeroed buffer of its width plus a NUL and points its record there. With a
// runtime, each buffer is a separate block from it; without one, all are slices of a single arena.
// The runtime must outlive the buffers, as free_values hands them back to it.
void Report::allocate_values(sys::Runtime* rt) {
  free_values();
  owner_rt_ = rt;
  size_t total = 0;
  for (int n = 0; n < form::kFieldCount; ++n) total += def_.field(n).width + 1u;
  char* arena = nullptr;
  if (!rt) {
    arena_ = std::make_unique<char[]>(total);
    arena = arena_.get();
  }
  buffers_.reserve(form::kFieldCount);
  for (int n = 0; n < form::kFieldCount; ++n) {
    FieldRecord& r = def_.field(n);
    const size_t capacity = r.width + 1u;
    char* data = nullptr;
    if (rt) {
      data = static_cast<char*>(rt->allocate(capacity));
    } else {
      data = arena;
      arena += capacity;
    }
    std::memset(data, 0, capacity);
    buffers_.push_back({data, capacity});
    r.value = data;
  }
}

void Report::free_values() {
  for (int n = 0; n < static_cast<int>(buffers_.size()); ++n) {
    FieldRecord& r = def_.field(n);
    // A record that was pointed elsewhere in the meantime keeps its pointer. The comparison must
    // come before the block is freed and its pointer cleared.
    if (r.value == buffers_[n].data) r.value = nullptr;
    if (owner_rt_) owner_rt_->free_and_clear(buffers_[n].data);
  }
  buffers_.clear();
  arena_.reset();
  owner_rt_ = nullptr;
}

// Allocates on first use, so a report needs no set-up call. The index is not checked here; callers
// keep it in range.
char* Report::buffer_for(int n, size_t& capacity) {
  if (buffers_.empty()) allocate_values(nullptr);
  capacity = buffers_[n].capacity;
  return buffers_[n].data;
}

// The view points into the field's buffer and ends at its first NUL, so it lasts only until the
// field is changed or the buffers are freed. A bad index or a field without a buffer gives an
// empty view.
std::string_view Report::value(int n) const {
  if (n < 0 || n >= form::kFieldCount) return {};
  const char* v = def_.field(n).value;
  return v ? std::string_view(v) : std::string_view();
}

void Report::set_value(int n, std::string_view text) {
  if (n < 0 || n >= form::kFieldCount) return;
  size_t capacity = 0;
  char* buf = buffer_for(n, capacity);
  // The text is cut to both the record's width and the real buffer, leaving room for the NUL. It
  // must not overlap the field's own buffer, which memcpy does not allow.
  const size_t kept = std::min({text.size(), static_cast<size_t>(def_.field(n).width), capacity - 1});
  std::memcpy(buf, text.data(), kept);
  buf[kept] = '\0';
}

// --- header ---------------------------------------------------------------------

namespace {

// The cast brings back the sign: bytes FF FF give -1, not 65535.
int16_t get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
void put16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}

// A header value at its offset: an int16_t is two bytes, low byte first; a
// uint8_t is one byte.
void get_value(const uint8_t* header, int at, int16_t& v) { v = get16(header + at); }
void get_value(const uint8_t* header, int at, uint8_t& v) { v = header[at]; }
void put_value(uint8_t* header, int at, int16_t v) { put16(header + at, v); }
void put_value(uint8_t* header, int at, uint8_t v) { header[at] = v; }

// The header's numbers and the resume state with their offsets, listed once
// for reading and for writing.
template <typename R, typename Visit>
void each_number(R& report, Visit visit) {
  // One list serves both directions, so reading and writing cannot drift apart in their offsets.
  // The visitor picks the one-byte or two-byte form from the member's type.
  visit(kClientNoOffset, report.client_no);
  visit(kApprNoOffset, report.appr_no);
  visit(kRapprNoOffset, report.rappr_no);
}
template <typename S, typename Visit>
void each_resume_value(S& resume, Visit visit) {
  visit(kResumeOffset, resume.section);
  visit(kResumeOffset + 1, resume.page);
  visit(kResumeOffset + 2, resume.field);
}

auto reader(const std::array<uint8_t, kHeaderSize>& header) {
  // The lambda keeps a reference, so the header must outlive it.
  return [&header](int at, auto& v) { get_value(header.data(), at, v); };
}
auto writer(std::vector<uint8_t>& header) {
  return [&header](int at, const auto& v) { put_value(header.data(), at, v); };
}

// Buffered byte reader over a stream, 4096 bytes at a time.
class ByteReader {
 public:
  explicit ByteReader(std::FILE* f) : f_(f) {}
  // Returns a byte as 0 to 255 or EOF, so a byte of FF is never taken for the end. A read error
  // ends the data just like the end of the file; failed() tells them apart.
  int get() {
    if (pos_ == len_) {
      if (eof_) return EOF;
      len_ = std::fread(buf_, 1, sizeof buf_, f_);
      pos_ = 0;
      if (len_ == 0) {
        eof_ = true;
        return EOF;
      }
    }
    return buf_[pos_++];
  }
  bool failed() const { return std::ferror(f_) != 0; }
  // A count below n means that the data ended or a read failed.
  size_t read(uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
      const int c = get();
      if (c == EOF) break;
      out[got++] = static_cast<uint8_t>(c);
    }
    return got;
  }

 private:
  std::FILE* f_;
  uint8_t buf_[4096];
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
};

}  // namespace

// These readers look at the header as last loaded, not at the report's own numbers, which may have
// been changed since.
bool Report::header_tagged() const { return std::memcmp(loaded_header_.data(), kTag, sizeof kTag) == 0; }
int16_t Report::header_client_no() const { return get16(&loaded_header_[kClientNoOffset]); }
int16_t Report::header_appr_no() const { return get16(&loaded_header_[kApprNoOffset]); }
int16_t Report::header_rappr_no() const { return get16(&loaded_header_[kRapprNoOffset]); }
ResumeState Report::header_resume() const {
  ResumeState r;
  each_resume_value(r, reader(loaded_header_));
  return r;
}

void Report::adopt_header_values(bool with_resume) {
  each_number(*this, reader(loaded_header_));
  if (with_resume) each_resume_value(resume, reader(loaded_header_));
}

void Report::start_new(num::NumberText& num) {
  // The kept header gets the current tag and version, so that header_tagged() holds for a new
  // report too.
  std::memcpy(loaded_header_.data(), kTag, sizeof kTag);
  loaded_header_[kVersionOffset] = kVersion;
  // Nothing of a file that could not be read goes into the new report.
  stateline.clear();
  clear_all(num);
}

// --- load -----------------------------------------------------------------------

plat::Unexpected<std::string> Report::fail_load(LoadFault fault) {
  load_fault_ = fault;
  switch (fault) {
    case LoadFault::kNone: load_fault_text_.clear(); break;
    case LoadFault::kNoFile: load_fault_text_ = "is not there or is empty"; break;
    // The reason comes from the last DOS failure, so no other DOS call may come between the error
    // and this one.
    case LoadFault::kUnreadable: load_fault_text_ = "cannot be read: " + dos::last_failure().why; break;
    case LoadFault::kShortHeader: load_fault_text_ = "is cut short in its header"; break;
    case LoadFault::kNotAReport: load_fault_text_ = "is not a report file (no report tag)"; break;
    case LoadFault::kOldFormat: load_fault_text_ = "has an unknown format version"; break;
    case LoadFault::kNoTextMark: load_fault_text_ = "is damaged after its header"; break;
    case LoadFault::kCutShort:
      load_fault_text_ =
          "is cut short in field " + std::to_string(fields_read_ + 1) + " of " + std::to_string(form::kFieldCount);
      break;
    case LoadFault::kTrailingBytes: load_fault_text_ = "has unknown bytes after its last field"; break;
  }
  return plat::failure(load_fault_text_);
}

// Reads from the stream's current position and leaves closing to the caller. Bytes after the last
// field are recorded as a fault but still return success, so a caller that cares must also ask
// load_fault().
plat::Done Report::load_stream(std::FILE* f) {
  running_checksum_ = 0;
  fields_read_ = 0;
  load_fault_ = LoadFault::kNone;
  load_fault_text_.clear();
  stateline.clear();
  ByteReader in(f);
  // A read error is not damage in the file: it says why it cannot be read.
  auto fault = [&](LoadFault why) { return fail_load(in.failed() ? LoadFault::kUnreadable : why); };
  std::array<uint8_t, kHeaderSize> header{};
  const size_t got = in.read(header.data(), header.size());
  if (got == 0 && !in.failed()) return fail_load(LoadFault::kNoFile);  // an empty file holds nothing to lose
  // loaded_header_ is replaced only once a full header has arrived.
  if (got != header.size()) return fault(LoadFault::kShortHeader);
  loaded_header_ = header;
  if (!header_tagged()) return fault(LoadFault::kNotAReport);
  // Only a report's own header holds a print settings line.
  const char* line = reinterpret_cast<const char*>(&header[kStatelineOffset]);
  // The line may fill its room without a NUL, so the length is bounded.
  stateline.assign(line, strnlen(line, kStatelineRoom));
  // The current version needs no conversion, so an empty list is a fault only for other versions.
  const auto list = header_version() == kVersion ? std::vector<std::pair<int, int>>{}
                                                 : build_conversion_list(header_version());
  if (header_version() != kVersion && list.empty()) return fault(LoadFault::kOldFormat);
  if (in.get() != kCtrlZ) return fault(LoadFault::kNoTextMark);

  size_t entry = 0;
  int left = list.empty() ? 0 : list[0].second;
  // Only the first 1000 bytes of a field text are gathered; the rest is read
  // (and counted) but dropped, as it lies beyond every field's width anyway.
  char gathered[kGatherMax];
  for (int n = 0; n < form::kFieldCount; ++n) {
    size_t capacity = 0;
    char* buf = buffer_for(n, capacity);
    const size_t width = std::min(static_cast<size_t>(def_.field(n).width), capacity - 1);
    if (entry < list.size() && n >= list[entry].first) {
      // left counts the fields still to skip in this insertion. From version 3, field 131 uses up
      // {131,1} and loads 129 for the next entry; fields 132 to 187 are then read from the file,
      // and skipping starts again at 188.
      if (--left == 0 && ++entry < list.size()) left = list[entry].second;
      buf[0] = '\0';
      // Skipped fields count as read, so the number in a fault message is a position in the
      // current form, not in the file.
      fields_read_ = n + 1;
      continue;
    }
    size_t len = 0;
    int c;
    while ((c = in.get()) != EOF) {
      running_checksum_ = checksum_add(running_checksum_, static_cast<uint8_t>(c));
      if (c == 0) break;
      if (len < sizeof gathered) gathered[len++] = static_cast<char>(c);
    }
    const size_t kept = std::min(len, width);
    std::memcpy(buf, gathered, kept);
    buf[kept] = '\0';
    // The part of the text that did arrive is already stored, but the field is not counted. Later
    // fields keep what their buffers held before the load.
    if (c == EOF) return fault(LoadFault::kCutShort);
    fields_read_ = n + 1;
  }
  const bool more = in.get() != EOF;
  if (in.failed()) return fault(LoadFault::kUnreadable);
  // The fields are all there: the load is done, and the bytes after them
  // are told.
  if (more) (void)fail_load(LoadFault::kTrailingBytes);
  return {};
}

plat::Done Report::load(std::string_view dos_path) {
  // A zeroed header makes sure that a file that cannot be opened does not leave the previous
  // file's tag and numbers behind.
  loaded_header_.fill(0);
  running_checksum_ = 0;
  fields_read_ = 0;
  load_fault_ = LoadFault::kNone;
  load_fault_text_.clear();
  if (buffers_.empty()) allocate_values(nullptr);
  plat::Stream f(dos::fopen(dos_path, "rb"));
  if (!f) {
    const uint16_t e = dos::last_error();
    return fail_load(e == dos::kFileNotFound || e == dos::kPathNotFound ? LoadFault::kNoFile : LoadFault::kUnreadable);
  }
  plat::Done read = load_stream(f.get());
  // The stream is closed whatever the result was, but a close error is reported only if reading
  // succeeded, so that the first fault is the one told. The error is set before fail_load, which
  // words it from there.
  if (!f.close() && read) {
    dos::set_last_error(dos::kReadFault);
    return fail_load(LoadFault::kUnreadable);
  }
  return read;
}

// --- size and image -------------------------------------------------------------

long Report::size() const {
  // The extra byte is the mark after the header, and each text adds its NUL. This must match what
  // image() writes, which reserves its room by it.
  long total = kHeaderSize + 1;
  for (int n = 0; n < form::kFieldCount; ++n) total += static_cast<long>(value(n).size()) + 1;
  return total;
}

std::vector<uint8_t> Report::image() const {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(size()));
  // The header starts as zeros, so bytes that are not set below are written as 0.
  out.resize(kHeaderSize, 0);
  std::memcpy(out.data(), kTag, sizeof kTag);
  out[kVersionOffset] = kVersion;
  each_number(*this, writer(out));
  each_resume_value(resume, writer(out));
  // A line that fills the room or more is left out whole, not cut; a shorter one is followed by at
  // least one zero byte.
  if (stateline.size() < static_cast<size_t>(kStatelineRoom)) {
    std::memcpy(&out[kStatelineOffset], stateline.data(), stateline.size());
  }
  out.push_back(kCtrlZ);
  uint8_t sum = 0;
  for (int n = 0; n < form::kFieldCount; ++n) {
    const std::string_view v = value(n);
    // The sum covers the text bytes only, not the header, the mark or the NULs.
    for (char ch : v) sum = checksum_add(sum, static_cast<uint8_t>(ch));
    out.insert(out.end(), v.begin(), v.end());
    out.push_back(0);
  }
  // The sum is known only now, so it is put back into the header at the front.
  out[kChecksumOffset] = stored_checksum(sum);
  return out;
}

// --- clearing -------------------------------------------------------------------

void Report::clear_field(FieldRecord& r, num::NumberText& num) {
  if (!r.value) return;
  if (r.field_kind() == form::kShown) {
    // A clear shows the zero text; flags of an earlier number read must not
    // change how it looks, nor may the clear change them for the next read.
    num::NumberText saved = num;
    num.k_flag = num.sign_flag = num.junk_flag = false;
    num.format_number(0.0, r.value, r.width, r.format, r.kind);
    // Everything in num goes back to its earlier state except overflow, which tells how this
    // format went.
    saved.overflow = num.overflow;
    num = saved;
  } else {
    r.value[0] = '\0';
  }
}

void Report::clear_table(int table, num::NumberText& num) {
  if (table < 0 || table >= form::kTableCount) return;
  if (buffers_.empty()) allocate_values(nullptr);
  // The walk stops at the table's end record, so each table must have one.
  for (FieldRecord* r = def_.table(table); !r->is_end(); ++r) clear_field(*r, num);
}

void Report::clear_from(int n, num::NumberText& num) {
  if (buffers_.empty()) allocate_values(nullptr);
  // A negative n clears from the first field, and one past the last clears nothing.
  for (int i = std::max(n, 0); i < form::kFieldCount; ++i) clear_field(def_.field(i), num);
}

void Report::clear_all(num::NumberText& num) {
  for (int t = 0; t < form::kTableCount; ++t) clear_table(t, num);
}

}  // namespace rpt
