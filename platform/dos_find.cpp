// find-first / find-next: DOS wildcards matched in 8.3 form (name and
// extension separately, "*" fills the rest of its part with "?"), and the
// attribute mask (normal files always; hidden, system and directories only
// when asked). Host names that do not fit 8.3 are skipped: DOS could not
// name them.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace dos {
namespace detail {

// Answers a wildcard search from a snapshot: find_first parses the folder, lists it once through a
// descriptor opened below the drive root, and leaves the sorted matches in the caller's FindData.
// find_next then only copies out the entry at fd.next and steps on, so later changes on disk do
// not disturb a running search. Pattern and names are compared as blank-padded 11-byte fields,
// eight for the name and three for the extension. find_first has to run before find_next on the
// same FindData.
static void to_fcb(const std::string& name, char out[11]) {
  std::fill(out, out + 11, ' ');
  size_t dot = name.find('.');
  if (name == "." || name == "..") dot = std::string::npos;
  auto put = [&](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(out + at + i, out + at + width, '?');
        return;
      }
      out[at + i] = part[i];
    }
  };
  std::string_view s(name);
  put(s.substr(0, dot), 0, 8);
  // Without a dot the extension stays blank, so "*" finds only names without one, while "*.*"
  // finds both kinds.
  if (dot != std::string::npos) put(s.substr(dot + 1), 8, 3);
}

static bool fcb_match(const char pat[11], const char name[11]) {
  // "?" also matches the padding blank, so "A?.TXT" finds A.TXT as well as AB.TXT.
  for (int i = 0; i < 11; ++i)
    if (pat[i] != '?' && pat[i] != name[i]) return false;
  return true;
}

// The 8.3 name DOS would show, or "" when the host name does not fit.
static std::string dos_name_of(const std::string& host) {
  if (host.empty() || host == "." || host == "..") return {};
  size_t dot = host.find('.');
  size_t base = dot == std::string::npos ? host.size() : dot;
  size_t ext = dot == std::string::npos ? 0 : host.size() - dot - 1;
  // An empty base drops host dot files, and with them the ".NAME.XXXXXX" temporaries of
  // FileReplacer.
  if (base == 0 || base > 8 || ext > 3) return {};
  if (dot != std::string::npos && (ext == 0 || host.find('.', dot + 1) != std::string::npos)) return {};
  for (unsigned char c : host) {
    if (c == '.') continue;
    if (c <= 0x20 || c >= 0x7F) return {};
    if (std::string_view("\"*+,/:;<=>?[\\]|").find(static_cast<char>(c)) != std::string_view::npos) return {};
  }
  return upper(host);
}

static void dos_time(time_t t, uint16_t& time, uint16_t& date) {
  std::tm tm{};
  localtime_r(&t, &tm);
  if (tm.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;  // 1980-01-01, the earliest DOS date
    return;
  }
  // 13:45:30 packs to 26624 + 1440 + 15 = 28079; seconds are kept in steps of two.
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace detail

using namespace detail;

int find_first(std::string_view dos_pattern, uint8_t attr_mask, FindData& fd) {
  fd.entries.clear();
  fd.next = 0;
  // The separator stays with the folder: "C:\SUB\*.TXT" splits into "C:\SUB\" and "*.TXT", and
  // "C:*.TXT" leaves "C:", which parse_path reads as that drive's current folder.
  size_t k = dos_pattern.find_last_of("\\/:");
  std::string dir(k == std::string_view::npos ? std::string_view() : dos_pattern.substr(0, k + 1));
  std::string pat = upper(k == std::string_view::npos ? dos_pattern : dos_pattern.substr(k + 1));
  if (pat.empty()) pat = "*.*";
  if (pat.find_first_of("\"<>|") != std::string::npos) return fail(kFileNotFound);
  auto p = parse_path(dir.empty() ? std::string_view(".") : std::string_view(dir));
  if (!p) return fail(kPathNotFound);
  auto r = resolve(*p, true);
  if (!r || !S_ISDIR(r->st.st_mode)) return fail(kPathNotFound);
  if (attr_mask == kVolume) return fail(kNoMoreFiles);  // drives here have no labels

  char fpat[11];
  to_fcb(pat, fpat);
  // Each of the three bits an entry carries must be in the mask: a hidden folder searched with
  // kDirectory alone still has kHidden left over and is refused.
  auto wanted = [&](uint8_t a) { return (a & (kHidden | kSystem | kDirectory) & ~attr_mask) == 0; };
  uint16_t dtime, ddate;
  dos_time(r->st.st_mtime, dtime, ddate);

  std::vector<FindData::Entry> found;
  if (!p->parts.empty() && (attr_mask & kDirectory)) {
    for (const char* dots : {".", ".."}) {
      char fname[11];
      to_fcb(dots, fname);
      if (fcb_match(fpat, fname)) found.push_back({dots, kDirectory, dtime, ddate, 0});
    }
  }

  int dfd = open_in_root(r->root_fd(), r->rel, O_RDONLY | O_DIRECTORY);
  if (dfd < 0) return fail(kPathNotFound);
  // On success the stream owns dfd and closedir releases it; only the failure path closes it by
  // hand.
  DIR* d = fdopendir(dfd);
  if (!d) {
    ::close(dfd);
    return fail(kPathNotFound);
  }
  std::vector<std::pair<std::string, std::string>> names;  // DOS name, host name
  while (dirent* e = readdir(d)) {
    std::string dn = dos_name_of(e->d_name);
    if (dn.empty()) continue;
    char fname[11];
    to_fcb(dn, fname);
    if (fcb_match(fpat, fname)) names.emplace_back(dn, e->d_name);
  }
  closedir(d);
  // Pairs sort by DOS name, then host name, so "README" and "readme" end up side by side; the
  // duplicate check below looks at one neighbour only and relies on this.
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); ++i) {
    // Names that differ only in case on the host show once.
    if (i > 0 && names[i].first == names[i - 1].first) continue;
    std::string rel = r->rel.empty() ? names[i].second : r->rel + "/" + names[i].second;
    int efd = open_in_root(r->root_fd(), rel, O_PATH);
    if (efd < 0) continue;  // a link that leads nowhere
    struct stat st;
    if (fstat(efd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
      ::close(efd);
      continue;
    }
    uint8_t a = attributes_of(efd, st);
    ::close(efd);
    if (!wanted(a)) continue;
    FindData::Entry ent{names[i].first, a, 0, 0, 0};
    dos_time(st.st_mtime, ent.time, ent.date);
    // Sizes stop at 4294967295, the most the 32-bit field holds.
    ent.size = S_ISREG(st.st_mode) ? static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF)) : 0;
    found.push_back(std::move(ent));
  }
  fd.entries = std::move(found);
  if (fd.entries.empty()) return fail(kNoMoreFiles);
  return find_next(fd);
}

int find_next(FindData& fd) {
  if (fd.next >= fd.entries.size()) return fail(kNoMoreFiles);
  const FindData::Entry& e = fd.entries[fd.next++];
  fd.attr = e.attr;
  fd.time = e.time;
  fd.date = e.date;
  fd.size = e.size;
  // string::copy writes no terminator; the zero fill and the spare last byte supply it.
  std::fill(std::begin(fd.name), std::end(fd.name), '\0');
  e.name.copy(fd.name, sizeof fd.name - 1);
  return 0;
}

}  // namespace dos
