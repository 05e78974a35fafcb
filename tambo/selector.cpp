#include "tambo/selector.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <span>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/safe_replace.h"
#include "platform/text_case.h"
#include "shared/keyboard.h"
#include "shared/loader_block.h"
#include "shared/report_name.h"
#include "shared/runtime.h"
#include "tambo/loader.h"
#include "tambo/report_files.h"

namespace tambo {

namespace {

// Screen layout of the selector.
constexpr int kWinLeft = 1, kWinTop = 1, kWinRight = 78, kWinBottom = 21;
constexpr int kHeadRow = 4, kDividerRow = 5, kFirstRow = 6, kLastRow = 20;
// Both ends count: rows 6 to 20 give 20 - 6 + 1 = 15 reports on screen, which is also the PgUp and
// PgDn step.
constexpr int kVisible = kLastRow - kFirstRow + 1;
constexpr int kColName = 4, kColDate = 18, kColTime = 28, kColClient = 36;
// 78 - 2 - 36 = 40 columns; draw_row cuts longer client names to this, so they stay inside the
// frame.
constexpr int kClientWidth = kWinRight - 2 - kColClient;
constexpr int kKeysRow = 23, kMessageRow = 24;
constexpr size_t kNameMax = 8;
constexpr const char* kNameCharsText = rpt::kReportNameCharsText;
constexpr const char* kNameLengthText = rpt::kReportNameLengthText;

// Before the client of a report that exists only as a recovery copy.
constexpr const char* kRecoverableText = "(not saved: recoverable) ";

// Colour indices.
constexpr int kCBack = 11, kCItem = 4, kCSelected = 5, kCMessage = 9, kCTitle = 0, kCFrame = 3;

// The state that the drawing and key functions share. selected and top are indexes into list, not
// screen rows; both are 0 when the list is empty, so code that reads list[selected] must first
// know that there is an entry. rt is a reference and has to outlive the View.
struct View {
  sys::Runtime& rt;
  std::vector<ReportEntry> list;
  int selected = 0;
  int top = 0;
  std::string folder;  // DOS text of DATPATH
  bool by_name = false;  // sorted by name, else newest first
  std::string search;    // typed so far to find a report
};

// list_reports returns its entries newest first whatever by_name says, so reload calls this
// afterwards to bring back the chosen order.
void sort_list(View& v) {
  if (v.by_name) sort_by_name(v.list);
  else sort_newest_first(v.list);
}

// The row is cleared first so that no tail of a longer message remains; an empty text therefore
// just wipes the row. Text starts in column 1 and is cut at 78 characters.
void show_message(sys::Runtime& rt, const std::string& text) {
  rt.screen.clear_rect(kCBack, kMessageRow, 0, kMessageRow, 79);
  rt.screen.put_text_cut(kMessageRow, 1, text, kCMessage, 78);
}

// The key line: each key in the item colour, then what it does.
void draw_keys(sys::Runtime& rt) {
  rt.screen.clear_rect(kCBack, kKeysRow, 0, kKeysRow, 79);
  struct KeyText {
    const char* key;
    const char* what;
  };
  static const KeyText kKeys[] = {{"Enter", "Open"}, {"N", "New"},   {"Del", "Archive"}, {"F6", "Rename"},
                                  {"F7", "Copy"},    {"F4", "Sort"}, {"F1", "Help"},     {"Esc", "Leave"}};
  int col = 1;
  for (const KeyText& k : kKeys) {
    rt.screen.put_text(kKeysRow, col, k.key, kCItem);
    // One blank follows the key and two follow its meaning: "Enter" at column 1 puts "Open" at 7,
    // and the next key starts at 7 + 4 + 2 = 13.
    col += static_cast<int>(std::strlen(k.key)) + 1;
    rt.screen.put_text(kKeysRow, col, k.what, kCBack);
    col += static_cast<int>(std::strlen(k.what)) + 2;
  }
}

void draw_row(View& v, int index) {
  int row = kFirstRow + index - v.top;
  bool sel = index == v.selected;
  int c = sel ? kCSelected : kCItem;
  v.rt.screen.clear_rect(sel ? kCSelected : kCBack, row, kWinLeft + 1, row, kWinRight - 1);
  if (index >= static_cast<int>(v.list.size())) return;
  const ReportEntry& e = v.list[index];
  std::string stamp = format_dos_stamp(e.date, e.time);
  v.rt.screen.put_text(row, kColName, e.file, c);
  v.rt.screen.put_text(row, kColDate, stamp.substr(0, 8), c);
  v.rt.screen.put_text(row, kColTime, stamp.substr(9), c);
  v.rt.screen.put_text_cut(row, kColClient, e.recoverable ? kRecoverableText + e.client : e.client, c,
                           kClientWidth);
}

// Paints all 15 rows, blanking those past the end of the list, so entries from a longer list or
// another scroll position do not remain.
void draw_list(View& v) {
  for (int i = 0; i < kVisible; ++i) {
    int index = v.top + i;
    int row = kFirstRow + i;
    if (index < static_cast<int>(v.list.size())) {
      draw_row(v, index);
    } else {
      v.rt.screen.clear_rect(kCBack, row, kWinLeft + 1, row, kWinRight - 1);
    }
  }
  if (v.list.empty()) {
    v.rt.screen.put_text(kFirstRow + 1, kColName, "No reports in " + v.folder + " yet.", kCItem);
    v.rt.screen.put_text(kFirstRow + 2, kColName, "Press N to start a new report.", kCItem);
  }
  // Marks on the frame: more reports above the first row shown, or below the last.
  const int n = static_cast<int>(v.list.size());
  // The marks replace a piece of the frame's right side, and 179 puts the plain line back once
  // nothing is hidden. With 20 reports and top 0, 0 + 15 < 20 gives the lower mark; at top 5 it
  // goes and the upper one shows.
  v.rt.screen.put_char(kFirstRow, kWinRight, static_cast<char>(v.top > 0 ? 0x1E : 179), kCFrame);
  v.rt.screen.put_char(kLastRow, kWinRight, static_cast<char>(v.top + kVisible < n ? 0x1F : 179), kCFrame);
}

void draw_all(View& v) {
  scr::Screen& s = v.rt.screen;
  // Everything is painted over from an empty screen, the message row included, so a caller with
  // something to say must call show_message after this.
  s.hide_cursor();
  s.clear_screen(kCBack);
  s.put_text_centred(0, "ERC CONDOMINIUM ADDENDUM (ERCCA)", kCTitle);
  s.open_window(kWinLeft, kWinTop, kWinRight, kWinBottom, "Reports in " + v.folder, kCBack);
  s.put_text(kHeadRow, kColName, "Report", kCItem);
  s.put_text(kHeadRow, kColDate, "Date", kCItem);
  s.put_text(kHeadRow, kColTime, "Time", kCItem);
  s.put_text(kHeadRow, kColClient, "Client", kCItem);
  s.put_text(kHeadRow, kWinRight - 16, v.by_name ? "  sorted by name" : "    newest first", kCBack);
  s.draw_divider(scr::Divider{kDividerRow, kWinLeft, 1, static_cast<uint8_t>(kWinRight - kWinLeft)});
  draw_list(v);
  draw_keys(v.rt);
}

void move_selection(View& v, int to) {
  int n = static_cast<int>(v.list.size());
  if (n == 0) return;
  // Out-of-range targets are allowed and stop at the ends, so callers can pass selected - 15 or n
  // - 1 unchecked. The empty list has to be turned away first, as the upper bound would be -1.
  to = std::clamp(to, 0, n - 1);
  int old = v.selected;
  v.selected = to;
  if (to < v.top || to >= v.top + kVisible) {
    // Scrolls just far enough: a target above the window becomes its first row, one below becomes
    // its last. From top 0, moving to index 15 gives top 15 - 14 = 1. The outer clamp keeps the
    // last page full when the list is long enough.
    v.top = std::clamp(to - (to < v.top ? 0 : kVisible - 1), 0, std::max(0, n - kVisible));
    draw_list(v);
  } else {
    // Without scrolling two rows are enough: the old one loses the bar, the new one gets it.
    // v.selected has changed by now, and draw_row relies on that.
    draw_row(v, old);
    draw_row(v, to);
  }
}

// Ends the selector. The selector is where the suite comes home to: no
// return command is pending behind it.
[[noreturn]] void leave(sys::Runtime& rt, const std::string& next) {
  rt.set_return_command("");
  rt.set_next_command(next);
  rt.screen.normal_cursor();
  rt.screen.clear_screen(kCBack);
  rt.free_shared_buffers();
  plat::end_program(0);
}

// Opens a report in the form-entry program; false (with a message) when its
// command would not fit the loader's slot.
bool open_report(View& v, const std::string& file) {
  std::string cmd = open_command(v.rt.seg(), file);
  // The length is tested while the selector can still stay on screen and tell the user; once leave
  // is called there is no way back to the list.
  if (cmd.size() > static_cast<size_t>(ldr::kSlotMaxText)) {
    plat::ring_bell();
    show_message(v.rt, "The command for this report is longer than the loader's 124 characters.");
    return false;
  }
  // leave does not return, so a caller gets control back from open_report only in the refused
  // case.
  leave(v.rt, cmd);
}

// Asks for a report name on the keys row, after the prompt. Returns "" when
// cancelled.
std::string ask_name(View& v, const std::string& prompt) {
  scr::Screen& s = v.rt.screen;
  // The field starts right after the prompt, which is written at column 2: "Copy SMITH.ECA to: "
  // has 19 characters, so typing begins at column 21 and the field ends at 28.
  const int field_col = 2 + static_cast<int>(prompt.size());
  std::string name;
  s.clear_rect(kCBack, kKeysRow, 0, kKeysRow, 79);
  s.put_text(kKeysRow, 2, prompt, kCMessage);
  s.normal_cursor();
  for (;;) {
    // Each pass repaints the whole field before the name, which is how a letter removed by
    // Backspace disappears.
    s.clear_rect(kCSelected, kKeysRow, field_col, kKeysRow, field_col + static_cast<int>(kNameMax) - 1);
    s.put_text(kKeysRow, field_col, name, kCSelected);
    s.set_cursor(kKeysRow, field_col + static_cast<int>(name.size()));
    uint16_t k = v.rt.kb.get_key();
    if (k == scr::key::kEsc || k == scr::key::kF3) {
      name.clear();
      break;
    }
    if (k == scr::key::kEnter) {
      std::string why;
      // Enter on an empty field counts as cancelling, the same result as Esc or F3, so callers
      // need to test only for "".
      if (name.empty()) break;
      // Letters and length are checked as they are typed, but valid_report_name has the last word.
      // A refused name stays in the field for correction.
      if (valid_report_name(name, why)) break;
      plat::ring_bell();
      show_message(v.rt, why);
      continue;
    }
    if (k == scr::key::kBackspace) {
      if (!name.empty()) name.pop_back();
      continue;
    }
    // Codes from 0x100 up are not characters; they skip this block and reach the bell at the end
    // of the loop.
    if (k > 0 && k < 0x100) {
      char c = static_cast<char>(k);
      if (!std::isalnum(static_cast<unsigned char>(c))) {
        plat::ring_bell();
        show_message(v.rt, kNameCharsText);
        continue;
      }
      if (name.size() >= kNameMax) {
        plat::ring_bell();
        show_message(v.rt, kNameLengthText);
        continue;
      }
      // An accepted letter wipes any complaint left from an earlier key.
      show_message(v.rt, "");
      name += plat::upper(c);
      continue;
    }
    plat::ring_bell();
  }
  s.hide_cursor();
  // The prompt was written over the key line, so the line is put back on every way out, cancelled
  // or not.
  draw_keys(v.rt);
  return name;
}

}  // namespace

// Unpacks the DOS bit fields: 7 bits of year since 1980, 4 of month, 5 of day; then 5 of hour and
// 6 of minute. Date 0x586F with time 0x53C0 gives "03/15/24 10:30". Seconds are dropped, and no
// part can pass two digits, so the text is 14 characters long.
std::string format_dos_stamp(uint16_t date, uint16_t time) {
  int year = ((date >> 9) & 0x7F) + 1980;
  int month = (date >> 5) & 0x0F;
  int day = date & 0x1F;
  int hour = (time >> 11) & 0x1F;
  int minute = (time >> 5) & 0x3F;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d", month, day, year % 100, hour, minute);
  return buf;
}

namespace {

std::string client_of(std::FILE* f) {
  unsigned char header[129];
  std::string client;
  bool ok = std::fread(header, 1, sizeof header, f) == sizeof header &&
            std::memcmp(header, "ECA:", 5) == 0 && header[128] == 0x1A;
  if (ok) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != 0 && client.size() < 200)
      client += (c < ' ') ? ' ' : static_cast<char>(c);
  } else {
    client = "(not a report)";
  }
  return client;
}

constexpr std::string_view kRecoverySuffix = ".recovery";

// DOS packed date and time of a host time.
void dos_stamp(time_t t, uint16_t& date, uint16_t& time) {
  std::tm tm{};
  localtime_r(&t, &tm);
  if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// Reports never saved whose recovery copy (".NAME.ECA.recovery", left by a
// formpad that was killed) is all there is of them.
void add_recoverable(sys::Runtime& rt, std::vector<ReportEntry>& list) {
  const std::string folder = group_record_folder(rt);
  DIR* d = folder.empty() ? nullptr : ::opendir(folder.c_str());
  if (!d) return;
  const std::string ext = "." + rt.seg().form_code();
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() <= 1 + kRecoverySuffix.size() || n[0] != '.' ||
        n.substr(n.size() - kRecoverySuffix.size()) != kRecoverySuffix)
      continue;
    const std::string file = plat::upper(n.substr(1, n.size() - 1 - kRecoverySuffix.size()));
    const size_t dot = file.find('.');
    if (dot == std::string::npos || file.substr(dot) != plat::upper(ext) ||
        !rpt::report_base_problem(file.substr(0, dot)).empty())
      continue;
    bool listed = false;
    for (const ReportEntry& r : list) listed = listed || plat::equal_no_case(r.file, file);
    if (listed) continue;
    const std::string host = folder + "/" + std::string(n);
    struct stat st {};
    plat::Stream f(std::fopen(host.c_str(), "rb"));
    if (!f) continue;
    ReportEntry r;
    r.file = file;
    r.recoverable = true;
    r.client = client_of(f.get());
    if (::fstat(::fileno(f.get()), &st) == 0) dos_stamp(st.st_mtime, r.date, r.time);
    list.push_back(r);
  }
  ::closedir(d);
}

}  // namespace

std::string read_client(std::string_view dos_path) {
  plat::Stream f(dos::fopen(dos_path, "rb"));
  return f ? client_of(f.get()) : "";
}

// Names are compared in upper case, so "adams.eca" comes before "SMITH.ECA"; the stable sort
// leaves names that differ only in case in the order they had.
void sort_by_name(std::vector<ReportEntry>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const ReportEntry& a, const ReportEntry& b) { return plat::upper(a.file) < plat::upper(b.file); });
}

void sort_newest_first(std::vector<ReportEntry>& list) {
  std::stable_sort(list.begin(), list.end(), [](const ReportEntry& a, const ReportEntry& b) {
    // With the date in the upper 16 bits, one comparison orders by day first and by time within a
    // day. Equal stamps fall back to the file name, so the order does not depend on how the folder
    // was read.
    uint32_t sa = (static_cast<uint32_t>(a.date) << 16) | a.time;
    uint32_t sb = (static_cast<uint32_t>(b.date) << 16) | b.time;
    if (sa != sb) return sa > sb;
    return a.file < b.file;
  });
}

namespace {

// The clients of the listed reports, kept between starts of the selector
// beside the size and times each was read at, so that a start reads only
// the reports that changed. A file written in the same clock tick as it was
// read keeps its times, so an entry is kept only for a file whose times are
// clearly older than the reading. The list lives in the user's cache folder
// (nothing is added to the report folder), one per report folder.
struct KnownClient {
  int64_t size = 0, mtime = 0, ctime = 0;  // nanoseconds for the times
  std::string client;
  bool operator==(const KnownClient&) const = default;
};
using KnownClients = std::map<std::string, KnownClient>;

constexpr int64_t kSettleNanos = 20'000'000;

int64_t nanos(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

std::string known_clients_file(const std::string& report_folder) {
  std::string base;
  if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c == '/')
    base = c;
  else if (const char* h = std::getenv("HOME"); h && *h == '/')
    base = std::string(h) + "/.cache";
  if (base.empty() || report_folder.empty()) return "";
  // FNV-1a of the folder's host path: one file per folder.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : report_folder) hash = (hash ^ c) * 1099511628211ull;
  char name[40];
  std::snprintf(name, sizeof name, "/tambo/clients-%016llx", static_cast<unsigned long long>(hash));
  return base + name;
}

KnownClients read_known_clients(const std::string& file, const std::string& report_folder) {
  KnownClients known;
  std::FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
  if (!f) return known;
  char line[512];
  // The first line names the folder (guards against a clash of names).
  bool ours = std::fgets(line, sizeof line, f) && report_folder + "\n" == line;
  while (ours && std::fgets(line, sizeof line, f)) {
    char name[64];
    long long size = 0, mtime = 0, ctime = 0;
    int used = 0;
    if (std::sscanf(line, "%63[^\t]\t%lld\t%lld\t%lld\t%n", name, &size, &mtime, &ctime, &used) != 4) break;
    std::string client = line + used;
    if (client.empty() || client.back() != '\n') break;
    client.pop_back();
    known[name] = {size, mtime, ctime, client};
  }
  std::fclose(f);
  return known;
}

void write_known_clients(const std::string& file, const std::string& report_folder, const KnownClients& known) {
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  std::string text = report_folder + "\n";
  for (const auto& [name, k] : known) {
    text += name + "\t" + std::to_string(k.size) + "\t" + std::to_string(k.mtime) + "\t" + std::to_string(k.ctime) +
            "\t" + k.client + "\n";
  }
  // A cache: lost with a crash, no harm done.
  dos::ReplaceOptions o;
  o.scratch = true;
  (void)dos::replace_host_file(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), o);
}

}  // namespace

std::vector<ReportEntry> list_reports(sys::Runtime& rt) {
  std::vector<ReportEntry> list;
  std::string form_code = rt.seg().form_code();
  std::string pattern = rt.make_path(ldr::DATPATH, "*." + form_code);
  std::string folder = rt.make_path(ldr::DATPATH, "");
  dos::FindData fd;
  if (dos::find_first(pattern, 0, fd) == 0) {
    do {
      // A file named as a DOS device cannot be opened as a report here.
      if (dos::is_device_name(fd.name)) continue;
      ReportEntry e;
      e.file = fd.name;
      e.date = fd.date;
      e.time = fd.time;
      list.push_back(e);
    } while (dos::find_next(fd) == 0);
  }
  // A report whose upper-case name, size and times are those its client was
  // read at is not opened again.
  const std::string host_folder = group_record_folder(rt);
  const std::string known_file = known_clients_file(host_folder);
  const KnownClients known = read_known_clients(known_file, host_folder);
  KnownClients fresh;
  const int dfd = host_folder.empty() ? -1 : ::open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  timespec now_ts{};
  clock_gettime(CLOCK_REALTIME, &now_ts);
  const int64_t now = nanos(now_ts);
  for (ReportEntry& e : list) {
    struct stat st {};
    const bool plain = dfd >= 0 && ::fstatat(dfd, e.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    const KnownClient seen{st.st_size, nanos(st.st_mtim), nanos(st.st_ctim), {}};
    if (plain) {
      auto it = known.find(e.file);
      if (it != known.end() && it->second.size == seen.size && it->second.mtime == seen.mtime &&
          it->second.ctime == seen.ctime) {
        e.client = it->second.client;
        fresh[e.file] = it->second;
        continue;
      }
    }
    e.client = read_client(folder + e.file);
    // (Nothing is kept of a report that could not be read: "" may be that.)
    if (plain && !e.client.empty() && std::max(seen.mtime, seen.ctime) + kSettleNanos <= now) {
      fresh[e.file] = seen;
      fresh[e.file].client = e.client;
    }
  }
  if (dfd >= 0) ::close(dfd);
  if (fresh != known) write_known_clients(known_file, host_folder, fresh);
  add_recoverable(rt, list);
  sort_newest_first(list);
  return list;
}

bool valid_report_name(std::string_view name, std::string& why) {
  // why is overwritten on every call: an empty text from report_base_problem means the name is
  // good, and anything else is ready to be shown.
  why = rpt::report_base_problem(name);
  return why.empty();
}

std::string open_command(const ldr::LoaderSegment& seg, const std::string& report_file) {
  return seg.path_text(ldr::ENTRY_PATH) + seg.text(ldr::kEntryProgram, ldr::kProgramNameSize) + " " + report_file;
}

bool folder_exists(const std::string& dos_dir) {
  std::string d = dos_dir;
  // "C:\" is the root; "C:\DATA\" is looked up as "C:\DATA".
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  uint8_t attr = 0;
  return dos::get_attributes(d, attr) == 0 && (attr & 0x10);
}

namespace {

// A yes/no question on the message row; Enter takes the default, Esc is no.
bool ask_yes_no(View& v, const std::string& question, bool yes_default) {
  scr::Screen& s = v.rt.screen;
  const std::string text = question + " <Y/N>? " + (yes_default ? "Y" : "N");
  show_message(v.rt, text);
  s.normal_cursor();
  // The question is written from column 1, so its last character, the default letter, is at column
  // text.size(); the cursor stands on it.
  s.set_cursor(kMessageRow, 1 + static_cast<int>(text.size()) - 1);
  bool answer = yes_default;
  for (;;) {
    const uint16_t k = v.rt.kb.get_key();
    if (k == 'y' || k == 'Y') answer = true;
    else if (k == 'n' || k == 'N' || k == scr::key::kEsc) answer = false;
    else if (k != scr::key::kEnter) {
      plat::ring_bell();
      continue;
    }
    break;
  }
  s.hide_cursor();
  show_message(v.rt, "");
  return answer;
}

// Lists the reports again, sorted as chosen, with the named one selected.
void reload(View& v, const std::string& select) {
  v.list = list_reports(v.rt);
  sort_list(v);
  v.selected = 0;
  // An empty select, or a name no longer in the folder, matches nothing and leaves the first
  // report selected.
  for (size_t i = 0; i < v.list.size(); ++i)
    if (plat::equal_no_case(v.list[i].file, select)) v.selected = static_cast<int>(i);
  // Puts the selected report near the middle where it can: of 40 reports, index 20 gives top 20 -
  // 7 = 13, while index 38 gives 31, held to 25 so that the last page is full.
  v.top = std::clamp(v.selected - kVisible / 2, 0, std::max(0, static_cast<int>(v.list.size()) - kVisible));
  draw_all(v);
}

std::string files_text(size_t companions) {
  return companions == 0   ? ""
         : companions == 1 ? " and its companion file"
                           : " and its " + std::to_string(companions) + " companion files";
}

// Del: the report and its companions go to ARCPATH, after a question.
void archive_report(View& v) {
  const ReportEntry& e = v.list[v.selected];
  const std::string archive = v.rt.make_path(ldr::ARCPATH, "");
  if (!folder_exists(archive)) {
    plat::ring_bell();
    show_message(v.rt, "The archive folder " + archive + " does not exist (ARCPATH).");
    return;
  }
  const std::string file = e.file;
  if (const std::string held = report_in_use(v.rt, file); !held.empty()) {
    plat::ring_bell();
    show_message(v.rt, held);
    return;
  }
  ReportGroup g = report_group(v.rt, file, file.substr(0, file.find('.')), group::Op::kMove, archive);
  if (!ask_yes_no(v, "Move " + file + files_text(g.companions) + " to " + archive, false)) return;
  std::string why = g.problem;
  if (!why.empty() || !group::carry_out(g.plan, group_record_folder(v.rt), why)) {
    // An older report of that name is kept in the archive: it stays.
    const bool in_archive = why.find("exists already") != std::string::npos;
    plat::ring_bell();
    show_message(v.rt, in_archive ? "The archive holds a " + file + " already: rename this one (F6) first." : why);
    return;
  }
  const int at = v.selected;
  reload(v, "");
  v.selected = std::min(at, std::max(0, static_cast<int>(v.list.size()) - 1));
  draw_all(v);
  show_message(v.rt, file + " was moved to " + archive + ".");
}

// F6 and F7: the report and its companions under a new name.
void rename_or_copy(View& v, group::Op op) {
  const std::string file = v.list[v.selected].file;
  const bool copy = op == group::Op::kCopy;
  // Refused at once when the report is open in the form program.
  if (const std::string held = report_in_use(v.rt, file); !held.empty()) {
    plat::ring_bell();
    show_message(v.rt, held);
    return;
  }
  const std::string name = ask_name(v, std::string(copy ? "Copy " : "Rename ") + file + " to: ");
  if (name.empty()) return;
  const std::string ext = file.substr(file.find('.'));
  const std::string target = name + ext;
  ReportGroup g = report_group(v.rt, file, name, op);
  std::string why = g.problem;
  if (!why.empty() || !group::carry_out(g.plan, group_record_folder(v.rt), why)) {
    plat::ring_bell();
    show_message(v.rt, why);
    return;
  }
  reload(v, target);
  show_message(v.rt, file + files_text(g.companions) + (copy ? " copied to " : " renamed to ") + target + ".");
}

// F1: what the keys do.
void show_key_help(View& v) {
  scr::Screen& s = v.rt.screen;
  static const char* const kLines[] = {
      "Up, Down, PgUp, PgDn, Home, End   choose a report",
      "Enter      open the chosen report",
      "N          start a new report (letters and digits, at most 8)",
      "Del        move the report and its files to the archive folder",
      "F6         rename the report and its files",
      "F7         copy the report and its files under a new name",
      "F4         sort by name, or newest first",
      "A-Z, 0-9   find a report by the start of its name or client",
      "           (Backspace takes a letter back, Esc ends the search)",
      "Esc, F3    leave the suite",
      "",
      "A report's files (addendum, backup, pictures, PDF, photo folder) share",
      "its name and go with it when it is moved, renamed or copied; not while",
      "the report is open in the form program.",
  };
  const int top = 4, left = 6, bottom = top + static_cast<int>(std::size(kLines)) + 3, right = 73;
  s.save_area(scr::Rect{static_cast<uint8_t>(top), static_cast<uint8_t>(left), static_cast<uint8_t>(bottom + 1),
                        static_cast<uint8_t>(right + 1)});
  s.open_window(left, top, right, bottom, "The list of reports: keys", kCBack);
  for (size_t i = 0; i < std::size(kLines); ++i) s.put_text(top + 2 + static_cast<int>(i), left + 2, kLines[i], kCItem);
  s.put_text(bottom - 1, left + 2, "Press any key.", kCBack);
  v.rt.kb.get_key();
  s.restore_area(scr::Rect{static_cast<uint8_t>(top), static_cast<uint8_t>(left), static_cast<uint8_t>(bottom + 1),
                           static_cast<uint8_t>(right + 1)});
}

// Typing: the first report whose name, else whose client, starts with the
// text typed so far. false (the text unchanged) when there is none.
bool find_report(View& v, const std::string& text) {
  // All names are tried before any client, so for "SM" a file SMITH.ECA far down wins over a
  // client "Small" near the top. An empty text would match the first entry, which is why the
  // Backspace branch does not ask for it.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < v.list.size(); ++i) {
      const std::string& what = pass == 0 ? v.list[i].file : v.list[i].client;
      if (what.size() >= text.size() && plat::equal_no_case(std::string_view(what).substr(0, text.size()), text)) {
        move_selection(v, static_cast<int>(i));
        return true;
      }
    }
  return false;
}

// A mouse press on the list: the wheel moves the selection three reports, a
// click selects the report under it. True for a click on the selected
// report, which opens it as Enter would.
bool list_press(View& v, const plat::MouseReport& p) {
  if (p.button == plat::MouseReport::kWheelUp || p.button == plat::MouseReport::kWheelDown) {
    move_selection(v, v.selected + (p.button == plat::MouseReport::kWheelUp ? -3 : 3));
    return false;
  }
  const int index = v.top + p.row - kFirstRow;
  if (p.row < kFirstRow || p.row > kLastRow || index >= static_cast<int>(v.list.size())) return false;
  if (index == v.selected) return true;
  move_selection(v, index);
  return false;
}

void show_search(View& v) {
  show_message(v.rt, v.search.empty() ? "" : "Find: " + v.search + "   (Backspace takes back, Esc ends)");
}

}  // namespace

std::string undone_text(const std::vector<std::string>& subjects) {
  if (subjects.empty()) return "";
  return subjects.front() + ": a move or copy cut short was undone; its files are as before.";
}

int run_selector(sys::Runtime& rt) {
  // A group a killed selector left half moved is put back first.
  const std::string undone = undone_text(group::undo_cut_short_groups(group_record_folder(rt)));
  View v{rt, list_reports(rt), 0, 0, rt.make_path(ldr::DATPATH, ""), false, ""};
  const bool folder_ok = folder_exists(v.folder);
  const std::string no_folder = "The report folder " + v.folder + " does not exist (DATPATH).";
  draw_all(v);
  if (const char* m = std::getenv(kLoaderMessageEnv); m && *m) {
    plat::ring_bell();
    show_message(rt, m);
  } else if (!folder_ok) {
    plat::ring_bell();
    show_message(rt, no_folder);
  } else if (!undone.empty()) {
    plat::ring_bell();
    show_message(rt, undone);
  }
  const std::string form_code = rt.seg().form_code();
  for (;;) {
    uint16_t k = rt.kb.get_key_or_press();
    if (k == scr::key::kMousePress) {
      if (!list_press(v, rt.kb.last_press)) continue;
      k = scr::key::kEnter;
    }
    int n = static_cast<int>(v.list.size());
    // Letters and digits find a report; N starts a new one unless a search
    // is being typed.
    const bool typed = k < 0x80 && std::isalnum(static_cast<unsigned char>(k));
    if (typed && (!v.search.empty() || (k != 'n' && k != 'N'))) {
      const std::string text = v.search + static_cast<char>(k);
      if (find_report(v, text)) v.search = text;
      else plat::ring_bell();
      show_search(v);
      continue;
    }
    if (k == scr::key::kBackspace && !v.search.empty()) {
      v.search.pop_back();
      if (!v.search.empty()) find_report(v, v.search);
      show_search(v);
      continue;
    }
    if (!v.search.empty()) {
      v.search.clear();
      show_search(v);
      if (k == scr::key::kEsc) continue;  // Esc ends the search only
    }
    const bool have = n > 0;
    switch (k) {
      case scr::key::kUp: move_selection(v, v.selected - 1); break;
      case scr::key::kDown: move_selection(v, v.selected + 1); break;
      case scr::key::kPgUp: move_selection(v, v.selected - kVisible); break;
      case scr::key::kPgDn: move_selection(v, v.selected + kVisible); break;
      case scr::key::kHome: move_selection(v, 0); break;
      case scr::key::kEnd: move_selection(v, n - 1); break;
      case scr::key::kEnter:
        if (!have) {
          plat::ring_bell();
          show_message(rt, "No report to open: press N for a new one.");
        } else {
          open_report(v, v.list[v.selected].file);
        }
        break;
      case scr::key::kEsc:
      case scr::key::kF3:
        leave(rt, "");
      case scr::key::kF1: show_key_help(v); break;
      case scr::key::kF4: {
        v.by_name = !v.by_name;
        const std::string current = have ? v.list[v.selected].file : "";
        reload(v, current);
        break;
      }
      case scr::key::kDel:
      case scr::key::kF6:
      case scr::key::kF7:
        if (!have) {
          plat::ring_bell();
          show_message(rt, "No report chosen: press N for a new one.");
        } else if (k == scr::key::kDel) {
          archive_report(v);
        } else {
          rename_or_copy(v, k == scr::key::kF7 ? group::Op::kCopy : group::Op::kMove);
        }
        break;
      case 'n':
      case 'N': {
        // A new report could not be saved there.
        if (!folder_ok) {
          plat::ring_bell();
          show_message(rt, no_folder);
          break;
        }
        std::string name = ask_name(v, "New report name (letters and digits, at most 8): ");
        if (name.empty()) break;
        const std::string file = plat::upper(name) + "." + form_code;
        // A name already used is the report of that name: open it, or not.
        if (dos::exists(v.rt.make_path(ldr::DATPATH, file)) &&
            !ask_yes_no(v, file + " exists already. Open it", true))
          break;
        open_report(v, file);
        break;
      }
      default:
        plat::ring_bell();
        break;
    }
  }
}

}  // namespace tambo
